// The alpha coverage of boxes and quadrilaterals and the per-pixel mixers
// of the resamplers, over the crop and accumulators of BaseResample.cpp.
#include "BaseResample.h"

#include <algorithm>
#include <cstdint>

// Turns source areas in 24.8 fixed point into one coverage value or one mixed pixel. The alpha
// path bounds a quadrilateral by a box and classes that box against the source. A box outside
// gives 0, one inside gives its average, and one at the edge is clipped so that its missing area
// counts as transparent. An average is a WeightedAlpha sum, in which one whole opaque pixel adds
// 0x10000, divided by the area or sample count of the unclipped box. Pixels follow the same order
// with WeightedPixel. The class must be known before AdjustSpan, which takes it as an argument.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr EngineChannel kFullAlpha = EngineChannel(kEngineChannelMax);

// Axis-aligned bounds of a quadrilateral in 1/256 pixel. Any slant is lost here, so coverage
// measured from it is that of the box.
struct QuadExtent {
    SInt32 hMin, hMax, vMin, vMax;
};

// Bounds all four corners without needing a resampler object, so the const mixers can use it. The
// non-const ones call ComputeVSpan instead, which is given only p2.v and p4.v.
QuadExtent AllCorners(const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                      const Fixed24Point& p4) {
    QuadExtent e;
    BaseResample::ComputeHSpan(p1.h, p2.h, p3.h, p4.h, e.hMin, e.hMax);
    BaseResample::ComputeOneVSpan(p1.v, p2.v, p3.v, p4.v, e.vMin, e.vMax);
    return e;
}

// Adds in 64 bits because two large SInt32 coordinates could overflow before being halved.
Fixed24Point Mid(const Fixed24Point& a, const Fixed24Point& b) {
    Fixed24Point m;
    m.v = SInt32((int64_t(a.v) + b.v) >> 1);
    m.h = SInt32((int64_t(a.h) + b.h) >> 1);
    return m;
}

// Sample counts of a grid from (start >> 8) + step / 2 to below end >> 8.
int64_t GridCount(SInt32 start, SInt32 end, UInt32 step) {
    // This must match the start and end of the sampling loops, or the averages get a wrong
    // divisor. From 0 to 10240 (40 pixels) with step 3, first is 1 and n is (40 - 1 + 2) / 3 = 13,
    // for samples 1, 4, ... 37. A first sample at or past the end gives 0. The step must be at
    // least 1.
    const int64_t first = (start >> 8) + int64_t(step / 2);
    const int64_t n = ((end >> 8) - first + int64_t(step) - 1) / int64_t(step);
    return std::max<int64_t>(n, 0);
}

} // namespace

// Size is in 1/256 pixel but the step is in whole pixels, so a side gets about threshold / 256
// samples at most. With a threshold of 4096, a size of 10240 gives 14335 / 4096 = 3. A threshold
// of 0 turns subsampling off, and the 64-bit sum cannot wrap.
UInt32 BaseResample::SubsampleStep(UInt32 size) const {
    const UInt64 t = fSubsampleThreshold;
    if (t == 0)
        return 1;
    return UInt32(std::max<UInt64>(1, (UInt64(size) + t - 1) / t));
}

// --- exact coverage -------------------------------------------------------

