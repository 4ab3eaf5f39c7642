/*
 * Measures the direction of points around a vertex against a reference direction, in fixed-point
 * degrees. Initialize must run first: it stores the vertex and the reference and fills the arc
 * tangent table that Angle reads through Direction and T.
 */
#include "AngleABC.h"

#include "FloatToInt.h"
#include "LookupTables.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// 90 and 180 degrees in 16.16 (90 * 65536), and a full turn with 8 fraction bits (360 * 256).
constexpr SInt32 k90 = 5898240;
constexpr SInt32 k180 = 11796480;
constexpr SInt32 k360x256 = 92160;

// Unsigned arithmetic wraps where signed overflow would be undefined.
SInt32 Sub(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}
SInt32 Add(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}
UInt32 Magnitude(SInt32 v) {
    return v < 0 ? 0u - static_cast<UInt32>(v) : static_cast<UInt32>(v);
}

// The interpolated arc tangent of n / d in 16.16 degrees, n <= d.
SInt32 T(UInt32 n, UInt32 d) {
    const SInt32 q = FixedDivide(static_cast<SInt32>(n), static_cast<SInt32>(d));
    // The upper bits choose the entry and the low 8 interpolate: a ratio of 1/2 is 32768, entry
    // 128 with fraction 0. A ratio of 1 gives 256, so the table must reach entry 257.
    const SInt32 i = std::clamp<SInt32>(q >> 8, 0, 256);
    const SInt32* e = gFixedArcTanDegrees.entries;
    return e[i] + (((e[i + 1] - e[i]) * (q & 0xFF)) >> 8);
}

// Direction of (da, db) from the horizontal axis toward increasing rows,
// -180 .. 180 degrees in 16.16.
SInt32 Direction(SInt32 da, SInt32 db) {
    const UInt32 a = Magnitude(da);
    const UInt32 b = Magnitude(db);
    // Each case divides the smaller magnitude by the larger, as T needs; the + 1 avoids a zero
    // divisor when both are 0.
    if (da >= 0) {
        if (db >= 0)
            return b < a ? k90 - T(b, a) : T(a, b + 1);
        return b < a ? k90 + T(b, a) : k180 - T(a, b + 1);
    }
    if (db >= 0)
        return a <= b ? -T(a, b + 1) : T(b, a) - k90;
    return a <= b ? T(a, b + 1) - k180 : -k90 - T(b, a);
}

} // namespace

void AngleABC::Initialize(const Fixed24Point& vertex, const Fixed24Point& point, float offset) {
    fVertexV = vertex.v;
    fVertexH = vertex.h;
    gFixedArcTanDegrees.Initialize();
    const SInt32 d = Direction(Sub(point.v, vertex.v), Sub(point.h, vertex.h));
    fReference = Add(RoundHalfUpToSInt32(static_cast<long double>(offset) * 65536.0L), d);
    fReferenceDegrees = static_cast<float>(fReference) / 65536.0f;
    fInitialized = true;
}

SInt32 AngleABC::Angle(SInt32 vertical, SInt32 horizontal) const {
    const SInt32 d = Direction(Sub(vertical, fVertexV), Sub(horizontal, fVertexH));
    SInt32 r = Sub(d, fReference) >> 8;
    r %= k360x256;
    // The remainder keeps its sign, so -90 degrees, -23040, becomes 69120, which is 270.
    return r < 0 ? r + k360x256 : r;
}

SInt32 AngleABC::Angle(const Fixed24Point& point) const {
    return Add(fReference, Direction(Sub(point.v, fVertexV), Sub(point.h, fVertexH)));
}

void AdjustAngleForAspect(float& angle, float aspect) {
    const long double a = angle;
    const long double t = std::tan(a * static_cast<long double>(kPi180));
    const long double toDegrees = k180Pi;
    // Adds only the change in arc tangent, so the quadrant that tan loses is kept: 225 at aspect 1
    // stays 225.
    angle = static_cast<float>(a - std::atan(t) * toDegrees + std::atan(t / aspect) * toDegrees);
}

ZKT_END_NAMESPACE
