// The shared core of the resamplers that read a source image at 24.8
// fixed-point positions: the source rows, the crop in 24.8 and in whole
// pixels, the area accumulators with fractional edges, the alpha coverage
// of boxes and quadrilaterals, and the per-pixel mixers built on them.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/FilterUtil.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

// The width of a 24.8 span hi - lo: its ends may lie more than 2^31 apart.
inline UInt32 SpanWidth(SInt32 lo, SInt32 hi) {
    return UInt32(hi) - UInt32(lo);
}

// Where a source rectangle lies against the crop.
enum PointsInSource : UInt8 { kInsideSource = 0, kPartlyInSource = 1, kOutsideSource = 2 };

// n / d rounded down for n below 2^52 and d > 0, given inverse = 1 / d: the
// product is off by less than one, and one integer step corrects it.
inline UInt64 ReciprocalQuotient(UInt64 n, UInt64 d, double inverse) {
    UInt64 q = UInt64(double(n) * inverse);
    const int64_t r = int64_t(n) - int64_t(q * d);
    if (r < 0)
        --q;
    else if (r >= int64_t(d))
        ++q;
    return q;
}

// Exact n / d for n and d below 2^32 through the reciprocal, kept while the
// divisor repeats (boxes of one size over like pixels); larger operands
// fall back to the division.
struct CachedDivisor {
    UInt64 divisor = 0;
    double inverse = 0;

    UInt64 Divide(UInt64 n, UInt64 d) {
        if (((n | d) >> 32) != 0)
            return n / d;
        if (d != divisor) {
            divisor = d;
            inverse = 1.0 / double(d);
        }
        return ReciprocalQuotient(n, d, inverse);
    }
};

// Area sums of colour, alpha and weight. The accumulators give 256 per
// square pixel, the pixel adders 0x10000 per pixel; only ratios matter.
// The sums are 64-bit so that boxes of more than 65535 whole pixels do not
// wrap; the resolve keeps the rescaling of the 32-bit rules.
struct WeightedPixel {
    UInt64 red = 0;
    UInt64 green = 0;
    UInt64 blue = 0;
    UInt64 alphaSum = 0;
    UInt64 totalWeight = 0;
    UInt64 alphaWeight = 0;

    void AddPixel(const EnginePixel& p);
    // One point sample of weight kPointSampleWeight; an empty sample adds
    // that weight to the total alone. The 16-bit build keeps the whole
    // pixel's weight, so that its colours keep their precision.
    static constexpr UInt32 kPointSampleWeight = ZKT_IS_16BIT ? 0x10000 : 256;
    void AddPixel256(const EnginePixel& p);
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
    // The same, the divisions through the caches: colour, then alpha.
    EnginePixel GetPix32(CachedDivisor& colour, CachedDivisor& alpha);
    // The colours only; alpha full.
    EnginePixel GetOpaquePix32();
};

// The alpha of an area, 0x10000 for a fully opaque, fully covered pixel.
struct WeightedAlpha {
    UInt64 sum = 0;

    void AddAlphaWeight8(const EnginePixel& p, UInt32 weight);  // out of 256
    void AddAlphaWeight16(const EnginePixel& p, UInt32 weight); // out of 0x10000
    void AddAlphaFull(const EnginePixel& p);                    // a whole pixel
    // The coverage 0 .. full alpha of the sum over an area of the same units.
    EngineChannel GetAlpha(UInt64 area) const;
};

// The box of a footprint as the callers of MixOneBoxAlpha fill it; the
// operation widens it in place and may raise the partly-inside flag.
struct ResampleBox {
    SInt32 left = 0;
    SInt32 right = 0;
    SInt32 top = 0;
    SInt32 bottom = 0;
    UInt32 width = 0;
    UInt32 height = 0;
    UInt8 partlyInside = 0;
};

class BaseResample : public HostDependent {
public:
    // Copies share the row table and the point sampler; the last owner
    // frees them.
    BaseResample(const BaseResample&) = default;
    // Assignment would leave the shared tables of two renders tangled.
    BaseResample& operator=(const BaseResample&) = delete;
    ~BaseResample() override;

