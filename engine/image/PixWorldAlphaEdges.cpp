// Alpha and light lines, alpha frames with square and rounded corners,
// bevels and the feathered alpha of BlendAlpha. Every write is clipped to
// the image: callers hand in rectangles that may reach past it.
#include "PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Draws alpha and brightness along rows, columns, frames and rounded frames, and builds feathered
// edges by laying one such frame around another. The alpha helpers take a row range: the public
// line and frame methods pass the whole image, while BlendAlpha passes a band's rows so that
// several workers can share one list of rings. BlendAlpha depends on its order of steps: edge
// sizes, base alpha, then straight ramps or rings from the inside out, with a group's arc points
// ready before its drawing starts.
ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;
using CV = PixWorld::ChannelValue;
constexpr float kPi = 3.14159265358979f;

// Capping comes before the subtraction, so the result cannot fall below zero: on the 0x8000 scale
// 0x9000 counts as 0x8000 and inverts to 0.
inline SInt32 Inverted(unsigned char invert, SInt32 value) {
    value = std::min(value, kFull);
    return invert ? kFull - value : value;
}

// With multiply a second write to a pixel compounds with the first; without it the last write
// stands. v must lie in 0 .. kFull, as Inverted leaves it, which also keeps the product within 32
// bits.
inline void WriteAlpha(EnginePixel& p, unsigned char multiply, SInt32 v) {
    p.alpha = multiply ? CV((v * SInt32(p.alpha)) >> kShift) : CV(v);
}

// A span start within 0..size - 1; an end at most size - 1, and 0 below 1.
inline SInt32 SpanStart(SInt32 start, SInt32 size) {
    return std::min(std::max(start, SInt32(0)), size - 1);
}
inline SInt32 SpanEnd(SInt32 end, SInt32 size) {
    end = std::min(end, size - 1);
    return end < 1 ? 0 : end;
}

// Floats that are not numbers, or negative, count as no edge.
inline float EdgeSize(float f) {
    // A comparison with NaN is false, so NaN takes the zero branch here.
    return f > 0.0f ? f : 0.0f;
}

// The rows first .. last - 1 a draw keeps to: a band's, or the whole
// image's. Each pixel sees the same writes in the same order whichever band
// holds it.
struct Rows {
    // last is exclusive, whereas QueuedBands hands out an inclusive last row; BlendAlpha adds one
    // when it converts.
    SInt32 first, last;
};

Rows AllRows(const PixWorld& w) {
    return Rows{0, w.Height()};
}

void HorizAlpha(const PixWorld& w, Rows rows, unsigned char multiply, unsigned char invert,
                SInt16 row, SInt16 from, SInt16 to, CV value) {
    if (!w.Valid() || row < 0 || row >= w.Height() || row < rows.first || row >= rows.last)
        return;
    const SInt32 v = Inverted(invert, value);
    EnginePixel* p = w.LineStart(row);
    const SInt32 end = std::min<SInt32>(to, w.Width());
    for (SInt32 c = std::max<SInt32>(from, 0); c < end; ++c)
        WriteAlpha(p[c], multiply, v);
}

// A column can cross several bands, so its span is cut to the band's part: 10 to 90 in a band of
// rows 64 .. 127 draws rows 64 .. 89. An empty or reversed span draws nothing.
void VerticalAlpha(const PixWorld& w, Rows rows, unsigned char multiply, unsigned char invert,
                   SInt16 column, SInt16 from, SInt16 to, CV value) {
    if (!w.Valid() || column < 0 || column >= w.Width())
        return;
    const SInt32 v = Inverted(invert, value);
    const SInt32 end = std::min({SInt32(to), w.Height(), rows.last});
    for (SInt32 r = std::max({SInt32(from), SInt32(0), rows.first}); r < end; ++r) {
        EnginePixel& p = w.LineStart(r)[column];
        if (multiply && p.alpha == 0)
            continue;
        WriteAlpha(p, multiply, v);
    }
}

