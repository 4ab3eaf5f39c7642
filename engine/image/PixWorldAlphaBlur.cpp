// Alpha filters inside a rectangle: box blurs with whole and 16.16 radii,
// the fractional choke and the levels snap. The blurs are separable: rows
// into a plane of the image's size, then columns back into the alpha.
#include "PixWorld.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;
using CV = PixWorld::ChannelValue;

// Goes by the image row, not by rows done: a rectangle holding no multiple of 32 reports nothing.
inline void Progress(Host* host, SInt32 row) {
    if (host && row % 32 == 0)
        host->ProgressReport(0, 0);
}

// The part of r inside the image; empty (bottom <= top) when none is.
ShortRect Clip(const PixWorld& w, const ShortRect& r) {
    ShortRect out;
    SectShortRect(&out, r, ShortRect(0, 0, SInt16(w.Height()), SInt16(w.Width())));
    return out;
}

// A zero-filled plane of one value per image pixel; null after the host
// was told that there was no memory for it.
std::unique_ptr<CV[]> NewPlane(Host* host, const PixWorld& w) {
    // The nothrow new gives null instead of throwing, so both blurs can return here with the alpha
    // unchanged.
    std::unique_ptr<CV[]> plane(new (std::nothrow) CV[size_t(w.Width()) * size_t(w.Height())]());
    if (!plane && host)
        host->PostMemoryAlert();
    return plane;
}

// The mean of the values over a window reaching d values either way but
// staying inside [0, n); running sums, so wide windows cost no more.
void BoxLine(const SInt64* in, SInt64 step, SInt32 n, SInt64 d, CV* out, SInt64 outStep) {
    // Every sample enters the sum once and leaves it at most once. d must not be negative, or the
    // window could be empty and the divisor zero. For 0 0 240 0 0 with d = 1 the middle three
    // results are 80; at either end the window holds two samples and the sum is divided by 2.
    SInt64 sum = 0;
    SInt64 first = 0, last = -1; // the window held in sum
    for (SInt32 j = 0; j < n; ++j) {
        const SInt64 lo = std::max<SInt64>(0, j - d);
        const SInt64 hi = std::min<SInt64>(n - 1, j + d);
        while (last < hi)
            sum += in[++last * step];
        while (first < lo)
            sum -= in[first++ * step];
        out[j * outStep] = CV(sum / (hi - lo + 1));
    }
}

// The integral of a line of n values over [x - m, x + o] around each
// position, divided by the window's length; g is the half window in 16.16.
// prefix[i] holds the sum of the first i values.
void FixedBoxLine(const SInt64* values, const SInt64* prefix, SInt32 n, SInt64 g, CV* out,
                  SInt64 outStep) {
    for (SInt32 j = 0; j < n; ++j) {
        const SInt64 x = SInt64(j) << 16;
        // The window is cut off at both ends of the line, which keeps s and e inside 0 .. n - 1.
        // The divisor m + o shrinks with it, so the edges are not darkened by missing samples.
        const SInt64 m = std::min(g, SInt64(j) << 16);
        const SInt64 o = std::min(g, SInt64(n - j - 1) << 16);
        SInt64 result = 0;
        if (m + o != 0) {
            // Sample s covers [s, s + 1); u and v are the window's ends within their samples, in
            // 256ths, and prefix supplies the whole samples between. Away from the ends, g = 32768
            // at a sample of 200 that follows a 0 gives s = j - 1, e = j and u = v = 128: half of
            // each makes 100, over a window of one pixel.
            const SInt64 s = (x - m) >> 16, e = (x + o) >> 16;
            const SInt64 u = ((x - m) >> 8) & 255, v = ((x + o) >> 8) & 255;
            SInt64 integral;
            if (s == e)
                integral = ((v - u) * values[s]) >> 8;
            else
                integral = (((256 - u) * values[s]) >> 8) + (prefix[e] - prefix[s + 1]) +
                           (v * values[e]) / 256;
            // The window's length is in 16.16 while the integral is in whole pixels, hence the
            // factor 65536 before dividing; 32 bits would not hold the product.
            result = SInt64(UInt64(integral) * 65536u / UInt64(m + o));
            // Windows under a pixel overshoot at 16-bit alpha; full is the most.
            result = std::min<SInt64>(result, kFull);
        }
        out[j * outStep] = CV(result);
    }
}

} // namespace

