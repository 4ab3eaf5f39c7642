/*
 * Scales integer roots by 16, since sqrt(v / 256) * 256 equals sqrt(v) * 16.
 */
#include "FixedSqrt.h"

#include "FixedMath.h"

ZKT_BEGIN_NAMESPACE

SInt32 FixedSqrt(UInt32 v) {
    return SInt32(IntegerSquareRoot(v) << 4);
}

int64_t FixedSqrt64(uint64_t v) {
    if (v <= 0xFFFFFFFFu)
        return FixedSqrt(UInt32(v));
    return int64_t(FloorSquareRoot64(v) << 4);
}

ZKT_END_NAMESPACE
