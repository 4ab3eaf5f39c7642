// Conversions the light ray maps share.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace lightrays {

constexpr double kPi = 3.14159265358979323846;

// 16.16 from a fraction, held where a float-to-integer conversion is defined
// (no number gives 0). Converted from double: the steps call it per point,
// and the clamp already keeps it within 32 bits.
inline long Fixed16(double v) {
    const double c = std::clamp(v * 65536.0 + 0.5, -1073741824.0, 1073741824.0);
    return c == c ? long(SInt32(c)) : 0;
}

// Truncated, plus 1 for a positive value with a fraction.
inline long CeilPositive(double v) {
    const long t = TruncToSInt32(std::clamp(v, -2.0e9, 2.0e9));
    return v > 0 && double(t) != v ? t + 1 : t;
}

// An angle in radians into [0, 2 pi]; a negative multiple of 2 pi gives 2 pi.
inline float WrapRadians(double a) {
    const double full = 2 * kPi;
    return float(a >= 0 ? std::fmod(a, full) : full - std::fmod(-a, full));
}

} // namespace lightrays

ZKT_END_NAMESPACE