    const PixWorld& GetSource() const { return *fSource; }
    EnginePixel* GetSourceLineFirstPixel(SInt32 row) const { return fRowTable[row]; }
    SInt32 GetFix24CropLeft() const { return fCropLeft; }
    SInt32 GetFix24CropTop() const { return fCropTop; }
    SInt32 GetFix24CropRight() const { return fCropRight; }
    SInt32 GetFix24CropBottom() const { return fCropBottom; }
    const FilterUtil* GetPointSampler() const { return fPointSampler.get(); }

    PointsInSource ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                         SInt32 bottom) const;
    // A footprint that is exactly one source pixel inside the crop mixes to
    // that pixel (opaque: its colour at full alpha); false for any other.
    // The area sums would only round it (in steps of 8 in the 16-bit build,
    // and at the crop's edge through the edge coverage), so a map at rest
    // would move the image.
    bool WholeSourcePixel(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom, bool opaque,
                          EnginePixel& out) const;
    bool PointInCrop(SInt32 x, SInt32 y) const {
        return x >= fCropLeft && x < fCropRight && y >= fCropTop && y < fCropBottom;
    }

    // Spans, all in 24.8.
    static void ComputeHSpan(SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32& min, SInt32& max);
    static void ComputeOneVSpan(SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32& min, SInt32& max);
    // The vertical extent of this right edge and the previous one; this edge
    // becomes the previous one.
    void ComputeVSpan(SInt32 a, SInt32 b, SInt32& min, SInt32& max);
    // Primes the carry with the first edge of a line.
    void ComputeFirstRightVSpan(const Fixed24Point& p, const Fixed24Point& q);
    // Widens sizes below 256 to 256 or 257, raising an inside class to
    // partly inside when the widened span crosses 0 or the crop.
    void AdjustSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV, SInt32& endH,
                    SInt32& endV, PointsInSource& cls) const;
    // Widens sizes below 256, then shifts the span into the source.
    void AdjustSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV, SInt32& endH,
                    SInt32& endV) const;
    // Brings sizes below 256 to about 128 around their middle, without
    // clipping.
    static void AdjustHalfSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV,
                               SInt32& endH, SInt32& endV);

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
    // The exact area average of a box inside the crop, columns left >> 8 to
    // right >> 8 and rows top >> 8 to bottom >> 8, 0x10000 per full pixel.
    template <bool kOpaque>
    void AccumulateInsideBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                             WeightedPixel& acc) const;
    // The area average of [x0, x1) x [y0, y1) with transparent pixels
    // counted as area only, kept to the source; returns out.
    EnginePixel* BoxAreaPixel(EnginePixel* out, SInt32 x0, SInt32 x1, SInt32 y0, SInt32 y1) const;
    // The mix of a box [left, right) x [top, bottom) by its class.
    EnginePixel MixBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom) const;

    // Exact alpha coverage of boxes the caller has clipped to the crop.
    virtual void AccumulateAlphaPointsInSource(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                               WeightedAlpha& acc) const;
    void AccumulateAlphaOneColumn(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                  SInt32 column, WeightedAlpha& acc) const;
    void AccumulateTallBoxAlphaOneColumn(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                         SInt32 step, SInt32 column, WeightedAlpha& acc) const;
    // Coverage of a clipped box on a sample grid; samples outside the clip
    // count as transparent, the expected sum coming from the full box.
    virtual EngineChannel MixOneBigBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                     SInt32 top, SInt32 bottom, UInt32 height,
                                                     SInt32 fullLeft, SInt32 fullRight,
                                                     SInt32 fullTop, SInt32 fullBottom) const;
    virtual EngineChannel MixOneTallBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                      SInt32 top, SInt32 bottom, UInt32 height,
                                                      SInt32 fullLeft, SInt32 fullRight,
                                                      SInt32 fullTop, SInt32 fullBottom) const;
    virtual EngineChannel MixOneWideBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                      SInt32 top, SInt32 bottom, UInt32 height,
                                                      SInt32 fullLeft, SInt32 fullRight,
                                                      SInt32 fullTop, SInt32 fullBottom) const;
    EngineChannel MixOneEdgeAlphaSubSample(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                           SInt32 bottom, UInt32 height) const;
    EngineChannel MixOneEdgeAlphaSubSample(const Fixed24Point& p1, const Fixed24Point& p2,
                                           const Fixed24Point& p3, const Fixed24Point& p4) const;
    EngineChannel MixOneEdgeAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                  const Fixed24Point& p3, const Fixed24Point& p4,
                                  bool unused = false) const;

    // Pixel mixers over a footprint given as four corners in grid order
    // (top left, top right, bottom left, bottom right).
    void MixPixelNoMotionBlurComposite(const Fixed24Point& p1, const Fixed24Point& p2,
                                       const Fixed24Point& p3, const Fixed24Point& p4,
                                       EnginePixel& out);
    void MixOnePixelNoMotionBlur(const Fixed24Point& p1, const Fixed24Point& p2,
                                 const Fixed24Point& p3, const Fixed24Point& p4,
                                 EnginePixel& out) const;
    void MixOpaquePixelNoMotionBlur(const Fixed24Point& p1, const Fixed24Point& p2,
                                    const Fixed24Point& p3, const Fixed24Point& p4,
                                    EnginePixel& out);
    // A box at least two columns and two rows wide, not widened.
    void MixPixel2D(EnginePixel& out, SInt32 top, SInt32 bottom, SInt32 left, SInt32 right) const;

    // Alpha mixers: coverage 0 .. full alpha. MixOneAlphaCommon takes a box
    // inside the crop: subsampled once a side exceeds the threshold, exact
    // otherwise.
    EngineChannel MixAlpha(const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                           const Fixed24Point& p4);
    EngineChannel MixOneAlphaCommon(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                    SInt32 bottom, UInt32 height) const;
    EngineChannel MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                               const Fixed24Point& p3, const Fixed24Point& p4) const;
    EngineChannel MixOneBoxAlpha(ResampleBox* box) const;
    EngineChannel MixOneBoxAlphaExpanded(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                         SInt32 bottom, UInt32 height) const;

    // The pixel at a 24.8 position (division toward zero); transparent
    // outside the pixel bounds.
    void NearestNeighbor(SInt32 x, SInt32 y, EnginePixel* out) const;

