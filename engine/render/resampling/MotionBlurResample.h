// The resampler behind quadrilateral renders: a source crop, the line
// mapper of a 2D snapshot quad and the layer's compositing settings, and
// the samplers that produce one destination line. This build draws single
// snapshots (no motion blur) without lights.
#pragma once

#include "BaseResample.h"
#include "DistortionData.h"
#include "FootprintKernels.h"
#include "foundation/ExactQuotient.h"
#include "render/layers3d/RectangleMapper.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
    // The footprint averages of a line of one-pixel boxes.
    void UnitBoxAverageLine(EnginePixel* out, SInt32 first, SInt32 end, const RectangleMapper& m);

    // The straight average of a channel sum (0x10000 per pixel and unit)
    // over the box area, by one reciprocal fixed for the resampler's box.
    struct BoxDivider {
        UInt32 area = 0;
        UInt32 d = 0;         // (area * 255) >> 14
        UInt32 r = 0;         // 0x800000 / d
        UInt32 f = 0;         // the reciprocal's remainder, times 255
        UInt32 large = 0;     // ((area >> 8) * 255) >> 8, for areas from 2^24
        double inverse = 0.0; // 1 / area

        void Set(UInt32 boxArea);
        UInt32 Average(uint64_t sum, bool opaqueRule) const {
#if ZKT_IS_16BIT
            (void)opaqueRule;
            if (area == 0)
                return 0;
            const uint64_t rounded = sum + area / 2;
            // Box sums stay far below 2^52; a double quotient is exact there.
            const uint64_t q =
                rounded < (uint64_t(1) << 52)
                    ? uint64_t(exactdiv::Quotient<false>(double(rounded), double(area), inverse))
                    : rounded / area;
            return UInt32(std::min<uint64_t>(0x8000, q));
#else
            // Boxes of 2^24 and more (stretched past the area limit by the
            // one-pixel minimum) may sum past 32 bits.
            if (area >= (1u << 24))
                return large != 0 ? UInt32(std::min<uint64_t>(255, (sum >> 8) / large)) : 0;
            if (d == 0)
                return 0;
            const UInt32 s = UInt32(sum);
            if (opaqueRule && f >= (1u << 23))
                return std::min<UInt32>(255, (s >> 6) / d);
            return std::min<UInt32>(255, ((s >> 6) * r + f) >> 23);
#endif
        }
    };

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
    BoxDivider fDivider;
    // The row blends of a line of one-pixel boxes (one thread per resampler).
    std::vector<footprint::Blend> fBlends;
    // The runs of boxes inside the bounds for the span fRunsFirst .. fRunsEnd,
    // and the first columns they read.
    SInt32 fRunsFirst = -1;
    SInt32 fRunsEnd = -1;
    std::vector<SInt32> fRuns;
    SInt32 fRunLow = 0;
    SInt32 fRunHigh = -1;
};

ZKT_END_NAMESPACE
