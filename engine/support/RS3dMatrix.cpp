/*
 * Builds, multiplies, transposes and inverts 3x3 and 4x4 float matrices and applies them to
 * vectors. Products, transposes and inverses are worked out in a separate matrix, so the compound
 * operators can assign the result over an operand. The float-pointer conversions fill a scratch
 * array inside the matrix and return its address, so a later conversion of the same object
 * overwrites what an earlier pointer shows. The constructors that take angles hand the work to
 * angle.
 */
#include "RS3dMatrix.h"

#include "CLogger.h"

#include <cmath>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

float& At(p4f& r, int c) {
    switch (c) {
    case 0:
        return r.x;
    case 1:
        return r.y;
    case 2:
        return r.z;
    default:
        return r.w;
    }
}
// The cast only reaches the overload above; the component is returned as a copy, so the const row
// stays unchanged.
float At(const p4f& r, int c) {
    return At(const_cast<p4f&>(r), c);
}

} // namespace

// m33f

m33f::m33f() {
    identity();
}

m33f::m33f(float a, float b, float c, float d, float e, float f, float g, float h, float i)
    : row{p3f(a, b, c), p3f(d, e, f), p3f(g, h, i)} {}

m33f::m33f(const p3f& r0, const p3f& r1, const p3f& r2) : row{r0, r1, r2} {}

// Copies the rows alone; view is scratch and starts zeroed in the new object.
m33f::m33f(const m33f& m) : row{m.row[0], m.row[1], m.row[2]} {}

m33f& m33f::operator=(const m33f& m) {
    for (int i = 0; i < 3; ++i)
        row[i] = m.row[i];
    return *this;
}

m33f::m33f(const m44f& m)
    : row{p3f(m.row[0].x, m.row[0].y, m.row[0].z), p3f(m.row[1].x, m.row[1].y, m.row[1].z),
          p3f(m.row[2].x, m.row[2].y, m.row[2].z)} {}

m33f::m33f(const p3f& angles, UInt32 order) : m33f(angle(angles, order)) {}

m33f::m33f(double x, double y, double z, UInt32 order) : m33f(angle(x, y, z, order)) {}

m33f::m33f(float x, float y, float z, UInt32 order) : m33f(angle(x, y, z, order)) {}

// Steps four floats per row, so p must be readable up to p[10]. This is the layout operator float*
// writes.
void m33f::set(const float* p) {
    for (int i = 0; i < 3; ++i)
        row[i].set(p[4 * i], p[4 * i + 1], p[4 * i + 2]);
}

m33f& m33f::identity() {
    row[0] = p3f(1.0f, 0.0f, 0.0f);
    row[1] = p3f(0.0f, 1.0f, 0.0f);
    row[2] = p3f(0.0f, 0.0f, 1.0f);
    return *this;
}

p3f m33f::diagonal() const {
    return p3f(row[0].x, row[1].y, row[2].z);
}

m33f m33f::transpose() const {
    return m33f(row[0].x, row[1].x, row[2].x, row[0].y, row[1].y, row[2].y, row[0].z, row[1].z,
                row[2].z);
}

bool m33f::equal(const m33f& m, float eps) const {
    for (int i = 0; i < 3; ++i)
        if (!row[i].equal(m.row[i], eps))
            return false;
    return true;
}

m33f m33f::scale(float a, float b, float c) {
    return m33f(a, 0, 0, 0, b, 0, 0, 0, c);
}

m33f m33f::scale(double a, double b, double c) {
    return scale(float(a), float(b), float(c));
}

m33f m33f::scale(const p3f& v) {
    return scale(v.x, v.y, v.z);
}

m33f m33f::scale(float s) {
    return scale(s, s, s);
}

m33f m33f::scale(double s) {
    return scale(float(s));
}

m33f m33f::operator*(const m33f& b) const {
    m33f r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.row[i][j] =
                row[i][0] * b.row[0][j] + row[i][1] * b.row[1][j] + row[i][2] * b.row[2][j];
    return r;
}

m33f& m33f::operator*=(const m33f& b) {
    return *this = *this * b;
}

// a is reduced to the identity while b, which starts as the identity, gets the same row steps and
// so ends as the inverse. For scale(2, 4, 5) the divisions leave 0.5, 0.25 and 0.2 on b's
// diagonal.
m33f m33f::inverse() const {
    m33f a(*this), b;
    for (int i = 0; i < 3; ++i) {
        // Each later row is compared with the row that the last exchange
        // moved away from position i.
        int best = i;
        for (int j = i + 1; j < 3; ++j) {
            if (std::fabs(a.row[j][i]) > std::fabs(a.row[best][i])) {
                std::swap(a.row[i], a.row[j]);
                std::swap(b.row[i], b.row[j]);
                best = j;
            }
        }
        // An exchange needs a strictly larger magnitude, so it cannot bring a zero up to row i. A
        // zero here means the column is zero from row i down and no pivot exists. Only the copies
        // were changed, so *this is still the input.
        if (a.row[i][i] == 0) {
            CLogger::Log("uninvertable matrix");
            return *this;
        }
        const float p = a.row[i][i];
        b.row[i] = p3f(b.row[i].x / p, b.row[i].y / p, b.row[i].z / p);
        a.row[i] = p3f(a.row[i].x / p, a.row[i].y / p, a.row[i].z / p);
        // Clears column i above the pivot as well as below it, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < 3; ++r) {
            if (r == i)
                continue;
            const float f = a.row[r][i];
            b.row[r] = b.row[r] - b.row[i] * f;
            a.row[r] = a.row[r] - a.row[i] * f;
        }
    }
    return b;
}

