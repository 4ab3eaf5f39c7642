// The rotation that lays a texture on a sphere: the sphere's frame turned
// so that one chosen direction of the texture lies along +x and a second
// one in the x-y plane. Keeps a copy of the orientation it was built from.
#pragma once

#include "image/Matrix4.h"

ZKT_BEGIN_NAMESPACE

class SphereMatrix : public Matrix4 {
public:
    // Both the matrix and the kept orientation become copies of m.
    explicit SphereMatrix(const Matrix4& m);
    // The texture-aligned rotation of a sphere of the given centre and
    // radius under the orientation; without wrapping around, a further
    // -90 degree turn about y.
    SphereMatrix(const Matrix4& orientation, const Vector3& centre, float radius, float halfWidth,
                 float height, bool around);
    ~SphereMatrix() override = default;

    // Replaces the matrix by a rotation that brings b onto +x and a into
    // the x-y plane on the side of positive y.
    void AlignToAxes(const Vector3& a, const Vector3& b);

    const Matrix4& GetOrientation() const { return fOrientation; }

private:
    typedef void (*Turn)(float degrees, float (*m)[4]);
    // Applies the turn by angle or by -angle, whichever leaves the smaller
    // residual component of p (angle on a tie); when p's side component is
    // then negative, the turn becomes the kept angle + 180.
    void KeepTurn(Turn turn, float angle, const Vector3& p, int residual, int side);

    Matrix4 fOrientation;
};

ZKT_END_NAMESPACE
