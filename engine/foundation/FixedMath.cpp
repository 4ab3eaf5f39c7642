/*
 * Rounds, divides, shifts and takes roots of 32-bit and 64-bit integers, and does trigonometry on
 * 16.16 angles with 2.30 sines and cosines. The divisions work on unsigned magnitudes and restore
 * the sign at the end, and quotients too large for 32 bits saturate. The trigonometric functions
 * compute in floating point and come back to integers through RoundToLong, and the polar
 * conversions are built on them.
 */
#include "FixedMath.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

const double invFixed1 = 1.0 / 65536.0;
const double invFract1 = 1.0 / 1073741824.0;
const float fixed1Factor = 65536.0f;
const float fract1Factor = 1073741824.0f;
const float floatPi = 3.14159265358979323846f;
const float invFloatPi = 1.0f / 3.14159265358979323846f;
// Pi in 16.16 is about 205887.4; this rounded-up value stands for pi in both angle conversions
// below.
const float fixedPiFactor = 205888.0f;
const float invFixedPiFactor = 1.0f / 205888.0f;
const float degreesToRadians = 3.14159265358979323846f / 180.0f;

namespace {

UInt64 Magnitude(SInt64 v) {
    // Negated as unsigned, because the most negative 64-bit value has no positive counterpart.
    return v < 0 ? 0 - static_cast<UInt64>(v) : static_cast<UInt64>(v);
}

SInt32 Signed(UInt64 magnitude, bool negative) {
    // magnitude < 2^31 here
    const UInt32 m = static_cast<UInt32>(magnitude);
    return static_cast<SInt32>(negative ? 0u - m : m);
}

int HighestBit(UInt64 m) {
    // The builtin is undefined for 0, so that case gives -1.
    return m == 0 ? -1 : 63 - __builtin_clzll(m);
}

} // namespace

SInt32 RoundToLong(double v) {
    const double r = v + 0.5;
    // The negated test sends NaN to INT32_MIN as well. The bound is one below the minimum because
    // the cast drops the fraction of anything between the two.
    if (!(r > -2147483649.0))
        return INT32_MIN;
    if (r >= 2147483648.0)
        return INT32_MAX;
    return static_cast<SInt32>(r);
}

SInt32 Divide64By32(SInt64 n, SInt32 d) {
    const bool negative = (n < 0) != (d < 0);
    const UInt64 divisor = Magnitude(d);
    // |n| <= 2^63 and |d| / 2 <= 2^30: the sum fits.
    const UInt64 sum = Magnitude(n) + divisor / 2;
    // True when the quotient would reach 2^31, and also when d is zero, so the division below
    // never sees a zero divisor. Adding half the divisor rounds halves away from zero: 7 / 2 gives
    // 4 and -7 / 2 gives -4.
    if (sum >= divisor << 31)
        return negative ? INT32_MIN : INT32_MAX;
    return Signed(sum / divisor, negative);
}

void Shift64(SInt64& v, SInt32 count) {
    if (count == 0)
        return;
    // A negative count shifts left; 64 places or more would be undefined, so they give 0.
    if (count < 0) {
        v = count <= -64 ? 0 : static_cast<SInt64>(static_cast<UInt64>(v) << -count);
        return;
    }
    if (count >= 32) {
        // From 32 places on, only the high word matters and nothing is rounded.
        const SInt32 high = static_cast<SInt32>(v >> 32);
        v = count >= 63 ? (high < 0 ? -1 : 0) : SInt64(high >> (count - 32 < 31 ? count - 32 : 31));
        return;
    }
    // Adding the last bit shifted out rounds to nearest: 5 shifted by 1 is 2 plus 1, giving 3.
    const SInt64 lastOut = (v >> (count - 1)) & 1;
    v = (v >> count) + lastOut;
}

SInt32 HighestBit64(SInt64 v) {
    return HighestBit(Magnitude(v));
}