ShortRect* SectShortRect(ShortRect* out, const ShortRect& a, const ShortRect& b) {
    // The test below is strict: rectangles that merely share an edge keep their position with zero
    // width or height and are not reset to zeros. Callers therefore have to look at both
    // dimensions for emptiness.
    ShortRect r(std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right));
    if (r.bottom < r.top || r.right < r.left)
        r = ShortRect();
    *out = r;
    return out;
}

void PixWorld::BlurAlpha(Host* host, SInt32 radius, Vector2* points, SInt16 count) const {
    if (!points || count <= 0 || !Valid())
        return;
    float top = std::floor(points[0].y), bottom = std::ceil(points[0].y);
    float left = std::floor(points[0].x), right = std::ceil(points[0].x);
    for (SInt16 i = 1; i < count; ++i) {
        top = std::min(top, std::floor(points[i].y));
        bottom = std::max(bottom, std::ceil(points[i].y));
        left = std::min(left, std::floor(points[i].x));
        right = std::max(right, std::ceil(points[i].x));
    }
    // BlurAlphaRect averages 2 x radius pixels either way, so the box grows by as much to take in
    // what the shape spreads into. Radius 3 and points with y from 10.4 to 20.2 give top 10 - 6 =
    // 4 and bottom 21 + 6 = 27.
    const SInt32 widen = SInt16(UInt32(radius) * 2u);
    auto side = [](float f, SInt32 d) {
        // Limits the value while it is still a float, since converting one beyond the integer's
        // range is undefined. NaN fails both comparisons and becomes -32768.
        const float v = f + float(d);
        return SInt16(v >= 32767.0f ? 32767 : v > -32768.0f ? SInt32(v) : -32768);
    };
    const ShortRect box(side(top, -widen), side(left, -widen), side(bottom, widen),
                        side(right, widen));
    ShortRect clipped;
    SectShortRect(&clipped, box, ShortRect(0, 0, SInt16(Height()), SInt16(Width())));
    BlurAlphaRect(host, radius, clipped);
}

// Rows are averaged into the plane, columns from the plane into out, and the alpha is written back
// last; colours stay as they are. Windows stop at the rectangle's sides, so pixels outside it
// neither change nor count. Radius 3 gives d = 6, a full window of 13 pixels.
void PixWorld::BlurAlphaRect(Host* host, SInt32 radius, const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    const SInt32 rw = r.right - r.left, rh = r.bottom - r.top;
    if (rw < 1 || rh < 1)
        return;
    std::unique_ptr<CV[]> plane = NewPlane(host, *this);
    if (!plane)
        return;
    const SInt32 width = Width();
    // A negative radius blurs nothing rather than dividing by zero.
    SInt64 d = 2 * SInt64(std::max<SInt32>(radius, 0));

    std::vector<SInt64> line(size_t(std::max(rw, rh)));
    for (SInt32 row = r.top; row < r.bottom; ++row) {
        Progress(host, row);
        const EnginePixel* p = LineStart(row) + r.left;
        for (SInt32 j = 0; j < rw; ++j)
            line[j] = p[j].alpha;
        BoxLine(line.data(), 1, rw, d, &plane[size_t(row) * width + r.left], 1);
    }

    // Has to come after the row pass: field rendering halves the vertical reach alone, from 6 to 3
    // for radius 3.
    if (host && host->GetFieldRendering())
        d >>= 1;
    // A transposed copy, so that BoxLine reads each column as one contiguous run; its output step
    // of rw puts the results back in row order.
    std::vector<SInt64> column(size_t(rh) * size_t(rw));
    for (SInt32 i = 0; i < rh; ++i)
        for (SInt32 j = 0; j < rw; ++j)
            column[size_t(j) * rh + i] = plane[size_t(r.top + i) * width + r.left + j];
    std::vector<CV> out(size_t(rh) * size_t(rw));
    for (SInt32 j = 0; j < rw; ++j)
        BoxLine(&column[size_t(j) * rh], 1, rh, d, &out[j], rw);
    for (SInt32 i = 0; i < rh; ++i) {
        Progress(host, r.top + i);
        EnginePixel* p = LineStart(r.top + i) + r.left;
        for (SInt32 j = 0; j < rw; ++j)
            p[j].alpha = out[size_t(i) * rw + j];
    }
}