// A frame's four sides, those inside bounds, across columns c0 .. c1 - 1
// and rows r0 .. r1 - 1.
void FrameSides(const PixWorld& w, Rows rows, unsigned char multiply, unsigned char invert,
                ShortRect bounds, ShortRect frame, CV value, SInt32 c0, SInt32 c1, SInt32 r0,
                SInt32 r1) {
    const SInt32 width = w.Width();
    const SInt32 height = w.Height();
    // A side outside bounds is dropped, not moved to the edge, or rings that outgrow the bounds
    // would pile up on the border. The lower and right sides lie at frame.bottom and frame.right
    // themselves, so a frame from 2 to 5 marks rows 2 and 5.
    if (frame.top >= bounds.top && frame.top >= 0 && frame.top < height)
        HorizAlpha(w, rows, multiply, invert, frame.top, SInt16(c0), SInt16(c1), value);
    if (frame.bottom < bounds.bottom && frame.bottom >= 0 && frame.bottom < height)
        HorizAlpha(w, rows, multiply, invert, frame.bottom, SInt16(c0), SInt16(c1), value);
    if (frame.left >= bounds.left && frame.left >= 0 && frame.left < width)
        VerticalAlpha(w, rows, multiply, invert, frame.left, SInt16(r0), SInt16(r1), value);
    if (frame.right < bounds.right && frame.right >= 0 && frame.right < width)
        VerticalAlpha(w, rows, multiply, invert, frame.right, SInt16(r0), SInt16(r1), value);
}

void FrameAlphaRows(const PixWorld& w, Rows rows, unsigned char multiply, unsigned char invert,
                    ShortRect bounds, ShortRect frame, CV value) {
    if (!w.Valid())
        return;
    const SInt32 width = w.Width();
    const SInt32 height = w.Height();
    const SInt32 c0 = SpanStart(std::max(bounds.left, frame.left), width);
    // The right side is drawn in column frame.right, so the exclusive end is one more: a
    // frame.right of 5 gives 6, and the top row meets the right side.
    const SInt32 c1 = SpanEnd(std::min<SInt32>(frame.right + 1, bounds.right), width);
    const SInt32 r0 = SpanStart(std::max(bounds.top, frame.top), height);
    const SInt32 r1 = SpanEnd(std::min<SInt32>(frame.bottom + 1, bounds.bottom), height);
    FrameSides(w, rows, multiply, invert, bounds, frame, value, c0, c1, r0, r1);
}

// A rounded frame's arc points, then its straight sides. Every arc point of
// one frame writes the same value, so the points may come in any order.
void RoundFrameRows(const PixWorld& w, Rows rows, unsigned char multiply, unsigned char invert,
                    ShortRect bounds, ShortRect frame, CV value, const ShortPoint* points,
                    SInt32 count, ShortPoint* corners) {
    if (!w.Valid())
        return;
    const SInt32 width = w.Width();
    const SInt32 height = w.Height();
    // The straight sides stop at the corner points and leave the space beyond to the arcs. The
    // corners are read even when count is 0, so they must not be null.
    const SInt32 c0 = SpanStart(std::max({bounds.left, frame.left, corners[0].h}), width);
    const SInt32 c1 = SpanEnd(std::min({frame.right, bounds.right, corners[1].h}), width);
    const SInt32 r0 = SpanStart(std::max({bounds.top, frame.top, corners[0].v}), height);
    const SInt32 r1 = SpanEnd(std::min({frame.bottom, bounds.bottom, corners[2].v}), height);

    // The arcs fade the other way round from the edges.
    const SInt32 arc = invert ? std::min<SInt32>(value, kFull) : Inverted(1, value);
    const SInt32 left = std::max<SInt32>(bounds.left, 0);
    const SInt32 right = std::min<SInt32>(bounds.right, width);
    const SInt32 top = std::max({SInt32(bounds.top), SInt32(0), rows.first});
    const SInt32 bottom = std::min({SInt32(bounds.bottom), height, rows.last});
    for (SInt32 i = 0; i < count; ++i) {
        const SInt32 v = points[i].v, h = points[i].h;
        if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom)
            continue;
        if (v < top || v >= bottom)
            continue;
        EnginePixel* line = w.LineStart(v);
        // The three writes are tested apart because a point outside the image can have a neighbour
        // inside. They widen the arc along its row, so arcs of neighbouring radii overlap, and
        // without multiply the later ring keeps the shared pixels.
        if (h >= left && h < right)
            WriteAlpha(line[h], multiply, arc);
        if (h < bounds.right - 1 && h + 1 >= left && h + 1 < right)
            WriteAlpha(line[h + 1], multiply, arc);
        if (h > bounds.left && h - 1 >= left && h - 1 < right)
            WriteAlpha(line[h - 1], multiply, arc);
    }

    FrameSides(w, rows, multiply, invert, bounds, frame, value, c0, c1, r0, r1);
}

