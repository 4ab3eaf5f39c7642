// The crop and the area accumulators of the resamplers; the area sums of
// each build are in BaseResamplePix32.cpp and BaseResamplePix64.cpp.
#include "BaseResample.h"

#include <algorithm>
#include <cstdint>

// Averages source pixels over boxes given in 24.8 fixed point, where 256 is one pixel. The
// constructor sets up the crop, the pixel bounds and the row table that the sampling code reads.
// Span helpers turn footprint corners into extents and widen the small ones; MixBox then classes a
// box against the crop and picks an accumulator, the edge one counting area outside the source as
// weight without alpha. Vertical spans carry the previous edge in the object, so
// ComputeFirstRightVSpan has to run before ComputeVSpan on each line.
ZKT_BEGIN_NAMESPACE

namespace {

// Transparent area beyond a crop edge is counted up to 0x10000 per side.
UInt32 CappedArea(int64_t units, int64_t scale) {
    // The accumulators count 256 per square pixel, so the cap equals 256 pixels: 300 columns at
    // scale 256 give 76800 and are cut to 65536. Beyond the cap the transparent share of the total
    // is smaller than the true area.
    return UInt32(std::min<int64_t>(std::max<int64_t>(units, 0) * scale, 0x10000));
}

} // namespace

// The factor is out of 256, so 256 adds the record unchanged and 64 adds a quarter. Each sum is
// rounded down on its own.
void WeightedPixel::AddScaled(const WeightedPixel& o, UInt32 f) {
    red += (o.red * f) >> 8;
    green += (o.green * f) >> 8;
    blue += (o.blue * f) >> 8;
    alphaSum += (o.alphaSum * f) >> 8;
    totalWeight += (o.totalWeight * f) >> 8;
    alphaWeight += (o.alphaWeight * f) >> 8;
}

void WeightedPixel::Add(const WeightedPixel& o) {
    red += o.red;
    green += o.green;
    blue += o.blue;
    alphaSum += o.alphaSum;
    totalWeight += o.totalWeight;
    alphaWeight += o.alphaWeight;
}

BaseResample::BaseResample(Host* host, const PixWorld& source, const PixWorld* destination,
                           bool buildSourceAccess, UInt32 sampleScale)
    : HostDependent(host), fSource(&source), fDestination(destination),
      fOwnsSourceAccess(buildSourceAccess) {
    const SInt32 width = source.Valid() ? source.Width() : 0;
    const SInt32 height = source.Valid() ? source.Height() : 0;
    // Without a destination the width field holds the sample scale and the height stays -1; a
    // destination replaces both below.
    fDestWidth = SInt32(sampleScale);
    fDestHeight = -1;
    fColumnEnd = width;
    fRowEnd = height;
    // The last column and row are inclusive. An empty source gives -1, so the pixel bounds checks
    // reject every position.
    fLastColumn = width - 1;
    fLastRow = height - 1;
    fCropRight = width * 256;
    fCropBottom = height * 256;
    fLastCropColumn = fCropRight - 1;
    fLastCropRow = fCropBottom - 1;
    fSourceExtentH = width * 256;
    fSourceExtentV = height * 256;
    fSubsampleThreshold = 16 * sampleScale;
    fSubsampleThresholdLess1 = fSubsampleThreshold - 1;
    fDoubleThreshold = 32 * sampleScale;
    fDoubleThresholdLess1 = fDoubleThreshold - 1;
    if (destination != nullptr) {
        fDestWidth = destination->Width();
        fDestHeight = destination->Height();
    }
    if (buildSourceAccess) {
        fPointSampler = std::make_shared<FilterUtil>(source, 0, kFilterQualityBilinear, false);
        if (height > 0) {
            // The table holds pointers into the source's rows, not copies, so the source must
            // outlive this object and its copies. An empty source gets no table, which is why
            // readers test the pointer first.
            fRowTable.reset(new EnginePixel*[size_t(height)]);
            for (SInt32 i = 0; i < height; ++i)
                fRowTable[i] = source.LineStart(i);
        }
    }
}

BaseResample::~BaseResample() {
    CleanUp();
}

void BaseResample::CleanUp() {
    fRowTable.reset();
    fPointSampler.reset();
}

