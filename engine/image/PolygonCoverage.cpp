/*
 * Does two area computations on pixels. One averages an image over the bounding box of four
 * points, in 16.16 fixed point with edge pixels weighted by 1/256 steps. The other paints a
 * polygon while its constructor runs: two chains of corners are walked down from the top corner,
 * cutting the shape into bands at most one row high, and each band's exact coverage per column
 * becomes a pixel weight. The band's corner positions and height pass through member fields, which
 * must be set before FillBand is called. A row is taken as a single span between the two chains.
 */
#include "PolygonCoverage.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Channel totals over the rows of an area. AddWeighted and AddScaledDown agree for sums of 0 or
// more; for a negative product the shift rounds down while the division rounds towards zero.
struct Sums64 {
    int64_t alpha = 0, red = 0, green = 0, blue = 0;

    void AddWeighted(const Pix128& s, SInt32 w) {
        alpha += (int64_t(s.alpha) * w) >> 8;
        red += (int64_t(s.red) * w) >> 8;
        green += (int64_t(s.green) * w) >> 8;
        blue += (int64_t(s.blue) * w) >> 8;
    }
    void Add(const Pix128& s) {
        alpha += s.alpha;
        red += s.red;
        green += s.green;
        blue += s.blue;
    }
    void AddScaledDown(const Pix128& s, SInt32 w) {
        alpha += int64_t(s.alpha) * w / 256;
        red += int64_t(s.red) * w / 256;
        green += int64_t(s.green) * w / 256;
        blue += int64_t(s.blue) * w / 256;
    }
};

// The two builds scale their sums differently: a whole pixel of value 200 adds 200 in the 16-bit
// build and 51200 in the 8-bit one. The averaging in GetPixelArea depends on this.
inline void AddPixel(Pix128& sum, const EnginePixel& p, SInt32 w) {
#if ZKT_IS_16BIT
    // A whole pixel adds its value; a partial one value * weight >> 8.
    if (w == 256) {
        sum.alpha += p.alpha;
        sum.red += p.red;
        sum.green += p.green;
        sum.blue += p.blue;
        return;
    }
    sum.alpha += (p.alpha * w) >> 8;
    sum.red += (p.red * w) >> 8;
    sum.green += (p.green * w) >> 8;
    sum.blue += (p.blue * w) >> 8;
#else
    sum.alpha += p.alpha * w;
    sum.red += p.red * w;
    sum.green += p.green * w;
    sum.blue += p.blue * w;
#endif
}

inline SInt32 Fixed16(float x) {
    return pixdetail::TruncToInt32(std::nearbyint(x * 65536.0f));
}

// The 16.16 extent of [lo, hi] after moving a degenerate box 0.01 pixel
// inwards, as moving the first point does.
inline void Widen(float& lo, float& hi, float limit) {
    const float c = lo;
    // With limit 100, a box at 100 becomes 99.99..100 and one at 5 becomes 5..5.01, so the result
    // stays inside the image.
    const float moved = c >= limit - 0.01f ? c - 0.01f : c + 0.01f;
    lo = std::min(c, moved);
    hi = std::max(c, moved);
}

} // namespace

// Sums one row from start over length, both 16.16. Start 1.5 and length 2 give first 1, last 3 and
// both fractions 128, so pixels 1, 2 and 3 weigh 128, 256 and 128. The row must hold each pixel
// touched; nothing is checked here.
Pix128 PixelArea::PixelSegment(const EnginePixel* row, SInt32 start, SInt32 length) {
    Pix128 sum{0, 0, 0, 0};
    const SInt32 end = SInt32(UInt32(start) + UInt32(length));
    const SInt32 first = start >> 16;
    const SInt32 last = end >> 16;
    const SInt32 sf = (start & 0xFFFF) >> 8;
    const SInt32 ef = (end >> 8) & 0xFF;
    if (first == last) {
        AddPixel(sum, row[first], ef - sf);
        return sum;
    }
    AddPixel(sum, row[first], 256 - sf);
    for (SInt32 x = first + 1; x < last; ++x)
        AddPixel(sum, row[x], 256);
    // An end on a pixel boundary has no part in row[last], which at the right edge would lie
    // outside the image.
    if (ef != 0)
        AddPixel(sum, row[last], ef);
    return sum;
}