// One ring of BlendAlpha: its frame, its value and (rounded) its arc
// points, sorted by row so a band finds its own.
struct Ring {
    ShortRect frame;
    CV value;
    // Falls by one as the frame grows by one. With a widest edge of 4, ring 3 has its sides 1
    // pixel out at three quarters of full, but its arc 3 pixels out, where one quarter is due:
    // hence the arc takes full less the ring's value.
    SInt32 radius;
    std::vector<ShortPoint> points;
};

// The arc points a band of rings holds at most at once.
constexpr size_t kRingPointBudget = size_t(1) << 22;

} // namespace

void PixWorld::HorizAlphaLine(unsigned char multiply, unsigned char invert, SInt16 row, SInt16 from,
                              SInt16 to, ChannelValue value) const {
    HorizAlpha(*this, AllRows(*this), multiply, invert, row, from, to, value);
}

void PixWorld::VerticalAlphaLine(unsigned char multiply, unsigned char invert, SInt16 column,
                                 SInt16 from, SInt16 to, ChannelValue value) const {
    VerticalAlpha(*this, AllRows(*this), multiply, invert, column, from, to, value);
}

void PixWorld::HorizAlphaLine(SInt16 row, SInt16 from, SInt16 to, ChannelValue value) const {
    HorizAlphaLine(0, 0, row, from, to, value);
}

void PixWorld::VerticalAlphaLine(SInt16 column, SInt16 from, SInt16 to, ChannelValue value) const {
    VerticalAlphaLine(0, 0, column, from, to, value);
}

void PixWorld::HorizLightLine(SInt16 row, SInt16 from, SInt16 to, float factor) const {
    if (!Valid() || row < 0 || row >= Height())
        return;
    EnginePixel* p = LineStart(row);
    const SInt32 end = std::min<SInt32>(to, Width());
    for (SInt32 c = std::max<SInt32>(from, 0); c < end; ++c)
        p[c] *= factor;
}

void PixWorld::VerticalLightLine(SInt16 column, SInt16 from, SInt16 to, float factor) const {
    if (!Valid() || column < 0 || column >= Width())
        return;
    const SInt32 end = std::min<SInt32>(to, Height());
    for (SInt32 r = std::max<SInt32>(from, 0); r < end; ++r)
        LineStart(r)[column] *= factor;
}

void PixWorld::FrameAlpha(unsigned char multiply, unsigned char invert, ShortRect bounds,
                          ShortRect frame, ChannelValue value) const {
    FrameAlphaRows(*this, AllRows(*this), multiply, invert, bounds, frame, value);
}

