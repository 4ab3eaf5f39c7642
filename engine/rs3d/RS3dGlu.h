// The two GLU matrix helpers the render system needs, on the current
// matrix of OpenGL 1.x.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// A symmetric frustum of fovy degrees vertically.
void RS3dPerspective(double fovy, double aspect, double zNear, double zFar);
// Restricts drawing to a width x height region around (x, y) of the
// viewport (x, y, width, height); nothing for a region side of 0 or less.
void RS3dPickMatrix(double x, double y, double width, double height, const int viewport[4]);

ZKT_END_NAMESPACE
