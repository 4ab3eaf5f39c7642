// The noise modulation of a light value shared by the light maps.
#pragma once

#include "ZktConfig.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

// b is the noise sample times its amount: positive noise darkens the light
// by up to all of it, negative noise brightens it by up to as much again,
// capped at 2^31. A sample that is not a number leaves the light.
inline unsigned long NoiseModulatedLight(float b, unsigned long value) {
    if (!(b == b))
        return value;
    if (b <= 0) {
        const float n = std::min(-b, 1.0f);
        return (unsigned long)(std::min(double(value) * (1.0 + double(n)), 2147483648.0));
    }
    const float n = std::min(b, 1.0f);
    return (unsigned long)(double(1.0f - n) * double(value));
}

ZKT_END_NAMESPACE
