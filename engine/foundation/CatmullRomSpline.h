// A uniform Catmull-Rom spline through a row of knot values, used to shape
// falloff curves and envelope edges.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// x is held to 0..1 and runs from knots[1] (x = 0) to knots[count - 2]
// (x = 1); the first and last knots steer the end tangents. Fewer than four
// knots print a note to stderr and give 0.
float CatmullRomSpline(float x, SInt32 count, const float* knots);

ZKT_END_NAMESPACE
