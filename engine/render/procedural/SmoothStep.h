// The cubic smooth step (3 - 2t) t^2 the procedural textures and the bump
// lights fade with.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// 0 below 0, 1 above 1, the cubic between.
inline float SmoothUnit(float t) {
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return (3.0f - 2.0f * t) * t * t;
}

// 0 below lo, 1 from hi on, the cubic over [lo, hi] between.
inline float SmoothRamp(float v, float lo, float hi) {
    if (v < lo)
        return 0.0f;
    if (v >= hi)
        return 1.0f;
    return SmoothUnit((v - lo) / (hi - lo));
}

ZKT_END_NAMESPACE