// Returns the number of points and hands the array to the caller, who frees it with delete[]. A
// radius outside 1 .. 0x7FFF gives null and 0. The points are not in row order.
SInt32 PixWorld::MakeRoundCornerPoints(SInt32 radius, const ShortPoint corners[4], ShortPoint** out,
                                       bool halfVertical) {
    *out = nullptr;
    if (radius < 1 || radius > 0x7FFF)
        return 0;
    ShortPoint* points = new ShortPoint[size_t(8) * size_t(radius)];

    // One octant by the midpoint rule; it never holds more than radius points.
    SInt32 c = 0;
    // While d is below zero y stays, otherwise it drops by one. Radius 3 yields (3, 0), (3, 1)
    // and, where x meets y, (2, 2), as v and h: three points, so 24 with the mirror images.
    SInt32 x = 0, y = radius, d = 3 - 2 * radius;
    while (x < y) {
        points[c++] = ShortPoint(SInt16(y), SInt16(x));
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            y -= 1;
        }
        x += 1;
    }
    if (x == y)
        points[c++] = ShortPoint(SInt16(y), SInt16(x));

    // The seven mirror images, one block each; two blocks make a quadrant.
    for (int m = 1; m < 8; ++m) {
        // Block m is made from block 0, which must still hold plain offsets from a centre at 0;
        // the centres may therefore be added only after this loop.
        for (SInt32 i = 0; i < c; ++i) {
            const SInt16 v = points[i].v, h = points[i].h;
            ShortPoint& p = points[m * c + i];
            switch (m) {
            case 1:
                p = ShortPoint(h, v);
                break;
            case 2:
                p = ShortPoint(SInt16(-h), v);
                break;
            case 3:
                p = ShortPoint(SInt16(-v), h);
                break;
            case 4:
                p = ShortPoint(SInt16(-v), SInt16(-h));
                break;
            case 5:
                p = ShortPoint(SInt16(-h), SInt16(-v));
                break;
            case 6:
                p = ShortPoint(h, SInt16(-v));
                break;
            default:
                p = ShortPoint(v, SInt16(-h));
                break;
            }
        }
    }

    // Quadrants down-right, up-right, up-left, down-left about the corners
    // moved one pixel inward.
    const ShortPoint centres[4] = {
        ShortPoint(SInt16(corners[2].v - 1), SInt16(corners[2].h - 1)),
        ShortPoint(SInt16(corners[1].v + 1), SInt16(corners[1].h - 1)),
        ShortPoint(SInt16(corners[0].v + 1), SInt16(corners[0].h + 1)),
        ShortPoint(SInt16(corners[3].v - 1), SInt16(corners[3].h + 1)),
    };
    for (int q = 0; q < 4; ++q) {
        for (SInt32 i = 0; i < 2 * c; ++i) {
            ShortPoint& p = points[q * 2 * c + i];
            SInt32 v = p.v;
            // Halving comes before the centre is added, or the centre would move too. Division
            // rounds toward zero, so 3 and -3 become 1 and -1 and the arcs stay symmetric.
            if (halfVertical)
                v /= 2;
            p.v = SInt16(v + centres[q].v);
            p.h = SInt16(p.h + centres[q].h);
        }
    }
    *out = points;
    return 8 * c;
}

// With a radius of 0 or less there are no arc points and just the sides are drawn, still cut at
// the corner points, so corners must be filled in that case too.
void PixWorld::FrameRoundAlpha(Host* host, unsigned char multiply, unsigned char invert,
                               ShortRect bounds, ShortRect frame, ChannelValue value, SInt32 radius,
                               ShortPoint* corners) const {
    if (!Valid())
        return;
    ShortPoint* points = nullptr;
    SInt32 count = 0;
    if (radius > 0)
        count = MakeRoundCornerPoints(radius, corners, &points, host && host->GetFieldRendering());
    RoundFrameRows(*this, AllRows(*this), multiply, invert, bounds, frame, value, points, count,
                   corners);
    delete[] points;
}

// The last row is bottom - 1 here, unlike the alpha frames, which draw at frame.bottom itself. A
// corner pixel lies on a row and a column and takes both factors.
void PixWorld::FrameBevel(ShortRect r, float left, float top, float right, float bottom) const {
    HorizLightLine(r.top, r.left, r.right, top);
    HorizLightLine(SInt16(r.bottom - 1), r.left, r.right, bottom);
    VerticalLightLine(r.left, r.top, r.bottom, left);
    VerticalLightLine(SInt16(r.right - 1), r.top, r.bottom, right);
}

