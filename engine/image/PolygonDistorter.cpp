/*
 * Walks the destination quadrilateral downwards from its top corner with two edge chains, cutting
 * it into bands at most one row high. The constructor checks the input and calls Map, which fills
 * one LineArea per band inside the image and either runs it at once or collects it for the queue.
 * Run turns a band into per-column coverage and four source points, SampleSourceArea averages the
 * source over their box, and WritePixel blends the result; RunNearest replaces the first two steps
 * by point sampling. Bands read the owner's fields, so those must be final before the first band
 * runs.
 */
#include "PolygonDistorter.h"

#include "FlatLight.h"
#include "PolygonCoverage.h"
#include "foundation/FloatToInt.h"
#include "foundation/NothrowArray.h"
#include "jobs/BandedRows.h"
#include "jobs/BankQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);
using namespace channelmath;

// 16.16 fixed point, to the nearest (halves to even). Adding and taking
// away 1.5 * 2^52 rounds a double of magnitude below 2^51 in the default
// rounding mode, without a library call.
inline SInt32 Fixed16(float v) {
    const double t = double(v) * 65536.0;
    // Written as a negated comparison so that NaN comes here too. What passes has a magnitude
    // below 2147483647, so the rounded value still fits an SInt32; 1.5 gives 98304.
    if (!(std::fabs(t) < 2147483647.0))
        return TruncToSInt32(t);
    constexpr double kRound = 6755399441055744.0;
    return SInt32((t + kRound) - kRound);
}

// One chain of destination edges with the source corners that belong to
// them.
struct Chain {
    const Vector2* dst;
    const Vector2* src;
    SInt32 step; // -1 backwards, +1 forwards
    SInt32 from;
    SInt32 to;

    SInt32 Next(SInt32 i) const { return (i + step + 4) % 4; }
    void Advance() {
        from = to;
        to = Next(to);
    }
    float Height() const { return dst[to].y - dst[from].y; }
    // Destination column and source (row, column) at height v along the
    // current edge; the distance is capped at the edge's height.
    void At(float v, float& column, float& sv, float& sh) const {
        const Vector2& a = dst[from];
        const Vector2& b = dst[to];
        const float height = b.y - a.y;
        // A level edge has no height to divide by, so its end corner is taken. Elsewhere, an edge
        // from row 2, column 10 to row 4, column 20 gives column 15 at v = 3, and the source point
        // moves by the same fraction.
        if (height == 0) {
            column = b.x;
            sv = src[to].y;
            sh = src[to].x;
            return;
        }
        const float d = std::min(v - a.y, height);
        column = a.x + (b.x - a.x) * d / height;
        sv = src[from].y + (src[to].y - src[from].y) * d / height;
        sh = src[from].x + (src[to].x - src[from].x) * d / height;
    }
};

bool Finite(const Vector2* corners) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(corners[i].y) || !std::isfinite(corners[i].x))
            return false;
    return true;
}

// A point in the source, row first.
struct SourcePoint {
    float v, h;
};

const EnginePixel* SourceRow(const PixLine& line, SInt32 row) {
    return reinterpret_cast<const EnginePixel*>(reinterpret_cast<const char*>(line.Start()) +
                                                ptrdiff_t(line.fRowStep) * row);
}

SourcePoint Lerp(const SourcePoint& a, const SourcePoint& b, float t) {
    return {a.v + (b.v - a.v) * t, a.h + (b.h - a.h) * t};
}

} // namespace

PolygonDistorter::PolygonDistorter(Host* host, const PixWorld& source, const PixWorld& destination,
                                   const Vector2* sourceCorners, const Vector2* destCorners,
                                   float opacity, SInt16 alphaMode, SInt16 alphaOnly,
                                   UInt8 useColour, EnginePixel colour, PixWorld* mask,
                                   FlatLight* light, SInt16 mode)
    : HostDependent(host), fOpacity(opacity), fAlphaMode(alphaMode), fColour(colour),
      fAlphaOnly(alphaOnly), fUseColour(useColour), fNearest(mode == 1 ? 1 : 0), fLight(light),
      fSource(&source), fSourceLine(source.Line(0)) {
    fColour.alpha = Channel(kFull);
    fLit = light != nullptr && light->AnySwitchSet() ? 1 : 0;
    // The cap at 32767 lets the size fit an SInt16 and, shifted left by 16, an SInt32: 32767 << 16
    // is 2147418112. Source rows and columns past the cap are not sampled.
    fSourceHeight = SInt16(std::min<SInt32>(source.Height(), 32767));
    fSourceWidth = SInt16(std::min<SInt32>(source.Width(), 32767));
    fSourceHeightFixed = SInt32(fSourceHeight) << 16;
    fSourceWidthFixed = SInt32(fSourceWidth) << 16;
    if (sourceCorners == nullptr || destCorners == nullptr || !source.Valid() ||
        !destination.Valid() || fSourceHeight <= 0 || fSourceWidth <= 0)
        return;
    if (!Finite(sourceCorners) || !Finite(destCorners))
        return;
    Map(destination, sourceCorners, destCorners, mask);
}

