// Min and max as the effect files use them: the first argument wins a tie,
// and an unordered comparison (a NaN) gives the second. The rounding helpers
// reach integers through the engine's saturating conversion.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

template <class T> inline T Min(T a, T b) {
    return a <= b ? a : b;
}

template <class T> inline T Max(T a, T b) {
    return a >= b ? a : b;
}

template <class T> inline T Abs(T a) {
    return a < 0 ? -a : a;
}

// The smallest integer not below v; NaN gives 0, huge values saturate.
inline int CeilToInt(float v) {
    const SInt32 t = TruncToSInt32(v);
    return v > 0 && float(t) < v && t != INT32_MAX ? t + 1 : t;
}

// The largest integer not above v; NaN gives 0, huge values saturate.
inline int FloorToInt(float v) {
    const SInt32 t = TruncToSInt32(v);
    return v < 0 && float(t) > v && t != INT32_MIN ? t - 1 : t;
}

// The remainder of x / period with the sign of x for x >= 0; for x < 0,
// period minus the remainder of -x / period, so that values below zero
// continue the same cycle (-4 over 2 gives 2).
inline float PositiveFmod(float x, float period) {
    if (x >= 0)
        return std::fmod(x, period);
    return period - std::fmod(-x, period);
}

ZKT_END_NAMESPACE