void BaseResample::AccumulateAlphaPointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                                 SInt32 bottom, WeightedAlpha& acc) const {
    // Weighs each touched pixel by the exact part of it the box covers: a top row, whole middle
    // rows and a bottom row, each with a partial pixel at both ends. The bounds must already lie
    // within the source, since nothing is clipped here.
    if (!fRowTable)
        return;
    const SInt32 c0 = left >> 8, c1 = right >> 8;
    // With both sides in one column, the left and right weights below would count that pixel
    // twice.
    if (c0 == c1) {
        AccumulateAlphaOneColumn(left, right, top, bottom, c0, acc);
        return;
    }
    const SInt32 r0 = top >> 8, r1 = bottom >> 8;
    // For left 0x180, right 0x340, top 0 and bottom 0x80, h is 128, r is 64 and e is 128. The
    // three columns then weigh 16384, 32768 and 8192, together 57344, which is the box area of 448
    // * 128.
    const UInt32 h = 256 - UInt32(left & 0xff), r = UInt32(right & 0xff);
    const UInt32 e = r0 == r1 ? UInt32(bottom - top) : 256 - UInt32(top & 0xff);
    // A weight of 0 adds nothing, so its pixels are not read.
    auto weight16 = [&](const EnginePixel& p, UInt32 w) {
        if (w != 0)
            acc.AddAlphaWeight16(p, w);
    };
    auto weight8 = [&](const EnginePixel& p, UInt32 w) {
        if (w != 0)
            acc.AddAlphaWeight8(p, w);
    };
    auto edgeRow = [&](const EnginePixel* row, UInt32 wr) {
        if (wr == 0)
            return;
        weight16(row[c0], h * wr);
        for (SInt32 c = c0 + 1; c < c1; ++c)
            acc.AddAlphaWeight8(row[c], wr);
        // When right falls on a pixel boundary, r is 0 and c1 is one past the box, possibly past
        // the row, so the zero test in weight16 matters here.
        weight16(row[c1], wr * r);
    };
    edgeRow(fRowTable[r0], e);
    if (r1 == r0)
        return;
    // Middle rows are covered over their full height of 256, so the side weights are h * 256 and r
    // * 256, which the 8-bit form takes as h and r.
    for (SInt32 y = r0 + 1; y < r1; ++y) {
        const EnginePixel* row = fRowTable[y];
        weight8(row[c0], h);
        for (SInt32 c = c0 + 1; c < c1; ++c)
            acc.AddAlphaFull(row[c]);
        weight8(row[c1], r);
    }
    edgeRow(fRowTable[r1], UInt32(bottom & 0xff));
}

// Serves boxes whose left and right lie in the same column, so the width is below 256 and width
// times row height stays within one pixel's 0x10000.
void BaseResample::AccumulateAlphaOneColumn(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                            SInt32 column, WeightedAlpha& acc) const {
    if (!fRowTable)
        return;
    const UInt32 w = UInt32(right - left);
    const SInt32 r0 = top >> 8, r1 = bottom >> 8;
    const UInt32 e = r0 == r1 ? UInt32(bottom - top) : 256 - UInt32(top & 0xff);
    if (w * e != 0)
        acc.AddAlphaWeight16(fRowTable[r0][column], w * e);
    if (r1 == r0)
        return;
    for (SInt32 y = r0 + 1; y < r1; ++y)
        acc.AddAlphaWeight8(fRowTable[y][column], w);
    // A bottom on a row boundary makes this 0, and row r1, which then lies below the box, is not
    // touched.
    const UInt32 last = w * UInt32(bottom & 0xff);
    if (last != 0)
        acc.AddAlphaWeight16(fRowTable[r1][column], last);
}

// Samples every step-th row at full row height, so the caller has to divide by width * 256 times
// the number of rows sampled, not by the box area.
void BaseResample::AccumulateTallBoxAlphaOneColumn(SInt32 left, SInt32 right, SInt32 top,
                                                   SInt32 bottom, SInt32 step, SInt32 column,
                                                   WeightedAlpha& acc) const {
    if (!fRowTable)
        return;
    // A step of 0 would never advance the loop.
    step = std::max<SInt32>(step, 1);
    const UInt32 w = UInt32(right - left);
    for (SInt32 y = (top >> 8) + step / 2; y < (bottom >> 8); y += step)
        acc.AddAlphaWeight8(fRowTable[y][column], w);
}

// --- subsampled coverage --------------------------------------------------

EngineChannel BaseResample::MixOneBigBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                       SInt32 top, SInt32 bottom, UInt32 height,
                                                       SInt32 fullLeft, SInt32 fullRight,
                                                       SInt32 fullTop, SInt32 fullBottom) const {
    if (!fRowTable)
        return 0;
    // Steps come from the unclipped width and height, so the clipped box and the divisor below use
    // the same spacing.
    const UInt32 sx = SubsampleStep(width), sy = SubsampleStep(height);
    WeightedAlpha acc;
    for (SInt32 y = (top >> 8) + SInt32(sy / 2); y < (bottom >> 8); y += SInt32(sy)) {
        const EnginePixel* row = fRowTable[y];
        for (SInt32 c = (left >> 8) + SInt32(sx / 2); c < (right >> 8); c += SInt32(sx))
            acc.AddAlphaFull(row[c]);
    }
    // Counts the samples of the unclipped box, so the part that was cut away lowers the result. If
    // a 40 pixel wide box with step 3 keeps only its right 20 pixels, 7 columns are summed but 13
    // are counted. The clipped count cannot exceed the full one.
    const int64_t n = GridCount(fullLeft, fullRight, sx) * GridCount(fullTop, fullBottom, sy);
    return acc.GetAlpha(UInt64(n) * 0x10000u);
}