// Works in the same two passes as BlurAlphaRect, but here the radius is the width of the whole
// window: 3.0 (196608) gives g = 98304, or 1.5 pixels either way.
void PixWorld::BlurFixedAlphaRect(Host* host, SInt32 radius, const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    const SInt32 rw = r.right - r.left, rh = r.bottom - r.top;
    if (rw < 1 || rh < 1)
        return;
    std::unique_ptr<CV[]> plane = NewPlane(host, *this);
    if (!plane)
        return;
    const SInt32 width = Width();
    const SInt64 R = std::max<SInt32>(radius, 0);
    SInt64 g = R >> 1;

    std::vector<SInt64> values(size_t(std::max(rw, rh)));
    std::vector<SInt64> prefix(values.size() + 1);
    // Has to run after each refill of values, as rows and columns share both buffers. The extra
    // entry in prefix lets the sum of samples a .. b - 1 be read as prefix[b] - prefix[a].
    auto sums = [&](SInt32 n) {
        prefix[0] = 0;
        for (SInt32 i = 0; i < n; ++i)
            prefix[i + 1] = prefix[i] + values[i];
    };
    for (SInt32 row = r.top; row < r.bottom; ++row) {
        Progress(host, row);
        const EnginePixel* p = LineStart(row) + r.left;
        for (SInt32 j = 0; j < rw; ++j)
            values[j] = p[j].alpha;
        sums(rw);
        FixedBoxLine(values.data(), prefix.data(), rw, g, &plane[size_t(row) * width + r.left], 1);
    }

    if (host && host->GetFieldRendering())
        g = R >> 2;
    std::vector<CV> out(size_t(rh) * size_t(rw));
    for (SInt32 j = 0; j < rw; ++j) {
        for (SInt32 i = 0; i < rh; ++i)
            values[i] = plane[size_t(r.top + i) * width + r.left + j];
        sums(rh);
        FixedBoxLine(values.data(), prefix.data(), rh, g, &out[j], rw);
    }
    for (SInt32 i = 0; i < rh; ++i) {
        Progress(host, r.top + i);
        EnginePixel* p = LineStart(r.top + i) + r.left;
        for (SInt32 j = 0; j < rw; ++j)
            p[j].alpha = out[size_t(i) * rw + j];
    }
}

namespace {

// Moves p toward q by the strength when q is larger (growing) or smaller.
inline void ChokeStep(CV& p, SInt32 q, SInt32 strength, bool grow) {
    // In the 8-bit build, growing 100 toward 200 at strength 128 gives 100 + ((100 x 128) >> 8) =
    // 150; full strength lands on q itself.
    const SInt32 a = p;
    if (grow && a < q)
        p = CV(a + (((q - a) * strength) >> kShift));
    else if (!grow && q < a)
        p = CV(a - (((a - q) * strength) >> kShift));
}

} // namespace

// Works in place, and each sweep runs toward the neighbour it reads, so that neighbour has not yet
// been changed by the same sweep. A full growing pass turns 0 0 255 0 0 into 0 255 255 0 0, then 0
// 255 255 255 0: one pixel each way. Sweeping the other way would carry the 255 along the whole
// line.
void PixWorld::ChokeAlphaHorizontal(Host* host, SInt32 strength, unsigned char grow,
                                    const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    for (SInt32 row = r.top; row < r.bottom; ++row) {
        Progress(host, row);
        EnginePixel* p = LineStart(row);
        for (SInt32 j = r.left; j <= r.right - 2; ++j)
            ChokeStep(p[j].alpha, p[j + 1].alpha, strength, grow);
        for (SInt32 j = r.right - 1; j >= r.left + 1; --j)
            ChokeStep(p[j].alpha, p[j - 1].alpha, strength, grow);
    }
}

// The same pair of sweeps over rows: downward against the row below, then upward against the row
// above. The directions matter for the same reason.
void PixWorld::ChokeAlphaVertical(Host* host, SInt32 strength, unsigned char grow,
                                  const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    for (SInt32 i = r.top; i <= r.bottom - 2; ++i) {
        Progress(host, i);
        EnginePixel* p = LineStart(i);
        const EnginePixel* below = LineStart(i + 1);
        for (SInt32 c = r.left; c < r.right; ++c)
            ChokeStep(p[c].alpha, below[c].alpha, strength, grow);
    }
    for (SInt32 i = r.bottom - 1; i >= r.top + 1; --i) {
        Progress(host, i);
        EnginePixel* p = LineStart(i);
        const EnginePixel* above = LineStart(i - 1);
        for (SInt32 c = r.left; c < r.right; ++c)
            ChokeStep(p[c].alpha, above[c].alpha, strength, grow);
    }
}

