#include "EdgeFraction.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

SInt32 EdgeFraction(SInt32 a, SInt32 b, SInt32 c) {
    // Differences of 32-bit limits need 33 bits.
    int64_t d = int64_t(c) - b, n = int64_t(c) - a;
    if (d > 0x200000) {
        d >>= 6;
        n >>= 6;
        if (d > 0x200000) {
            d >>= 4;
            n >>= 4;
        }
        // Only limits more than 2^31 apart get here; the quotient must
        // still fit 32 bits.
        while (d > 0x200000) {
            d >>= 1;
            n >>= 1;
        }
    }
    if (d <= 0)
        return 1024;
    return SInt32(UInt32(UInt32(n) << 10) / UInt32(d));
}

ZKT_END_NAMESPACE
