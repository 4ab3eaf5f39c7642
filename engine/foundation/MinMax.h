// Min and max as the effect files use them: the first argument wins a tie,
// and an unordered comparison (a NaN) gives the second.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

template <class T> inline T Min(T a, T b) {
    return a <= b ? a : b;
}

template <class T> inline T Max(T a, T b) {
    return a >= b ? a : b;
}

ZKT_END_NAMESPACE
