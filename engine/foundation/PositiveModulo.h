// The wrap of angle and table indices into 0 .. m - 1.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// a modulo m, never negative; m must be positive (0 otherwise).
inline SInt32 PositiveModulo(SInt32 a, SInt32 m) {
    if (m <= 0)
        return 0;
    const SInt32 r = a % m;
    return r < 0 ? r + m : r;
}

ZKT_END_NAMESPACE