PointsInSource BaseResample::ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                                   SInt32 bottom) const {
    // The right and bottom tests are strict because the inside accumulator looks up column right
    // >> 8 and row bottom >> 8. In a source 4 pixels wide, right = 1024 would name column 4 while
    // the last is 3, so that box is classed as partly inside.
    if (right < fCropRight && left >= fCropLeft && bottom < fCropBottom && top >= fCropTop)
        return kInsideSource;
    if (right < fCropLeft || left >= fCropRight || bottom < fCropTop || top >= fCropBottom)
        return kOutsideSource;
    return kPartlyInSource;
}

bool BaseResample::WholeSourcePixel(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                    bool opaque, EnginePixel& out) const {
    // The differences are taken in 64 bits because the ends may lie more than 2^31 apart. Unlike
    // the class test, an end equal to the crop end is accepted: left 768 and right 1024 are
    // exactly column 3 of a 4-pixel row. On a false return the output is untouched.
    if (int64_t(right) - left != 256 || int64_t(bottom) - top != 256 ||
        ((left | top) & 0xFF) != 0 || left < fCropLeft || right > fCropRight || top < fCropTop ||
        bottom > fCropBottom || !fRowTable)
        return false;
    const SInt32 column = left >> 8, row = top >> 8;
    if (column < fFirstColumn || column > fLastColumn || row < fFirstRow || row > fLastRow)
        return false;
    out = fRowTable[row][column];
    if (opaque)
        out.alpha = EngineChannel(kEngineChannelMax);
    else if (out.alpha == 0)
        out = EnginePixel(0, 0, 0, 0);
    return true;
}

template <bool kOpaque>
void BaseResample::AccumulateSegment(const EnginePixel* row, SInt32 start, SInt32 length,
                                     WeightedPixel& acc) const {
    auto add = [&](SInt32 column, UInt32 w) {
        if (kOpaque)
            acc.AddOpaqueSegmentPixel(row[column], w);
        else
            acc.AddSegmentPixel(row[column], w);
    };
    // The shift rounds down, so negative positions land in negative columns. Start 200 with length
    // 400 ends at 600 and touches columns 0 to 2 with weights 56, 256 and 88, which add up to 400
    // again.
    const SInt32 first = start >> 8;
    const SInt32 end = start + length;
    const SInt32 last = end >> 8;
    const UInt32 f = UInt32(end & 0xff);
    const UInt32 startFraction = UInt32(start & 0xff);
    const SInt32 firstCol = fFirstColumn, lastCol = fLastColumn;
    // A segment within one column has to be handled first: the general path would add a left part
    // and a right part of the same pixel and count 256 too much.
    if (first == last) {
        if (first >= firstCol && first <= lastCol)
            add(first, f - startFraction);
        else
            acc.totalWeight += f - startFraction;
        return;
    }
    // Nothing of the segment inside the columns: all of it is transparent.
    if (first > lastCol || last < firstCol) {
        acc.totalWeight += (256 - startFraction) + CappedArea(int64_t(last) - first - 1, 256) + f;
        return;
    }
    SInt32 column;
    // Columns before the first valid one add weight but no alpha; reading then starts at the first
    // valid column.
    if (first < firstCol) {
        acc.totalWeight += (256 - startFraction) + CappedArea(int64_t(firstCol) - first - 1, 256);
        column = firstCol;
    } else {
        add(first, 256 - startFraction);
        column = first + 1;
    }
    // A segment ending exactly at the right bound has last one past the last column and f = 0, so
    // it comes here and adds nothing extra instead of reading beyond the row.
    if (last > lastCol) {
        for (; column <= lastCol; ++column)
            add(column, 256);
        acc.totalWeight += CappedArea(int64_t(last) - lastCol - 1, 256) + f;
    } else {
        for (; column < last; ++column)
            add(column, 256);
        add(last, f);
    }
}

