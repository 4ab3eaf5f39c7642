#include "CatmullRomSpline.h"

#include <algorithm>
#include <cstdio>

ZKT_BEGIN_NAMESPACE

float CatmullRomSpline(float x, SInt32 count, const float* knots) {
    if (count < 4 || knots == nullptr) {
        std::fputs("Spline has too few knots.\n", stderr);
        return 0.0f;
    }
    // Not a number reads as the start.
    x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    const float t = x * float(count - 3);
    const SInt32 i = std::min<SInt32>(SInt32(t), count - 4);
    const float u = t - float(i);
    const float p0 = knots[i], p1 = knots[i + 1], p2 = knots[i + 2], p3 = knots[i + 3];
    const float c3 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c1 = -0.5f * p0 + 0.5f * p2;
    return ((c3 * u + c2) * u + c1) * u + p1;
}

ZKT_END_NAMESPACE
