/*
 * Collects one contour as drawing steps and writes it out as a packed record of point count,
 * off-curve bits and points. Each step adds one entry to fKinds and one to three points to
 * fPoints, and readers walk both lists in step. Arcs become quadratic control points as they are
 * added, while cubics are kept whole and split only on output. fPointCount caches the output size;
 * -1 marks it stale, which every change to the points has to do.
 */
#include "CFixedContourBuilder.h"

#include "PathGeometry.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kInvFixed1 = 1.0 / 65536.0;
// 1 / cos(pi/8) in 2.30: control points of 45-degree arc pieces lie this
// much further out than the arc.
constexpr Fract kArcControl = 1162209775;

// Goes through unsigned arithmetic, where overflow wraps; in signed arithmetic it would be
// undefined.
SInt32 AddWrap(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}
SInt32 SubWrap(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}

// How many quadratic control points stand for the cubic p[0..3]: enough
// that the shape, not its size, decides.
SInt32 CubicPieces(const FixedPoint* p) {
    auto d = [](SInt32 a, SInt32 b) { return std::llabs(int64_t(a) - int64_t(b)); };
    const int64_t manhattan = d(p[0].x, p[1].x) + d(p[0].y, p[1].y) + d(p[1].x, p[2].x) +
                              d(p[1].y, p[2].y) + d(p[2].x, p[3].x) + d(p[2].y, p[3].y);
    // The tolerance is 5% of half the control polygon's length, measured along x and y, so it
    // scales with the curve.
    const double tolerance = 0.05 * (double(manhattan >> 1) * kInvFixed1);
    // A cubic whose points all but coincide needs no control point; only its end is written.
    if (tolerance <= 0)
        return 0;
    const double dx = (3.0 * p[1].x - p[0].x - 3.0 * p[2].x + p[3].x) * kInvFixed1;
    const double dy = (3.0 * p[1].y - p[0].y - 3.0 * p[2].y + p[3].y) * kInvFixed1;
    // The error of such a split falls with the cube of the piece count, hence the cube root: a
    // ratio of 30 gives 3.1, so 3 pieces.
    const double n = std::floor(std::pow(std::sqrt(dx * dx + dy * dy) / tolerance, 0.33333333));
    // A count beyond this would not fit any contour.
    return n < 1 ? 1 : n > 0x1000000 ? 0x1000000 : static_cast<SInt32>(n);
}

// The cubic's polar form at (a, b, c), one coordinate.
long double Blossom(const long double* v, long double a, long double b, long double c) {
    // Three rounds of linear interpolation, each with its own parameter. With a = b = c this is
    // the curve point at that parameter; mixed parameters give the control points of a sub-cubic.
    long double q[3], r[2];
    for (int i = 0; i < 3; ++i)
        q[i] = v[i] + a * (v[i + 1] - v[i]);
    for (int i = 0; i < 2; ++i)
        r[i] = q[i] + b * (q[i + 1] - q[i]);
    return r[0] + c * (r[1] - r[0]);
}

SInt32 RoundFixed(long double v) {
    // Halves go up, and values beyond the 32-bit range stop at its ends, because casting them
    // would be undefined.
    const long double r = std::floor(v + 0.5L);
    return r >= 2147483647.0L ? INT32_MAX : r <= -2147483648.0L ? INT32_MIN : SInt32(r);
}