template <bool kOpaque>
void BaseResample::AccumulateArea(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                                  WeightedPixel& acc) const {
    // Sizes above 25600 pixels add nothing at all. This also catches a negative size, which
    // becomes huge once converted to unsigned.
    if (width > 0x640000 || height > 0x640000 || !fRowTable)
        return;
    // Longer sides are cut to 256 pixels measured from the left and top, so only that corner of a
    // larger box is averaged. The cut also keeps the 32-bit products of a row fraction and the
    // width from overflowing.
    width = std::min<UInt32>(width, 0x10000);
    height = std::min<UInt32>(height, 0x10000);
    const SInt32 firstRow = top >> 8;
    const SInt32 end = top + SInt32(height);
    const SInt32 lastRow = end >> 8;
    const UInt32 f = UInt32(end & 0xff);
    const UInt32 topFraction = UInt32(top & 0xff);
    auto segment = [&](SInt32 r, WeightedPixel& into) {
        AccumulateSegment<kOpaque>(fRowTable[r], left, SInt32(width), into);
    };
    auto inside = [&](SInt32 r) { return r >= fFirstRow && r <= fLastRow; };

    // With both ends in one row, f - topFraction is the height itself. A partial row is summed
    // into its own record first and then scaled, since the segment sums know only horizontal
    // weights.
    if (firstRow == lastRow) {
        if (inside(firstRow)) {
            WeightedPixel rowSums;
            segment(firstRow, rowSums);
            acc.AddScaled(rowSums, f - topFraction);
        } else {
            acc.totalWeight += ((f - topFraction) * width) >> 8;
        }
        return;
    }
    // No row of the box is valid, so only weight is added: the top fraction, the whole rows
    // between and the bottom fraction.
    if (firstRow > fLastRow || lastRow < fFirstRow) {
        acc.totalWeight += (((256 - topFraction) * width) >> 8) +
                           CappedArea(int64_t(lastRow) - firstRow - 1, width) + ((f * width) >> 8);
        return;
    }
    SInt32 r;
    if (firstRow < fFirstRow) {
        acc.totalWeight += (((256 - topFraction) * width) >> 8) +
                           CappedArea(int64_t(fFirstRow) - firstRow - 1, width);
        r = fFirstRow;
    } else {
        WeightedPixel rowSums;
        segment(firstRow, rowSums);
        acc.AddScaled(rowSums, 256 - topFraction);
        r = firstRow + 1;
    }
    // Whole rows go straight into the caller's record, as their vertical factor would be 256. A
    // box ending exactly on the lower bound comes here with f = 0, so the row table is not read
    // past its end.
    if (lastRow > fLastRow) {
        for (; r <= fLastRow; ++r)
            segment(r, acc);
        acc.totalWeight +=
            CappedArea(int64_t(lastRow) - (fLastRow + 1), width) + ((f * width) >> 8);
    } else {
        for (; r < lastRow; ++r)
            segment(r, acc);
        WeightedPixel rowSums;
        segment(lastRow, rowSums);
        acc.AddScaled(rowSums, f);
    }
}

void BaseResample::AccumulatePixelSegmentEdge(const EnginePixel* row, SInt32 start, SInt32 length,
                                              WeightedPixel& acc) const {
    AccumulateSegment<false>(row, start, length, acc);
}

// The opaque form ignores the stored alpha and counts every valid pixel as fully covered; columns
// outside still add weight alone.
void BaseResample::AccumulateOpaquePixelSegmentEdge(const EnginePixel* row, SInt32 start,
                                                    SInt32 length, WeightedPixel& acc) const {
    AccumulateSegment<true>(row, start, length, acc);
}

void BaseResample::AccumulatePixelAreaEdge(SInt32 left, UInt32 width, SInt32 top, UInt32 height,
                                           WeightedPixel& acc) const {
    AccumulateArea<false>(left, width, top, height, acc);
}

void BaseResample::AccumulateOpaquePixelAreaEdge(SInt32 left, UInt32 width, SInt32 top,
                                                 UInt32 height, WeightedPixel& acc) const {
    AccumulateArea<true>(left, width, top, height, acc);
}

void BaseResample::ComputeHSpan(SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32& min, SInt32& max) {
    min = std::min({a, b, c, d});
    max = std::max({a, b, c, d});
}

// Gives the extent of four values without touching the carried edge, so it can be used between
// ComputeVSpan calls.
void BaseResample::ComputeOneVSpan(SInt32 a, SInt32 b, SInt32 c, SInt32 d, SInt32& min,
                                   SInt32& max) {
    ComputeHSpan(a, b, c, d, min, max);
}

// The result must be formed before the carry is replaced. With a carried edge of 100 to 300 and a
// new edge from 350 to 150, the span is 100 to 350 and the carry becomes 150 to 350.
void BaseResample::ComputeVSpan(SInt32 a, SInt32 b, SInt32& min, SInt32& max) {
    const SInt32 lo = std::min(a, b), hi = std::max(a, b);
    min = std::min(lo, fPrevSpanMin);
    max = std::max(hi, fPrevSpanMax);
    fPrevSpanMax = hi;
    fPrevSpanMin = lo;
}