// Which chain lies on the left depends on the order of the corners, so Run sorts the two edges
// itself for each band.
void PolygonDistorter::Map(const PixWorld& destination, const Vector2* sourceCorners,
                           const Vector2* destCorners, PixWorld* mask) {
    float vmax = 0.0f;
    const SInt32 top = TopCorner(destCorners, 4, vmax);
    const float vmin = destCorners[top].y;
    Chain a{destCorners, sourceCorners, -1, top, 0};
    Chain b{destCorners, sourceCorners, +1, top, 0};
    a.to = a.Next(top);
    b.to = b.Next(top);
    // An edge level with the top covers no rows, so the chain steps past it. With corners (row,
    // column) 0,0 0,10 10,10 10,0 chain b skips edge 0-1 and begins with 1-2, while a begins with
    // 0-3.
    if (destCorners[a.to].y == vmin)
        a.Advance();
    if (destCorners[b.to].y == vmin)
        b.Advance();
    const float tallest = 10.0f * float(fSourceHeight);
    if (a.Height() > tallest || b.Height() > tallest)
        return;

    // Outside a mask nothing is written.
    SInt32 rows = destination.Height();
    SInt32 right = std::min<SInt32>(destination.Width(), 32767);
    if (mask != nullptr) {
        if (!mask->Valid())
            return;
        rows = std::min(rows, mask->Height());
        right = std::min(right, mask->Width());
    }
    fDestLeft = 0;
    fDestRight = SInt16(right);

    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    NothrowArray<LineArea> jobs(queue != nullptr ? size_t(std::max<SInt32>(rows, 0)) : 0);
    if (queue != nullptr && jobs.Get() == nullptr) {
        host->PostMemoryAlert();
        return;
    }

    LineArea band;
    band.owner = this;
    a.At(vmin, band.leftTop, band.sourceLeftTopV, band.sourceLeftTopH);
    b.At(vmin, band.rightTop, band.sourceRightTopV, band.sourceRightTopH);
    float v = vmin;
    // The first band only reaches the next whole row, so that the later ones start on row
    // boundaries: a top at 2.25 gives 0.75. A whole top gives 0 and takes a full row instead.
    float bandHeight = std::ceil(vmin) - vmin;
    if (bandHeight == 0)
        bandHeight = 1.0f;
    SInt32 submitted = 0;
    for (;;) {
        // A chain moves on once the band's bottom passes its next corner, so a band holding a
        // corner runs straight from the old edge to the new one. When both chains head for the
        // same corner, no other is left and neither moves on.
        const float bottom = v + bandHeight;
        if (a.to != b.to && bottom > destCorners[a.to].y)
            a.Advance();
        if (a.to != b.to && bottom > destCorners[b.to].y)
            b.Advance();
        a.At(bottom, band.leftBottom, band.sourceLeftBottomV, band.sourceLeftBottomH);
        b.At(bottom, band.rightBottom, band.sourceRightBottomV, band.sourceRightBottomH);
        band.bandHeight = bandHeight;
        if (v >= 0 && v < float(rows)) {
            const SInt32 row = SInt32(std::floor(v));
            band.destRow = destination.LineStart(row);
            band.maskRow = mask != nullptr ? mask->LineStart(row) : nullptr;
            if (queue != nullptr) {
                jobs[size_t(submitted++)] = band;
            } else {
                band.Run();
                if (host != nullptr && TruncToSInt32(v + 1) % 64 == 0)
                    host->ProgressReport(0, 0);
            }
        }
        float next = v + bandHeight;
        if (next >= vmax || next >= float(rows))
            break;
        band.leftTop = band.leftBottom;
        band.rightTop = band.rightBottom;
        band.sourceLeftTopV = band.sourceLeftBottomV;
        band.sourceLeftTopH = band.sourceLeftBottomH;
        band.sourceRightTopV = band.sourceRightBottomV;
        band.sourceRightTopH = band.sourceRightBottomH;
        // Whole bands far above the image that end before either chain's
        // next corner change nothing: go straight to the last of them.
        if (next < -2 && next == std::floor(next)) {
            // With next corners at rows -5 and 20 the jump goes to floor(-5) - 1 = -6, one band
            // before the corner. The 0 in the minimum holds the jump at row -1 or higher up, so no
            // visible row is passed over.
            const float jump =
                std::floor(std::min({destCorners[a.to].y, destCorners[b.to].y, 0.0f})) - 1;
            if (jump > next) {
                next = jump;
                a.At(jump, band.leftTop, band.sourceLeftTopV, band.sourceLeftTopH);
                b.At(jump, band.rightTop, band.sourceRightTopV, band.sourceRightTopH);
            }
        }
        // Far from zero a float cannot take up a step of 1: -33554432 + 1 rounds back to
        // -33554432. Without this test the loop would never end there.
        if (!(next > v))
            break;
        v = next;
        bandHeight = std::min(1.0f, vmax - v);
    }
    // Each band writes a row of its own: the bands run in runs on the queue,
    // the calling thread taking runs too.
    if (queue != nullptr)
        QueuedBands(host, submitted, [&jobs](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i)
                jobs[size_t(i)].Run();
        });
}

