// Min and max as the effect files use them: the first argument wins a tie,
// and an unordered comparison (a NaN) gives the second. The rounding helpers
// reach integers through the engine's saturating conversion.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"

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

ZKT_END_NAMESPACE