// Piece k of n of the cubic as the control point of one quadratic: the
// sub-cubic A, C1, C2, B gives (3 (C1 + C2) - A - B) / 4.
FixedPoint CubicPieceControl(const FixedPoint* p, SInt32 k, SInt32 n) {
    const long double t0 = static_cast<long double>(k) / n;
    const long double t1 = static_cast<long double>(k + 1) / n;
    auto coordinate = [&](const long double* v) {
        // A and B are the ends of the piece on the curve, C1 and C2 its inner control points. Only
        // the combined control is stored, not the joints. For n = 1 these are the cubic's own four
        // points.
        const long double a = Blossom(v, t0, t0, t0), c1 = Blossom(v, t0, t0, t1);
        const long double c2 = Blossom(v, t0, t1, t1), b = Blossom(v, t1, t1, t1);
        return RoundFixed((3 * (c1 + c2) - a - b) / 4);
    };
    const long double xs[4] = {(long double)p[0].x, (long double)p[1].x, (long double)p[2].x,
                               (long double)p[3].x};
    const long double ys[4] = {(long double)p[0].y, (long double)p[1].y, (long double)p[2].y,
                               (long double)p[3].y};
    return FixedPoint{coordinate(xs), coordinate(ys)};
}

void PutWord(unsigned char* at, SInt32 v) {
    std::memcpy(at, &v, 4);
}

} // namespace

// The first point is stored at once, so the other methods can rely on fPoints.back() and a cubic
// finds its start just before its own points.
CFixedContourBuilder::CFixedContourBuilder(SInt32 x, SInt32 y, bool offCurve) {
    fKinds.reserve(32);
    fPoints.reserve(32);
    const FixedPoint start{x, y};
    Add(offCurve ? kOffCurve : kOnCurve, &start, 1);
}

void CFixedContourBuilder::Add(Kind kind, const FixedPoint* points, int count) {
    fKinds.push_back(kind);
    fPoints.insert(fPoints.end(), points, points + count);
    fPointCount = -1;
}

void CFixedContourBuilder::LineTo(SInt32 x, SInt32 y) {
    // A set fSkipNext swallows a single LineTo; the curve steps clear it when they add their
    // points.
    if (fSkipNext) {
        fSkipNext = false;
        return;
    }
    const FixedPoint p{x, y};
    if (p != fPoints.back())
        Add(kOnCurve, &p, 1);
}

void CFixedContourBuilder::Curve2To(SInt32 x, SInt32 y) {
    const FixedPoint p{x, y};
    if (p == fPoints.back())
        return;
    Add(kOffCurve, &p, 1);
    fSkipNext = false;
}

void CFixedContourBuilder::Curve2To(SInt32 cx, SInt32 cy, SInt32 x, SInt32 y) {
    const FixedPoint step[2] = {{cx, cy}, {x, y}};
    Add(kQuadratic, step, 2);
    fSkipNext = false;
}