void PixWorld::ChokeAlphaRect(Host* host, SInt32 amount, const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    if (r.bottom <= r.top || r.right <= r.left)
        return;
    // Negating as unsigned keeps the lowest SInt32 from overflowing. An amount of 0 leads to no
    // passes at all.
    const UInt32 A = amount < 0 ? 0u - UInt32(amount) : UInt32(amount);
    const unsigned char grow = amount > 0;
    const bool fields = host && host->GetFieldRendering();
#if ZKT_IS_16BIT
    // The amount comes scaled by 128: whole pixels above bit 23, the
    // fraction's top 15 bits below them.
    UInt32 wholeH = std::min<UInt32>((A >> 16) >> 7, 255), fracH = (A >> 8) & 0x7FFF;
    UInt32 wholeV = fields ? std::min<UInt32>((A >> 17) >> 7, 255) : wholeH;
    UInt32 fracV = fields ? (A >> 9) & 0x7FFF : fracH;
#else
    // 2.5 pixels is 163840: two whole passes and one at strength 128. With field rendering the
    // vertical amount is halved to 1.25, one whole pass and one at 64.
    UInt32 wholeH = A >> 16, fracH = (A >> 8) & 255;
    UInt32 wholeV = fields ? A >> 17 : wholeH;
    UInt32 fracV = fields ? (A >> 9) & 255 : fracH;
#endif
    // After as many full passes as the rectangle is long every line is flat;
    // more change nothing.
    wholeH = std::min<UInt32>(wholeH, UInt32(r.right - r.left));
    wholeV = std::min<UInt32>(wholeV, UInt32(r.bottom - r.top));
    // Whole pixels take full passes and the remainder one weaker pass. Full strength is 256 in the
    // 8-bit build because 255 would fall short: (255 x 255) >> 8 is 254. All horizontal passes
    // precede the vertical ones, so the vertical ones also spread what the rows gained, and
    // corners grow square.
    for (UInt32 i = 0; i < wholeH; ++i)
        ChokeAlphaHorizontal(host, kFull == 255 ? 256 : kFull, grow, r);
    if (fracH != 0)
        ChokeAlphaHorizontal(host, SInt32(fracH), grow, r);
    for (UInt32 i = 0; i < wholeV; ++i)
        ChokeAlphaVertical(host, kFull == 255 ? 256 : kFull, grow, r);
    if (fracV != 0)
        ChokeAlphaVertical(host, SInt32(fracV), grow, r);
}

// Snaps alpha to 0 or full where it is nearly flat, and leaves slopes alone. With tolerance 10 and
// low 20, an alpha of 12 between 8 and 15 becomes 0. Both differences must be strictly below the
// tolerance, so a tolerance of 0 changes nothing.
void PixWorld::AdjustAlphaLevel(Host* host, SInt32 distance, ChannelValue tolerance,
                                ChannelValue low, ChannelValue high, const ShortRect& rect) const {
    const ShortRect r = Clip(*this, rect);
    const SInt32 width = Width();
    const SInt32 dist = std::max<SInt32>(distance, 0);
    for (SInt32 row = r.top; row < r.bottom; ++row) {
        Progress(host, row);
        EnginePixel* p = LineStart(row);
        for (SInt32 j = r.left; j <= r.right - 2; ++j) {
            const SInt32 a = p[j].alpha;
            // The distance is cut at the image's sides, not the rectangle's, so pixels outside the
            // rectangle can be compared. The row is changed in place: the left value may already
            // be snapped, while the right one is still the original.
            const SInt32 left = p[j - std::min(dist, j)].alpha;
            const SInt32 right = p[j + std::min(dist, width - j - 1)].alpha;
            if (std::abs(a - left) < tolerance && std::abs(a - right) < tolerance) {
                // Low is tested first and wins if the two ranges overlap; values strictly between
                // low and high stay as they are.
                if (a <= low)
                    p[j].alpha = 0;
                else if (a >= high)
                    p[j].alpha = CV(kFull);
            }
        }
    }
}

ZKT_END_NAMESPACE
