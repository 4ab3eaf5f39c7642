// The flat layer of a Z-space scene: a source picture on a plane in 3D,
// lit by up to three 3D spot lights. A layer parallel to the screen (2D)
// has one depth and maps to its source through a rectangle mapper; any
// other through its perspective point map and a distortion map.
#pragma once

#include "MultiPlaneLayerData.h"
#include "ZSpaceLayer.h"
#include "render/resampling/MotionBlurResample.h"
#include "render/resampling/PolygonLightBlur.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ZSpaceResampleBuffer;

// The flat layer's resampler: built per snapshot, with one mapper of the
// layer's corners when the layer is 2D.
class MultiPlaneResample : public MotionBlurResample {
public:
    // Through a distortion map.
    MultiPlaneResample(Host* host, const PixWorld& source, SInt32 destWidth, const FloatRect& crop,
                       UInt8 transparency);
    // Parallel to the screen: the mapper of the destination corners.
    MultiPlaneResample(Host* host, const PixWorld& source, SInt32 destHeight, SInt32 destWidth,
                       const Vector2* corners, const FloatRect& crop, UInt8 transparency);

    // Null unless 2D.
    const RectangleMapper* GetMapper() const { return GetLineMapper(0); }
};

class MultiPlaneLayer : public ZSpaceLayer, public PolygonLightBlur {
public:
    // Posts the host's memory alert and passes the exception on when
    // memory runs out.
    MultiPlaneLayer(MultiPlane* scene, const PixWorld& source, MultiPlaneLayerData* data,
                    const PixWorld* second, SInt32 index, bool copyFlag);
    ~MultiPlaneLayer() override;

    void PrepareSnapShot() override;
    void ResampleLine(SInt32 line, ZSpaceResampleTask& task) override;
    void ResamplePixel(SInt32 line, SInt32 column, ResampleMixedPoint& point, SInt32 slot,
                       ZSpaceResampleLayerBuffer& buffer) override;
    void SetSnapShot(SInt32 snapshot, MultiPlaneLayerData& data) override;
    void SetSphereSnapShot(SphereDistortionData*, ZSpaceLayerData*, SInt32, bool, bool) override {}
    void SetupRectangleMapper(RectangleMapper& mapper) override;
    void SetupCastShadows(ZSpaceLayer* caster, SInt32 slot, SInt32 casterIndex) override;
    void FindCoincidentLayers() override;
    bool HasUnprocessedCoincidentLayer(LayersProcessedList& processed) override;
    void RestoreSnapShot(SInt32 snapshot) override;
    void CleanUp() override;
    bool HasMotion() override;
    void InitLineLightLimits(SInt32 line, ZSpaceResampleLayerBuffer& buffer,
                             RectangleMapper& mapper) override;
    void InitLights() override;
    Plane* GetPlane() override { return fPlane.get(); }
    void CastShadowByIndex(SInt32 casterIndex, SInt32 line, SInt32 column, UInt8 value,
                           UInt8* first, UInt8* second, ZSpaceResampleLayerBuffer& buffer) override;
    void CastShadowByLayer(ZSpaceLayer* caster, SInt32 line, SInt32 column, UInt8 value, UInt8* a,
                           UInt8* b, UInt8* c, UInt8* d,
                           ZSpaceResampleLayerBuffer& buffer) override;
    void MapToWorld(Vector3& out, float line, float column) override;

    void ReadLineLightSpan(SInt32 line, ZSpaceResampleLayerBuffer& buffer) const override;
    // The layer's colour at pixel (line, column) with its opacity and
    // lights: from the source positions of the pixel's corners, or through
    // the task's mapper set to the line.
    void ShadePixel(SInt32 line, SInt32 column, EnginePixel& out,
                    ZSpaceResampleLayerBuffer& buffer);
    void ShadeMappedPixel(SInt32 line, SInt32 column, EnginePixel& out,
                          const RectangleMapper& mapper, ZSpaceResampleLayerBuffer& buffer);
    // The source colour alone under the pixel's corners; inside the source
    // an area average that counts transparent pixels as area (boxArea) or
    // the plain one of the resamplers.
    void SampleCorners(SInt32 column, EnginePixel& out, const ZSpaceResampleLayerBuffer& buffer,
                       bool boxArea);
    void SampleMapped(SInt32 column, EnginePixel& out, const RectangleMapper& mapper);
    // Opacity, then the lights (or, outside their span, the ambient).
    void LightPixel(SInt32 line, SInt32 column, EnginePixel& pixel,
                    ZSpaceResampleLayerBuffer& buffer);
    // The 3D point of the centre of destination pixel (line, column).
    void GetCellCenterWorld(Vector3& out, SInt32 line, SInt32 column);
    // The 3D point of a source position (row v, column h).
    void SourceToWorld(Vector3& out, float v, float h);
    bool IsAddedAfter(const ZSpaceLayer& other) const { return fLayerIndex > other.fLayerIndex; }
    bool LineOrPreviousUsed(SInt32 line) const;
    SInt32 GetLineStart(SInt32 line) const;
    SInt32 GetLineEnd(SInt32 line) const;
    // Whether this layer replaces front layer front (recorded at the given
    // depth) at a corner where it lies at depth; ties keep the record.
    bool TakesCorner(const ZSpaceLayer* front, float frontDepth, float depth) const;

    const ShortRect& GetBounds() const { return fBounds; }
    const FloatRect& GetFloatBounds() const { return fFloatBounds; }
    const MultiPlaneLayerData& GetCurrentLayerData() const { return fCurrentLayerData; }
    MultiPlaneResample* GetResampler() const { return fOwnResampler.get(); }

private:
    bool ScalesOutsideLight(const MultiPlaneLayerData& data) const;
    void CoverageFromBounds();

    ShortRect fBounds;
    FloatRect fFloatBounds;
    std::unique_ptr<MultiPlaneResample> fOwnResampler;
    std::unique_ptr<Plane> fPlane;
    MultiPlaneLayerData fSnapShots[ZSpaceLayer::kMaxSnapShots];
    MultiPlaneLayerData fCurrentLayerData;
};

ZKT_END_NAMESPACE