// Samples rows but measures columns exactly, for boxes where only the height is large. A sampled
// row stands for its whole step of rows.
EngineChannel BaseResample::MixOneTallBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                        SInt32 top, SInt32 bottom, UInt32 height,
                                                        SInt32 fullLeft, SInt32 fullRight,
                                                        SInt32 fullTop, SInt32 fullBottom) const {
    (void)width;
    if (!fRowTable)
        return 0;
    const UInt32 sy = SubsampleStep(height);
    const SInt32 c0 = left >> 8, c1 = right >> 8;
    WeightedAlpha acc;
    for (SInt32 y = (top >> 8) + SInt32(sy / 2); y < (bottom >> 8); y += SInt32(sy)) {
        const EnginePixel* row = fRowTable[y];
        if (c0 == c1) {
            acc.AddAlphaWeight8(row[c0], UInt32(right - left));
            continue;
        }
        // The left weight is between 1 and 256, so it needs no zero test. The right one does,
        // because c1 can be one past the box.
        acc.AddAlphaWeight8(row[c0], 256 - UInt32(left & 0xff));
        for (SInt32 c = c0 + 1; c < c1; ++c)
            acc.AddAlphaFull(row[c]);
        if ((right & 0xff) != 0)
            acc.AddAlphaWeight8(row[c1], UInt32(right & 0xff));
    }
    const int64_t n = GridCount(fullTop, fullBottom, sy);
    // A fully covered opaque row adds its width times 256, hence that factor. The full width keeps
    // clipped columns in the divisor as transparent.
    return acc.GetAlpha(UInt64(std::max<int64_t>(int64_t(fullRight) - fullLeft, 0)) * UInt64(n) *
                        256u);
}

// The counterpart of the tall form: columns are sampled, and rows are weighted by their exact
// covered height.
EngineChannel BaseResample::MixOneWideBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                        SInt32 top, SInt32 bottom, UInt32 height,
                                                        SInt32 fullLeft, SInt32 fullRight,
                                                        SInt32 fullTop, SInt32 fullBottom) const {
    (void)height;
    if (!fRowTable)
        return 0;
    const UInt32 sx = SubsampleStep(width);
    const SInt32 r0 = top >> 8, r1 = bottom >> 8;
    WeightedAlpha acc;
    auto sampleRow = [&](SInt32 y, UInt32 w) {
        // Returning before the row lookup matters when bottom is on a row boundary, as r1 is then
        // below the box.
        if (w == 0)
            return;
        const EnginePixel* row = fRowTable[y];
        for (SInt32 c = (left >> 8) + SInt32(sx / 2); c < (right >> 8); c += SInt32(sx))
            acc.AddAlphaWeight8(row[c], w);
    };
    sampleRow(r0, r0 == r1 ? UInt32(bottom - top) : 256 - UInt32(top & 0xff));
    if (r1 != r0) {
        for (SInt32 y = r0 + 1; y < r1; ++y)
            sampleRow(y, 256);
        sampleRow(r1, UInt32(bottom & 0xff));
    }
    const int64_t n = GridCount(fullLeft, fullRight, sx);
    return acc.GetAlpha(UInt64(std::max<int64_t>(int64_t(fullBottom) - fullTop, 0)) * UInt64(n) *
                        256u);
}

