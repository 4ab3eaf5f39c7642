/*
 * Derives a rotation from three points of the texture plane instead of from given angles. The
 * constructor carries those points into coordinates relative to the sphere's centre; AlignToAxes
 * then discards that matrix and builds a new one from turns about z, y and x, in that order. Each
 * angle is known only up to its sign, so both signs are tried on the actual point and the better
 * one stays. The alignment therefore does not rely on the turning sense of the Matrix4 functions.
 */
#include "SphereMatrix.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Arc sine in degrees of v limited to -1..1.
float AsinDegrees(double v) {
    // Rounding can push a ratio just past 1, where asin would give NaN; 1.0000001 becomes 90
    // degrees here.
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<float>(std::asin(v) * 180.0 / 3.14159265358979323846);
}

float Length(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Toward(const Vector3& k, const Vector3& p, float radius) {
    Vector3 d(p.x - k.x, p.y - k.y, p.z - k.z);
    const float l = Length(d);
    if (l != 0)
        d = Vector3(d.x / l, d.y / l, d.z / l);
    return Vector3(k.x + radius * d.x, k.y + radius * d.y, k.z + radius * d.z);
}

void SetIdentity(float (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Copy(float (*dst)[4], const float (*src)[4]) {
    std::copy(&src[0][0], &src[0][0] + 16, &dst[0][0]);
}

} // namespace

SphereMatrix::SphereMatrix(const Matrix4& m) : Matrix4(m), fOrientation(m) {}

SphereMatrix::SphereMatrix(const Matrix4& orientation, const Vector3& centre, float radius,
                           float halfWidth, float height, bool around)
    : Matrix4(orientation), fOrientation(orientation) {
    // Makes the three points below relative to the centre. They must be taken before AlignToAxes,
    // which overwrites this matrix; fOrientation stays untranslated.
    Translate(-centre.x, -centre.y, -centre.z, ToWorldRows());
    const Vector3 p = TransformPoint3(Vector3(halfWidth, 0, 0));
    const Vector3 q = TransformPoint3(Vector3(2 * halfWidth, height, 0));
    const Vector3 k = TransformPoint3(Vector3(halfWidth, height, 0));
    AlignToAxes(Toward(k, p, radius), Toward(k, q, radius));
    if (!around)
        RotateY(-90, ToWorldRows());
}

void SphereMatrix::AlignToAxes(const Vector3& a, const Vector3& b) {
    float(*m)[4] = ToWorldRows();
    float trial[4][4];

    // About z: b into the x-z plane, on the side of positive x.
    Identity(m);
    const float s = std::sqrt(b.x * b.x + b.y * b.y);
    // For b = (3, 4, 0), s is 5 and z about -53.13: one sign leaves y near 0, the other near 4.8.
    // For (-3, 4, 0) the better sign ends at x = -5, hence the extra 180 below.
    const float z = s != 0 ? AsinDegrees(-b.y / s) : -180.0f;
    SetIdentity(trial);
    RotateZ(z, trial);
    Copy(m, trial);
    const Vector3 plus = TransformPoint3(b);
    SetIdentity(trial);
    RotateZ(-z, trial);
    Copy(m, trial);
    const Vector3 minus = TransformPoint3(b);
    float keptZ = std::fabs(minus.y) < std::fabs(plus.y) ? -z : z;
    if ((keptZ == z ? plus : minus).x < 0)
        keptZ += 180;
    Identity(m);
    RotateZ(keptZ, m);

    // About y: b onto the x axis.
    const Vector3 bz = TransformPoint3(b);
    const float lb = Length(b);
    KeepTurn(&Matrix4::RotateY, lb != 0 ? AsinDegrees(bz.z / lb) : 0.0f, b, 2, 0);

    // About x: a into the x-y plane, on the side of positive y.
    const Vector3 ax = TransformPoint3(a);
    const float t = std::sqrt(ax.y * ax.y + ax.z * ax.z);
    // A turn about x leaves b on the x axis, which is why it comes last. With a on that axis too,
    // there is nothing to turn.
    if (t != 0)
        KeepTurn(&Matrix4::RotateX, 180 + AsinDegrees(ax.z / t), a, 2, 1);
}

void SphereMatrix::KeepTurn(Turn turn, float angle, const Vector3& p, int residual, int side) {
    float(*m)[4] = ToWorldRows();
    auto component = [](const Vector3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
    float base[4][4];
    Copy(base, m);
    turn(angle, m);
    const float plus = std::fabs(component(TransformPoint3(p), residual));
    Copy(m, base);
    turn(-angle, m);
    const float minus = std::fabs(component(TransformPoint3(p), residual));
    const float kept = minus < plus ? -angle : angle;
    Copy(m, base);
    turn(kept, m);
    if (component(TransformPoint3(p), side) < 0) {
        turn(-kept, m);
        turn(kept + 180, m);
    }
}

ZKT_END_NAMESPACE
