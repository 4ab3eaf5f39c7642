// The shared core of the resamplers that read a source image at 24.8
// fixed-point positions: the source rows, the crop in 24.8 and in whole
// pixels, and the area accumulators with fractional edges.
#pragma once

#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// Where a source rectangle lies against the crop.
enum PointsInSource : UInt8 { kInsideSource = 0, kPartlyInSource = 1, kOutsideSource = 2 };

// Area sums of colour, alpha and weight. The accumulators give 256 per
// square pixel, the pixel adders 0x10000 per pixel; only ratios matter.
struct WeightedPixel {
    UInt32 red = 0;
    UInt32 green = 0;
    UInt32 blue = 0;
    UInt32 alphaSum = 0;
    UInt32 totalWeight = 0;
    UInt32 alphaWeight = 0;

    void AddPixel(const EnginePixel& p);
    void AddPixelWeight8(const EnginePixel& p, UInt32 weight);  // out of 256
    void AddPixelWeight16(const EnginePixel& p, UInt32 weight); // out of 0x10000
    void AddOpaquePixelWeight8(const EnginePixel& p, UInt32 weight);
    void AddOpaquePixelWeight16(const EnginePixel& p, UInt32 weight);
    // A whole pixel of an opaque source.
    void AddOpaquePixel(const EnginePixel& p);
    // One accumulated pixel of a segment, weight out of 256.
    void AddSegmentPixel(const EnginePixel& p, UInt32 weight);
    void AddOpaqueSegmentPixel(const EnginePixel& p, UInt32 weight);
    // Adds another record, every sum multiplied by fraction >> 8.
    void AddScaled(const WeightedPixel& other, UInt32 fraction);
    void Add(const WeightedPixel& other);

    // Transparent when nothing with alpha was added. May rescale the sums.
    EnginePixel GetPix32();
    // The colours only; alpha full.
    EnginePixel GetOpaquePix32();
};

class BaseResample : public HostDependent {
public:
    BaseResample(const BaseResample&) = delete;
    BaseResample& operator=(const BaseResample&) = delete;
    ~BaseResample() override;

    const PixWorld& GetSource() const { return *fSource; }
    EnginePixel* GetSourceLineFirstPixel(SInt32 row) const { return fRowTable[row]; }
    SInt32 GetFix24CropLeft() const { return fCropLeft; }
    SInt32 GetFix24CropTop() const { return fCropTop; }
    SInt32 GetFix24CropRight() const { return fCropRight; }
    SInt32 GetFix24CropBottom() const { return fCropBottom; }

    PointsInSource ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                         SInt32 bottom) const;

    // The segment [start, start + length) of one row, 256 per full pixel;
    // columns outside the pixel bounds count as transparent area.
    void AccumulatePixelSegmentEdge(const EnginePixel* row, SInt32 start, SInt32 length,
                                    WeightedPixel& acc) const;
    void AccumulateOpaquePixelSegmentEdge(const EnginePixel* row, SInt32 start, SInt32 length,
                                          WeightedPixel& acc) const;
    // The area [left, left + width) x [top, top + height), 256 per square
    // pixel; rows outside count as transparent area.
    void AccumulatePixelAreaEdge(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                                 WeightedPixel& acc) const;
    void AccumulateOpaquePixelAreaEdge(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                                       WeightedPixel& acc) const;

    // The pixel at a 24.8 position (division toward zero); transparent
    // outside the pixel bounds.
    void NearestNeighbor(SInt32 x, SInt32 y, EnginePixel* out) const;

protected:
    // The row table is built when asked; sampleScale sets the large-box
    // thresholds of the coverage operations.
    BaseResample(Host* host, const PixWorld& source, const PixWorld* destination,
                 bool buildSourceAccess, UInt32 sampleScale);

    template <bool kOpaque>
    void AccumulateSegment(const EnginePixel* row, SInt32 start, SInt32 length,
                           WeightedPixel& acc) const;
    template <bool kOpaque>
    void AccumulateArea(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                        WeightedPixel& acc) const;

    const PixWorld* fSource;
    const PixWorld* fDestination;
    bool fOwnsSourceAccess = false;
    std::unique_ptr<EnginePixel*[]> fRowTable;
    SInt32 fCropLeft = 0;
    SInt32 fCropTop = 0;
    SInt32 fCropRight = 0;
    SInt32 fCropBottom = 0;
    SInt32 fLastCropColumn = 0;
    SInt32 fLastCropRow = 0;
    SInt32 fDestWidth = 0;
    SInt32 fDestHeight = -1;
    SInt32 fFirstColumn = 0;
    SInt32 fFirstRow = 0;
    SInt32 fColumnEnd = 0;
    SInt32 fRowEnd = 0;
    SInt32 fLastColumn = 0;
    SInt32 fLastRow = 0;
    SInt32 fSourceExtentH = 0;
    SInt32 fSourceExtentV = 0;
    UInt32 fDoubleThreshold = 0;
    UInt32 fSubsampleThreshold = 0;
    bool fOpaqueSource = false;
};

ZKT_END_NAMESPACE