protected:
    // The row table and the point sampler are built when asked; sampleScale
    // sets the large-box thresholds of the coverage operations.
    BaseResample(Host* host, const PixWorld& source, const PixWorld* destination,
                 bool buildSourceAccess, UInt32 sampleScale);

    // Lets go of the row table and the point sampler; the last copy to let
    // go frees them.
    void CleanUp();

    template <bool kOpaque>
    void AccumulateSegment(const EnginePixel* row, SInt32 start, SInt32 length,
                           WeightedPixel& acc) const;
    template <bool kOpaque>
    void AccumulateArea(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                        WeightedPixel& acc) const;
    // Sample steps of the subsamplers; 1 without a threshold.
    UInt32 SubsampleStep(UInt32 size) const;
    // Coverage of a clipped box of a full box: subsampled or exact by the
    // threshold.
    EngineChannel MixBoxAlphaByThreshold(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                         SInt32 bottom, UInt32 height, SInt32 fullLeft,
                                         SInt32 fullRight, SInt32 fullTop, SInt32 fullBottom) const;
    template <bool kOpaque>
    void MixQuadPixel(SInt32 hMin, SInt32 hMax, SInt32 vMin, SInt32 vMax, EnginePixel& out) const;

    const PixWorld* fSource;
    const PixWorld* fDestination;
    bool fOwnsSourceAccess = false;
    std::shared_ptr<EnginePixel*[]> fRowTable;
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
    SInt32 fPrevSpanMax = 0;
    SInt32 fPrevSpanMin = 0;
    std::shared_ptr<FilterUtil> fPointSampler;
    SInt32 fSourceExtentH = 0;
    SInt32 fSourceExtentV = 0;
    UInt32 fDoubleThreshold = 0;
    UInt32 fDoubleThresholdLess1 = 0;
    UInt32 fSubsampleThreshold = 0;
    UInt32 fSubsampleThresholdLess1 = 0;
    bool fOpaqueSource = false;
};

