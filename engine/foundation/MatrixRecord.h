// The path library's 3x3 transform, used with row vectors: p' = [x y 1] x M.
// Rows are input x, input y and translation; columns output x, output y and
// weight. Columns 0 and 1 hold 16.16 fixed point, column 2 holds 2.30
// (0x40000000 is 1.0).
#pragma once

#include "ZktConfig.h"
#include "foundation/FixedMath.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct MatrixRecord {
    SInt32 matrix[3][3];
};

static_assert(sizeof(MatrixRecord) == 36, "nine 32-bit values");

// Classification, first match wins: 6 perspective (m02, m12 nonzero or
// m22 not 1.0), 5 linear + translation, 3 scale + translation,
// 1 translation, 4 linear, 2 scale, 0 identity.
typedef SInt16 MatrixType;
enum : SInt16 {
    kIdentityMatrixType = 0,
    kTranslateMatrixType = 1,
    kScaleMatrixType = 2,
    kScaleTranslateMatrixType = 3,
    kLinearMatrixType = 4,
    kLinearTranslateMatrixType = 5,
    kPerspectiveMatrixType = 6
};

void MatrixSetIdentity(MatrixRecord* m);
// r := a x b (a applied first); r may be a or b.
void FixedMatrixConcat(MatrixRecord* r, const MatrixRecord* a, const MatrixRecord* b);
// m := m x a (a applied after m).
void MatrixPostConcat(const MatrixRecord* a, MatrixRecord* m);
void MatrixTranslate(MatrixRecord* m, Fixed dx, Fixed dy);
// Scales by (sx, sy) about (cx, cy), after m.
void MatrixScale(MatrixRecord* m, Fixed sx, Fixed sy, Fixed cx, Fixed cy);
// Rotates by 16.16 degrees about (cx, cy), after m; a positive angle turns
// counter-clockwise on a raster whose y axis points down.
void MatrixRotate(MatrixRecord* m, Fixed degrees, Fixed cx, Fixed cy);
MatrixType MatrixGetType(const MatrixRecord* m);
// Maps count points in place.
void MatrixMapPoints(const MatrixRecord* m, FixedPoint* points, SInt32 count);
bool MatrixEqual(const MatrixRecord* a, const MatrixRecord* b);
// dst := the inverse of src; false when src is singular (then an affine
// dst is zero with m22 = 1.0, a perspective dst is left as it was).
bool MatrixInvert(const MatrixRecord* src, MatrixRecord* dst);

ZKT_END_NAMESPACE