// Works through the band from left to right as a partial first column, whole columns and a partial
// last one. prev carries the band's height at the right side of the column just done, which the
// next column's area starts from.
void LineArea::Run() {
    if (leftTop == rightTop && leftBottom == rightBottom)
        return;
    if (owner->fNearest) {
        RunNearest();
        return;
    }
    // The left edge is the one with the smaller bottom column.
    float lT = leftTop, lB = leftBottom, rT = rightTop, rB = rightBottom;
    SourcePoint sLT{sourceLeftTopV, sourceLeftTopH}, sLB{sourceLeftBottomV, sourceLeftBottomH};
    SourcePoint sRT{sourceRightTopV, sourceRightTopH}, sRB{sourceRightBottomV, sourceRightBottomH};
    if (rB < lB || (rB == lB && rT < lT)) {
        std::swap(lT, rT);
        std::swap(lB, rB);
        std::swap(sLT, sRT);
        std::swap(sLB, sRB);
    }
    const float h = bandHeight;
    const float leftMin = std::min(lT, lB), leftMax = std::max(lT, lB);
    const float leftRun = std::fabs(lB - lT);
    const float rightMin = std::min(rT, rB), rightMax = std::max(rT, rB);
    const float rightRun = std::fabs(rB - rT);
    if (leftMin >= rightMax)
        return;
    const float lb = float(owner->fDestLeft), rb = float(owner->fDestRight);
    if (leftMin >= rb || rightMax <= lb)
        return;
    const float opacity = owner->fOpacity;
    auto weightOf = [opacity](float coverage) { return TruncToSInt32(coverage * opacity); };

    // The source point of column boundary x on the top or bottom line: along
    // the line between the edges, or on an edge where x lies in its run
    // beyond the line's end.
    auto boundary = [&](float x, bool topLine) {
        const float lx = topLine ? lT : lB, rx = topLine ? rT : rB;
        if (x < lx) {
            if (lB == lT)
                return topLine ? sLT : sLB;
            return Lerp(sLT, sLB, std::clamp((x - lT) / (lB - lT), 0.0f, 1.0f));
        }
        if (x > rx) {
            if (rB == rT)
                return topLine ? sRT : sRB;
            return Lerp(sRT, sRB, std::clamp((x - rT) / (rB - rT), 0.0f, 1.0f));
        }
        const float width = rx - lx;
        const float f = width > 0 ? std::min((x - lx) / width, 1.0f) : 0.0f;
        return topLine ? Lerp(sLT, sRT, f) : Lerp(sLB, sRB, f);
    };
    auto sample = [&](SInt32 column, SInt32 weight, const SourcePoint& tl, const SourcePoint& tr,
                      const SourcePoint& bl, const SourcePoint& br) {
        if (weight <= 0)
            return;
        const float p0[2] = {tl.v, tl.h}, p1[2] = {tr.v, tr.h};
        const float p2[2] = {bl.v, bl.h}, p3[2] = {br.v, br.h};
        WritePixel(column, SampleSourceArea(p0, p1, p2, p3), weight);
    };

    // First, partial column; its left boundary is the left edge.
    const float firstCeil = std::ceil(leftMin);
    const bool firstIsLast = rightMax - leftMin <= firstCeil - leftMin;
    const float w = std::min(rightMax - leftMin, firstCeil - leftMin);
    float prev, coverage;
    // The edge either crosses the whole partial column, leaving a triangle, or ends inside it.
    // With h = 1, an edge from 10.25 to 12.25 gives w = 0.75, height 0.375 and area 0.140625; from
    // 10.25 to 10.75 the area is (1.5 - 0.5) / 2 = 0.5.
    if (w <= leftRun && leftRun != 0) {
        const float hw = (w == leftRun) ? h : h * w / leftRun;
        coverage = w * hw / 2;
        prev = hw;
    } else {
        coverage = h * (2 * w - leftRun) / 2;
        prev = h;
    }
    if (lb <= leftMin && leftMin < rb) {
        if (firstIsLast)
            sample(SInt32(std::floor(leftMin)), weightOf(coverage), sLT, sRT, sLB, sRB);
        else
            sample(SInt32(std::floor(leftMin)), weightOf(coverage), sLT, boundary(firstCeil, true),
                   sLB, boundary(firstCeil, false));
    }

    const float cappedRight = std::min(rightMax, rb);
    const BandColumns band{h, leftMin, leftMax, leftRun, rightMin, rightMax, rightRun};

    // Whole columns; those left of the bounds are only walked over.
    const float xEnd = std::floor(cappedRight);
    float x = firstCeil;
    const float start = std::max(firstCeil, std::min(lb, xEnd));
    // Column uses the height it is given only for the area, not for its answer, so a single call
    // for the column before start yields the height there, however many columns lie outside the
    // bounds.
    if (start > firstCeil) {
        float unused;
        prev = band.Column(start - 1, prev, unused);
        x = start;
    }
    if (x < xEnd) {
        SourcePoint leftTopPoint = boundary(x, true), leftBottomPoint = boundary(x, false);
        for (SInt32 xi = SInt32(x); x < xEnd; x = float(++xi)) {
            prev = band.Column(x, prev, coverage);
            const SourcePoint rightTopPoint = boundary(x + 1, true);
            const SourcePoint rightBottomPoint = boundary(x + 1, false);
            if (lb <= x && x < rb)
                sample(xi, weightOf(coverage), leftTopPoint, rightTopPoint, leftBottomPoint,
                       rightBottomPoint);
            leftTopPoint = rightTopPoint;
            leftBottomPoint = rightBottomPoint;
        }
    }

    // Last, partial column; its right boundary is the right edge.
    const float L = cappedRight - x;
    if (L > 0 && lb <= x && x < rb) {
        coverage = L <= rightRun ? prev * L / 2 : h * (2 * L - rightRun) / 2;
        sample(SInt32(std::floor(x)), weightOf(coverage), boundary(x, true), sRT,
               boundary(x, false), sRB);
    }
}

