#include "CFixedContourBuilder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kInvFixed1 = 1.0 / 65536.0;

// Float to 16.16 as the path library converts: add one half, truncate.
SInt32 ToFixed(double pixels) {
    const double v = pixels * 65536.0 + 0.5;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<SInt32>(v);
}

// The nearest point of the segment a..b to p, minus p, in 16.16.
FixedPoint SegmentOffset(const FixedPoint& a, const FixedPoint& b, const FixedPoint& p) {
    const double dx = (double(b.x) - a.x) * kInvFixed1, dy = (double(b.y) - a.y) * kInvFixed1;
    const double ex = (double(p.x) - a.x) * kInvFixed1, ey = (double(p.y) - a.y) * kInvFixed1;
    const double dot = ex * dx + ey * dy;
    const double length2 = dx * dx + dy * dy;
    double u = 0;
    if (dot <= 0)
        u = 0;
    else if (dot >= length2)
        u = 1;
    else
        u = dot / length2;
    const double nx = a.x * kInvFixed1 + u * dx, ny = a.y * kInvFixed1 + u * dy;
    return FixedPoint{ToFixed(nx - p.x * kInvFixed1), ToFixed(ny - p.y * kInvFixed1)};
}

// How many quadratic control points stand for the cubic p[0..3]: enough
// that the shape, not its size, decides.
SInt32 CubicPieces(const FixedPoint* p) {
    auto d = [](SInt32 a, SInt32 b) { return std::llabs(int64_t(a) - int64_t(b)); };
    const int64_t manhattan = d(p[0].x, p[1].x) + d(p[0].y, p[1].y) + d(p[1].x, p[2].x) +
                              d(p[1].y, p[2].y) + d(p[2].x, p[3].x) + d(p[2].y, p[3].y);
    const double tolerance = 0.05 * (double(manhattan >> 1) * kInvFixed1);
    if (tolerance <= 0)
        return 0;
    const double dx = (3.0 * p[1].x - p[0].x - 3.0 * p[2].x + p[3].x) * kInvFixed1;
    const double dy = (3.0 * p[1].y - p[0].y - 3.0 * p[2].y + p[3].y) * kInvFixed1;
    const double n = std::floor(std::pow(std::sqrt(dx * dx + dy * dy) / tolerance, 0.33333333));
    // A count beyond this would not fit any contour.
    return n < 1 ? 1 : n > 0x1000000 ? 0x1000000 : static_cast<SInt32>(n);
}

// The cubic's polar form at (a, b, c), one coordinate.
long double Blossom(const long double* v, long double a, long double b, long double c) {
    long double q[3], r[2];
    for (int i = 0; i < 3; ++i)
        q[i] = v[i] + a * (v[i + 1] - v[i]);
    for (int i = 0; i < 2; ++i)
        r[i] = q[i] + b * (q[i + 1] - q[i]);
    return r[0] + c * (r[1] - r[0]);
}

SInt32 RoundFixed(long double v) {
    const long double r = std::floor(v + 0.5L);
    return r >= 2147483647.0L ? INT32_MAX : r <= -2147483648.0L ? INT32_MIN : SInt32(r);
}

// Piece k of n of the cubic as the control point of one quadratic: the
// sub-cubic A, C1, C2, B gives (3 (C1 + C2) - A - B) / 4.
FixedPoint CubicPieceControl(const FixedPoint* p, SInt32 k, SInt32 n) {
    const long double t0 = static_cast<long double>(k) / n;
    const long double t1 = static_cast<long double>(k + 1) / n;
    auto coordinate = [&](const long double* v) {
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

void CFixedContourBuilder::Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3,
                                    SInt32 y3) {
    const FixedPoint current = fPoints.back();
    const FixedPoint step[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    const FixedPoint zero{0, 0};
    if (SegmentOffset(current, step[2], step[0]) == zero &&
        SegmentOffset(current, step[2], step[1]) == zero)
        Add(kOnCurve, &step[2], 1);
    else
        Add(kCubic, step, 3);
}

SInt32 CFixedContourBuilder::OutputPointCount() const {
    if (fPointCount >= 0)
        return fPointCount;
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

SInt32 CFixedContourBuilder::GetFixedContour(FixedContour* out) const {
    const SInt32 n = OutputPointCount();
    const SInt32 size = FixedContourSize(n);
    if (!out)
        return size;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::memset(bytes, 0, size_t(size));
    PutWord(bytes, n);
    unsigned char* bits = bytes + 4;
    unsigned char* points = bits + 4 * ((n + 31) / 32);
    SInt32 written = 0;
    auto emit = [&](const FixedPoint& p, bool offCurve) {
        if (offCurve) {
            UInt32 word = 0;
            std::memcpy(&word, bits + 4 * (written / 32), 4);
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
