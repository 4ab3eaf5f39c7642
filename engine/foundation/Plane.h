// A 3D plane of the layer and cube faces (unit normal, then a reference
// point), with the points that may lie at infinity that shadow geometry
// moves around and intersects with it.
#pragma once

#include "Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class Matrix4;

// A point of the scene that may lie at infinity.
struct General3Point {
    enum Kind : UInt8 {
        kDirection = 0, // at infinity: its angles and direction count
        kCartesian = 1, // finite, by its position
        kSpherical = 2  // finite, by its spherical coordinates
    };

    Vector3 point;
    Vector3 spherical; // azimuth and elevation in degrees, then radius
    UInt8 kind = kDirection;
    Vector3 direction; // unit vector of the angles
};

class Plane {
public:
    Plane() = default;
    // points[0] is the reference point; the normal is that of the plane
    // through points[1], points[2] and points[3].
    explicit Plane(const Vector3* points);
    // The plane of a layer: its four corners (row, column) through the
    // matrix's world mapping; without corners those of a 640 x 480 frame.
    Plane(const Matrix4* m, const Vector2* corners);
    explicit Plane(const Matrix4* m);
    // Through first, with the normal towards second.
    Plane(const Vector3& first, const Vector3& second);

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

    // True only when a and b are one point (out = a); otherwise out is where
    // the line through them meets the plane. Coordinates that a and b share
    // are first moved apart, in the caller's vectors.
    bool IntersectWithLine(Vector3& a, Vector3& b, Vector3& out) const;
    // A direction (kind 0) stands for the point 2000 along it from b; other
    // kinds than 0 and 1 answer true and leave out.
    bool IntersectWithLine(General3Point& g, Vector3& b, Vector3& out) const;
    bool IntersectWithLineToInfinity(const Vector3& direction, Vector3& b, Vector3& out) const;
    // p (row, column) in the z = 0 plane.
    bool IntersectWithLineZEqual0(const Vector2& p, Vector3& b, Vector3& out) const;

    // The plane cuts the segment strictly between a and b.
    bool BetweenPoints(Vector3& a, Vector3& b, Vector3& out) const;
    bool BetweenPoints(Vector3& a, Vector3& b) const;
    // The plane cuts the ray from b along direction (at b or beyond).
    bool BetweenPointAndInfinity(const Vector3& direction, Vector3& b, Vector3& out) const;
    // Kind 0: the ray from b along g's direction; kind 1: the segment from
    // g's point to b; other kinds answer true.
    bool BetweenPoints(General3Point& g, Vector3& b, Vector3& out) const;
    bool BetweenPoints(General3Point& g, Vector3& b) const;
    // The segment between two general points, by g1's kind; out is filled
    // whole. A first point of another kind than 0..2 meets nothing.
    bool BetweenPoints(const General3Point& g1, const General3Point& g2, General3Point& out) const;
    // The same, and two points just off the intersection towards g1 and g2.
    bool SafeIntersection(const General3Point& g1, const General3Point& g2, General3Point& out,
                          General3Point& near1, General3Point& near2) const;

    // Parallel (either orientation) and within 0.1 of each other.
    bool Identical(const Plane* other) const;
    float DistanceToPoint(const Vector3& q) const;

    Vector3 normal;
    Vector3 point;
};

// The scene point of a layer position (row, column) through the matrix's
// world mapping, the one the layer plane's corners take.
Vector3 LayerWorldPoint(const Matrix4& m, const Vector2& p);

// (cos e cos az, cos e sin az, -sin e) of angles (azimuth, elevation) in
// degrees; the third component is not read.
void General3PointDirection(Vector3& receiver, const Vector3& angles);
void LerpVector3(Vector3& receiver, const Vector3& a, const Vector3& b, float t);
void ScaleVector3(const Vector3& receiver, Vector3& out, float s);
void SphericalToCartesian(const Vector3& spherical, Vector3& out);
void CartesianToSpherical(Vector3& spherical, const Vector3& p);
// At 1,000,000 along the angles, whatever the radius.
void SphericalToFarCartesian(const Vector3& spherical, Vector3& out);
void General3PointCentroid(const General3Point* points, SInt32 n, Vector3& out);
// The spherical coordinates and direction of g from its point.
void General3PointFromCartesian(General3Point& g);

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator*(const Vector3& a, float s) {
    return Vector3(a.x * s, a.y * s, a.z * s);
}
inline float Dot3(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 Cross3(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

ZKT_END_NAMESPACE