// The adders of each engine build, inline because the area loops call them
// for every source pixel.
#if !ZKT_IS_16BIT

inline void WeightedPixel::AddPixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    if (a == 255) {
        alphaSum += 0x10000;
        alphaWeight += 0x10000;
        red += (p.red * 65794u) >> 8;
        green += (p.green * 65794u) >> 8;
        blue += (p.blue * 65794u) >> 8;
        return;
    }
    alphaSum += (a * 65794u) >> 8;
    const UInt32 e = a << 8;
    alphaWeight += e;
    red += (p.red * e * 257u) >> 16;
    green += (p.green * e * 257u) >> 16;
    blue += (p.blue * e * 257u) >> 16;
}

inline void WeightedPixel::AddPixel256(const EnginePixel& p) {
    const UInt32 a = p.alpha;
    alphaSum += (a * 8421632u) >> 23;
    if (a > 0) {
        const UInt32 e = a * 32897u;
        red += (UInt64(p.red) * e) >> 23;
        green += (UInt64(p.green) * e) >> 23;
        blue += (UInt64(p.blue) * e) >> 23;
    }
    totalWeight += 256;
    alphaWeight += a;
}

inline void WeightedPixel::AddPixelWeight8(const EnginePixel& p, UInt32 w) {
    totalWeight += w << 8;
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    UInt32 e;
    if (a == 255) {
        alphaSum += w << 8;
        e = w << 8;
    } else {
        alphaSum += (w * 65794u * a) >> 16;
        e = a * w;
    }
    alphaWeight += e;
    if (e == 0)
        return;
    red += (e * 257u * p.red) >> 16;
    green += (e * 257u * p.green) >> 16;
    blue += (e * 257u * p.blue) >> 16;
}

inline void WeightedPixel::AddPixelWeight16(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    UInt32 e;
    if (a == 255) {
        alphaSum += w;
        e = w;
    } else {
        alphaSum += (w * 257u * a) >> 16;
        e = (a * w) >> 8;
    }
    alphaWeight += e;
    if (e == 0)
        return;
    red += (e * 257u * p.red) >> 16;
    green += (e * 257u * p.green) >> 16;
    blue += (e * 257u * p.blue) >> 16;
}

// The segment rule is the 16-bit-weight rule on weights out of 256.
inline void WeightedPixel::AddSegmentPixel(const EnginePixel& p, UInt32 w) {
    AddPixelWeight16(p, w);
}

inline void WeightedPixel::AddOpaquePixelWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 e = w * 256;
    totalWeight += e;
    alphaSum += e;
    alphaWeight += e;
    red += (p.red * w * 65792u) >> 16;
    green += (p.green * w * 65792u) >> 16;
    blue += (p.blue * w * 65792u) >> 16;
}

inline void WeightedPixel::AddOpaquePixelWeight16(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    alphaSum += w;
    alphaWeight += w;
    red += (w * p.red * 257u) >> 16;
    green += (w * p.green * 257u) >> 16;
    blue += (w * p.blue * 257u) >> 16;
}

inline void WeightedPixel::AddOpaqueSegmentPixel(const EnginePixel& p, UInt32 w) {
    AddOpaquePixelWeight16(p, w);
}

inline void WeightedPixel::AddOpaquePixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    alphaSum += 0x10000;
    alphaWeight += 0x10000;
    red += (p.red * 65794u) >> 8;
    green += (p.green * 65794u) >> 8;
    blue += (p.blue * 65794u) >> 8;
}

#else

inline void WeightedPixel::AddPixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    if (a == 0x8000) {
        alphaSum += 0x10000;
        alphaWeight += 0x10000;
        red += 2u * p.red;
        green += 2u * p.green;
        blue += 2u * p.blue;
        return;
    }
    const UInt32 e = 2 * a;
    alphaSum += e;
    alphaWeight += e;
    red += (p.red * e) >> 15;
    green += (p.green * e) >> 15;
    blue += (p.blue * e) >> 15;
}

inline void WeightedPixel::AddPixel256(const EnginePixel& p) {
    AddPixel(p);
}

