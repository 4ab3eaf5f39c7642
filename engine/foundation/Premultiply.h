// Premultiplying a channel by its alpha with rounding, and dividing it back.
// The 8-bit build divides back through one global table of (v << 8) | a,
// built with the library; the 16-bit build divides at full scale 0x8000.
#pragma once

#include "ChannelMath.h"

ZKT_BEGIN_NAMESPACE

#if !ZKT_IS_16BIT
// Entry (v << 8) | a holds (v * 255) / a, and 0 for a = 0; v <= a.
struct UnPremultiplyTable {
    UInt8 entries[256 * 256];
    constexpr UnPremultiplyTable() : entries() {
        for (UInt32 v = 0; v < 256; ++v)
            for (UInt32 a = 1; a < 256; ++a)
                entries[(v << 8) | a] = UInt8((v * 255) / a);
    }
};
// Built by the compiler, so filled before any code of the library runs.
extern const UnPremultiplyTable gUnPremultiplyTable;
#endif

// c * a / full, rounded half up.
constexpr UInt32 PremultiplyChannel(UInt32 c, UInt32 a) {
#if ZKT_IS_16BIT
    return (c * a + 0x4000) >> 15;
#else
    const UInt32 t = c * a + 128;
    return (t + (t >> 8)) >> 8;
#endif
}

// v * full / a, truncated; 0 for a = 0. v <= a.
inline UInt32 UnPremultiplyChannel(UInt32 v, UInt32 a) {
#if ZKT_IS_16BIT
    return a == 0 ? 0 : (v * 0x8000) / a;
#else
    return gUnPremultiplyTable.entries[((v & 0xFF) << 8) | (a & 0xFF)];
#endif
}

ZKT_END_NAMESPACE
