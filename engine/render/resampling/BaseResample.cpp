#include "BaseResample.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// Transparent area beyond a crop edge is counted up to 0x10000 per side.
UInt32 CappedArea(int64_t units, int64_t scale) {
    return UInt32(std::min<int64_t>(std::max<int64_t>(units, 0) * scale, 0x10000));
}

} // namespace

#if ZKT_IS_16BIT

void WeightedPixel::AddPixel(const EnginePixel& p) {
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

void WeightedPixel::AddPixelWeight8(const EnginePixel& p, UInt32 w) {
    totalWeight += w << 8;
    const UInt32 a = p.alpha;
    const UInt32 e = a == 0x8000 ? w << 8 : (w * a) >> 7;
    alphaSum += e;
    alphaWeight += e;
    red += (e * p.red) / 0x8000;
    green += (e * p.green) / 0x8000;
    blue += (e * p.blue) / 0x8000;
}

void WeightedPixel::AddPixelWeight16(const EnginePixel& p, UInt32 w) {
    AddSegmentPixel(p, w);
}

void WeightedPixel::AddSegmentPixel(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    const UInt32 a = p.alpha;
    const UInt32 e = a == 0x8000 ? w : (a * w) >> 15;
    alphaSum += e;
    alphaWeight += e;
    red += (p.red * e) >> 15;
    green += (p.green * e) >> 15;
    blue += (p.blue * e) >> 15;
}

void WeightedPixel::AddOpaquePixelWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 e = w << 8;
    totalWeight += e;
    alphaSum += e;
    alphaWeight += e;
    red += (e * p.red) >> 15;
    green += (e * p.green) >> 15;
    blue += (e * p.blue) >> 15;
}

void WeightedPixel::AddOpaquePixelWeight16(const EnginePixel& p, UInt32 w) {
    AddOpaqueSegmentPixel(p, w);
}

void WeightedPixel::AddOpaqueSegmentPixel(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    alphaSum += w;
    alphaWeight += w;
    red += (p.red * w) >> 15;
    green += (p.green * w) >> 15;
    blue += (p.blue * w) >> 15;
}

void WeightedPixel::AddOpaquePixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    alphaSum += 0x10000;
    alphaWeight += 0x10000;
    red += 2u * p.red;
    green += 2u * p.green;
    blue += 2u * p.blue;
}

namespace {

inline Channel Resolve16(UInt32 sum, UInt32 w) {
    return Channel(std::min<UInt32>(0x8000, ((sum * 1024 + w - 1) / w) << 3));
}
inline Channel ResolveLarge16(UInt32 sum, UInt32 w) {
    return Channel(std::min<UInt32>(0x8000, ((sum + w - 1) / w) << 3));
}

} // namespace

EnginePixel WeightedPixel::GetPix32() {
    totalWeight /= 4;
    alphaWeight /= 4;
    const UInt32 w = alphaWeight;
    if (w == 0 || totalWeight == 0)
        return EnginePixel(0, 0, 0, 0);
    EnginePixel out;
    if (totalWeight <= 0x80000) {
        out.red = Resolve16(red, w);
        out.green = Resolve16(green, w);
        out.blue = Resolve16(blue, w);
        out.alpha = Channel(std::min<UInt32>(0x8000, (alphaSum * 1024 / totalWeight) << 3));
        return out;
    }
    totalWeight /= 256;
    if (w < 0x80000) {
        out.red = Resolve16(red, w);
        out.green = Resolve16(green, w);
        out.blue = Resolve16(blue, w);
    } else {
        alphaWeight /= 1024;
        out.red = ResolveLarge16(red, alphaWeight);
        out.green = ResolveLarge16(green, alphaWeight);
        out.blue = ResolveLarge16(blue, alphaWeight);
    }
    out.alpha = totalWeight == 0 ? Channel(0x8000)
                                 : Channel(std::min<UInt32>(0x8000, (alphaSum / totalWeight) << 5));
    return out;
}

EnginePixel WeightedPixel::GetOpaquePix32() {
    totalWeight /= 4;
    alphaWeight /= 4;
    EnginePixel out; // alpha full
    const UInt32 w = alphaWeight;
    if (w == 0)
        return EnginePixel(0x8000, 0, 0, 0);
    if (totalWeight <= 0x80000 || w < 0x80000) {
        out.red = Resolve16(red, w);
        out.green = Resolve16(green, w);
        out.blue = Resolve16(blue, w);
    } else {
        alphaWeight /= 1024;
        out.red = ResolveLarge16(red, alphaWeight);
        out.green = ResolveLarge16(green, alphaWeight);
        out.blue = ResolveLarge16(blue, alphaWeight);
    }
    return out;
}

#else