// Uses only the band's top line and gives each column the full opacity as weight. Going from
// column 10 to 14 with source columns 0 to 8 makes a step of 2, so columns 10 to 13 read 0, 2, 4
// and 6.
void LineArea::RunNearest() {
    SInt32 left = Fixed16(leftTop), right = Fixed16(rightTop);
    int64_t lv = Fixed16(sourceLeftTopV), lh = Fixed16(sourceLeftTopH);
    int64_t rv = Fixed16(sourceRightTopV), rh = Fixed16(sourceRightTopH);
    if (left > right) {
        std::swap(left, right);
        std::swap(lv, rv);
        std::swap(lh, rh);
    }
    // A span of less than one column would make whole 0, and the steps below divide by it.
    if (int64_t(right) - left < 0x10000)
        return;
    const int64_t whole = (int64_t(right) - left) >> 16;
    const int64_t stepV = (rv - lv) / whole, stepH = (rh - lh) / whole;
    const SInt32 first = left >> 16;
    const SInt32 end = std::min<SInt32>(right >> 16, owner->fDestRight);
    const SInt32 weight = TruncToSInt32(owner->fOpacity);
    const SInt32 lastRow = owner->fSourceHeight - 1, lastColumn = owner->fSourceWidth - 1;
    for (SInt32 c = std::max<SInt32>(first, 0); c < end; ++c) {
        // k counts from the unclipped start, so clipping does not shift the picture: with first =
        // -3, column 0 takes the fourth sample. The products are 64-bit because step times column
        // count can exceed 32 bits.
        const int64_t k = int64_t(c) - first;
        const SInt32 row = SInt32(std::clamp<int64_t>((lv + k * stepV) >> 16, 0, lastRow));
        const SInt32 col = SInt32(std::clamp<int64_t>((lh + k * stepH) >> 16, 0, lastColumn));
        EnginePixel p = SourceRow(owner->fSourceLine, row)[col];
        if (owner->fLit)
            owner->fLight->LightPixel(&p, float(row), float(col));
        WritePixel(c, p, weight);
    }
}

