// The curved layer of a Z-space scene: a picture wrapped round a sphere
// standing among the scene's flat layers and other spheres. Its sphere
// support knows per line which columns the sphere covers and per corner
// the surface point and texture position; the layer turns them into pixel
// colours through its curvy resampler, its opacity, the outline's
// coverage and its sphere lights. A sphere seen from both sides is two
// layers: the outer face, which owns the support, and the inner face,
// which borrows it.
#pragma once

#include "SphereDistortionData.h"
#include "ZSpaceLayer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class CurvyZSpaceResample;
class SphereLight;
class ZSpaceSphereSupport;

class ZSpaceSphereLayer : public ZSpaceLayer {
public:
    enum SphereRole : UInt8 { kSingleSphere = 0, kOuterFace = 1, kInnerFace = 2 };

    // frontTwin: the outer-face layer when this is its inner face. Throws
    // an LException or std::bad_alloc, after the host's memory alert.
    ZSpaceSphereLayer(MultiPlane* scene, const PixWorld& texture, SphereDistortionData* sphere,
                      ZSpaceLayerData* data, SInt32 index, bool copyFlag,
                      ZSpaceSphereLayer* frontTwin);
    ~ZSpaceSphereLayer() override;

    void PrepareSnapShot() override;
    void ResampleLine(SInt32 line, ZSpaceResampleTask& task) override;
    void ResamplePixel(SInt32 line, SInt32 column, ResampleMixedPoint& point, SInt32 slot,
                       ZSpaceResampleLayerBuffer& buffer) override;
    void SetSnapShot(SInt32, MultiPlaneLayerData&) override {}
    void SetSphereSnapShot(SphereDistortionData* sphere, ZSpaceLayerData* data, SInt32 snapshot,
                           bool, bool) override;
    void SetupRectangleMapper(RectangleMapper&) override {}
    void SetupCastShadows(ZSpaceLayer*, SInt32, SInt32) override {}
    void FindCoincidentLayers() override;
    bool HasUnprocessedCoincidentLayer(LayersProcessedList& processed) override;
    void RestoreSnapShot(SInt32 snapshot) override;
    void CleanUp() override;
    bool HasMotion() override { return true; }
    void InitLineLightLimits(SInt32 line, ZSpaceResampleLayerBuffer& buffer,
                             RectangleMapper& mapper) override;
    void ReadLineLightSpan(SInt32 line, ZSpaceResampleLayerBuffer& buffer) const override;
    void InitLights() override;
    Plane* GetPlane() override { return nullptr; }
    void CastShadowByIndex(SInt32 casterIndex, SInt32 line, SInt32 column, UInt8 value,
                           UInt8* first, UInt8* second, ZSpaceResampleLayerBuffer& buffer) override;
    void CastShadowByLayer(ZSpaceLayer*, SInt32, SInt32, UInt8, UInt8*, UInt8*, UInt8*, UInt8*,
                           ZSpaceResampleLayerBuffer&) override {}
    void SetSphereDistortion(SInt32 snapshot, SphereDistortionData* data) override;
    void MapToWorld(Vector3& out, float line, float column) override;

    // The layer's lit colour at a pixel whose four corners it owns.
    void ShadePixel(SInt32 line, SInt32 column, EnginePixel& out,
                    ZSpaceResampleLayerBuffer& buffer);

    const ZSpaceSphereSupport* GetSupport() const { return fSupport; }
    ZSpaceSphereSupport* GetSupport() { return fSupport; }
    const CurvyZSpaceResample* GetCurvyResampler() const { return fCurvyResampler.get(); }
    SInt32 GetInnerFace() const { return fInnerFace; }
    const SphereDistortionData& GetCurrentSphere() const { return fCurrentSphere; }
    ZSpaceSphereLayer* GetFrontTwin() const { return fFrontTwin; }
    ZSpaceSphereLayer* GetBackTwin() const { return fBackTwin; }
    const SphereLight* GetSphereLight(SInt32 i) const;

private:
    // The texture's colour under the pixel with the opacity and the
    // outline's coverage; false when the pixel ends transparent early.
    bool SampleTexture(SInt32 line, SInt32 column, EnginePixel& out,
                       const ZSpaceResampleLayerBuffer& buffer) const;
    // The lights in a chain, each from the unlit colour.
    void ApplyLights(SInt32 column, EnginePixel& out,
                     const ZSpaceResampleLayerBuffer& buffer) const;
    void MakeSupport();
    void FreeOwned();

    SphereDistortionData fSphereSnapShots[kMaxSnapShots];
    SphereDistortionData fCurrentSphere;
    ZSpaceSphereSupport* fSupport = nullptr; // owned unless borrowed from the front twin
    std::unique_ptr<CurvyZSpaceResample> fCurvyResampler;
    SInt32 fInnerFace = 0;
    std::unique_ptr<SphereLight> fSphereLights[kZSpaceLightCount];
    ZSpaceSphereLayer* fFrontTwin = nullptr;
    ZSpaceSphereLayer* fBackTwin = nullptr;
};

ZKT_END_NAMESPACE
