// The fixed-point conversions of the optical-flow library and the level
// count rule of its pyramids.
#pragma once

#include "ZktConfig.h"
#include "foundation/FixedMath.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

// A 16.16 value in pixels as a float.
inline float FixedToFloat(SInt32 v) {
    return float(double(v) * (1.0 / 65536.0));
}

inline SInt32 IntToFixed(SInt32 v) {
    return SInt32(UInt32(v) << 16);
}

// max(1, trunc(log2(min(width, height) / (pad + 16)) + 1.5)). A side of 0
// (or a quotient that is not a positive number) gets one level.
inline SInt16 PyramidLevelCount(float width, float height, float pad) {
    const float x = std::min(width, height) / (pad + 16.0f);
    if (!(x > 0.0f) || !std::isfinite(x))
        return 1;
    const double count = std::trunc(std::log(double(x)) / std::log(2.0) + 1.5);
    return SInt16(std::clamp(count, 1.0, 32767.0));
}

ZKT_END_NAMESPACE