EnginePixel PixelArea::GetPixelArea(const PixLine& line, SInt32 hStart, SInt32 hLength,
                                    SInt32 vStart, SInt32 vLength) {
    const SInt32 vEnd = SInt32(UInt32(vStart) + UInt32(vLength));
    const SInt32 r0 = (vStart >= -65536 && vStart < 0) ? 0 : vStart >> 16;
    const SInt32 rEnd = vEnd >> 16;
    const SInt32 tf = (vStart & 0xFFFF) >> 8;
    const SInt32 bf = (vEnd >> 8) & 0xFF;

    PixLine row(line.Start(), line.fRowStep, line.fWidth, r0);
    // Sums in 64 bits: large bright areas overflow 32.
    Sums64 sums;
    // Within one row the weight is the difference of the fractions: 0.25 to 0.75 gives 192 - 64 =
    // 128.
    if (r0 == rEnd) {
        sums.AddWeighted(PixelSegment(row.Start(), hStart, hLength), bf - tf);
    } else {
        sums.AddWeighted(PixelSegment(row.Start(), hStart, hLength), 256 - tf);
        ++row;
        for (SInt32 r = r0 + 1; r < rEnd; ++r, ++row)
            sums.Add(PixelSegment(row.Start(), hStart, hLength));
        // As with columns, a bottom on a row boundary must not read the row below, which may not
        // exist.
        if (bf != 0)
            sums.AddScaledDown(PixelSegment(row.Start(), hStart, hLength), bf);
    }

    int64_t area = (int64_t(hLength) * vLength) >> 16;
    // The area is a pixel count in 16.16. An area of 1 would make the 8-bit divisor 255 >> 8 = 0;
    // 2 gives 1.
    if (area < 2)
        area = 2;
#if ZKT_IS_16BIT
    // sum / pixels, exactly. A sub-pixel area is divided by its own size,
    // as the 8-bit build does, not by a whole pixel.
    auto average = [area](int64_t sum) {
        const int64_t v = sum * 65536 / area;
        return UInt16(std::clamp<int64_t>(v, 0, 0x8000));
    };
#else
    int64_t divisor, shift;
    // From 256 pixels up the factor 256 is taken out of the area instead of being shifted into the
    // sum; the ratio is the same but for rounding.
    if (area > 16777215) {
        divisor = ((area / 256) * 255) >> 8;
        shift = 0;
    } else {
        divisor = (area * 255) >> 8;
        shift = 8;
    }
    auto average = [divisor, shift](int64_t sum) {
        const int64_t v = (sum << shift) / divisor;
        // The clamp is needed even for plain input: one whole pixel of 255 gives (65280 << 8) /
        // 65280 = 256.
        return UInt8(std::clamp<int64_t>(v, 0, 255));
    };
#endif
    EnginePixel out;
    out.alpha = average(sums.alpha);
    out.red = average(sums.red);
    out.green = average(sums.green);
    out.blue = average(sums.blue);
    return out;
}

// Averages the upright bounding box of the four points, not the quadrilateral itself. Opaque black
// is returned for an unusable image or box.
EnginePixel PixelArea::GetPixel(const PixWorld& world, Vector2 p0, Vector2 p1, Vector2 p2,
                                Vector2 p3) {
    const EnginePixel black(kEngineChannelMax, 0, 0, 0);
    const SInt32 width = world.Width(), height = world.Height();
    if (!world.Valid() || width <= 0 || height <= 0)
        return black;
    const float w = float(width), h = float(height);
    // The box is kept inside the image so that nothing outside is read.
    auto inside = [](float v, float limit) { return std::min(std::max(v, 0.0f), limit); };
    float minH = inside(std::min({p0.x, p1.x, p2.x, p3.x}), w);
    float maxH = inside(std::max({p0.x, p1.x, p2.x, p3.x}), w);
    float minV = inside(std::min({p0.y, p1.y, p2.y, p3.y}), h);
    float maxV = inside(std::max({p0.y, p1.y, p2.y, p3.y}), h);
    // Written as negations so that a NaN in the box also ends here.
    if (!(minH <= maxH) || !(minV <= maxV))
        return black;
    SInt32 hLength = Fixed16(maxH - minH);
    SInt32 vLength = Fixed16(maxV - minV);
    // A box wholly outside the image collapses onto its edge when clamped, so it takes a thin
    // strip of the nearest edge pixels.
    if (hLength == 0 || vLength == 0) {
        if (hLength == 0)
            Widen(minH, maxH, w);
        if (vLength == 0)
            Widen(minV, maxV, h);
        hLength = Fixed16(maxH - minH);
        vLength = Fixed16(maxV - minV);
        if (hLength == 0 || vLength == 0)
            return black;
    }
    return GetPixelArea(world.Line(0), Fixed16(minH), hLength, Fixed16(minV), vLength);
}

// ---------------------------------------------------------------------------