void CFixedContourBuilder::Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3,
                                    SInt32 y3) {
    const FixedPoint step[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    // A cubic for which both closest-point results are (0, 0) is stored as a plain line to its
    // end. It goes through Add rather than LineTo, so neither fSkipNext nor the check for a
    // repeated point can drop it.
    const PathSegment chord{fPoints.back(), step[2], step[2]};
    FixedPoint first, second;
    SegmentClosestPoint(chord, &step[0], &first);
    SegmentClosestPoint(chord, &step[1], &second);
    const FixedPoint zero{0, 0};
    if (first == zero && second == zero)
        Add(kOnCurve, &step[2], 1);
    else
        Add(kCubic, step, 3);
    fSkipNext = false;
}

// Runs from the current point to (x, y) around centre, with the radius changing evenly with the
// angle from the start's to the end's. Equal start and end angles give a straight line, not a full
// turn.
void CFixedContourBuilder::ArcTo(SInt32 x, SInt32 y, const FixedPoint& centre, bool reverse) {
    const FixedPoint s{SubWrap(CurrentX(), centre.x), SubWrap(CurrentY(), centre.y)};
    const FixedPoint e{SubWrap(x, centre.x), SubWrap(y, centre.y)};
    const FixedPoint ps = PolarFromPoint(s), pe = PolarFromPoint(e);
    const SInt32 rs = ps.x, as = ps.y, re = pe.x, ae = pe.y;
    // The sweep is measured in the direction of travel, so it is positive either way and only the
    // angle steps carry a sign.
    SInt32 sweep = reverse ? as - ae : ae - as;
    if (sweep < 0)
        sweep += kFixed2Pi;
    if (sweep <= 0) {
        LineTo(x, y);
        return;
    }
    auto at = [&](SInt32 radius, SInt32 angle) {
        const FixedPoint p = PointFromPolar(FixedPoint{radius, angle});
        return FixedPoint{AddWrap(centre.x, p.x), AddWrap(centre.y, p.y)};
    };
    SInt32 r = FractMultiply(rs, kArcControl), a = as;
    const SInt32 da = reverse ? -kFixedPiOver8 : kFixedPiOver8;
    // q is the share of the sweep covered by pi/8, already scaled by kArcControl, because r holds
    // control radii. For a quarter turn it is about 1.082 / 4 = 0.27, so r changes by 27% of the
    // radius difference per step.
    const SInt32 q = Divide64By32(Multiply32To64(kArcControl, kFixedPiOver8), sweep);
    const SInt32 dr = FractMultiply(SubWrap(re, rs), q);
    SInt32 remaining = sweep;
    // Each round places one control in the middle of a 45-degree piece and writes no point on the
    // arc. The last piece, up to 45 degrees, is left for the code below, which has to meet the end
    // point.
    while (remaining > kFixedPiOver4) {
        a += da;
        r = AddWrap(r, dr);
        const FixedPoint control = at(r, a);
        Curve2To(control.x, control.y);
        a += da;
        r = AddWrap(r, dr);
        remaining -= kFixedPiOver4;
    }
    // l is the part of the radius difference still to come, so re + l is the radius at angle a and
    // re + l / 2 the one at the middle of the rest.
    const SInt32 l = Divide64By32(Multiply32To64(SubWrap(rs, re), remaining), sweep);
    // A rest of 15 units or less is too short for a piece of its own; the closing line covers it.
    if (remaining > 15 || remaining < -15) {
        const FixedPoint on = at(AddWrap(re, l), a);
        LineTo(on.x, on.y);
        a += reverse ? -(remaining >> 1) : remaining >> 1;
        // The control lies where the tangents of the rest meet, further out by 1 / cos of half its
        // angle.
        const FixedPoint control = at(FractDiv(AddWrap(re, l >> 1), FractCos(remaining >> 1)), a);
        Curve2To(control.x, control.y);
    }
    // Ending on the caller's own point keeps rounding in the polar conversions out of the
    // contour's end.
    LineTo(x, y);
}

void CFixedContourBuilder::ArcTo(SInt32 startAngle, SInt32 sweep, SInt32 radius,
                                 const FixedPoint& centre, bool reverse) {
    const FixedRect box{SubWrap(centre.x, radius), SubWrap(centre.y, radius),
                        AddWrap(centre.x, radius), AddWrap(centre.y, radius)};
    ArcTo(startAngle, sweep, box, reverse);
}

// Draws on the ellipse inscribed in box, first joining the current point to the arc's start by a
// line. The direction comes from reverse alone; a sweep of zero or less draws no arc.
void CFixedContourBuilder::ArcTo(SInt32 startAngle, SInt32 sweep, const FixedRect& box,
                                 bool reverse) {
    // Sums and differences of the sides are 64-bit, as they can exceed 32 bits in a large box.
    const SInt32 cx = static_cast<SInt32>((SInt64(box.left) + box.right + 1) >> 1);
    const SInt32 cy = static_cast<SInt32>((SInt64(box.top) + box.bottom + 1) >> 1);
    const SInt32 rx = static_cast<SInt32>((SInt64(box.right) - box.left) >> 1);
    const SInt32 ry = static_cast<SInt32>((SInt64(box.bottom) - box.top) >> 1);
    auto on = [&](SInt32 a, SInt32 radiusX, SInt32 radiusY) {
        return FixedPoint{AddWrap(cx, FractMultiply(FractCos(a), radiusX)),
                          AddWrap(cy, FractMultiply(FractSin(a), radiusY))};
    };
    SInt32 a = startAngle;
    FixedPoint p = on(a, rx, ry);
    LineTo(p.x, p.y);
    const SInt32 krx = FractMultiply(rx, kArcControl), kry = FractMultiply(ry, kArcControl);
    const SInt32 da = reverse ? -kFixedPiOver8 : kFixedPiOver8;
    while (sweep > kFixedPiOver4) {
        a += da;
        p = on(a, krx, kry);
        Curve2To(p.x, p.y);
        a += da;
        sweep -= kFixedPiOver4;
    }
    p = on(a, rx, ry);
    LineTo(p.x, p.y);
    // The rest, at most 45 degrees, gets one control at its middle, with both radii divided by the
    // cosine of half the angle so that the piece touches the ellipse at both ends.
    if (sweep > 0) {
        SInt32 h = (sweep + 1) >> 1;
        const Fract cosH = FractCos(h);
        if (reverse)
            h = -h;
        a += h;
        p = on(a, FractDiv(rx, cosH), FractDiv(ry, cosH));
        Curve2To(p.x, p.y);
        a += h;
        p = on(a, rx, ry);
        LineTo(p.x, p.y);
    }
}

// Moving a point can change how many pieces a cubic needs, so the cached count has to go even
// though no point is added.
void CFixedContourBuilder::ReplaceLast(SInt32 x, SInt32 y) {
    fPoints.back() = FixedPoint{x, y};
    fPointCount = -1;
}

void CFixedContourBuilder::ReplaceFirst(SInt32 x, SInt32 y) {
    fPoints.front() = FixedPoint{x, y};
    fPointCount = -1;
}

// Turns a 1-based first, negative when counted from the end, into a 0-based start, and clips count
// to the stored points. With 10 points, first -3 and count 5 give start 7 and count 3. When
// nothing is left it answers false and changes neither output.
bool CFixedContourBuilder::Range(SInt32 first, SInt32& count, size_t& start) const {
    const SInt64 size = SInt64(fPoints.size());
    SInt64 from = first < 0 ? SInt64(first) + size + 1 : first;
    SInt64 n = count;
    if (from < 1) {
        // Positions before the first point use up count: first 0 with count 3 leaves points 1 and
        // 2.
        n -= 1 - from;
        from = 1;
    }
    if (from + n - 1 > size)
        n = size - from + 1;
    if (n <= 0)
        return false;
    count = static_cast<SInt32>(n);
    start = size_t(from - 1);
    return true;
}

void CFixedContourBuilder::GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const {
    size_t start;
    // Points are packed from out[0] even if the range was clipped at the front; entries beyond the
    // clipped count stay untouched.
    if (Range(first, count, start))
        std::copy(fPoints.begin() + long(start), fPoints.begin() + long(start) + count, out);
}

void CFixedContourBuilder::MapPoints(SInt32 first, SInt32 count, const MatrixRecord* matrix) {
    size_t start;
    if (Range(first, count, start))
        MatrixMapPoints(matrix, fPoints.data() + start, count);
    fPointCount = -1;
}

// Takes the direction from the turn at the topmost point, where a contour that does not cross
// itself has to be convex. Control points take part like points on the curve.
int CFixedContourBuilder::GetWinding() const {
    int result = 0;
    SInt32 minY = 0x7FFFFFFF;
    const size_t n = fPoints.size();
    for (size_t i = 0; i < n; ++i) {
        const FixedPoint p = fPoints[i];
        if (!(p.y < minY))
            continue;
        minY = p.y;
        const FixedPoint prev = fPoints[i == 0 ? n - 1 : i - 1];
        const FixedPoint next = fPoints[i + 1 == n ? 0 : i + 1];
        // A neighbour further up means this is not the top; this can happen at the first point,
        // whose predecessor is the last one.
        if (prev.y < p.y || next.y < p.y)
            continue;
        if (prev.y > p.y || next.y > p.y) {
            const int cross = CrossSign(prev, p, next);
            if (cross != 0) {
                result = cross;
                continue;
            }
        }
        // With no turn to go by, as in the middle of a flat top, the x order of the neighbours
        // decides: 1 when the contour runs towards larger x.
        if (prev.x < next.x)
            result = 1;
        else if (prev.x > next.x)
            result = -1;
    }
    return result;
}

SInt32 CFixedContourBuilder::OutputPointCount() const {
    if (fPointCount >= 0)
        return fPointCount;
    // The sum is 64-bit so that many large cubics cannot overflow it before the limit is checked.
    // The limit allows 9 bytes a point plus 8, which covers 8 bytes of coordinates, one flag bit,
    // the count word and the rounding up to whole flag words.
    int64_t count = 0;
    size_t at = 0;
    for (UInt8 kind : fKinds) {
        switch (kind) {
        case kQuadratic:
            count += 2;
            at += 2;
            break;
        case kCubic: {
            const FixedPoint cubic[4] = {fPoints[at - 1], fPoints[at], fPoints[at + 1],
                                         fPoints[at + 2]};
            count += CubicPieces(cubic) + 1;
            at += 3;
            break;
        }
        default:
            count += 1;
            at += 1;
            break;
        }
    }
    // Sizes are 32-bit: a contour that could not be stored is refused.
    if (count > (INT32_MAX - 8) / 9)
        throw std::bad_alloc();
    fPointCount = static_cast<SInt32>(count);
    return fPointCount;
}

// Meant to be called twice: with null it only answers the size in bytes, then it fills a buffer of
// at least that size. The points must not change in between.
SInt32 CFixedContourBuilder::GetFixedContour(FixedContour* out) const {
    const SInt32 n = OutputPointCount();
    const SInt32 size = FixedContourSize(n);
    if (!out)
        return size;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    // emit only ever sets flag bits, so they have to start out as zero.
    std::memset(bytes, 0, size_t(size));
    PutWord(bytes, n);
    unsigned char* bits = bytes + 4;
    // One flag bit per point, in whole 32-bit words: 40 points take 2 words, so the points begin
    // 12 bytes into the record.
    unsigned char* points = bits + 4 * ((n + 31) / 32);
    SInt32 written = 0;
    auto emit = [&](const FixedPoint& p, bool offCurve) {
        if (offCurve) {
            UInt32 word = 0;
            std::memcpy(&word, bits + 4 * (written / 32), 4);
            // The first point has the highest bit of its word; the point with index 33 sets
            // 0x40000000 in the second word.
            word |= 0x80000000u >> (written % 32);
            std::memcpy(bits + 4 * (written / 32), &word, 4);
        }
        PutWord(points + 8 * written, p.x);
        PutWord(points + 8 * written + 4, p.y);
        ++written;
    };
    size_t at = 0;
    for (UInt8 kind : fKinds) {
        switch (kind) {
        case kOffCurve:
            emit(fPoints[at++], true);
            break;
        case kQuadratic:
            emit(fPoints[at], true);
            emit(fPoints[at + 1], false);
            at += 2;
            break;
        case kCubic: {
            const FixedPoint cubic[4] = {fPoints[at - 1], fPoints[at], fPoints[at + 1],
                                         fPoints[at + 2]};
            // This has to be the count OutputPointCount used, or the points would run past the
            // size computed above.
            const SInt32 pieces = CubicPieces(cubic);
            for (SInt32 k = 0; k < pieces; ++k)
                emit(CubicPieceControl(cubic, k, pieces), true);
            emit(cubic[3], false);
            at += 3;
            break;
        }
        default:
            emit(fPoints[at++], false);
            break;
        }
    }
    return size;
}

ZKT_END_NAMESPACE