// Clamps the four points to the source, takes their bounding box in 16.16 and averages over it, so
// a tilted area is sampled by its box. Lighting comes last and gets the widened box, converted
// back to pixels.
EnginePixel LineArea::SampleSourceArea(const float* p0, const float* p1, const float* p2,
                                       const float* p3) const {
    const float width = float(owner->fSourceWidth), height = float(owner->fSourceHeight);
    // Rows are kept inside the source as the columns are: a box reaching
    // past it would read rows that do not exist.
    const float v[4] = {std::clamp(p0[0], 0.0f, height), std::clamp(p1[0], 0.0f, height),
                        std::clamp(p2[0], 0.0f, height), std::clamp(p3[0], 0.0f, height)};
    const float hh[4] = {std::clamp(p0[1], 0.0f, width), std::clamp(p1[1], 0.0f, width),
                         std::clamp(p2[1], 0.0f, width), std::clamp(p3[1], 0.0f, width)};
    const float vMin = std::min({v[0], v[1], v[2], v[3]});
    const float vMax = std::max({v[0], v[1], v[2], v[3]});
    const float hMin = std::min({hh[0], hh[1], hh[2], hh[3]});
    const float hMax = std::max({hh[0], hh[1], hh[2], hh[3]});
    SInt32 vStart = Fixed16(vMin), vExtent = Fixed16(vMax - vMin);
    SInt32 hStart = Fixed16(hMin), hExtent = Fixed16(hMax - hMin);
    // Less than a pixel is widened to one about its centre; at the source's
    // edges the pixel is moved inside, so that it still is a whole pixel.
    auto widen = [](SInt32& start, SInt32& extent, SInt32 size) {
        if (extent >= 0x10000)
            return;
        // A box at 10.25 of length 0.5 grows by 0.25 on each side to start at 10 with length 1. At
        // the end of a 100-pixel source, 99.75 with length 0.25 grows to start at 99.375 and is
        // moved back to 99.
        const SInt32 d = (0x10000 - extent) >> 1;
        int64_t s = int64_t(start) - d;
        int64_t total = int64_t(extent) + 2 * d;
        s = std::min(std::max<int64_t>(s, 0), int64_t(size) - total);
        if (s < 0) {
            s = 0;
            total = std::min<int64_t>(total, size);
        }
        start = SInt32(s);
        extent = SInt32(total);
    };
    widen(vStart, vExtent, owner->fSourceHeightFixed);
    widen(hStart, hExtent, owner->fSourceWidthFixed);
    EnginePixel pixel; // opaque black
    if (vExtent != 0 && hExtent != 0)
        pixel = PixelArea::GetPixelArea(owner->fSourceLine, hStart, hExtent, vStart, vExtent);
    if (owner->fLit)
        owner->fLight->LightPixel(&pixel, float(vStart) / 65536.0f, float(vExtent) / 65536.0f,
                                  float(hStart) / 65536.0f, float(hExtent) / 65536.0f);
    return pixel;
}

void LineArea::WritePixel(SInt32 column, EnginePixel source, SInt32 weight) {
    if (weight <= 0)
        return;
    EnginePixel& dst = destRow[column];
    const SInt16 mode = owner->fAlphaMode;
    // Mode 3 copies before mask, colour and alpha are looked at: the weight only decides whether
    // the pixel is written, so even slightly covered edge pixels are replaced whole.
    if (mode == 3) {
        dst = source;
        return;
    }
    UInt32 alpha = source.alpha;
    if (mode == 0)
        alpha = kFull;
    else if (mode == 2)
        alpha = UInt32(kFull) - std::min<UInt32>(alpha, kFull);
    UInt32 w = UInt32(weight);
    if (maskRow != nullptr)
        w = (w * maskRow[column].alpha) >> kShift;
    // Here the alpha is overwritten rather than blended and the colour stays, so a source alpha of
    // 0 does write a 0.
    if (owner->fAlphaOnly) {
        dst.alpha = Channel(w < UInt32(kFull) ? (w * alpha) >> kShift : alpha);
        return;
    }
    if (alpha == 0)
        return;
    if (owner->fUseColour) {
        source.red = owner->fColour.red;
        source.green = owner->fColour.green;
        source.blue = owner->fColour.blue;
    }
    // Full weight bypasses the multiply and shift, so the alpha comes through exactly instead of
    // rounded down.
    source.alpha = Channel(w < UInt32(kFull) ? (w * alpha) >> kShift : alpha);
    CompositePixelOver(dst, source);
}

ZKT_END_NAMESPACE