namespace {

// One side of the polygon, walked from the top corner; the current edge runs from corner from to
// corner to. The corners are borrowed.
struct Chain {
    const Vector2* corners;
    SInt32 count;
    SInt32 step; // -1 walks backwards, +1 forwards
    SInt32 from;
    SInt32 to;

    // Adding count keeps the index from going negative: 0 with step -1 and count 5 gives 4.
    SInt32 Next(SInt32 i) const { return (i + step + count) % count; }
    void Advance() {
        from = to;
        to = Next(to);
    }
    // Horizontal position at vertical v along the current edge.
    float At(float v) const {
        const Vector2& a = corners[from];
        const Vector2& b = corners[to];
        const float height = b.y - a.y;
        if (height == 0)
            return b.x;
        // Below the edge's end the position stays at the end corner instead of running on.
        const float d = std::min(v - a.y, height);
        return a.x + (b.x - a.x) * d / height;
    }
};

} // namespace

PolygonPainter::PolygonPainter(Host* host, const PixWorld& dst, const Vector2* corners,
                               SInt32 count, EnginePixel colour, UInt32 opacity, PixWorld* mask,
                               UInt8 composite)
    : HostDependent(host), fOpacity(opacity), fColour(colour), fComposite(composite),
      fCount(count) {
    if (!corners || count < 3 || !dst.Valid())
        return;
    for (SInt32 i = 0; i < count; ++i)
        if (!std::isfinite(corners[i].y) || !std::isfinite(corners[i].x))
            return;

    float vmax = 0.0f;
    const SInt32 top = TopCorner(corners, count, vmax);
    const float vmin = corners[top].y;

    Chain a{corners, count, -1, top, 0};
    Chain b{corners, count, +1, top, 0};
    a.to = a.Next(top);
    b.to = b.Next(top);
    // A flat top edge: each chain starts at its own end of it.
    if (corners[a.to].y == vmin)
        a.Advance();
    if (corners[b.to].y == vmin)
        b.Advance();

    // Outside a mask nothing is written, as under mask alpha 0.
    SInt32 rows = dst.Height();
    // FillBand takes 16-bit bounds, so columns from 32767 on are not painted.
    SInt16 rightBound = SInt16(std::min<SInt32>(dst.Width(), 32767));
    if (mask) {
        if (!mask->Valid())
            return;
        rows = std::min(rows, mask->Height());
        rightBound = SInt16(std::min<SInt32>(rightBound, mask->Width()));
    }

    float v = vmin;
    // The first band only reaches the next whole row: a top at 2.25 gives height 0.75. Later bands
    // then start on whole rows, so each band lies in a single pixel row.
    float bandHeight = std::ceil(vmin) - vmin;
    if (bandHeight == 0)
        bandHeight = 1.0f;
    bandHeight = std::min(bandHeight, vmax - vmin);
    fLeftTop = corners[a.from].x;
    fRightTop = corners[b.from].x;
    for (;;) {
        const float bottom = v + bandHeight;
        // A chain moves on when its corner lies inside the band; the side then runs straight from
        // the old top position to the new edge at the bottom. Once both chains head for the same
        // corner they stop, so they can't pass each other.
        if (a.to != b.to && bottom > corners[a.to].y)
            a.Advance();
        if (a.to != b.to && bottom > corners[b.to].y)
            b.Advance();
        fLeftBottom = a.At(bottom);
        fRightBottom = b.At(bottom);
        fBandHeight = bandHeight;
        if (v >= 0 && v < float(rows)) {
            const SInt32 row = SInt32(std::floor(v));
            FillBand(dst.LineStart(row), mask ? mask->LineStart(row) : nullptr, 0, rightBound);
        }
        float next = v + bandHeight;
        // Below the image nothing more is written.
        if (next >= vmax || next >= float(rows))
            break;
        fLeftTop = fLeftBottom;
        fRightTop = fRightBottom;
        // Whole bands well above the image that end before either chain's
        // next corner change nothing: go straight to the last of them.
        if (next < -2 && next == std::floor(next)) {
            // The 0 caps the jump at row -1: from -100, with both corners below the image top, the
            // walk goes on at -1.
            const float jump = std::floor(std::min({corners[a.to].y, corners[b.to].y, 0.0f})) - 1;
            if (jump > next) {
                next = jump;
                fLeftTop = a.At(jump);
                fRightTop = b.At(jump);
            }
        }
        // A step that no longer moves v would never end.
        if (!(next > v))
            break;
        v = next;
        bandHeight = std::min(1.0f, vmax - v);
    }
}

