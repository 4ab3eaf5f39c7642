// 65536 / t for the totals 1..255 of an 8-bit over, whose quotient would
// otherwise be a division per pixel.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

#if !ZKT_IS_16BIT
namespace channelmath {

struct Reciprocals {
    SInt32 v[256] = {};
    constexpr Reciprocals() {
        for (SInt32 t = 1; t < 256; ++t)
            v[t] = 65536 / t;
    }
    SInt32 operator[](SInt64 t) const { return v[t]; }
};
inline constexpr Reciprocals kReciprocals;

} // namespace channelmath
#endif

ZKT_END_NAMESPACE
