#include "Plane.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vector3& v) {
    return std::sqrt(Dot(v, v));
}

void Normalise(Vector3& v) {
    const float l = Length(v);
    if (l > 0)
        v = Vector3(v.x / l, v.y / l, v.z / l);
}

} // namespace

Plane::Plane(const Vector3* points) {
    Init(points);
}

void Plane::Init(const Vector3* p) {
    point = p[0];
    const Vector3& a = p[1];
    const Vector3& b = p[2];
    const Vector3& c = p[3];
    // The plane through three points by determinants.
    Vector3 n(a.y * (b.z - c.z) + b.y * (c.z - a.z) + c.y * (a.z - b.z),
              a.z * (b.x - c.x) + b.z * (c.x - a.x) + c.z * (a.x - b.x),
              a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (n.x == 0 && n.y == 0 && n.z == 0)
        n = Vector3(-(p[1].y - p[0].y), p[1].x - p[0].x, 0);
    Normalise(n);
    normal = n;
}

float Plane::GetPerpProjection(const Vector3& v) const {
    return Dot(normal, v);
}

void Plane::ProjectVector(const Vector3& v, Vector3& out) const {
    const float d = Dot(normal, v);
    out = Vector3(v.x - d * normal.x, v.y - d * normal.y, v.z - d * normal.z);
}

float Plane::GetCosine(const Vector3& v) const {
    const float l = Length(v);
    return l > 0 ? Dot(normal, v) / l : 0.0f;
}

float Plane::GetCosine(Vector3& a, Vector3& b) const {
    Normalise(a);
    Normalise(b);
    return Dot(normal, Vector3(a.x + b.x, a.y + b.y, a.z + b.z)) / 2;
}

ZKT_END_NAMESPACE
