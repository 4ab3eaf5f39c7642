// Turns of points by angles given as their sines and cosines, which callers
// work out once for many points.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// (x, y) turned about (cx, cy). The result's x member comes from x, its y
// member from y, whichever axes the caller passes.
Vector2 RotateAboutCentre(float x, float y, float cx, float cy, float sinA, float cosA);

// Turns v in place about x, then y, then z (order 0) or z, then y, then x
// (order 4); any other order leaves v as it is.
void RotateVector3(Vector3& v, float sinX, float cosX, float sinY, float cosY, float sinZ,
                   float cosZ, SInt32 order);

ZKT_END_NAMESPACE
