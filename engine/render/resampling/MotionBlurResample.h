// The resampler behind quadrilateral renders: a source crop, the line
// mappers of the snapshot quads and the layer's compositing settings, the
// samplers that produce one destination line and the mixers that add one
// sample into a motion-blur sum. Copies share the original's mappers and
// buffers; the original must outlive them.
#pragma once

#include "BaseResample.h"
#include "DistortionData.h"
#include "FootprintKernels.h"
#include "MotionBlurPixel.h"
#include "foundation/ExactQuotient.h"
#include "render/layers3d/RectangleMapper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FixedDistortionMap;
class ResampleTask;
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
    // The single-quad form: every snapshot gets the same four corners.
    MotionBlurResample(Host* host, const PixWorld& source, SInt32 destHeight, SInt32 destWidth,
                       SInt32 binarySplit, MotionBlurResampleType type, const Vector2* corners,
                       const FloatRect* crop, float offset, SpotLight** lights, SInt32 lightCount,
                       Matrix4* camera, UInt8 layerTransparency, const DistortionData* data,
                       const PixWorld* destination);
    // The mapper-less form, for renders through distortion maps.
    MotionBlurResample(Host* host, const PixWorld& source, SInt32 destWidth, SInt32 binarySplit,
                       bool is2D, MotionBlurResampleType type, float cropLeft, float cropTop,
                       float cropRight, float cropBottom, SInt32 unused, float offset,
                       UInt8 layerTransparency, const DistortionData* data,
                       const PixWorld* destination);
    MotionBlurResample(const MotionBlurResample& other);
    MotionBlurResample& operator=(const MotionBlurResample&) = delete;
    ~MotionBlurResample() override;

    // A resampler for another band, the same as one built from the same
    // arguments: it shares the tables, which no line changes, and has its
    // own mappers' current lines and line buffers. Made before any line.
    std::unique_ptr<MotionBlurResample> BandCopy() const;

    // Writes the pixels of the line that any snapshot covers (translated
    // snapshots write the whole line), then readies the line's lights.
    void ResampleSnapshotLine(SInt32 line, EnginePixel* out, ResampleTask* task = nullptr);
    // Motion blur over snapshots that all translate the source.
    void FetchTranslatedSnapshots(SInt32 line, EnginePixel* out);
    // One sample of snapshot k at (x, y): its footprint's area average,
    // outside area counting as transparent.
    void AccumulateFootprint(WeightedPixel& target, SInt32 j, SInt32 k, SInt32 x, SInt32 y) const;
    // The per-line light limits of columns first .. end - 1, each light's
    // cone along the line, and the levels of a line some light reaches
    // into the task's level arrays.
    void PrepareLineLights(SInt32 line, SInt32 first, SInt32 end, ResampleTask* task);
    // Perspective lines through the task's corner points: one snapshot into
    // the line, or one snapshot's share into the motion-blur sums.
    void ResampleMapLine(SInt32 line, EnginePixel* out, ResampleTask* task);
    void AccumulateMapLine(SInt32 line, MotionBlurPixel* sums, const Fixed24Point* top,
                           const Fixed24Point* bottom, const FixedDistortionMap* map);

    void SampleNearest(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxArea(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxAreaOpaque(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;
    void SampleBoxAverage(EnginePixel& out, SInt32 j, const RectangleMapper& m) const;

    // Whole destination lines of a snapshot that translates the source:
    // kinds 1 to 4 of its mapper (whole pixels, vertical, horizontal or both
    // fractions).
    void FetchWholePixelLine(SInt32 line, EnginePixel* out, SInt32 snapshot);
    void FetchVerticalLine(SInt32 line, EnginePixel* out, SInt32 snapshot);
    void FetchHorizontalLine(SInt32 line, EnginePixel* out, SInt32 snapshot);
    void FetchBilinearLine(SInt32 line, EnginePixel* out, SInt32 snapshot);

    // Add one mixed pixel of the quadrilateral to the sum; outside the
    // source, or transparent, nothing.
    void MixQuadPixelIntoSum(const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                             const Fixed24Point& p4, MotionBlurPixel* sum);
    void MixOpaqueQuadPixelIntoSum(const Fixed24Point& p1, const Fixed24Point& p2,
                                   const Fixed24Point& p3, const Fixed24Point& p4,
                                   MotionBlurPixel* sum);
    // Alpha coverage on a source that wraps around horizontally: a
    // quadrilateral wider than half the crop is split at the seam.
    EngineChannel MixQuadAlphaWrapped(const Fixed24Point& p1, const Fixed24Point& p2,
                                      const Fixed24Point& p3, const Fixed24Point& p4) const;
    // By wrap mode: 0 the plain coverage, 1 and 3 split at the seam, any
    // other 0.
    EngineChannel MixQuadAlphaByWrapMode(UInt8 wrapMode, const Fixed24Point& p1,
                                         const Fixed24Point& p2, const Fixed24Point& p3,
                                         const Fixed24Point& p4) const;
    void UpdateWrapSplitH(SInt32 x, SInt32* low, SInt32* high) const;
    void UpdateWrapSplitV(SInt32 y, SInt32* low, SInt32* high) const;

    const RectangleMapper* GetLineMapper(SInt32 i) const { return fLineMappers[i].get(); }
    SInt32 GetSnapshotCount() const { return fSnapshotCount; }
    SInt32 GetSampleCount() const { return fSampleCount; }
    SInt32 GetSampleCount16() const { return fSampleCount16; }
    SInt32 GetBinarySplit() const { return fBinarySplit; }
    SInt32 GetColumnCount() const { return fColumnCount; }
    MotionBlurResampleType GetMotionBlurType() const { return fMotionBlurType; }
    bool Is2D() const { return fIs2D; }
    bool DoesMotionBlur() const { return fDoMotionBlur; }
    bool IsSingleQuadBlur() const { return fSingleQuadBlur; }
    bool GetAntiFlicker() const { return fAntiFlicker; }
    EnginePixel GetBackgroundColour() const { return fBackgroundColour; }
    SInt32 GetOffset24() const { return fOffset24; }
    // Footprint width, height, half width, half height and area of a snapshot.
    SInt32 GetFootprint(SInt32 snapshot, SInt32 entry) const {
        return fFootprintTable[entry * 16 + snapshot];
    }
    SInt32 GetCropHalfWidth() const { return fCropHalfWidth; }
    SInt32 GetCropCentreX() const { return fCropCentreX; }
    SInt32 GetCropHalfHeight() const { return fCropHalfHeight; }
    SInt32 GetCropCentreY() const { return fCropCentreY; }
    SInt32 GetCropWidth24() const { return fCropWidth24; }
    SInt32 GetCropHeight24() const { return fCropHeight24; }
    SInt32 GetFirstColumn() const { return fFirstColumn; }
    SInt32 GetColumnEnd() const { return fColumnEnd; }
    SInt32 GetLastColumn() const { return fLastColumn; }
    SInt32 GetFirstRow() const { return fFirstRow; }
    SInt32 GetRowEnd() const { return fRowEnd; }
    bool IsOpaqueSource() const { return fOpaqueSource; }
    bool OwnsBuffers() const { return fOwnsBuffers; }
    EnginePixel* GetLinePixels() const { return fLinePixels.get(); }
    MotionBlurPixel* GetLineSums() const { return fLineSums.get(); }
    bool IsCropped() const { return fCropped; }
    bool GetFootprintAverage() const { return fFootprintAverage; }
    UInt8 GetCompositeMode() const { return fCompositeMode; }
    void SetSuspended(bool suspended) { fSuspended = suspended; }

private:
    // Snapshot k's sample of pixel j through its mapper, by the layer's
    // transparency; false when the mode gives no pixels.
    bool AddSnapshotSample(WeightedPixel& acc, SInt32 j, SInt32 k) const;
    void FetchTranslatedLine(SInt32 kind, SInt32 line, EnginePixel* out, SInt32 snapshot);
    // The fields every form sets before the set-up.
    void Init(SInt32 binarySplit, MotionBlurResampleType type, float offset, const FloatRect& crop,
              UInt8 layerTransparency, const DistortionData* data);
    void SetUp(const FloatRect& crop, const DistortionData* data);
    void AllocateColumnFlags(SInt32 destWidth);
    // One mapper per snapshot, from quad i, or from the same corners for all.
    void BuildMappers(const QuadriLateral* quads, const Vector2* corners, const FloatRect& crop);
    // One part of a quadrilateral split at the seam, box [left, right].
    EngineChannel WrappedPartAlpha(const Fixed24Point* corners, SInt32 left, SInt32 right,
                                   SInt32 top, SInt32 bottom) const;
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
            // Footprints past about 128 square pixels sum beyond 31 bits.
            if (opaqueRule && f >= (1u << 23))
                return UInt32(std::min<uint64_t>(255, (sum >> 6) / d));
            return UInt32(std::min<uint64_t>(255, ((sum >> 6) * r + f) >> 23));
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
    // Not read here; kept for the paths of derived renders.
    std::shared_ptr<SInt32[]> fColumnWork[4];
    std::shared_ptr<UInt8[]> fColumnFlags[2];
    // Per snapshot: width, height, half width, half height, area (blocks of 16).
    SInt32 fFootprintTable[80] = {};
    // Snapshot 0's footprint: width, height (24.8) and area.
    SInt32 fBoxWidth = 256;
    SInt32 fBoxHeight = 256;
    SInt32 fBoxArea = 0x10000;
    std::shared_ptr<RectangleMapper> fLineMappers[16];
    bool fSuspended = false;
    bool fSingleQuadBlur = false;
    SInt32 fOffset24 = 0;
    FloatRect fCropRect;
    bool fDoMotionBlur = false;
    SInt32 fSampleCount16 = 0;
    SInt32 fLightCount = 0;
    SpotLight** fLights = nullptr;
    SInt32 fLightSnapshot = 0;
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
    std::shared_ptr<EnginePixel[]> fLinePixels;
    std::shared_ptr<MotionBlurPixel[]> fLineSums;
    bool fOwnsBuffers = true;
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
    // For each inside run, how many boxes from its first step by half a pixel.
    std::vector<SInt32> fRunHalfSteps;
    SInt32 fRunLow = 0;
    SInt32 fRunHigh = -1;
};

ZKT_END_NAMESPACE
