/*
 * Does the arithmetic for lines and quadratics in mixed precision: wide integers where products
 * outgrow 32 bits, floating point for lengths and nearest points, and wrapping 32-bit steps for
 * points and normals. The functions keep no state and build on one another: splitting evaluates
 * points, monotonic splitting finds extrema and clamps the pieces, and the nearest-point search
 * solves a cubic. A line keeps its far end in the segment's control, so the line functions read
 * start and control and leave end alone.
 */
#include "PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

int CrossSign(const FixedPoint& prev, const FixedPoint& p, const FixedPoint& next) {
    // Differences reach 33 bits, their products 66.
    const __int128 c = __int128(SInt64(p.x) - prev.x) * (SInt64(next.y) - p.y) -
                       __int128(SInt64(p.y) - prev.y) * (SInt64(next.x) - p.x);
    // With prev (0,0), p (1,0) and next (1,1) the value is 1 x 1 - 0 x 0, so a turn from +x
    // towards +y is positive.
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

SInt32 SegmentClosestPoint(const PathSegment& line, const FixedPoint* p, FixedPoint* offset) {
    const FixedPoint& a = line.start;
    const FixedPoint& b = line.control;
    const double dx = (double(b.x) - a.x) * invFixed1, dy = (double(b.y) - a.y) * invFixed1;
    const double ex = (double(p->x) - a.x) * invFixed1, ey = (double(p->y) - a.y) * invFixed1;
    const double dot = ex * dx + ey * dy;
    const double length2 = dx * dx + dy * dy;
    double u = 0;
    if (dot <= 0)
        u = 0;
    else if (dot >= length2)
        u = 1;
    else
        u = dot / length2;
    const double nx = a.x * invFixed1 + u * dx, ny = a.y * invFixed1 + u * dy;
    if (offset)
        *offset =
            FixedPoint{DoubleToFixed(nx - p->x * invFixed1), DoubleToFixed(ny - p->y * invFixed1)};
    return DoubleToFract(u);
}

namespace {

typedef long double Extended;

// Divides without remainder: 32 steps of 33554432 land exactly on 1.0.
constexpr SInt32 kStep32 = 0x40000000 / 32;

// Wraps through unsigned, so coordinates from opposite ends of the range still give a defined
// result.
SInt32 Sub(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}
SInt32 Add(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}

SInt32 RoundExtended(Extended v) {
    return RoundToLong(static_cast<double>(v));
}

// The derivative A + t Bd of a quadratic: A = 2 (K - P0), Bd = 2 (P0 - 2K + P2).
struct Derivative {
    // Held in 64 bits and unrounded, since doubled second differences of 32-bit coordinates do not
    // fit in 32.
    SInt64 ax, ay, bx, by;
    explicit Derivative(const PathSegment& q)
        : ax(2 * (SInt64(q.control.x) - q.start.x)), ay(2 * (SInt64(q.control.y) - q.start.y)),
          bx(2 * (SInt64(q.start.x) - 2 * SInt64(q.control.x) + q.end.x)),
          by(2 * (SInt64(q.start.y) - 2 * SInt64(q.control.y) + q.end.y)) {}
    // |A + t Bd| in pixels, t in 2.30.
    Extended Speed(SInt64 t) const {
        const Extended x = (ax + Extended(t) * bx / 1073741824.0L) / 65536.0L;
        const Extended y = (ay + Extended(t) * by / 1073741824.0L) / 65536.0L;
        return std::sqrt(x * x + y * y);
    }
    // All four must be zero: a curve whose ends meet but whose control lies elsewhere still moves.
    bool Still() const { return ax == 0 && ay == 0 && bx == 0 && by == 0; }
};

} // namespace

FractPoint UnitNormal(SInt32 dx, SInt32 dy, SInt32 length) {
    // The quotients form (-dy, dx) / length: dx 3.0, dy 4.0 and length 5.0 give (-0.8, 0.6).
    if (length >= 64)
        return FractPoint{Sub(0, FractDiv(dy, length)), FractDiv(dx, length)};
    // Widened before taking the absolute value, as the most negative 32-bit value has no positive
    // counterpart. A zero direction ends up in this branch and gives (0, -1).
    if (std::abs(SInt64(dx)) >= std::abs(SInt64(dy)))
        return dx > 0 ? FractPoint{0, kFract1} : FractPoint{0, -kFract1};
    return dy > 0 ? FractPoint{-kFract1, 0} : FractPoint{kFract1, 0};
}

double LineLength(const PathSegment& line) {
    const Extended dx = (Extended(line.control.x) - line.start.x) / 65536.0L;
    const Extended dy = (Extended(line.control.y) - line.start.y) / 65536.0L;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

double QuadLength(const PathSegment& quad) {
    const Derivative d(quad);
    Extended sum = 0, previous = d.Speed(0);
    SInt64 t = 0;
    for (int k = 0; k < 32; ++k) {
        t += kStep32;
        const Extended next = d.Speed(t);
        sum += previous + next;
        previous = next;
    }
    // Each pair of neighbouring speeds weighs half a step, 1/64, and the division is left to the
    // end. A constant speed of 2 pixels gives 32 pairs of 4, a sum of 128 and a length of 2.
    return static_cast<double>(sum / 64);
}

void QuadParamsAtDistances(const PathSegment& quad, SInt32 count, const double* distances,
                           SInt32* params) {
    if (count < 1)
        return;
    const Derivative d(quad);
    if (d.Still()) {
        std::fill(params, params + count, 0);
        return;
    }
    // Targets are held 64 times too large, the scale of the undivided trapezoid sum, so the two
    // compare directly. Three even points on a curve of length 8 fall at 2, 4 and 6, held as 128,
    // 256 and 384.
    const Extended step = distances ? 0 : Extended(QuadLength(quad)) * 64 / (count + 1);
    auto target = [&](SInt32 i) {
        return distances ? Extended(distances[i]) * 64 : step * (i + 1);
    };
    SInt32 i = 0;
    // At or before the start: the start.
    while (i < count && target(i) <= 0)
        params[i++] = 0;
    Extended sum = 0, previous = d.Speed(0);
    SInt64 t = 0;
    for (int k = 0; k < 32 && i < count; ++k) {
        const Extended next = d.Speed(t + kStep32);
        const Extended piece = previous + next;
        const Extended after = sum + piece;
        // Several targets may fall within one step, so all of them are placed before the walk
        // moves on. It never turns back, which is why the distances must ascend.
        while (i < count && target(i) <= after) {
            // Within a step, distance is taken as linear in the parameter: a target halfway
            // through the piece adds 0.5 / 32 of 1.0, or 16777216. The zero test keeps a step
            // without movement out of the division.
            if (piece == 0)
                params[i] = static_cast<SInt32>(t);
            else
                params[i] = static_cast<SInt32>(
                    t + RoundExtended((target(i) - sum) / piece / 32 * 1073741824.0L));
            ++i;
        }
        sum = after;
        previous = next;
        t += kStep32;
    }
    // Past the end (rounding only, for callers that stay on the curve).
    while (i < count)
        params[i++] = kFract1;
}

// q0 and q1 lie on the two control legs and the answer on the line between them. For a 0, k 2, b 4
// and t one half, q0 is 1, q1 is 3 and the answer 2.
SInt32 QuadEvalCoord(SInt32 t, SInt32 a, SInt32 k, SInt32 b) {
    const SInt32 q0 = Add(a, FractMultiply(t, Sub(k, a)));
    const SInt32 q1 = Add(k, FractMultiply(t, Sub(b, k)));
    return Add(q0, FractMultiply(t, Sub(q1, q0)));
}

void QuadEval(const PathSegment& quad, SInt32 t, FixedPoint* out) {
    *out = FixedPoint{QuadEvalCoord(t, quad.start.x, quad.control.x, quad.end.x),
                      QuadEvalCoord(t, quad.start.y, quad.control.y, quad.end.y)};
}

void QuadNormalsAt(const PathSegment& quad, SInt32 count, const SInt32* params,
                   FractPoint* normals) {
    // Doubled as the differences are formed, wrapping (points near the
    // ends of the range).
    auto twice = [](SInt32 v) { return Add(v, v); };
    const SInt32 ax = twice(Sub(quad.control.x, quad.start.x));
    const SInt32 ay = twice(Sub(quad.control.y, quad.start.y));
    const SInt32 bx = twice(Add(Sub(quad.start.x, twice(quad.control.x)), quad.end.x));
    const SInt32 by = twice(Add(Sub(quad.start.y, twice(quad.control.y)), quad.end.y));
    // A count of 3 gives a spacing of a quarter and the parameters 0, 1/4 and 1/2, so the end is
    // not sampled. The test also keeps a count of -1 from dividing by zero.
    const SInt32 spacing = count > 0 ? kFract1 / (count + 1) : 0;
    for (SInt32 i = 0; i < count; ++i) {
        const SInt32 t = params ? params[i] : i * spacing;
        const SInt32 dx = Add(ax, FractMultiply(t, bx)), dy = Add(ay, FractMultiply(t, by));
        // Squared in double, because two squares of up to 2^62 add up to 2^63, just past the
        // signed 64-bit range.
        const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
        normals[i] = UnitNormal(dx, dy, RoundToLong(length));
    }
}

double QuadPointOffset(double t, const PathSegment& quad, const FixedPoint* p, FixedPoint* offset) {
    FixedPoint at;
    // The ends are taken as stored, so no rounding shifts them. A NaN parameter fails both
    // comparisons and gives the end.
    if (t <= 0)
        at = quad.start;
    else if (!(t < 1))
        at = quad.end;
    else
        QuadEval(quad, DoubleToFract(t), &at);
    const FixedPoint o{Sub(at.x, p->x), Sub(at.y, p->y)};
    if (offset)
        *offset = o;
    const double x = o.x * invFixed1, y = o.y * invFixed1;
    return x * x + y * y;
}

SInt32 QuadClosestPoint(const PathSegment& quad, const FixedPoint* p, FixedPoint* offset) {
    const Extended p0x = quad.start.x / 65536.0L, p0y = quad.start.y / 65536.0L;
    const Extended kx = quad.control.x / 65536.0L, ky = quad.control.y / 65536.0L;
    const Extended p2x = quad.end.x / 65536.0L, p2y = quad.end.y / 65536.0L;
    const Extended adx = p0x - 2 * kx + p2x, ady = p0y - 2 * ky + p2y;
    const Extended ad2 = adx * adx + ady * ady;
    if (ad2 == 0) // straight: the control halves the line, so do its parameters
        return SegmentClosestPoint(PathSegment{quad.start, quad.end, quad.end}, p, offset);
    // The ends are candidates of their own, as the roots may all lie outside 0 to 1. When both are
    // equally near, the end at parameter 1 wins.
    double bestT = 0;
    double best = QuadPointOffset(0, quad, p, nullptr);
    const double atEnd = QuadPointOffset(1, quad, p, nullptr);
    if (!(best < atEnd)) {
        best = atEnd;
        bestT = 1;
    }
    const Extended bvx = 2 * (kx - p0x), bvy = 2 * (ky - p0y);
    const Extended cvx = p0x - p->x / 65536.0L, cvy = p0y - p->y / 65536.0L;
    // Write the curve relative to p as A t^2 + B t + C. Its squared distance is stationary where
    // 4|A|^2 t^3 + 6 A.B t^2 + (2|B|^2 + 4 A.C) t + 2 B.C is 0. Dividing by 4|A|^2, nonzero since
    // the straight case has returned, gives the form SolveCubic takes.
    const Extended f = 0.25L / ad2;
    const double coeffs[3] = {
        static_cast<double>(2 * f * (bvx * cvx + bvy * cvy)),
        static_cast<double>(f * (2 * (bvx * bvx + bvy * bvy) + 4 * (adx * cvx + ady * cvy))),
        static_cast<double>(6 * f * (adx * bvx + ady * bvy))};
    double roots[3];
    const int n = SolveCubic(coeffs, roots);
    // A root can mark a farthest point as well as a nearest one, so each root in range is
    // measured.
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        if (!(t >= 0 && t <= 1))
            continue;
        const double d = QuadPointOffset(t, quad, p, nullptr);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    QuadPointOffset(bestT, quad, p, offset);
    return DoubleToFract(bestT);
}

// Substituting x = y - a/3 leaves y^3 + p y + q, and the sign of delta picks the case. For x^3 -
// 6x^2 + 11x - 6, p is -1, q is 0 and delta is -1/27, and the roots come out as 3, 1 and 2, so
// they are not sorted.
int SolveCubic(const double coeffs[3], double roots[3]) {
    const Extended c = coeffs[0], b = coeffs[1], a = coeffs[2];
    const Extended p = (3 * b - a * a) / 3;
    const Extended q = (2 * a * a * a - 9 * a * b + 27 * c) / 27;
    const Extended delta = p * p * p / 27 + q * q / 4;
    // pow gives NaN for a negative base with a fractional exponent, so the sign is handled apart.
    auto cbrt = [](Extended x) { return x > 0 ? std::pow(x, 1.0L / 3) : -std::pow(-x, 1.0L / 3); };
    const Extended shift = a / 3;
    if (delta > 0) {
        const Extended r = std::sqrt(delta);
        roots[0] = static_cast<double>(cbrt(-q / 2 + r) + cbrt(-q / 2 - r) - shift);
        return 1;
    }
    if (delta < 0) {
        // A negative delta forces p below zero, so this square root is real.
        const Extended rho = std::sqrt(-p / 3);
        const Extended phi = std::atan2(std::sqrt(-delta), -q / 2) / 3;
        const Extended c3 = std::cos(phi), s3 = std::sqrt(3.0L) * std::sin(phi);
        roots[0] = static_cast<double>(2 * rho * c3 - shift);
        roots[1] = static_cast<double>(-rho * (c3 + s3) - shift);
        roots[2] = static_cast<double>(-rho * (c3 - s3) - shift);
        return 3;
    }
    const Extended u = cbrt(-q / 2);
    // All three slots are filled although the answer is 2, so the array needs room for three here
    // too.
    roots[0] = static_cast<double>(2 * u - shift);
    roots[1] = roots[2] = static_cast<double>(-u - shift);
    return 2;
}

bool QuadIsCurved(PathSegment& quad) {
    const FixedPoint& s = quad.start;
    const FixedPoint& e = quad.end;
    FixedPoint& k = quad.control;
    // Moving the control to the end gives the start and control form that the line functions read.
    if (k == s) {
        k = e;
        return false;
    }
    if (k == e)
        return false;
    // A control outside the box of the ends makes a coordinate turn back, so the curve is kept
    // even when its three points are in line, as with x 0, 6, 4 on one level.
    const bool outside = k.x < std::min(s.x, e.x) || k.x > std::max(s.x, e.x) ||
                         k.y < std::min(s.y, e.y) || k.y > std::max(s.y, e.y);
    if (outside)
        return true;
    // The control is inside the box here, so a box without width or height puts all three points
    // on one line.
    if (s.x == e.x || s.y == e.y) {
        k = e;
        return false;
    }
    return true;
}

void QuadClampControl(PathSegment& quad) {
    quad.control.x = std::clamp(quad.control.x, std::min(quad.start.x, quad.end.x),
                                std::max(quad.start.x, quad.end.x));
    quad.control.y = std::clamp(quad.control.y, std::min(quad.start.y, quad.end.y),
                                std::max(quad.start.y, quad.end.y));
}

bool QuadExtremum(SInt32* t, SInt32 a, SInt32 k, SInt32 b) {
    if ((k >= a && k <= b) || (k >= b && k <= a))
        return false;
    if (!t)
        return true;
    // The control lies beyond both ends, so neither difference is zero and the turn is at u / (u +
    // v). For a 0, k 3 and b 1, u is 3, v is 2 and t is 0.6.
    SInt64 u = SInt64(k) - a, v = SInt64(b) - k;
    u = u < 0 ? -u : u;
    v = v < 0 ? -v : v;
    auto inside = [](SInt32 x) { return x > -0x40000000 && x < 0x40000000; };
    if (inside(a) && inside(k) && inside(b)) {
        // Each difference is below 2^31 here, but their sum may not be. Halving both nearly keeps
        // the ratio and fits the 32-bit operands.
        if (u + v > 0x7FFFFFFF) {
            u >>= 1;
            v >>= 1;
        }
        *t = FractDiv(static_cast<SInt32>(u), static_cast<SInt32>(u + v));
    } else {
        const double fu = u * invFixed1, fv = v * invFixed1;
        *t = DoubleToFract(fu / (fu + fv));
    }
    return true;
}

void QuadSplit(const PathSegment& quad, SInt32 count, const SInt32* params, PathSegment* pieces) {
    // The second difference D stays the same along the curve, so each piece's control follows from
    // its ends and its span. Splitting 0, 2, 0 at one half gives D -4, a middle point of 1 and a
    // first control of (0 + 1 + 1) / 2 = 1.
    const SInt64 dx = SInt64(quad.start.x) - 2 * SInt64(quad.control.x) + quad.end.x;
    const SInt64 dy = SInt64(quad.start.y) - 2 * SInt64(quad.control.y) + quad.end.y;
    FixedPoint from = quad.start;
    SInt32 t0 = 0;
    for (SInt32 i = 0; i <= count; ++i) {
        const SInt32 t1 = i < count ? params[i] : kFract1;
        FixedPoint to = quad.end;
        if (i < count)
            QuadEval(quad, t1, &to);
        const __int128 span = SInt64(t1) - t0;
        // (start + end - span^2 D) / 2, span^2 D kept whole (2^60 scale).
        auto control = [&](SInt32 s, SInt32 e, SInt64 d) {
            // A product, not a shift: the sum may be negative.
            const __int128 scale = __int128(1) << 60;
            // The added scale is half of 2^61, so the shift halves the sum and rounds it to
            // nearest in one step.
            const __int128 v = (__int128(SInt64(s) + e) * scale - span * span * d) + scale;
            return static_cast<SInt32>(static_cast<SInt64>(v >> 61));
        };
        pieces[i] = PathSegment{from, {control(from.x, to.x, dx), control(from.y, to.y, dy)}, to};
        // Each piece starts at the very point where the last one ended, so rounding opens no gaps.
        from = to;
        t0 = t1;
    }
}

int QuadSplitMonotonic(const PathSegment& quad, PathSegment pieces[3]) {
    SInt32 tx = 0, ty = 0;
    const bool hasX = QuadExtremum(&tx, quad.start.x, quad.control.x, quad.end.x);
    const bool hasY = QuadExtremum(&ty, quad.start.y, quad.control.y, quad.end.y);
    int n = 1;
    if (!hasX && !hasY) {
        pieces[0] = quad;
        return 1;
    }
    // One turn, or two at the same parameter, needs a single cut; a second cut there would make an
    // empty piece.
    if (hasX != hasY || tx == ty) {
        const SInt32 t = hasX ? tx : ty;
        QuadSplit(quad, 1, &t, pieces);
        n = 2;
    } else {
        const SInt32 first = std::min(tx, ty);
        QuadSplit(quad, 1, &first, pieces);
        n = 2;
        // The other coordinate's turn, looked for again on the second piece.
        const PathSegment rest = pieces[1];
        SInt32 t;
        const bool again = tx < ty ? QuadExtremum(&t, rest.start.y, rest.control.y, rest.end.y)
                                   : QuadExtremum(&t, rest.start.x, rest.control.x, rest.end.x);
        // Rounding in the first cut can remove the second turn or push it to an end, and then two
        // pieces are enough.
        if (again && t > 0 && t < kFract1) {
            // rest has to be a copy: the split overwrites pieces[1] while it still reads the
            // curve's end.
            QuadSplit(rest, 1, &t, pieces + 1);
            n = 3;
        }
    }
    // Rounding can leave a control slightly outside the box of its ends. Clamped, each piece
    // passes QuadExtremum's test as monotonic.
    for (int i = 0; i < n; ++i)
        QuadClampControl(pieces[i]);
    return n;
}

SInt32 QuadSolveCrossing(SInt32 a, SInt32 k, SInt32 b) {
    if (a == 0)
        return 0;
    if (b == 0)
        return kFract1;
    // The search needs values that rise, so a falling coordinate is searched from its end and the
    // parameter turned round on return.
    const bool fromEnd = b < a;
    const SInt64 v0 = fromEnd ? b : a, v2 = fromEnd ? a : b;
    // The largest parameter, bit by bit, at which the value is still <= 0.
    auto valueSign = [&](SInt64 t) {
        const __int128 s = (SInt64(1) << 30) - t;
        // The value scaled by 2^60, formed without rounding so that its sign is exact.
        const __int128 v = s * s * v0 + 2 * s * t * k + __int128(t) * t * v2;
        return v <= 0;
    };
    SInt64 t = 0;
    // For a -1, k 0 and b 1 the top bit gives exactly 0 and is kept, every lower bit goes above 0,
    // and the answer is 0x20000000, one half.
    for (int bit = 29; bit >= 0; --bit)
        if (valueSign(t + (SInt64(1) << bit)))
            t += SInt64(1) << bit;
    return fromEnd ? kFract1 - static_cast<SInt32>(t) : static_cast<SInt32>(t);
}

ZKT_END_NAMESPACE