// A side is subsampled once it exceeds the threshold, but only when its grid
// puts a sample inside the box: with a small sample scale the step can be
// larger than the box, and a grid without samples would cover nothing. Such
// a side is measured exactly instead.
EngineChannel BaseResample::MixBoxAlphaByThreshold(SInt32 left, SInt32 right, UInt32 width,
                                                   SInt32 top, SInt32 bottom, UInt32 height,
                                                   SInt32 fullLeft, SInt32 fullRight,
                                                   SInt32 fullTop, SInt32 fullBottom) const {
    const UInt32 t = fSubsampleThreshold;
    // With a threshold of 100, a width of 600 gives step 6, but from 0 the box spans only columns
    // 0 and 1 and the first sample would be column 3. The count is 0, so the side is measured
    // exactly.
    const bool wide =
        t != 0 && width > t && GridCount(fullLeft, fullRight, SubsampleStep(width)) > 0;
    const bool tall =
        t != 0 && height > t && GridCount(fullTop, fullBottom, SubsampleStep(height)) > 0;
    if (tall && wide)
        return MixOneBigBoxAlphaSubSample(left, right, width, top, bottom, height, fullLeft,
                                          fullRight, fullTop, fullBottom);
    if (tall)
        return MixOneTallBoxAlphaSubSample(left, right, width, top, bottom, height, fullLeft,
                                           fullRight, fullTop, fullBottom);
    if (wide)
        return MixOneWideBoxAlphaSubSample(left, right, width, top, bottom, height, fullLeft,
                                           fullRight, fullTop, fullBottom);
    WeightedAlpha acc;
    AccumulateAlphaPointsInSource(left, right, top, bottom, acc);
    // The divisor is the unclipped area, while the sum may come from a clipped box.
    return acc.GetAlpha(UInt64(width) * height);
}

// --- edge coverage ----------------------------------------------------------

EngineChannel BaseResample::MixOneEdgeAlphaSubSample(SInt32 left, SInt32 right, UInt32 width,
                                                     SInt32 top, SInt32 bottom,
                                                     UInt32 height) const {
    // Clips to the crop but leaves width, height and the original bounds alone, since they
    // describe the area the result is a share of.
    const SInt32 l = std::max(left, fCropLeft), r = std::min(right, fLastCropColumn);
    const SInt32 t = std::max(top, fCropTop), b = std::min(bottom, fLastCropRow);
    if (r <= l || b <= t)
        return 0;
    // An opaque source needs no pixel reads: coverage is the clipped area over the full area. A
    // box 512 wide with 128 left inside gives a quarter of the maximum. Doubles avoid overflow of
    // the triple product, and the zero test guards the division.
    if (fOpaqueSource) {
        const double area = double(width) * double(height);
        if (area <= 0.0)
            return 0;
        const double share = (double(r) - l) * (double(b) - t) * double(kEngineChannelMax) / area;
        return EngineChannel(std::min(share, double(kEngineChannelMax)));
    }
    return MixBoxAlphaByThreshold(l, r, width, t, b, height, left, right, top, bottom);
}

// Treats the quadrilateral as its bounding box, which is close enough for the small quarters
// MixOneEdgeAlpha passes in.
EngineChannel BaseResample::MixOneEdgeAlphaSubSample(const Fixed24Point& p1, const Fixed24Point& p2,
                                                     const Fixed24Point& p3,
                                                     const Fixed24Point& p4) const {
    const QuadExtent e = AllCorners(p1, p2, p3, p4);
    return MixOneEdgeAlphaSubSample(e.hMin, e.hMax, SpanWidth(e.hMin, e.hMax), e.vMin, e.vMax,
                                    SpanWidth(e.vMin, e.vMax));
}

// Splits the quadrilateral at its side midpoints and measures each quarter by its own bounding
// box, which follows a slanted edge more closely than one box around the whole. Corners go top
// left, top right, bottom left, bottom right; walking round the outline instead would make the
// quarters cross.
EngineChannel BaseResample::MixOneEdgeAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                            const Fixed24Point& p3, const Fixed24Point& p4,
                                            bool /*unused*/) const {
    const Fixed24Point m12 = Mid(p1, p2), m13 = Mid(p1, p3), m24 = Mid(p2, p4), m34 = Mid(p3, p4);
    const Fixed24Point c = Mid(m13, m24);
    // The first cast makes the whole sum 32-bit, as four full channels exceed one channel's range.
    // Three quarters at 255 and one at 0 give 765 >> 2 = 191.
    const UInt32 sum = UInt32(MixOneEdgeAlphaSubSample(p1, m12, m13, c)) +
                       MixOneEdgeAlphaSubSample(m12, p2, c, m24) +
                       MixOneEdgeAlphaSubSample(m13, c, p3, m34) +
                       MixOneEdgeAlphaSubSample(c, m24, m34, p4);
    return EngineChannel(sum >> 2);
}

// --- alpha mixers -----------------------------------------------------------

