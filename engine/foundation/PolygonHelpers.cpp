/*
 * Measures quadrilaterals and other polygons for drawing: bounding boxes, the columns a row
 * covers, edge coverage, and how far a source image advances per destination pixel. ClassifyQuad
 * sorts a quad by its corner angles, and ComputeQuadMapping uses that class to choose how the
 * sampling steps and starts are computed. Steps are fixed point with 256 for one source pixel,
 * index 0 for rows and 1 for columns. The functions share no state and write their results to
 * storage that the caller provides.
 */
#include "PolygonHelpers.h"

#include "FloatToInt.h"
#include "LookupTables.h"
#include "MinMax.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

SInt16 ToShort(float v) {
    // Only NaN differs from itself. It would pass through the clamp, and converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    return SInt16(std::clamp(v, -32768.0f, 32767.0f));
}

// Truncated toward zero, plus one when positive and not whole.
SInt32 RoundUp(float v) {
    const SInt32 t = TruncToSInt32(v);
    // The ceiling: 2.3 gives 3, while -2.3 truncates to -2, which is already rounded up. The
    // INT32_MAX test keeps the increment from overflowing.
    return (v > 0 && static_cast<float>(t) != v && t != INT32_MAX) ? t + 1 : t;
}

struct Extent {
    float minX, minY, maxX, maxY;
};

Extent ExtentOf(const Vector2* p, SInt32 count) {
    // Starts from the first point, so count has to be at least 1.
    Extent e{p[0].x, p[0].y, p[0].x, p[0].y};
    for (SInt32 i = 1; i < count; ++i) {
        e.minX = std::min(e.minX, p[i].x);
        e.minY = std::min(e.minY, p[i].y);
        e.maxX = std::max(e.maxX, p[i].x);
        e.maxY = std::max(e.maxY, p[i].y);
    }
    return e;
}

bool Close(float a, float b, float tolerance) {
    return std::fabs(a - b) < tolerance;
}

float Direction(const Vector2& from, const Vector2& to) {
    const float dy = to.y - from.y, dx = to.x - from.x;
    // Upright edges get their angle directly. Two coinciding points also end here and count as
    // pointing towards positive y.
    if (dx == 0)
        return dy < 0 ? -kPi2 : kPi2;
    return static_cast<float>(std::atan2(double(dy), double(dx)));
}

SInt32 Step(float width) {
    // Never below one source pixel: a width of 2.5 gives 640, but 0.25 gives 64 and is raised to
    // 256.
    return std::max<SInt32>(256, TruncToSInt32(std::fabs(width) * 256.0L));
}

float StartAdjustment(float width) {
    // Half of what Step adds to a width below 1, so that the widened window stays centred: 0.5
    // gives 0.25, and widths from 1 up give 0.
    return std::max(1 - std::fabs(width), 0.0f) / 2;
}

// Start and step along one axis of an axis-aligned mapping with scale s.
void ScaledAxis(float s, SInt32& step, float& start) {
    // A mirrored axis runs backwards, so its window begins at s: -2 gives start -2 and step 512. A
    // scale of 0.5 gives start -0.25 and step 256.
    start = s <= 0 ? s : 0;
    step = Step(s);
    start -= StartAdjustment(s);
}

// Start and step over the range spanned by 0, u, v and u + v.
void RangeAxis(float u, float v, SInt32& step, float& start) {
    // These four values are the source offsets of a destination pixel's corners. For 0.7 and -0.7
    // the range is -0.7 to 0.7, so the width is 1.4 and the step 358.
    const float lo = std::min({0.0f, u, v, u + v});
    const float hi = std::max({0.0f, u, v, u + v});
    const float width = hi - lo;
    step = Step(width);
    start = lo - StartAdjustment(width);
}

bool Unscaled(float s) {
    // Mirrored axes count as unscaled too.
    return std::fabs(std::fabs(s) - 1) < 0.0001f;
}

} // namespace