void BaseResample::ComputeFirstRightVSpan(const Fixed24Point& p, const Fixed24Point& q) {
    fPrevSpanMax = std::max(p.v, q.v);
    fPrevSpanMin = std::min(p.v, q.v);
}

namespace {

// One axis of the class-raising widening: c on each side of a span below
// one pixel.
void WidenWithClass(SInt32& start, UInt32& size, SInt32& end, SInt32 cropEnd, PointsInSource& cls) {
    if (size >= 256)
        return;
    // Size 100 gives c = 78 and widens to 256; size 101 also gives 78 and widens to 257.
    const SInt32 c = (257 - SInt32(size)) >> 1;
    // Tested before the span moves, with the same strict end rule as ComputePointsInSource. Only
    // an inside class changes; an outside box stays outside even if widening makes it touch the
    // crop.
    if (cls == kInsideSource && (start < c || int64_t(start) + size + c >= cropEnd))
        cls = kPartlyInSource;
    start -= c;
    size += UInt32(2 * c);
    end += c;
}

void WidenIntoSource(SInt32& start, UInt32& size, SInt32& end, SInt32 extent) {
    if (size >= 256)
        return;
    const SInt32 c = (257 - SInt32(size)) >> 1;
    start -= c;
    end += c;
    // The span is moved rather than cut, so it keeps its widened size. With an extent of 1024, 10
    // to 110 becomes -68 to 188 and then 0 to 256.
    if (start < 0) {
        end -= start;
        start = 0;
    }
    // The end is held to extent - 1 so that end >> 8 still names a real column or row: 1000 to
    // 1020 widens to 882 to 1138 and moves to 767 to 1023.
    if (end > extent - 1) {
        const SInt32 shift = end - (extent - 1);
        start -= shift;
        end -= shift;
    }
    size = UInt32(end - start);
}

// Size 100 gives c = 14 and becomes 128. Size 200 gives c = -36, which moves both ends inward and
// also leaves 128.
void WidenHalf(SInt32& start, UInt32& size, SInt32& end) {
    if (size >= 256)
        return;
    // Sizes from 130 up shrink towards 128.
    const SInt32 c = (129 - SInt32(size)) >> 1;
    start -= c;
    end += c;
    size = UInt32(end - start);
}

} // namespace

// Both axes share one class, so leaving the crop on either of them is enough to make the box
// partly inside.
void BaseResample::AdjustSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV,
                              SInt32& endH, SInt32& endV, PointsInSource& cls) const {
    WidenWithClass(start, size, endH, fCropRight, cls);
    WidenWithClass(startV, sizeV, endV, fCropBottom, cls);
}

void BaseResample::AdjustSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV,
                              SInt32& endH, SInt32& endV) const {
    WidenIntoSource(start, size, endH, fSourceExtentH);
    WidenIntoSource(startV, sizeV, endV, fSourceExtentV);
}

void BaseResample::AdjustHalfSpan(SInt32& start, UInt32& size, SInt32& startV, UInt32& sizeV,
                                  SInt32& endH, SInt32& endV) {
    WidenHalf(start, size, endH);
    WidenHalf(startV, sizeV, endV);
}

