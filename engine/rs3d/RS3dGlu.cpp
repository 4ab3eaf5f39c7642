/*
 * Multiplies projection and picking transforms onto the current OpenGL matrix, so the caller
 * selects and resets it first.
 */
#include "RS3dGlu.h"

#include <GL/gl.h>

#include <cmath>

ZKT_BEGIN_NAMESPACE

void RS3dPerspective(double fovy, double aspect, double zNear, double zFar) {
    // Dividing by 360 halves the angle while converting to radians: 90 degrees give a top equal to
    // zNear.
    const double top = zNear * std::tan(fovy * 3.14159265358979323846 / 360.0);
    const double right = top * aspect;
    glFrustum(-right, right, -top, top, zNear, zFar);
}

void RS3dPickMatrix(double x, double y, double width, double height, const int viewport[4]) {
    if (width <= 0 || height <= 0)
        return;
    glTranslated((viewport[2] - 2 * (x - viewport[0])) / width,
                 (viewport[3] - 2 * (y - viewport[1])) / height, 0);
    glScaled(viewport[2] / width, viewport[3] / height, 1.0);
}

ZKT_END_NAMESPACE
