/*
 * Evaluates the spline at one point by finding its segment and working that segment's cubic from
 * four neighbouring knots.
 */
#include "CatmullRomSpline.h"

#include <cstdio>

ZKT_BEGIN_NAMESPACE

float CatmullRomSpline(float x, SInt32 count, const float* knots) {
    if (count < 4 || knots == nullptr) {
        std::fputs("Spline has too few knots.\n", stderr);
        return 0.0f;
    }
    float u;
    // With five knots, x = 0.75 gives segment 1 and u = 0.5.
    const SInt32 i = CatmullRomSegment(x, count, u);
    return CatmullRomCubic(knots + i).At(u);
}

ZKT_END_NAMESPACE
