/*
 * Turns points in the plane and in space from sines and cosines the caller supplies. The space
 * version chains three single-axis turns on shared doubles.
 */
#include "ParticleRotation.h"

ZKT_BEGIN_NAMESPACE

Vector2 RotateAboutCentre(float x, float y, float cx, float cy, float sinA, float cosA) {
    const float dx = x - cx;
    const float dy = y - cy;
    // With sinA 1 and cosA 0 about the origin, (1, 0) becomes (0, -1); aboutZ below turns it the
    // other way, to (0, 1).
    return Vector2(cx + dx * cosA + dy * sinA, cy + dy * cosA - dx * sinA);
}

void RotateVector3(Vector3& v, float sinX, float cosX, float sinY, float cosY, float sinZ,
                   float cosZ, SInt32 order) {
    // The intermediate values stay unrounded; only the results become floats.
    double x = v.x, y = v.y, z = v.z;
    const double sx = sinX, cx = cosX, sy = sinY, cy = cosY, sz = sinZ, cz = cosZ;
    auto aboutX = [&] {
        // y1 is held back because z still needs the old y.
        const double y1 = y * cx - z * sx;
        z = z * cx + y * sx;
        y = y1;
    };
    auto aboutY = [&] {
        const double x1 = x * cy - z * sy;
        z = z * cy + x * sy;
        x = x1;
    };
    auto aboutZ = [&] {
        const double x1 = x * cz - y * sz;
        y = y * cz + x * sz;
        x = x1;
    };
    if (order == 0) {
        aboutX();
        aboutY();
        aboutZ();
    } else if (order == 4) {
        aboutZ();
        aboutY();
        aboutX();
    } else {
        return;
    }
    v = Vector3(float(x), float(y), float(z));
}

ZKT_END_NAMESPACE