// Writes the mutable view even on a const matrix, so two threads must not convert the same object
// at once. Changes made through the pointer do not reach the rows.
m33f::operator float*() const {
    for (int i = 0; i < 3; ++i) {
        view[4 * i] = row[i].x;
        view[4 * i + 1] = row[i].y;
        view[4 * i + 2] = row[i].z;
        view[4 * i + 3] = 0;
    }
    view[12] = view[13] = view[14] = 0;
    view[15] = 1;
    return view;
}

// m44f

m44f::m44f() {
    identity();
}

m44f::m44f(const float* p) {
    set(p);
}

m44f::m44f(const p4f& r0, const p4f& r1, const p4f& r2, const p4f& r3) : row{r0, r1, r2, r3} {}

m44f::m44f(const p3f& a, const p3f& b, const p3f& c)
    : row{p4f(a.x, a.y, a.z, 0.0f), p4f(b.x, b.y, b.z, 0.0f), p4f(c.x, c.y, c.z, 0.0f),
          p4f(0.0f, 0.0f, 0.0f, 1.0f)} {}

m44f::m44f(const m33f& r) : m44f(r.row[0], r.row[1], r.row[2]) {}

m44f::m44f(const m33f& r, const p3f& t) : m44f(r) {
    row[0].w = t.x;
    row[1].w = t.y;
    row[2].w = t.z;
}

void m44f::set(const float* p) {
    for (int i = 0; i < 4; ++i)
        row[i].set(p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]);
}

m44f& m44f::identity() {
    row[0] = p4f(1.0f, 0.0f, 0.0f, 0.0f);
    row[1] = p4f(0.0f, 1.0f, 0.0f, 0.0f);
    row[2] = p4f(0.0f, 0.0f, 1.0f, 0.0f);
    row[3] = p4f(0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

m44f m44f::transpose() const {
    m44f t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            At(t.row[i], j) = At(row[j], i);
    return t;
}

// The extension of r has (0, 0, 0, 1) as its fourth column, so w passes through and a translation
// held there is kept.
m44f m44f::operator*(const m33f& r) const {
    m44f p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            At(p.row[i], j) = At(row[i], 0) * r.row[0][j] + At(row[i], 1) * r.row[1][j] +
                              At(row[i], 2) * r.row[2][j];
        p.row[i].w = row[i].w;
    }
    return p;
}

m44f m44f::inverse() const {
    m44f a(*this), b;
    for (int i = 0; i < 4; ++i) {
        int best = i;
        for (int j = i + 1; j < 4; ++j) {
            if (std::fabs(At(a.row[j], i)) > std::fabs(At(a.row[best], i))) {
                std::swap(a.row[i], a.row[j]);
                std::swap(b.row[i], b.row[j]);
                best = j;
            }
        }
        // p has to be a copy: At gives a reference into the row, and dividing that row turns this
        // element into 1. The matrix must be invertible, since a zero p has no fallback here.
        const float p = At(a.row[i], i);
        b.row[i] /= p;
        a.row[i] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == i)
                continue;
            const float f = At(a.row[r], i);
            b.row[r] -= b.row[i] * f;
            a.row[r] -= a.row[i] * f;
        }
    }
    return b;
}

m44f::operator float*() const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            view[4 * i + j] = At(row[i], j);
    return view;
}

// The translation in row[0..2].w lands in view[12], view[13] and view[14]. operator float* fills
// the same array, so finish with one result before asking for the other.
float* m44f::transposef() const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            view[4 * c + r] = At(row[r], c);
    return view;
}

// Products of p3f with the matrices.

p3f p3f::operator*(const m33f& m) const {
    // The vector stands on the left but is treated as a column. v * A * B is therefore B A v, the
    // same as v * (B * A).
    return p3f(m.row[0].dot(*this), m.row[1].dot(*this), m.row[2].dot(*this));
}

// Treats the vector as a point with w = 1: the fourth column is added, and row 3 is not read.
p3f p3f::operator*(const m44f& m) const {
    p3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = At(m.row[i], 0) * x + At(m.row[i], 1) * y + At(m.row[i], 2) * z + At(m.row[i], 3);
    return r;
}

p3f& p3f::operator*=(const m33f& m) {
    return *this = *this * m;
}

p3f& p3f::operator*=(const m44f& m) {
    return *this = *this * m;
}

ZKT_END_NAMESPACE
