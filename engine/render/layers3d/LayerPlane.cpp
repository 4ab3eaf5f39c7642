// The plane of a layer from its matrix: the part of Plane that needs the 3D
// matrix, kept beside it.
#include "image/Matrix4.h"
#include "foundation/Plane.h"

ZKT_BEGIN_NAMESPACE

namespace {

// world = R0 (p2 + c2) + R1 a (p1 + c1) + R3, with p1 the corner's row.
Vector3 ToWorld(const Matrix4& m, const Vector2& p) {
    const Vector2 c = const_cast<Matrix4&>(m).GetCenterOffset();
    const float a = m.GetFieldAspect();
    const float u = p.x + c.x, v = a * (p.y + c.y);
    return Vector3(m.GetToWorld(0, 0) * u + m.GetToWorld(1, 0) * v + m.GetToWorld(3, 0),
                   m.GetToWorld(0, 1) * u + m.GetToWorld(1, 1) * v + m.GetToWorld(3, 1),
                   m.GetToWorld(0, 2) * u + m.GetToWorld(1, 2) * v + m.GetToWorld(3, 2));
}

const Vector2 kReferenceCorners[4] = {Vector2(0, 0), Vector2(640, 0), Vector2(640, 480),
                                      Vector2(0, 480)};

} // namespace

Plane::Plane(const Matrix4* m, const Vector2* corners) {
    Vector3 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = ToWorld(*m, corners[i]);
    Init(p);
}

Plane::Plane(const Matrix4* m) : Plane(m, kReferenceCorners) {}

ZKT_END_NAMESPACE
