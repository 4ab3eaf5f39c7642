// A sphere seen from one point (a camera or a light): its outline on the
// screen plane z = 0 row by row, the distance of its centre from sight
// lines, intersections of lines with the sphere and with the cone of
// tangent lines from the projection centre, and occlusion tests. The
// geometry is fixed at construction; the queries only read it.
#pragma once

#include "foundation/MathSolvers.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class SphereProjector {
public:
    // Spans of rows seen from inside the sphere.
    static constexpr float kUnbounded = 1000000.0f;

    SphereProjector(const Vector3& eye, const Vector3& centre, float radius);
    virtual ~SphereProjector() = default;
    SphereProjector(const SphereProjector&) = delete;
    SphereProjector& operator=(const SphereProjector&) = delete;

    void BuildSilhouette();
    // The outline of rows 0..height (twice the row when fields render).
    void ComputeRowOutline(long height, bool fieldRendering);
    void FreeTables();

    // Distance of the centre from the sight line through (x, y, 0).
    float CentreDistance(float y, float x) const;
    float CentreDistanceToLine(const Vector3& p) const;
    // The line p1-p2 against the tangent cone; false when it misses or
    // when the projection centre lies inside the sphere (there is no cone).
    bool IntersectCone(const Vector3& p1, const Vector3& p2, Vector3* first, Vector3* second) const;
    // The line p1-p2 against the sphere of radius scale x r.
    bool IntersectSphere(const Vector3& p1, const Vector3& p2, Vector3* first, Vector3* second,
                         float scale) const;
    // Sphere crossings of the line from p to the projection centre that lie
    // between them: 0, 1 or 2.
    long CountCrossings(const Vector3& p) const;
    bool IsOccluded(const Vector3& p) const;
    // Intersections of the line p - eye, in order along it from the eye.
    bool IntersectOrdered(const Vector3& p, Vector3* first, Vector3* second, float scale) const;
    // The same with the sphere grown until the line meets it.
    bool IntersectGrowing(const Vector3& p, Vector3* first, Vector3* second) const;
    bool Contains(const Vector3& p) const;

    bool IsInside() const { return fInside; }
    const Conic& GetSilhouette() const { return fSilhouette; }
    float GetDistance() const { return fDistance; }
    float GetHalfAngle() const { return fHalfAngle; }
    float GetTangentLength() const { return fTangentLength; }
    const Vector3& GetEye() const { return fEye; }
    const Vector3& GetCentre() const { return fCentre; }
    float GetRadius() const { return fRadius; }
    // Row tables, once ComputeRowOutline has run.
    bool RowCovered(long row) const { return fRowCovered[row]; }
    float RowLeft(long row) const { return fRowLeft[row]; }
    float RowRight(long row) const { return fRowRight[row]; }

private:
    void Order(const Vector3& p, Vector3 a, Vector3 b, Vector3* first, Vector3* second) const;

    Conic fSilhouette;
    Vector3 fEye;
    Vector3 fCentre;
    float fRadius = 0;
    float fTangentLength = 0;
    float fTangentLengthSquared = 0;
    float fDistance = 0;
    float fRadiusSquared = 0;
    float fDistanceSquared = 0;
    bool fInside = false;
    Matrix3 fFrame;
    std::unique_ptr<bool[]> fRowCovered;
    std::unique_ptr<float[]> fRowLeft;
    std::unique_ptr<float[]> fRowRight;
    bool fEyeLeftOfCentre = false;
    float fHalfAngle = 0;
    UnitRay fAxisRay;
};

ZKT_END_NAMESPACE
