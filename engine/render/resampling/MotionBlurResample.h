// The resampler behind quadrilateral renders: a source crop, the line
// mapper of a 2D snapshot quad and the layer's compositing settings, and
// the samplers that produce one destination line. This build draws single
// snapshots (no motion blur) without lights.
#pragma once

#include "BaseResample.h"
#include "DistortionData.h"
#include "RectangleMapper.h"

ZKT_BEGIN_NAMESPACE

class SpotLight;

class MotionBlurResample : public BaseResample {
public:
    // The snapshot-quad form: one mapper per snapshot from the quads.
    MotionBlurResample(Host* host, const PixWorld& source, SInt32 destHeight, SInt32 destWidth,
                       SInt32 binarySplit, SInt32 snapshotCount, MotionBlurResampleType type,
                       const QuadriLateral* quads, const FloatRect* crop, float offset,
                       SpotLight** lights, SInt32 lightCount, Matrix4* camera,
                       UInt8 layerTransparency, const DistortionData* data,
                       const PixWorld* destination);
    ~MotionBlurResample() override;

    // Writes the pixels of the line that the snapshot covers.
    void ResampleSnapshotLine(SInt32 line, EnginePixel* out);

    void SampleNearest(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxArea(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxAreaOpaque(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxAverage(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;

    const RectangleMapper* GetLineMapper(SInt32 i) const { return fLineMappers[i].get(); }
    bool IsCropped() const { return fCropped; }
    bool GetFootprintAverage() const { return fFootprintAverage; }
    UInt8 GetCompositeMode() const { return fCompositeMode; }
    void SetSuspended(bool suspended) { fSuspended = suspended; }

private:
    void SetUp(const FloatRect& crop, const DistortionData* data);
    // The straight average of one channel sum over the box area.
    static UInt32 BoxAverage(uint64_t sum, UInt32 area, bool opaqueRule);

    SInt32 fCropHalfWidth = 0;
    SInt32 fCropCentreX = 0;
    SInt32 fCropHeight24 = 0;
    SInt32 fCropWidth24 = 0;
    SInt32 fCropCentreY = 0;
    SInt32 fCropHalfHeight = 0;
    SInt32 fColumnCount = 0;
    SInt32 fBinarySplit = 0;
    SInt32 fSampleCount = 1;
    SInt32 fSnapshotCount = 1;
    MotionBlurResampleType fMotionBlurType = 0;
    bool fIs2D = true;
    // Snapshot 0's footprint: width, height (24.8) and area.
    SInt32 fBoxWidth = 256;
    SInt32 fBoxHeight = 256;
    SInt32 fBoxArea = 0x10000;
    std::unique_ptr<RectangleMapper> fLineMappers[16];
    bool fSuspended = false;
    SInt32 fOffset24 = 0;
    FloatRect fCropRect;
    bool fDoMotionBlur = false;
    SInt32 fLightCount = 0;
    SpotLight** fLights = nullptr;
    Matrix4* fCamera = nullptr;
    UInt8 fLayerTransparency = kLayerWithAlpha;
    UInt8 fDistortionByte = 0;
    EnginePixel fDistortionColour;
    const DistortionData* fDistortionData = nullptr;
    bool fFootprintAverage = false;
    bool fCropped = false;
    bool fAntiFlicker = false;
    UInt8 fCompositeMode = 0;
    EnginePixel fBackgroundColour;
    // The host's quality asks for nearest pixels (read on the calling thread).
    bool fNearest = false;
};

ZKT_END_NAMESPACE
