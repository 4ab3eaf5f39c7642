// A 3D plane of the layer and cube faces: unit normal, then a reference
// point.
#pragma once

#include "Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class Plane {
public:
    Plane() = default;
    // points[0] is the reference point; the normal is that of the plane
    // through points[1], points[2] and points[3].
    explicit Plane(const Vector3* points);

    void Init(const Vector3* points);

    // Length of v's component along the normal.
    float GetPerpProjection(const Vector3& v) const;
    // The component of v that lies in the plane.
    void ProjectVector(const Vector3& v, Vector3& out) const;
    // Cosine of the angle between v and the normal; 0 for a zero vector.
    float GetCosine(const Vector3& v) const;
    // Normalises a and b in place (a zero vector stays) and answers the mean
    // of their cosines.
    float GetCosine(Vector3& a, Vector3& b) const;

    Vector3 normal;
    Vector3 point;
};

ZKT_END_NAMESPACE