// Paints one band as a trapezoid of height h, column by column from the left. Coverage is the
// covered area of a pixel, and prev carries the covered height at a column's right side into the
// next column.
void PolygonPainter::FillBand(EnginePixel* row, const EnginePixel* maskRow, SInt16 leftBound,
                              SInt16 rightBound) {
    const float h = fBandHeight;
    float lTop = fLeftTop, lBottom = fLeftBottom, rTop = fRightTop, rBottom = fRightBottom;
    // Either chain may be the left one, so the sides are ordered by their bottom ends, then by
    // their top ends.
    if (rBottom < lBottom || (rBottom == lBottom && rTop < lTop)) {
        std::swap(lTop, rTop);
        std::swap(lBottom, rBottom);
    }
    const float leftMin = std::min(lTop, lBottom), leftMax = std::max(lTop, lBottom);
    const float leftRun = std::fabs(lBottom - lTop);
    const float rightMin = std::min(rTop, rBottom), rightMax = std::max(rTop, rBottom);
    const float rightRun = std::fabs(rBottom - rTop);
    if (leftMin >= rightMax)
        return;
    const float lb = float(leftBound), rb = float(rightBound);
    // Nothing of the band can land inside the bounds.
    if (leftMin >= rb || rightMax <= lb)
        return;
    const float opacity = float(fOpacity);
    auto weightOf = [opacity](float coverage) { return SInt32(coverage * opacity); };

    // First, partial column.
    const float firstCeil = std::ceil(leftMin);
    const float w = std::min(rightMax - leftMin, firstCeil - leftMin);
    float prev;
    float coverage;
    if (w <= leftRun && leftRun != 0) {
        // The left edge is still sloping at the column's end, so the covered part is a triangle.
        // With h 1, leftRun 2 and w 0.5, hw is 0.25 and the coverage 0.0625.
        const float hw = (w == leftRun) ? h : h * w / leftRun;
        coverage = w * hw / 2;
        prev = hw;
    } else {
        // The edge ends within the column: the full rectangle less the triangle beside the edge.
        // With h 1, w 0.75 and leftRun 0.5 this is 0.5.
        coverage = h * (2 * w - leftRun) / 2;
        prev = h;
    }
    if (lb <= leftMin && leftMin < rb)
        WritePixel(row, maskRow, SInt32(std::floor(leftMin)), weightOf(coverage));

    const float cappedRight = std::min(rightMax, rb);
    const BandColumns band{h, leftMin, leftMax, leftRun, rightMin, rightMax, rightRun};

    // Whole columns. Those left of the bounds are not written; the walk
    // starts at the bounds with the height the skipped columns reach.
    const float xEnd = std::floor(cappedRight);
    float x = firstCeil;
    const float start = std::max(firstCeil, std::min(lb, xEnd));
    if (start > firstCeil) {
        float unused;
        // Only the returned height matters here; the skipped column's coverage is dropped.
        prev = band.Column(start - 1, prev, unused);
        x = start;
    }
    for (SInt32 xi = SInt32(x); x < xEnd; x = float(++xi)) {
        prev = band.Column(x, prev, coverage);
        if (lb <= x && x < rb)
            WritePixel(row, maskRow, xi, weightOf(coverage));
    }

    // Last, partial column.
    const float L = cappedRight - x;
    // L is negative when the span starts and ends inside one column, as for 3.2 to 3.7, where x is
    // already 4; the first column has then covered it all.
    if (L > 0 && lb <= x && x < rb) {
        coverage = L <= rightRun ? prev * L / 2 : h * (2 * L - rightRun) / 2;
        WritePixel(row, maskRow, SInt32(std::floor(x)), weightOf(coverage));
    }
}

// The column is not checked here; FillBand has tested it against the bounds, which also fit the
// mask.
void PolygonPainter::WritePixel(EnginePixel* row, const EnginePixel* maskRow, SInt32 column,
                                SInt32 weight) {
    // Weights below 0 only come from degenerate shapes; they paint nothing.
    if (weight <= 0)
        return;
    using Channel = decltype(EnginePixel::alpha);
    using channelmath::kShift;
    if (maskRow)
        weight = SInt32((UInt32(weight) * maskRow[column].alpha) >> kShift);
    EnginePixel& p = row[column];
    if (!fComposite) {
        // Without compositing the weight replaces the old alpha and the colour channels stay as
        // they were.
        p.alpha = Channel(weight);
        return;
    }
    EnginePixel c = fColour;
    // The weight takes the place of the colour's own alpha, which has no effect here.
    c.alpha = Channel(weight);
    CompositePixelOver(p, c);
}

ZKT_END_NAMESPACE
