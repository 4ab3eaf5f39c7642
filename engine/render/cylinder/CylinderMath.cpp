/*
 * Scalar helpers that keep no state of their own: quadratic roots, fixed-point products, wrapping
 * and mirroring of coordinates, a table arcsine and light levels. Intermediate values are mostly
 * 64-bit or double, so that they do not overflow before being narrowed.
 */
#include "CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"

#include <cassert>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

// *a must not be 0. Without a real root, *root still receives the midpoint -b / 2a. For 1, -3, 2
// the signs give 1 and 2.
void SolveQuadratic(const float* a, const float* b, const float* c, float* root, bool* real,
                    float sign) {
    const float disc = *b * *b - 4 * *a * *c;
    if (disc < 0) {
        *root = -*b / (2 * *a);
        *real = false;
        return;
    }
    *root = (-*b + sign * std::sqrt(disc)) / (2 * *a);
    *real = true;
}

} // namespace

void SolveQuadraticMinus(const float* a, const float* b, const float* c, float* root, bool* real) {
    SolveQuadratic(a, b, c, root, real, -1.0f);
}

void SolveQuadraticPlus(const float* a, const float* b, const float* c, float* root, bool* real) {
    SolveQuadratic(a, b, c, root, real, 1.0f);
}

// The short path drops the low four bits of b first: 8192 times 100 gives 192, not 200.
SInt32 FixMul12(SInt32 a, SInt32 b) {
    if (a >= 0 && a < 0x8000)
        return PinToLong(((std::int64_t(b) >> 4) * a) >> 8);
    return TruncToSInt32(double(a) / 4096 * double(b));
}

// The sign of a picks which limit is tested: the upper one for positive a, otherwise the lower.
SInt32 FixMul12Clamped(SInt32 a, SInt32 b) {
    std::int64_t p;
    if (a > -0x40000 && a < 0x40000)
        p = ((std::int64_t(a) >> 4) * b) >> 8;
    else
        p = TruncToSInt64(double(a) / 4096 * double(b));
    if (a > 0 && p >= 8388608)
        return 8388607;
    if (a <= 0 && p <= -8388608)
        return -8388607;
    return PinToLong(p);
}

SInt32 FixMul16(SInt32 a, SInt32 b) {
    if (a > -0x80000 && a < 0x80000)
        return PinToLong(((std::int64_t(b) >> 4) * a) >> 12);
    return TruncToSInt32(double(a) / 65536 * double(b));
}

// Both ends belong to the range: with 0 to 360 and period 360, 370 becomes 10 and 360 stays. A
// period of 0 or less would never end the loops.
SInt32 WrapIntoRange(SInt32 value, SInt32 high, SInt32 low, SInt32 period) {
    if (period <= 0)
        return value;
    std::int64_t v = value;
    while (v < low)
        v += period;
    while (v > high)
        v -= period;
    return PinToLong(v);
}

// Edges repeat: period 4 runs 0 1 2 3 3 2 1 0, and -1 maps to 0.
SInt32 MirrorModulo(SInt32 value, SInt32 period) {
    assert(period > 0);
    if (period <= 0)
        return 0;
    const std::int64_t twice = std::int64_t(period) * 2;
    std::int64_t m = std::int64_t(value) % twice;
    if (m < 0)
        m += twice;
    return SInt32(m < period ? m : twice - m - 1);
}

// The two limits also catch r = 0, so the division never sees it.
SInt32 FixedArcSin(SInt32 x, SInt32 r) {
    if (x >= r)
        return kCylinderHalfPi;
    if (x <= -r)
        return -kCylinderHalfPi;
    SInt32 out = 0;
    gFixedArcSinRadians.Lookup(FixedDivide(x, r), &out);
    return out;
}

// 100 percent gives trunc(32768.5) = 32768, which PercentToLighterLevel turns into 256.
SInt32 PercentToLightLevel(float percent) {
    return TruncToSInt32(double(percent) * 327.685);
}

SInt32 PercentToLighterLevel(float percent) {
    return PercentToLightLevel(percent) >> 7;
}

// Keeps the low 16 bits, so 40000 wraps to -25536.
ShortPoint MakeShortPoint(long v, long h) {
    return ShortPoint(SInt16(UInt16(v & 0xFFFF)), SInt16(UInt16(h & 0xFFFF)));
}

ZKT_END_NAMESPACE
