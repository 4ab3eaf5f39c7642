// Integer fixed-point arithmetic of the path library: 16.16 Fixed and 2.30
// Fract values, exact 64-bit products and rounded, saturating quotients,
// and the conversions to and from angles (16.16 radians, pi = 205888).
// Pure functions over plain values.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

typedef SInt32 Fract;

constexpr Fixed kFixed1 = 0x10000;
constexpr Fract kFract1 = 0x40000000;
constexpr SInt32 kFixedPi = 205888;  // 0x32440
constexpr SInt32 kFixed2Pi = 411776; // 2 pi
constexpr SInt32 kFixedPiOver4 = 51472;
constexpr SInt32 kFixedPiOver8 = 25736;

extern const double invFixed1;       // 1/65536
extern const double invFract1;       // 2^-30
extern const float fixed1Factor;     // 65536
extern const float fract1Factor;     // 2^30
extern const float floatPi;          // pi, single precision
extern const float invFloatPi;       // 1/pi
extern const float fixedPiFactor;    // 205888
extern const float invFixedPiFactor; // 1/205888
extern const float degreesToRadians; // pi/180

// (a b + 0x8000) >> 16 and (a b + 0x20000000) >> 30 on the exact product,
// keeping the low 32 bits. A Fixed times a Fract with FractMultiply is Fixed.
inline SInt32 FixedMultiply(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>((SInt64(a) * b + 0x8000) >> 16));
}
inline SInt32 FractMultiply(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>((SInt64(a) * b + 0x20000000) >> 30));
}

// A 64-bit sum pinned to the 32-bit range.
inline SInt32 PinToLong(SInt64 v) {
    return v > SInt64(0x7FFFFFFF)    ? SInt32(0x7FFFFFFF)
           : v < -SInt64(0x80000000) ? SInt32(-0x7FFFFFFF - 1)
                                     : SInt32(v);
}

// Float to fixed as the library converts: v + 0.5 truncated toward zero
// (so -1.2 gives 0). The caller has scaled v; values beyond 32 bits
// saturate, not-a-number gives 0x80000000.
SInt32 RoundToLong(double v);
// 16.16 of a float as the host and the ray code take it: v * 65536 + 0.5
// truncated toward zero (so -0.00001 gives 0); NaN gives 0, huge values
// saturate.
inline SInt32 FloatToFixed(float v) {
    return RoundHalfUpToSInt32((long double)v * 65536.0L);
}
inline SInt32 DoubleToFixed(double v) {
    return RoundToLong(v * 65536.0);
}
inline SInt32 DoubleToFract(double v) {
    return RoundToLong(v * 1073741824.0);
}

// 64-bit helpers. Sums and negation wrap.
inline SInt64 Multiply32To64(SInt32 a, SInt32 b) {
    return SInt64(a) * b;
}
inline void Add64(SInt64& target, SInt64 value) {
    target = static_cast<SInt64>(static_cast<UInt64>(target) + static_cast<UInt64>(value));
}
inline void Subtract64(SInt64& target, SInt64 value) {
    target = static_cast<SInt64>(static_cast<UInt64>(target) - static_cast<UInt64>(value));
}
inline void Negate64(SInt64& v) {
    v = static_cast<SInt64>(0 - static_cast<UInt64>(v));
}
inline int Compare64(SInt64 a, SInt64 b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// n / d rounded half away from zero; 0x7FFFFFFF or 0x80000000 when the
// quotient does not fit, and for a zero divisor (by the sign of n).
SInt32 Divide64By32(SInt64 n, SInt32 d);
// count > 0: arithmetic right shift, adding the last bit shifted out when
// count < 32; count < 0: left shift by -count.
void Shift64(SInt64& v, SInt32 count);
// Index of the highest set bit of |v|, -1 for 0.
SInt32 HighestBit64(SInt64 v);
// floor(sqrt(n)) for every 64-bit n.
UInt64 FloorSquareRoot64(UInt64 n);
// floor(sqrt(v)) below 2^62, 0x7FFFFFFF from there, 0 for negative v.
UInt32 SquareRoot64(SInt64 v);
// floor(sqrt(n)) for every 32-bit n.
UInt32 IntegerSquareRoot(UInt32 n);
// n / d truncated; saturates when the quotient bits reach 31, and for a
// zero divisor (by the sign of n).
SInt32 Divide64By64(SInt64 n, SInt64 d);

// a / b as 16.16 and as 2.30 (a Fixed over a Fract is Fixed).
inline SInt32 FixedDiv(SInt32 a, SInt32 b) {
    return Divide64By32(SInt64(a) * 0x10000, b);
}
inline SInt32 FractDiv(SInt32 a, SInt32 b) {
    return Divide64By32(SInt64(a) * 0x40000000, b);
}

// Sine and cosine of a 16.16 angle in radians, as 2.30.
Fract FractSin(SInt32 angle);
Fract FractCos(SInt32 angle);
// atan2(y, x) of the raw values as a 16.16 angle, -205888..205888.
SInt32 FixedAtan2(SInt32 x, SInt32 y);
// {radius, angle} to a point, and a point to {distance, angle}.
FixedPoint PointFromPolar(const FixedPoint& polar);
FixedPoint PolarFromPoint(const FixedPoint& p);

ZKT_END_NAMESPACE