// Draws rings from r inward; size is a fraction of the image height and angle is in degrees.
// Strength 0.5 at 90 degrees gives the top 0.5 and the bottom 1.5, with the sides near 1.
void PixWorld::BevelEdge(Host* host, ShortRect r, float size, float strength, float angle) const {
    if (size == 0.0f || !Valid())
        return;
    const bool fields = host && host->GetFieldRendering();
    // Rows step on every second ring with fields, so the count doubles: size 0.05 on 200 rows
    // gives 20 rings, covering 20 columns but 10 rows.
    if (fields)
        size *= 2.0f;
    const float a = angle * kPi / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    const float topFactor = 1.0f - strength * s;
    const float bottomFactor = 1.0f + strength * s;
    const float leftFactor = 1.0f - strength * c;
    const float rightFactor = 1.0f + strength * c;

    const float rings = float(Height()) * size;
    // Converting a float beyond the integer range is undefined, so the largest float below 2^31
    // and those above are caught first. NaN and negative sizes fail both tests and give no rings.
    SInt32 n = rings >= 2147483520.0f ? INT32_MAX : rings > 0.0f ? SInt32(rings) : 0;
    // Kept in 32 bits so the ring never wraps; once it is empty both ways
    // no further ring can draw anything.
    SInt32 t = r.top, l = r.left, b = r.bottom, rt = r.right;
    while (n > 0 && (l < rt || t < b)) {
        // The 32-bit counters can pass the 16-bit range; clamping holds 32768 at 32767, where a
        // bare cast would turn it negative.
        auto s16 = [](SInt32 v) { return SInt16(std::min(std::max(v, -32768), 32767)); };
        HorizLightLine(s16(t), s16(l), s16(rt), topFactor);
        HorizLightLine(s16(b - 1), s16(l), s16(rt), bottomFactor);
        VerticalLightLine(s16(l), s16(t), s16(b), leftFactor);
        VerticalLightLine(s16(rt - 1), s16(t), s16(b), rightFactor);
        l += 1;
        rt -= 1;
        if (!(fields && n % 2 == 0)) {
            t += 1;
            b -= 1;
        }
        n -= 1;
    }
}