EnginePixel* BaseResample::BoxAreaPixel(EnginePixel* out, SInt32 x0, SInt32 x1, SInt32 y0,
                                        SInt32 y1) const {
    *out = EnginePixel(0, 0, 0, 0);
    // Clipping comes before the area is counted, so parts outside the source do not dilute the
    // result, unlike in MixBox.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, fSourceExtentH);
    y1 = std::min(y1, fSourceExtentV);
    if (!fRowTable || x1 <= x0 || y1 <= y0)
        return out;
    constexpr UInt32 kFull = kEngineChannelMax;
    // Products such as W x 257 x A need all 32 bits, area sums of large
    // boxes more than that.
    UInt64 area = 0, alphaSum = 0, colourWeight = 0, sums[3] = {0, 0, 0};
    const SInt32 c0 = x0 >> 8, c1 = x1 >> 8, r0 = y0 >> 8, r1 = y1 >> 8;
    // The weights of one axis add up to its length: 128 to 640 gives 128, 256 and 128. An end on a
    // pixel boundary gives its last index weight 0, and the loops skip it before reading a row or
    // column that may not exist.
    auto weight = [](SInt32 i, SInt32 first, SInt32 last, SInt32 a, SInt32 b) -> UInt32 {
        if (first == last)
            return UInt32(b - a);
        if (i == first)
            return 256 - UInt32(a & 255);
        if (i == last)
            return UInt32(b & 255);
        return 256;
    };
    for (SInt32 r = r0; r <= r1; ++r) {
        const UInt32 wy = weight(r, r0, r1, y0, y1);
        if (wy == 0)
            continue;
        const EnginePixel* row = fRowTable[r];
        for (SInt32 c = c0; c <= c1; ++c) {
            const UInt32 w = weight(c, c0, c1, x0, x1) * wy;
            if (w == 0)
                continue;
            // Area grows before the alpha test, so transparent pixels lower the alpha but leave
            // the colour alone.
            area += w;
            const EnginePixel& p = row[c];
            const UInt32 a = p.alpha;
            if (a == 0)
                continue;
            UInt32 cw;
            // Full alpha is taken exactly. Through the 8-bit formula below, one whole opaque pixel
            // would sum to 65535 instead of 65536 and resolve to alpha 254.
            if (a == kFull) {
                cw = w;
                alphaSum += w;
            } else if (ZKT_IS_16BIT) {
                cw = UInt32((UInt64(a) * w) >> 15);
                alphaSum += (UInt64(w) * a) >> 15;
            } else {
                cw = (a * w) >> 8;
                alphaSum += (UInt64(w) * 257u * a) >> 16;
            }
            const UInt32 channels[3] = {p.red, p.green, p.blue};
            for (int i = 0; i < 3; ++i)
                sums[i] += ZKT_IS_16BIT ? (UInt64(cw) * channels[i]) >> 15
                                        : (UInt64(cw) * 257u * channels[i]) >> 16;
            colourWeight += cw;
        }
    }
    // Nothing with alpha was found, so the result stays transparent and the divisions below never
    // see zero.
    if (colourWeight == 0)
        return out;
    constexpr UInt64 kLimit = 16777215;
    UInt64 channels[3], alpha;
    if (ZKT_IS_16BIT || area <= kLimit) {
        alpha = alphaSum * kFull / area;
    } else {
        // The divisor area / 255 is rounded down, which can push the quotient above 255, hence the
        // cap.
        alpha = std::min<UInt64>(255, alphaSum / (area / 255));
    }
    // Colour is divided by the alpha-weighted sum, not the area, so it comes out unpremultiplied.
    // It is rounded up to make up for truncated sums: in the 8-bit build one opaque pixel of red
    // 200 sums to 51400, which would resolve to 199 if rounded down and gives 200 here.
    if (ZKT_IS_16BIT || colourWeight <= kLimit) {
        for (int i = 0; i < 3; ++i)
            channels[i] = sums[i] == 0 ? 0 : (sums[i] * kFull + colourWeight - 1) / colourWeight;
    } else {
        const UInt64 cws = colourWeight / 255;
        for (int i = 0; i < 3; ++i)
            channels[i] = std::min<UInt64>(255, (sums[i] + cws - 1) / cws);
    }
    auto clamp = [](UInt64 v) { return EngineChannel(std::min<UInt64>(v, kFull)); };
    *out = EnginePixel(clamp(alpha), clamp(channels[0]), clamp(channels[1]), clamp(channels[2]));
    return out;
}

EnginePixel BaseResample::MixBox(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom) const {
    WeightedPixel acc;
    // The two accumulators use different units per pixel, which is harmless because each record is
    // filled by one of them and resolved as a ratio.
    switch (ComputePointsInSource(left, right, top, bottom)) {
    case kInsideSource:
        AccumulateInsideBox<false>(left, right, top, bottom, acc);
        return acc.GetPix32();
    case kPartlyInSource:
        AccumulatePixelAreaEdge(left, UInt32(right - left), top, UInt32(bottom - top), acc);
        return acc.GetPix32();
    default:
        return EnginePixel(0, 0, 0, 0);
    }
}

void BaseResample::NearestNeighbor(SInt32 x, SInt32 y, EnginePixel* out) const {
    // Division and shift differ below zero: position -200 gives index 0 here, where a shift would
    // give -1. Transparency on the low side therefore starts at -256.
    const SInt32 column = x / 256, row = y / 256;
    if (!fRowTable || column < fFirstColumn || column > fLastColumn || row < fFirstRow ||
        row > fLastRow) {
        *out = EnginePixel(0, 0, 0, 0);
        return;
    }
    *out = fRowTable[row][column];
}

ZKT_END_NAMESPACE