void WeightedPixel::AddPixel(const EnginePixel& p) {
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

void WeightedPixel::AddPixelWeight8(const EnginePixel& p, UInt32 w) {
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

void WeightedPixel::AddPixelWeight16(const EnginePixel& p, UInt32 w) {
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
void WeightedPixel::AddSegmentPixel(const EnginePixel& p, UInt32 w) {
    AddPixelWeight16(p, w);
}

void WeightedPixel::AddOpaquePixelWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 e = w * 256;
    totalWeight += e;
    alphaSum += e;
    alphaWeight += e;
    red += (p.red * w * 65792u) >> 16;
    green += (p.green * w * 65792u) >> 16;
    blue += (p.blue * w * 65792u) >> 16;
}

void WeightedPixel::AddOpaquePixelWeight16(const EnginePixel& p, UInt32 w) {
    totalWeight += w;
    alphaSum += w;
    alphaWeight += w;
    red += (w * p.red * 257u) >> 16;
    green += (w * p.green * 257u) >> 16;
    blue += (w * p.blue * 257u) >> 16;
}

void WeightedPixel::AddOpaqueSegmentPixel(const EnginePixel& p, UInt32 w) {
    AddOpaquePixelWeight16(p, w);
}

void WeightedPixel::AddOpaquePixel(const EnginePixel& p) {
    totalWeight += 0x10000;
    alphaSum += 0x10000;
    alphaWeight += 0x10000;
    red += (p.red * 65794u) >> 8;
    green += (p.green * 65794u) >> 8;
    blue += (p.blue * 65794u) >> 8;
}

namespace {

inline Channel Resolve8(UInt32 sum, UInt32 w) {
    return Channel((sum * 255u + w - 1) / w);
}
inline Channel ResolveLarge8(UInt32 sum, UInt32 w) {
    return Channel(std::min<UInt32>(255, (sum + w - 1) / w));
}

} // namespace

EnginePixel WeightedPixel::GetPix32() {
    const UInt32 w = alphaWeight;
    if (w == 0 || totalWeight == 0)
        return EnginePixel(0, 0, 0, 0);
    constexpr float kLimit = 16777215.0f;
    EnginePixel out;
    if (float(totalWeight) <= kLimit) {
        out.red = Resolve8(red, w);
        out.green = Resolve8(green, w);
        out.blue = Resolve8(blue, w);
        out.alpha = Channel(alphaSum * 255u / totalWeight);
        return out;
    }
    totalWeight /= 255;
    if (float(w) <= kLimit) {
        out.red = Resolve8(red, w);
        out.green = Resolve8(green, w);
        out.blue = Resolve8(blue, w);
    } else {
        alphaWeight /= 255;
        out.red = ResolveLarge8(red, alphaWeight);
        out.green = ResolveLarge8(green, alphaWeight);
        out.blue = ResolveLarge8(blue, alphaWeight);
    }
    out.alpha = Channel(std::min<UInt32>(255, alphaSum / totalWeight));
    return out;
}

EnginePixel WeightedPixel::GetOpaquePix32() {
    const UInt32 w = alphaWeight;
    EnginePixel out; // alpha full
    if (w == 0)
        return EnginePixel(255, 0, 0, 0);
    constexpr float kLimit = 16777215.0f;
    if (float(totalWeight) <= kLimit || float(w) <= kLimit) {
        out.red = Resolve8(red, w);
        out.green = Resolve8(green, w);
        out.blue = Resolve8(blue, w);
    } else {
        alphaWeight /= 255;
        out.red = ResolveLarge8(red, alphaWeight);
        out.green = ResolveLarge8(green, alphaWeight);
        out.blue = ResolveLarge8(blue, alphaWeight);
    }
    return out;
}

#endif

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
    fDestWidth = SInt32(sampleScale);
    fDestHeight = -1;
    fColumnEnd = width;
    fRowEnd = height;
    fLastColumn = width - 1;
    fLastRow = height - 1;
    fCropRight = width * 256;
    fCropBottom = height * 256;
    fLastCropColumn = fCropRight - 1;
    fLastCropRow = fCropBottom - 1;
    fSourceExtentH = width << 8;
    fSourceExtentV = height << 8;
    fSubsampleThreshold = 16 * sampleScale;
    fDoubleThreshold = 32 * sampleScale;
    if (destination != nullptr) {
        fDestWidth = destination->Width();
        fDestHeight = destination->Height();
    }
    if (buildSourceAccess && height > 0) {
        fRowTable.reset(new EnginePixel*[size_t(height)]);
        for (SInt32 i = 0; i < height; ++i)
            fRowTable[i] = source.LineStart(i);
    }
}

BaseResample::~BaseResample() = default;

PointsInSource BaseResample::ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                                   SInt32 bottom) const {
    if (right < fCropRight && left >= fCropLeft && bottom < fCropBottom && top >= fCropTop)
        return kInsideSource;
    if (right < fCropLeft || left >= fCropRight || bottom < fCropTop || top >= fCropBottom)
        return kOutsideSource;
    return kPartlyInSource;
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
    const SInt32 first = start >> 8;
    const SInt32 end = start + length;
    const SInt32 last = end >> 8;
    const UInt32 f = UInt32(end & 0xff);
    const UInt32 startFraction = UInt32(start & 0xff);
    const SInt32 firstCol = fFirstColumn, lastCol = fLastColumn;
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
    if (first < firstCol) {
        acc.totalWeight += (256 - startFraction) + CappedArea(int64_t(firstCol) - first - 1, 256);
        column = firstCol;
    } else {
        add(first, 256 - startFraction);
        column = first + 1;
    }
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
    if (width > 0x640000 || height > 0x640000 || !fRowTable)
        return;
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

void BaseResample::NearestNeighbor(SInt32 x, SInt32 y, EnginePixel* out) const {
    const SInt32 column = x / 256, row = y / 256;
    if (!fRowTable || column < fFirstColumn || column > fLastColumn || row < fFirstRow ||
        row > fLastRow) {
        *out = EnginePixel(0, 0, 0, 0);
        return;
    }
    *out = fRowTable[row][column];
}

ZKT_END_NAMESPACE