EngineChannel BaseResample::MixOneAlphaCommon(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                              SInt32 bottom, UInt32 height) const {
    // The box lies inside the source, so it serves as its own unclipped box and the divisor
    // matches what is summed.
    return MixBoxAlphaByThreshold(left, right, width, top, bottom, height, left, right, top,
                                  bottom);
}

// Has no shortcut for opaque sources when the box is inside, unlike MixQuadAlpha; alpha is then
// read from the pixels.
EngineChannel BaseResample::MixAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                     const Fixed24Point& p3, const Fixed24Point& p4) {
    SInt32 hMin, hMax, vMin, vMax;
    ComputeHSpan(p1.h, p2.h, p3.h, p4.h, hMin, hMax);
    ComputeVSpan(p2.v, p4.v, vMin, vMax);
    PointsInSource cls = ComputePointsInSource(hMin, hMax, vMin, vMax);
    if (cls == kOutsideSource)
        return 0;
    UInt32 w = SpanWidth(hMin, hMax), h = SpanWidth(vMin, vMax);
    AdjustSpan(hMin, w, vMin, h, hMax, vMax, cls);
    if (cls == kInsideSource)
        return MixOneAlphaCommon(hMin, hMax, w, vMin, vMax, h);
    return MixOneEdgeAlphaSubSample(hMin, hMax, w, vMin, vMax, h);
}

// Takes its bounds by value, so adjusting them does not reach the caller. At an edge it measures
// the one box directly, without splitting it into quarters.
EngineChannel BaseResample::MixOneBoxAlphaExpanded(SInt32 left, SInt32 right, UInt32 width,
                                                   SInt32 top, SInt32 bottom, UInt32 height) const {
    PointsInSource cls = ComputePointsInSource(left, right, top, bottom);
    if (cls == kOutsideSource)
        return 0;
    AdjustSpan(left, width, top, height, right, bottom, cls);
    if (cls == kInsideSource)
        return fOpaqueSource ? kFullAlpha
                             : MixOneAlphaCommon(left, right, width, top, bottom, height);
    return MixOneEdgeAlphaSubSample(left, right, width, top, bottom, height);
}

// The box decides only the class and the inside average. At an edge the original corners are used,
// so the slant still counts.
EngineChannel BaseResample::MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                                         const Fixed24Point& p3, const Fixed24Point& p4) const {
    QuadExtent e = AllCorners(p1, p2, p3, p4);
    PointsInSource cls = ComputePointsInSource(e.hMin, e.hMax, e.vMin, e.vMax);
    if (cls == kOutsideSource)
        return 0;
    UInt32 w = SpanWidth(e.hMin, e.hMax), h = SpanWidth(e.vMin, e.vMax);
    AdjustSpan(e.hMin, w, e.vMin, h, e.hMax, e.vMax, cls);
    if (cls == kInsideSource)
        return fOpaqueSource ? kFullAlpha : MixOneAlphaCommon(e.hMin, e.hMax, w, e.vMin, e.vMax, h);
    return MixOneEdgeAlpha(p1, p2, p3, p4);
}

// Trusts the box's partlyInside flag instead of classing it again, and writes back to the box.
EngineChannel BaseResample::MixOneBoxAlpha(ResampleBox* box) const {
    PointsInSource cls = box->partlyInside != 0 ? kPartlyInSource : kInsideSource;
    AdjustSpan(box->left, box->width, box->top, box->height, box->right, box->bottom, cls);
    // The flag is only ever set here, so a box marked as partly inside stays on the edge path.
    if (cls != kInsideSource)
        box->partlyInside = 1;
    if (box->partlyInside == 0)
        return fOpaqueSource ? kFullAlpha
                             : MixOneAlphaCommon(box->left, box->right, box->width, box->top,
                                                 box->bottom, box->height);
    // Rebuilds corners in the order MixOneEdgeAlpha expects. A box wholly outside the crop still
    // comes to 0, because each quarter clips to nothing.
    Fixed24Point tl, tr, bl, br;
    tl.v = tr.v = box->top;
    bl.v = br.v = box->bottom;
    tl.h = bl.h = box->left;
    tr.h = br.h = box->right;
    return MixOneEdgeAlpha(tl, tr, bl, br);
}

// --- pixel mixers -----------------------------------------------------------