UInt32 SquareRoot64(SInt64 v) {
    // From 2^62 on the root would reach 2^31, so it is held at the largest signed 32-bit value.
    if (v >= 0x4000000000000000LL)
        return 0x7FFFFFFF;
    if (v <= 0)
        return 0;
    return static_cast<UInt32>(FloorSquareRoot64(static_cast<UInt64>(v)));
}

UInt64 FloorSquareRoot64(UInt64 n) {
    // The double root is within one of the integer root; the products below
    // settle it exactly (held under 2^32 so the squares stay within 64 bits).
    UInt64 root =
        std::min<UInt64>(static_cast<UInt64>(std::sqrt(static_cast<double>(n))), 0xFFFFFFFFu);
    while (root * root > n)
        --root;
    while (root < 0xFFFFFFFFu && (root + 1) * (root + 1) <= n)
        ++root;
    return root;
}

SInt32 Divide64By64(SInt64 n, SInt64 d) {
    const bool negative = (n < 0) != (d < 0);
    UInt64 rest = Magnitude(n);
    UInt64 divisor = Magnitude(d);
    // Callers never divide by zero; should one, saturate rather than trap.
    if (divisor == 0)
        return n < 0 ? INT32_MIN : INT32_MAX;
    if (rest < divisor)
        return 0;
    const int k = HighestBit(rest) - HighestBit(divisor);
    // With k at most 30 the quotient stays below 2^31, as Signed requires.
    if (k >= 31)
        return negative ? INT32_MIN : INT32_MAX;
    divisor <<= k;
    UInt64 quotient = 0;
    // Long division in binary, with the fraction dropped: for 100 / 7, k is 4 and the divisor
    // starts at 112; 56, 28 and 14 can be subtracted, giving 8 + 4 + 2 = 14.
    for (int bit = k; bit >= 0; --bit) {
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= UInt64(1) << bit;
        }
        divisor >>= 1;
    }
    return Signed(quotient, negative);
}

namespace {

// Radians of a 16.16 angle, so that 205888 is single-precision pi.
long double Radians(SInt32 angle) {
    const float perUnit = floatPi * invFixedPiFactor;
    return static_cast<long double>(angle) * perUnit;
}

Fract UnitToFract(long double v) {
    // Rounding to float first limits the result to 24 significant bits.
    const float rounded = static_cast<float>(v);
    return RoundToLong(static_cast<double>(rounded) * 1073741824.0);
}

} // namespace

Fract FractSin(SInt32 angle) {
    return UnitToFract(std::sin(Radians(angle)));
}

Fract FractCos(SInt32 angle) {
    return UnitToFract(std::cos(Radians(angle)));
}

SInt32 FixedAtan2(SInt32 x, SInt32 y) {
    // This function takes x first, while the library takes y first. Equal positive x and y give
    // 51472, a quarter of 205888.
    const float radians = static_cast<float>(std::atan2(static_cast<long double>(y), x));
    const float perRadian = fixedPiFactor * invFloatPi;
    return RoundToLong(static_cast<double>(radians) * perRadian);
}

FixedPoint PointFromPolar(const FixedPoint& polar) {
    // Here polar.x is the radius and polar.y the angle in 16.16 radians, the layout PolarFromPoint
    // returns.
    return FixedPoint{FractMultiply(polar.x, FractCos(polar.y)),
                      FractMultiply(polar.x, FractSin(polar.y))};
}

FixedPoint PolarFromPoint(const FixedPoint& p) {
    // Squared as doubles, since the squares of 32-bit coordinates would overflow 32 bits.
    const double x = p.x, y = p.y;
    return FixedPoint{RoundToLong(std::sqrt(x * x + y * y)), FixedAtan2(p.x, p.y)};
}

UInt32 IntegerSquareRoot(UInt32 n) {
    // The correctly rounded root of a 32-bit n lies further from the next
    // whole number than a double's spacing there: truncated, it is the floor.
    return UInt32(std::sqrt(double(n)));
}

ZKT_END_NAMESPACE