void BoxCorners(ShortRect& out, const Vector2* corners) {
    const Extent e = ExtentOf(corners, 4);
    // Rounds outward on every side so that the box contains all of the corners, then limits it to
    // the 16-bit range.
    out.top = ToShort(std::floor(e.minY));
    out.left = ToShort(std::floor(e.minX));
    out.bottom = ToShort(std::ceil(e.maxY));
    out.right = ToShort(std::ceil(e.maxX));
}

void BoxCorners(LongRect& out, const Vector2* corners) {
    const Extent e = ExtentOf(corners, 4);
    out.top = FloorToInt(e.minY);
    out.left = FloorToInt(e.minX);
    out.bottom = CeilToInt(e.maxY);
    out.right = CeilToInt(e.maxX);
}

void RotateDPoint(Vector2& out, float py, float px, const Vector2& centre, float angle) {
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    const double dy = py - centre.y, dx = px - centre.x;
    // The angle is in radians. A quarter turn about the origin takes x = 1, y = 0 to x = 0, y =
    // -1.
    out.y = static_cast<float>(centre.y + dy * c - dx * s);
    out.x = static_cast<float>(centre.x + dx * c + dy * s);
}

void PolygonCornerAngles(const Vector2* points, float* angles, SInt32 count) {
    // The local array holds four directions; entries of angles past the fourth are not written.
    count = std::min<SInt32>(count, 4);
    float direction[4];
    for (SInt32 i = 0; i < count; ++i)
        direction[i] = Direction(points[i == 0 ? count - 1 : i - 1], points[i]);
    for (SInt32 i = 0; i < count; ++i)
        angles[i] = direction[i] - direction[i == 0 ? count - 1 : i - 1];
}

SInt32 ClassifyQuad(const Vector2* q, float angleTolerance, float tolerance) {
    // Here edge 0-1 runs along x; in the transposed case below it runs along y.
    if (Close(q[0].x, q[3].x, tolerance) && Close(q[1].x, q[2].x, tolerance) &&
        Close(q[0].y, q[1].y, tolerance) && Close(q[2].y, q[3].y, tolerance))
        return kQuadAxisAligned;
    if (Close(q[0].y, q[3].y, tolerance) && Close(q[1].y, q[2].y, tolerance) &&
        Close(q[0].x, q[1].x, tolerance) && Close(q[2].x, q[3].x, tolerance))
        return kQuadAxisTransposed;
    float turns[4];
    PolygonCornerAngles(q, turns, 4);
    const float threeHalves = 3 * kPi2;
    for (float t : turns) {
        // Brings the turn into 0..2 pi, so corners of either winding land near a quarter or three
        // quarters of a turn: -pi/2 becomes 3 pi/2.
        while (t < 0)
            t += kTwoPi;
        while (t > kTwoPi)
            t -= kTwoPi;
        // Negated so that a NaN turn also makes the quad general.
        if (!(std::fabs(t - kPi2) <= angleTolerance ||
              std::fabs(t - threeHalves) <= angleTolerance))
            return kQuadGeneral;
    }
    return kQuadRotatedRect;
}

void QuadLineExtent(const Vector2* p, float* span, SInt32 line, SInt32, bool& hit) {
    const float l = static_cast<float>(line);
    auto between = [l](float a, float b) { return std::min(a, b) <= l && l <= std::max(a, b); };
    // Flat and upright edges are handled first, because the slope below is used both as a factor
    // and as a divisor.
    if (std::fabs(p[0].y - p[1].y) < 0.1f) {
        hit = between(p[0].y, p[3].y);
        span[0] = std::min(p[0].x, p[1].x);
        span[1] = std::max(p[0].x, p[1].x);
        return;
    }
    if (std::fabs(p[0].x - p[1].x) < 0.1f) {
        hit = between(p[0].y, p[1].y);
        span[0] = std::min(p[0].x, p[3].x);
        span[1] = std::max(p[0].x, p[3].x);
        return;
    }
    const float r = (p[1].y - p[0].y) / (p[1].x - p[0].x);
    // The two sides perpendicular to edge 0-1, then the two parallel to it.
    float x[4] = {p[0].x + r * (p[0].y - l), p[1].x + r * (p[1].y - l), p[0].x - (p[0].y - l) / r,
                  p[3].x - (p[3].y - l) / r};
    // Each pair of opposite sides bounds a strip, and the row meets the rectangle only where both
    // strips overlap. On a miss span is left unwritten.
    const bool apart = (std::max(x[0], x[1]) < std::min(x[2], x[3])) ||
                       (std::max(x[2], x[3]) < std::min(x[0], x[1]));
    hit = !apart;
    if (apart)
        return;
    // With overlapping intervals the middle two values bound the overlap: 2..8 and 5..12 sort to
    // 2, 5, 8, 12 and give 5..8.
    std::sort(x, x + 4);
    span[0] = x[1];
    span[1] = x[2];
}

