// The rotation that turns a point on the sphere into the texture's frame,
// kept in float and in 16.16 so that the per-pixel work stays in integers.
// Points are row vectors multiplied from the left.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Matrix4;

class SphereRotation {
public:
    // The identity in both forms.
    SphereRotation();
    // Identity, then rotations about x, y and z in degrees.
    SphereRotation(float angleX, float angleY, float angleZ);

    // The float forms only; UpdateFixed brings the 16.16 copy along.
    void SetIdentity();
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);
    void UpdateFixed();
    // The upper 3 x 3 of the matrix's main transform, both forms.
    void SetFromMatrix(const Matrix4& m);

    // out = (x, y, z) x fixed, in the inputs' fixed format.
    void Transform(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const;
    // Sparse forms, exact where the omitted entries are 0 or +-1.
    void TransformKeepY(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const;
    void TransformKeepX(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const;
    void TransformNegateX(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const;

    float Value(int row, int column) const { return fMatrix[row][column]; }
    SInt32 Fixed(int row, int column) const { return fFixed[row][column]; }

    // f x v for a 16.16 f: in integers while |v| < 8.0 in 16.16, where the
    // 32-bit product cannot overflow, else in float.
    static SInt32 FixedTerm(SInt32 f, SInt32 v);

private:
    void Turn(int i, int j, float c, float s);
    // fixed[ra][ca] a + fixed[rb][cb] b.
    SInt32 TwoTerms(int ra, int ca, SInt32 a, int rb, int cb, SInt32 b) const;

    float fMatrix[3][3];
    SInt32 fFixed[3][3];
};

ZKT_END_NAMESPACE