// Feathers the alpha between r's border and an inner rectangle. The edge widths are fractions of
// the image height. Edges with no adjoining edge become straight ramps; where a side edge meets a
// top or bottom edge, rings grow from the inner rectangle instead, square or rounded.
void PixWorld::BlendAlpha(Host* host, ShortRect r, SInt16 square, unsigned char multiply,
                          unsigned char invert, float left, float top, float right,
                          float bottom) const {
    SetUseAlpha(1);
    if (!Valid())
        return;
    const bool fields = host && host->GetFieldRendering();
    const SInt32 H = Height();
    // With fields, widths across columns count twice the height: at 240 rows a fraction of 0.1
    // gives 48 columns but 24 rows.
    const SInt32 Hf = fields ? 2 * H : H;
    const float aspect = host ? host->GetPixelAspect() : 1.0f;
    const SInt32 rW = SInt32(r.right) - r.left;
    const SInt32 rH = SInt32(r.bottom) - r.top;

    // std::min returns its first argument when that is NaN, so 0 / 0 from a zero aspect reaches
    // EdgeSize and means no edge. A reversed r has a negative width and ends at 0 too.
    float L = EdgeSize(std::min(float(Hf) * left / aspect, float(rW)));
    float R = EdgeSize(std::min(float(Hf) * right / aspect, float(rW)));
    float T = EdgeSize(std::min(float(H) * top, float(rH)));
    float B = EdgeSize(std::min(float(H) * bottom, float(rH)));

    SInt32 P = r.left + SInt32(std::floor(L));
    SInt32 N = r.right - SInt32(std::floor(R));
    SInt32 Q = r.top + SInt32(std::floor(T));
    SInt32 O = r.bottom - SInt32(std::floor(B));
    // Opposite ramps meet at the middle at most.
    const SInt32 m = (P + N) / 2;
    const SInt32 mv = (Q + O) / 2;
    // For r from 0 to 100 with L 80 and R 60, P is 80, N is 40 and m is 60, so L becomes 60 and R
    // 40. The inner rectangle must then be worked out again from the cut sizes.
    L = std::min(L, float(m - r.left));
    R = std::min(R, float(r.right - m));
    T = std::min(T, float(mv - r.top));
    B = std::min(B, float(r.bottom - mv));
    L = EdgeSize(L), R = EdgeSize(R), T = EdgeSize(T), B = EdgeSize(B);
    P = r.left + SInt32(std::floor(L));
    N = r.right - SInt32(std::floor(R));
    Q = r.top + SInt32(std::floor(T));
    O = r.bottom - SInt32(std::floor(B));

    // Lays the base under the edges: full inside the inner rectangle and 0 around it, or the
    // reverse with invert. Run later, it would wipe them. With multiply the image's own alpha is
    // the base.
    if (!multiply)
        EraseAlpha(ShortRect(SInt16(Q), SInt16(P), SInt16(O), SInt16(N)), 0, invert, host);

    // Single ramps: one edge alone is a straight ramp.
    const bool rampL = L > 0.0f && T == 0.0f && B == 0.0f;
    const float rampLSize = L;
    if (rampL)
        L = 0.0f;
    // Left and right can both be ramps, as they share no corner, so the test looks at T and B
    // alone. The size is saved first, then R is zeroed to keep it out of the rings.
    const bool rampR = R > 0.0f && T == 0.0f && B == 0.0f;
    const SInt32 rampRSize = SInt32(std::ceil(R));
    if (rampR)
        R = 0.0f;
    const bool rampT = T > 0.0f && L == 0.0f && R == 0.0f;
    const SInt32 rampTSize = SInt32(std::floor(T));
    if (rampT)
        T = 0.0f;
    const bool rampB = B > 0.0f && L == 0.0f && R == 0.0f;
    const SInt32 rampBSize = SInt32(std::ceil(B));
    if (rampB)
        B = 0.0f;
    // Left and top ramps begin with 0 at the border, right and bottom ones with one step: for size
    // 4 the left columns hold 0, 1/4, 1/2, 3/4 and the right ones 1, 3/4, 1/2, 1/4 of full. A size
    // of 0 skips the loop and its division.
    auto ramps = [&](Rows rows) {
        if (rampL)
            for (SInt32 k = SInt32(std::floor(rampLSize)) - 1; k >= 0; --k) {
                const CV v = CV(float(kFull) * std::min(float(k), rampLSize) / rampLSize);
                VerticalAlpha(*this, rows, multiply, invert, SInt16(r.left + k), r.top, r.bottom,
                              v);
            }
        if (rampR)
            for (SInt32 k = rampRSize; k >= 1; --k)
                VerticalAlpha(*this, rows, multiply, invert, SInt16(r.right - k), r.top, r.bottom,
                              CV(kFull * k / rampRSize));
        if (rampT)
            for (SInt32 k = rampTSize - 1; k >= 0; --k)
                HorizAlpha(*this, rows, multiply, invert, SInt16(r.top + k), r.left, r.right,
                           CV(kFull * k / rampTSize));
        if (rampB)
            for (SInt32 k = rampBSize; k >= 1; --k)
                HorizAlpha(*this, rows, multiply, invert, SInt16(r.bottom - k), r.left, r.right,
                           CV(kFull * k / rampBSize));
    };

    // Rings from the inner rectangle out to r's border.
    const float M = std::max({T, L, R, B});
    // Narrower edges share the widest one's scale: with left 10 and top 4 the top fades from full
    // to 6/10 at r.top, and the top sides of later rings fall outside r and are dropped.
    const SInt32 n0 = SInt32(std::ceil(M));
    // The ramps took all the edges, or there were none. A false answer from QueuedBands leaves the
    // whole image to the caller.
    if (n0 <= 0) {
        if (!QueuedBands(host, H, [&](SInt32 first, SInt32 last) { ramps(Rows{first, last + 1}); }))
            ramps(AllRows(*this));
        return;
    }
    std::vector<Ring> rings;
    rings.reserve(size_t(n0) + 1);
    {
        ShortRect frame{SInt16(Q), SInt16(P), SInt16(O), SInt16(N)};
        // n0 is M rounded up, so the value is capped at full: M 2.5 gives full, 0.8, 0.4 and 0 for
        // n from 3 to 0, one ring more than n0.
        for (SInt32 n = n0; n >= 0; --n) {
            rings.push_back(Ring{frame, CV(float(kFull) * std::min(float(n), M) / M), n, {}});
            frame.left -= 1;
            frame.right += 1;
            if (!(fields && n % 2 == 0)) {
                frame.top -= 1;
                frame.bottom += 1;
            }
        }
    }
    // All rings use the inner rectangle's corners, so their arcs share centres and differ in
    // radius alone.
    ShortPoint corners[4] = {ShortPoint(SInt16(Q), SInt16(P)), ShortPoint(SInt16(Q), SInt16(N)),
                             ShortPoint(SInt16(O), SInt16(N)), ShortPoint(SInt16(O), SInt16(P))};
    // The rings in turn, a group at a time: the ramps before the first.
    bool rampsDrawn = false;
    // A group grows until its arc points may reach the budget, but takes at least one ring, so the
    // loop moves on. A ring counts 8 times its radius: radii 1000 down to 0 make 4004000 and fit
    // in one group.
    for (size_t begin = 0; begin < rings.size();) {
        size_t end = begin, held = 0;
        do {
            held += square ? 0 : 8 * size_t(rings[end].radius);
            ++end;
        } while (end < rings.size() && held < kRingPointBudget);
        if (!square) {
            // Here the indexes are rings, not rows, and a call fills just the rings it is given. A
            // radius of 0 leaves the vector empty.
            auto makePoints = [&](SInt32 first, SInt32 last) {
                for (SInt32 i = first; i <= last; ++i) {
                    Ring& ring = rings[begin + size_t(i)];
                    ShortPoint* points = nullptr;
                    const SInt32 count =
                        MakeRoundCornerPoints(ring.radius, corners, &points, fields);
                    ring.points.assign(points, points + count);
                    delete[] points;
                    std::sort(ring.points.begin(), ring.points.end(),
                              [](ShortPoint a, ShortPoint b) { return a.v < b.v; });
                }
            };
            const SInt32 count = SInt32(end - begin);
            // The points must be complete before drawing, since a drawing band searches all rings
            // of the group.
            if (!QueuedBands(host, count, makePoints))
                makePoints(0, count - 1);
        }
        const bool withRamps = !rampsDrawn;
        auto draw = [&](Rows rows) {
            if (withRamps)
                ramps(rows);
            for (size_t i = begin; i < end; ++i) {
                const Ring& ring = rings[i];
                if (square) {
                    FrameAlphaRows(*this, rows, multiply, invert, r, ring.frame, ring.value);
                    continue;
                }
                // Finds the points with rows in first .. last - 1, which needs the sort above.
                // Arcs are widened sideways alone, so points from other rows cannot reach into
                // this band.
                const auto from =
                    std::lower_bound(ring.points.begin(), ring.points.end(), rows.first,
                                     [](ShortPoint p, SInt32 row) { return SInt32(p.v) < row; });
                const auto to =
                    std::lower_bound(from, ring.points.end(), rows.last,
                                     [](ShortPoint p, SInt32 row) { return SInt32(p.v) < row; });
                RoundFrameRows(*this, rows, multiply, invert, r, ring.frame, ring.value,
                               ring.points.data() + (from - ring.points.begin()), SInt32(to - from),
                               corners);
            }
        };
        if (!QueuedBands(host, H, [&](SInt32 first, SInt32 last) { draw(Rows{first, last + 1}); }))
            draw(AllRows(*this));
        rampsDrawn = true;
        // Swapping with an empty vector frees the memory, which clear() need not do; otherwise the
        // groups' points would add up past the budget.
        for (size_t i = begin; i < end; ++i)
            std::vector<ShortPoint>().swap(rings[i].points);
        begin = end;
    }
}

ZKT_END_NAMESPACE