SInt32 ComputeQuadMapping(const Vector2* q, FloatRect source, SInt32* steps, float* starts,
                          bool addOrigin) {
    const float w = source.right - source.left, h = source.bottom - source.top;
    // Smallest extent accepted for a quad side, 0.2 percent of the longer source side. For a 500 x
    // 200 source it is 1, which limits an axis-aligned scale to about 500.
    const float m = std::max(w, h) * 0.002f;
    SInt32 code = 3;
    switch (ClassifyQuad(q, 0.0001f, 0.001f)) {
    case kQuadAxisAligned: {
        float p2y = q[2].y, p2x = q[2].x;
        if (std::fabs(p2y - q[0].y) < m)
            p2y = q[0].y + m;
        if (std::fabs(p2x - q[0].x) < m)
            p2x = q[0].x + m;
        // Source pixels per destination pixel: 200 source rows on 100 destination rows give 2,
        // hence a step of 512.
        const float sv = h / (p2y - q[0].y), sh = w / (p2x - q[0].x);
        ScaledAxis(sv, steps[0], starts[0]);
        ScaledAxis(sh, steps[1], starts[1]);
        const bool v1 = Unscaled(sv), h1 = Unscaled(sh);
        // 0 means neither axis is scaled, 1 that rows alone are, 2 that columns alone are. The
        // other quad classes keep 3.
        code = (v1 && h1) ? 0 : (h1 ? 1 : (v1 ? 2 : 3));
        break;
    }
    case kQuadAxisTransposed: {
        float p2y = q[2].y, p2x = q[2].x;
        if (std::fabs(p2x - q[0].x) < m)
            p2x = q[0].x + m;
        if (std::fabs(p2y - q[0].y) < m)
            p2y = q[0].y + m;
        // The source height runs along x in this case, so the divisors are exchanged.
        ScaledAxis(h / (p2x - q[0].x), steps[0], starts[0]);
        ScaledAxis(w / (p2y - q[0].y), steps[1], starts[1]);
        break;
    }
    case kQuadRotatedRect: {
        const float e1y = q[1].y - q[0].y, e1x = q[1].x - q[0].x;
        const float e3y = q[3].y - q[0].y, e3x = q[3].x - q[0].x;
        float det = e3y * e1x - e3x * e1y;
        if (std::fabs(det) < m)
            det = m;
        // Inverts the matrix of the two edges. The arguments are the change in source row for one
        // destination pixel down and one to the right; the next call has those for the source
        // column, right first.
        RangeAxis(h * e1x / det, -h * e1y / det, steps[0], starts[0]);
        RangeAxis(w * e3y / det, -w * e3x / det, steps[1], starts[1]);
        break;
    }
    default:
        break;
    }
    if (addOrigin) {
        starts[0] += source.top;
        starts[1] += source.left;
    } else {
        // Without the origin the computed offsets are dropped and sampling starts exactly at the
        // source corner.
        starts[0] = source.top;
        starts[1] = source.left;
    }
    return code;
}