template <bool kOpaque>
void BaseResample::MixQuadPixel(SInt32 hMin, SInt32 hMax, SInt32 vMin, SInt32 vMax,
                                EnginePixel& out) const {
    // Shared body of the pixel mixers: the cheap exits come first, then the accumulators. Each
    // path that returns has written out.
    PointsInSource cls = ComputePointsInSource(hMin, hMax, vMin, vMax);
    if (cls == kOutsideSource) {
        out = EnginePixel(0, 0, 0, 0);
        return;
    }
    if (WholeSourcePixel(hMin, hMax, vMin, vMax, kOpaque, out))
        return;
    UInt32 w = SpanWidth(hMin, hMax), h = SpanWidth(vMin, vMax);
    AdjustSpan(hMin, w, vMin, h, hMax, vMax, cls);
    WeightedPixel acc;
    if (cls == kInsideSource) {
        AccumulateInsideBox<kOpaque>(hMin, hMax, vMin, vMax, acc);
        // Inside an opaque source alpha is known to be full, so the opaque form skips that
        // division.
        out = kOpaque ? acc.GetOpaquePix32() : acc.GetPix32();
        return;
    }
    // Even an opaque source gives a partly transparent pixel here, as the area beyond its edge has
    // no colour. That is why both branches end in GetPix32 and not the opaque form.
    if (kOpaque)
        AccumulateOpaquePixelAreaEdge(hMin, w, vMin, h, acc);
    else
        AccumulatePixelAreaEdge(hMin, w, vMin, h, acc);
    out = acc.GetPix32();
}

// The motion-blur resampler's perspective lines mix through both forms.
template void BaseResample::MixQuadPixel<false>(SInt32, SInt32, SInt32, SInt32, EnginePixel&) const;
template void BaseResample::MixQuadPixel<true>(SInt32, SInt32, SInt32, SInt32, EnginePixel&) const;

// Not const, because the vertical span comes from ComputeVSpan and not from the corners alone.
void BaseResample::MixPixelNoMotionBlurComposite(const Fixed24Point& p1, const Fixed24Point& p2,
                                                 const Fixed24Point& p3, const Fixed24Point& p4,
                                                 EnginePixel& out) {
    SInt32 hMin, hMax, vMin, vMax;
    ComputeHSpan(p1.h, p2.h, p3.h, p4.h, hMin, hMax);
    ComputeVSpan(p2.v, p4.v, vMin, vMax);
    MixQuadPixel<false>(hMin, hMax, vMin, vMax, out);
}

// The const counterpart: it takes the vertical span from all four corners, so its result does not
// rest on earlier calls.
void BaseResample::MixOnePixelNoMotionBlur(const Fixed24Point& p1, const Fixed24Point& p2,
                                           const Fixed24Point& p3, const Fixed24Point& p4,
                                           EnginePixel& out) const {
    const QuadExtent e = AllCorners(p1, p2, p3, p4);
    MixQuadPixel<false>(e.hMin, e.hMax, e.vMin, e.vMax, out);
}

void BaseResample::MixOpaquePixelNoMotionBlur(const Fixed24Point& p1, const Fixed24Point& p2,
                                              const Fixed24Point& p3, const Fixed24Point& p4,
                                              EnginePixel& out) {
    SInt32 hMin, hMax, vMin, vMax;
    ComputeHSpan(p1.h, p2.h, p3.h, p4.h, hMin, hMax);
    ComputeVSpan(p2.v, p4.v, vMin, vMax);
    // Large boxes respect alpha; the carry then holds this pixel's right edge.
    if (ComputePointsInSource(hMin, hMax, vMin, vMax) != kOutsideSource &&
        (SpanWidth(hMin, hMax) > fDoubleThreshold || SpanWidth(vMin, vMax) > fDoubleThreshold)) {
        MixPixelNoMotionBlurComposite(p1, p2, p3, p4, out);
        return;
    }
    MixQuadPixel<true>(hMin, hMax, vMin, vMax, out);
}

// The vertical pair comes first here but second in MixBox. All four share one type, so a mix-up
// would compile unnoticed.
void BaseResample::MixPixel2D(EnginePixel& out, SInt32 top, SInt32 bottom, SInt32 left,
                              SInt32 right) const {
    out = MixBox(left, right, top, bottom);
}

ZKT_END_NAMESPACE
