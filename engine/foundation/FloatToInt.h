// Float-to-integer conversions of the engine: truncation toward zero, with
// values outside the 32-bit range saturating instead of being undefined.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// Truncates toward zero; NaN gives 0, out-of-range values the nearest limit.
inline SInt32 TruncToSInt32(long double v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v <= -2147483648.0L)
        return INT32_MIN;
    return SInt32(v);
}

// -v truncated toward zero, saturating: the negation of an amount that may
// have saturated, without negating INT32_MIN.
inline SInt32 TruncNegatedToSInt32(long double v) {
    return TruncToSInt32(-v);
}

// Truncates toward zero as the processor's own conversion does: NaN and
// values outside the 32-bit range give INT32_MIN, so that a clamp after it
// gives the clamp's lower bound.
inline SInt32 TruncToSInt32OrMin(long double v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L))
        return INT32_MIN;
    return SInt32(v);
}

// The same for 64 bits.
inline SInt64 TruncToSInt64(long double v) {
    if (!(v == v))
        return 0;
    if (v >= 9223372036854775807.0L)
        return INT64_MAX;
    if (v <= -9223372036854775808.0L)
        return INT64_MIN;
    return SInt64(v);
}

// Adds 0.5 first, as the engine's fixed-point conversions do (also for
// negative values).
inline SInt32 RoundHalfUpToSInt32(long double v) {
    return TruncToSInt32(v + 0.5L);
}

// Halves away from zero: trunc(x + 0.5) from 0 up, trunc(x - 0.5) below.
inline SInt32 RoundHalfAwayToSInt32(long double v) {
    return TruncToSInt32(v >= 0 ? v + 0.5L : v - 0.5L);
}

// A keyframe percentage as a weight on 0..256: trunc(percent * 2.565), so
// that 100 gives 256.
inline SInt32 TruncPercentTo256(long double percent) {
    return TruncToSInt32(percent * 2.565L);
}

// A percentage as a mixer's weight on 0..256: trunc(percent * 2.565) in
// double precision (100 gives 256, 50 gives 128, -100 gives -256).
inline SInt32 PercentToFixed256(float percentage) {
    return TruncToSInt32(double(percentage) * 2.565);
}

// 24.8 of a float: x * 256 truncated toward zero (1.999 gives 511), saturating.
inline SInt32 FloatToFix24(float x) {
    return TruncToSInt32((long double)x * 256.0L);
}

// The nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
inline long RoundFloatToLong(float x) {
    return long(x > 0 ? TruncToSInt32(double(x) + 0.5) : TruncToSInt32(double(x) - 0.5));
}

ZKT_END_NAMESPACE
