// Channel-map conversions worked out afresh for tests, in double precision
// or by the 16-bit build's shifts, and 8-bit test values carried into the
// build's channel scale.
#pragma once

#include "foundation/PixTypes.h"

#include <algorithm>
#include <cmath>

namespace cmapref {

constexpr int kMapFull = 1024;

// An 8-bit channel value in this build's scale.
inline int C(int v8) {
#if ZKT_IS_16BIT
    return zkt::Channel8To16(UInt8(v8));
#else
    return v8;
#endif
}

// Channel value to map value: nearest(c * 1024 / 255), or c >> 5.
inline int ChannelToMap(int c) {
#if ZKT_IS_16BIT
    return c >> 5;
#else
    return int(std::floor(c * 1024.0 / 255.0 + 0.5));
#endif
}

// Map value (held to 0..1024) to channel value: nearest(v * 255 / 1024),
// or v * 32.
inline int MapToChannel(int v) {
    v = std::clamp(v, 0, kMapFull);
#if ZKT_IS_16BIT
    return v * 32;
#else
    return int(std::floor(v * 255.0 / 1024.0 + 0.5));
#endif
}

} // namespace cmapref