inline void WeightedPixel::AddPixelWeight8(const EnginePixel& p, UInt32 w) {
    totalWeight += w << 8;
    const UInt32 a = p.alpha;
    const UInt32 e = a == 0x8000 ? w << 8 : (w * a) >> 7;
    alphaSum += e;
    alphaWeight += e;
    red += (e * p.red) / 0x8000;
    green += (e * p.green) / 0x8000;
    blue += (e * p.blue) / 0x8000;
}

inline void WeightedPixel::AddPixelWeight16(const EnginePixel& p, UInt32 w) {
    AddSegmentPixel(p, w);
}

inline void WeightedPixel::AddSegmentPixel(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    const UInt32 a = p.alpha;
    const UInt32 e = a == 0x8000 ? w : (a * w) >> 15;
    alphaSum += e;
    alphaWeight += e;
    red += (p.red * e) >> 15;
    green += (p.green * e) >> 15;
    blue += (p.blue * e) >> 15;
}

inline void WeightedPixel::AddOpaquePixelWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 e = w << 8;
    totalWeight += e;
    alphaSum += e;
    alphaWeight += e;
    red += (e * p.red) >> 15;
    green += (e * p.green) >> 15;
    blue += (e * p.blue) >> 15;
}

inline void WeightedPixel::AddOpaquePixelWeight16(const EnginePixel& p, UInt32 w) {
    AddOpaqueSegmentPixel(p, w);
}

inline void WeightedPixel::AddOpaqueSegmentPixel(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    alphaSum += w;
    alphaWeight += w;
    red += (p.red * w) >> 15;
    green += (p.green * w) >> 15;
    blue += (p.blue * w) >> 15;
}

inline void WeightedPixel::AddOpaquePixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    alphaSum += 0x10000;
    alphaWeight += 0x10000;
    red += 2u * p.red;
    green += 2u * p.green;
    blue += 2u * p.blue;
}

#endif

// Inline: the scaling loops call it for every destination pixel.
template <bool kOpaque>
inline void BaseResample::AccumulateInsideBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                              WeightedPixel& acc) const {
    if (!fRowTable)
        return;
    const SInt32 c0 = left >> 8, c1 = right >> 8, r0 = top >> 8, r1 = bottom >> 8;
    const UInt32 lf = c0 == c1 ? UInt32(right - left) : 256 - UInt32(left & 0xff);
    const UInt32 rf = UInt32(right & 0xff);
    const UInt32 tf = r0 == r1 ? UInt32(bottom - top) : 256 - UInt32(top & 0xff);
    const UInt32 bf = UInt32(bottom & 0xff);
    // A weight of 0 adds nothing, so such pixels are passed over.
    auto corner = [&](const EnginePixel& p, UInt32 w) {
        if (w == 0)
            return;
        if (kOpaque)
            acc.AddOpaquePixelWeight16(p, w);
        else
            acc.AddPixelWeight16(p, w);
    };
    auto edge = [&](const EnginePixel& p, UInt32 w) {
        if (w == 0)
            return;
        if (kOpaque)
            acc.AddOpaquePixelWeight8(p, w);
        else
            acc.AddPixelWeight8(p, w);
    };
    auto edgeRow = [&](const EnginePixel* row, UInt32 wr) {
        if (wr == 0)
            return;
        corner(row[c0], wr * lf);
        if (c1 == c0)
            return;
        for (SInt32 c = c0 + 1; c < c1; ++c)
            edge(row[c], wr);
        corner(row[c1], wr * rf);
    };
    edgeRow(fRowTable[r0], tf);
    if (r1 == r0)
        return;
    for (SInt32 r = r0 + 1; r < r1; ++r) {
        const EnginePixel* row = fRowTable[r];
        edge(row[c0], lf);
        if (c1 == c0)
            continue;
        for (SInt32 c = c0 + 1; c < c1; ++c) {
            if (kOpaque)
                acc.AddOpaquePixel(row[c]);
            else
                acc.AddPixel(row[c]);
        }
        edge(row[c1], rf);
    }
    edgeRow(fRowTable[r1], bf);
}

ZKT_END_NAMESPACE
