// 3x3 and 4x4 float matrices of the 3D render system. Stored row by row;
// vectors are columns multiplied on the right (v' = M v), so A * B applies B
// first. An m44f keeps its translation in the fourth column.
#pragma once

#include "RS3dMath.h"

ZKT_BEGIN_NAMESPACE

struct m33f {
    p3f row[3];
    // Scratch for the float-pointer conversion; not part of the value.
    mutable float view[16] = {};

    m33f();
    m33f(float a, float b, float c, float d, float e, float f, float g, float h, float i);
    m33f(const p3f& r0, const p3f& r1, const p3f& r2);
    m33f(const m33f& m);
    m33f& operator=(const m33f& m);
    // The upper-left 3x3 block.
    explicit m33f(const m44f& m);
    // Rotations from Euler angles in degrees and an axis-order code 0 .. 5.
    m33f(const p3f& angles, UInt32 order);
    m33f(double x, double y, double z, UInt32 order);
    m33f(float x, float y, float z, UInt32 order);

    // Rows from p[0..2], p[4..6] and p[8..10]; fourth words unchanged.
    void set(const float* p);
    m33f& identity();
    p3f& operator[](int i) { return row[i]; }
    const p3f& operator[](int i) const { return row[i]; }
    p3f diagonal() const;
    m33f transpose() const;
    bool equal(const m33f& m, float eps) const;

    static m33f scale(double a, double b, double c);
    static m33f scale(float a, float b, float c);
    static m33f scale(const p3f& v);
    static m33f scale(float s);
    static m33f scale(double s);

    m33f operator*(const m33f& b) const;
    m33f& operator*=(const m33f& b);
    // Gauss-Jordan; a singular matrix is logged and answered unchanged.
    m33f inverse() const;
    // The 4x4 extension, row by row, in the view.
    operator float*() const;

    // Rx, Ry and Rz multiplied in the order the code names (0: Rx Ry Rz,
    // 1: Rz Rx Ry, 2: Ry Rz Rx, 3: Rx Rz Ry, 4: Rz Ry Rx, 5: Ry Rx Rz); any
    // other code gives the identity.
    static m33f angle(const p3f& angles, UInt32 order);
    static m33f angle(double x, double y, double z, UInt32 order);
    static m33f angle(float x, float y, float z, UInt32 order);
    // Counter-clockwise about the axis in the right-handed sense.
    static m33f axangle(const p3f& axis, float degrees);
    // Euler angles in degrees that rebuild this matrix with the order and lie
    // nearest to ref.
    p3f to_closest_euler(const p3f& ref, UInt32 order) const;
};

struct m44f {
    p4f row[4];
    // Scratch for the float-pointer conversions; not part of the value.
    mutable float view[16] = {};

    m44f();
    // Row by row.
    explicit m44f(const float* p);
    m44f(const p4f& r0, const p4f& r1, const p4f& r2, const p4f& r3);
    // Rows (a, 0), (b, 0), (c, 0), (0, 0, 0, 1).
    m44f(const p3f& a, const p3f& b, const p3f& c);
    explicit m44f(const m33f& r);
    // Rotation r followed by translation t.
    m44f(const m33f& r, const p3f& t);

    void set(const float* p);
    m44f& identity();
    p4f& operator[](int i) { return row[i]; }
    const p4f& operator[](int i) const { return row[i]; }
    m44f transpose() const;
    // This times the 4x4 extension of r.
    m44f operator*(const m33f& r) const;
    // Gauss-Jordan without a singularity test.
    m44f inverse() const;
    // Row by row into the view.
    operator float*() const;
    // Column by column into the view, the order OpenGL loads.
    float* transposef() const;
};

ZKT_END_NAMESPACE