void ComputePolygonLineExtents(const Vector2* corners, const ShortRect& frame, LongRect& bounds,
                               FloatRect& floatBounds, bool* used, SInt32* starts, SInt32* ends) {
    const SInt32 height = frame.bottom - frame.top, width = frame.right - frame.left;
    if (!corners) {
        // Without corners the whole frame counts. LongRect is filled top, left, bottom, right,
        // whereas FloatRect takes left, top, right, bottom.
        bounds = LongRect{0, 0, height, width};
        floatBounds = FloatRect(0.0f, 0.0f, float(width), float(height));
    } else {
        const Extent e = ExtentOf(corners, 4);
        bounds.top = TruncToSInt32(e.minY);
        bounds.left = TruncToSInt32(e.minX);
        bounds.bottom = RoundUp(e.maxY);
        bounds.right = RoundUp(e.maxX);
        floatBounds = FloatRect(e.minX, e.minY, e.maxX, e.maxY);
    }
    for (SInt32 i = 0; i < height; ++i) {
        // The bottom row is included: bounds.bottom 10 still marks row 10. Rows are counted from
        // the frame's own top.
        used[i] = !(i < bounds.top || i > bounds.bottom || bounds.right < 0 || bounds.left > width);
        if (used[i]) {
            // Every used row gets the same columns, those of the bounding box and not of the
            // slanted sides. Unused rows keep their old entries.
            starts[i] = std::max<SInt32>(bounds.left, 0);
            ends[i] = std::min(bounds.right, width);
        }
    }
}

void UnionBounds(LongRect& b, FloatRect& f, const LongRect& ab, const FloatRect& af) {
    // An all-zero rectangle is not treated as empty; it pulls the union to the origin.
    b.top = std::min(b.top, ab.top);
    b.left = std::min(b.left, ab.left);
    b.bottom = std::max(b.bottom, ab.bottom);
    b.right = std::max(b.right, ab.right);
    f.top = std::min(f.top, af.top);
    f.left = std::min(f.left, af.left);
    f.bottom = std::max(f.bottom, af.bottom);
    f.right = std::max(f.right, af.right);
}

float PixelEdgeCoverage(float a, float b, float column) {
    // Crossings of the edge with the row's two borders, relative to the pixel. The result is the
    // part of the pixel on the lower-column side of the edge.
    const float lo = std::min(a, b) - column, hi = std::max(a, b) - column;
    const float w = hi - lo;
    if (lo >= 1)
        return 1;
    if (hi <= 0)
        return 0;
    // The edge stays inside the pixel, so the area is the mean: 10.2 and 10.6 in column 10 give
    // 0.4. Upright edges end here or earlier, which keeps w above zero in the divisions below.
    if (lo >= 0 && hi <= 1)
        return (lo + hi) / 2;
    // Leaves through the right side, so a triangle is missing: 0.5 and 1.5 give 1 - 0.125 = 0.875.
    if (lo >= 0)
        return 1 - (1 - lo) * 0.5f * (1 - lo) / w;
    // Crosses the full pixel width: -1 and 1 give 1 - 0.5 * (0.5 + 1) = 0.25.
    if (hi >= 1)
        return 1 - 0.5f * (-lo / w + (1 - lo) / w);
    // Just a corner triangle is covered: -0.5 and 0.5 give 0.125.
    return 0.5f * hi * hi / w;
}

void PolygonBoundingRect(FloatRect& out, const Vector2* points, SInt32 count) {
    if (count <= 0 || !points) {
        out = FloatRect();
        return;
    }
    const Extent e = ExtentOf(points, count);
    out = FloatRect(e.minX, e.minY, e.maxX, e.maxY);
}

float MaximumDistance(const Vector2* a, const Vector2* b, SInt32 count) {
    float best = 0;
    for (SInt32 i = 0; i < count; ++i) {
        const float dy = a[i].y - b[i].y, dx = a[i].x - b[i].x;
        const float sq = dy * dy + dx * dx;
        // A zero distance cannot raise the maximum, so its root is skipped. With no pairs the
        // result is 0.
        if (sq != 0)
            best = std::max(best, std::sqrt(sq));
    }
    return best;
}

ZKT_END_NAMESPACE
