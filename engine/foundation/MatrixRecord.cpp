/*
 * Builds, combines, classifies, inverts and applies 3x3 fixed-point transforms. Translation,
 * scaling and rotation each make a small matrix and append it through one concatenation routine,
 * which multiplies into a temporary so that the result may overwrite an operand. Affine work stays
 * in integers, while concatenating or mapping with perspective goes through doubles. The
 * classification decides which route concatenation and inversion take.
 */
#include "MatrixRecord.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// Sums and differences that wrap in 32 bits.
SInt32 Add(SInt32 a, SInt32 b) {
    // Unsigned arithmetic is used because signed overflow is undefined in C++.
    return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}
SInt32 Sub(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}
SInt32 Neg(SInt32 a) {
    return static_cast<SInt32>(0u - static_cast<UInt32>(a));
}

SInt64 ShiftUp(SInt64 v, int k) {
    // Shifting as unsigned avoids a left shift of a negative value, which is undefined before
    // C++20.
    return static_cast<SInt64>(static_cast<UInt64>(v) << k);
}

// r must be a separate record, since the affine loop writes entries while still reading a and b.
void Concat(MatrixRecord& r, const MatrixRecord& a, const MatrixRecord& b) {
    const SInt32(*A)[3] = a.matrix;
    const SInt32(*B)[3] = b.matrix;
    if (MatrixGetType(&a) == kPerspectiveMatrixType ||
        MatrixGetType(&b) == kPerspectiveMatrixType) {
        double x[3][3], y[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                x[i][j] = A[i][j] * invFixed1;
                y[i][j] = B[i][j] * invFixed1;
            }
        for (int i = 0; i < 2; ++i) {
            x[i][2] = A[i][2] * invFract1;
            y[i][2] = B[i][2] * invFract1;
        }
        // The corners count as exactly 1.
        x[2][2] = y[2][2] = 1.0;
        // The product's corner entry. Dividing the other entries by it brings the corner back to
        // 1, which leaves the mapping unchanged because a point is divided by its weight anyway.
        const double w = x[2][0] * y[0][2] + x[2][1] * y[1][2] + 1.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 2 && j == 2)
                    continue;
                const double v = (x[i][0] * y[0][j] + x[i][1] * y[1][j] + x[i][2] * y[2][j]) / w;
                // Column 2 is stored as 2.30 and the others as 16.16, hence the two conversions.
                r.matrix[i][j] = j == 2 ? DoubleToFract(v) : DoubleToFixed(v);
            }
        r.matrix[2][2] = kFract1;
        return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            SInt32 v = Add(FixedMultiply(A[i][0], B[0][j]), FixedMultiply(A[i][1], B[1][j]));
            // Column 2 of an affine matrix is 0, 0, 1, so only the translation row picks up B's
            // translation.
            if (i == 2)
                v = Add(v, B[2][j]);
            r.matrix[i][j] = v;
        }
    r.matrix[0][2] = r.matrix[1][2] = 0;
    r.matrix[2][2] = kFract1;
}

} // namespace

void MatrixSetIdentity(MatrixRecord* m) {
    std::memset(m, 0, sizeof *m);
    m->matrix[0][0] = m->matrix[1][1] = kFixed1;
    m->matrix[2][2] = kFract1;
}

void FixedMatrixConcat(MatrixRecord* r, const MatrixRecord* a, const MatrixRecord* b) {
    MatrixRecord t;
    Concat(t, *a, *b);
    *r = t;
}

void MatrixPostConcat(const MatrixRecord* a, MatrixRecord* m) {
    FixedMatrixConcat(m, m, a);
}

void MatrixTranslate(MatrixRecord* m, Fixed dx, Fixed dy) {
    MatrixRecord t;
    MatrixSetIdentity(&t);
    t.matrix[2][0] = dx;
    t.matrix[2][1] = dy;
    FixedMatrixConcat(m, m, &t);
}

void MatrixScale(MatrixRecord* m, Fixed sx, Fixed sy, Fixed cx, Fixed cy) {
    MatrixRecord s;
    MatrixSetIdentity(&s);
    s.matrix[0][0] = sx;
    s.matrix[1][1] = sy;
    // Keeps the centre in place: with sx = 2 and cx = 10 the offset is -10, so x = 10 stays at 10
    // and x = 12 goes to 14.
    s.matrix[2][0] = Sub(cx, FixedMultiply(sx, cx));
    s.matrix[2][1] = Sub(cy, FixedMultiply(sy, cy));
    FixedMatrixConcat(m, m, &s);
}

void MatrixRotate(MatrixRecord* m, Fixed degrees, Fixed cx, Fixed cy) {
    // 0xB40000 is 180.0 in 16.16, so this turns degrees into 16.16 radians. The product is formed
    // in 64 bits because it soon exceeds 32.
    const SInt32 angle = Divide64By32(Multiply32To64(degrees, kFixedPi), 0xB40000);
    const Fract c = FractCos(angle), s = FractSin(angle);
    MatrixRecord r;
    MatrixSetIdentity(&r);
    // Goes from 2.30 to 16.16 by dropping 14 bits; adding 0x2000, half of the last kept unit,
    // rounds to nearest. 0x40000000 becomes 0x10000.
    r.matrix[0][0] = r.matrix[1][1] = (c + 0x2000) >> 14;
    r.matrix[1][0] = (s + 0x2000) >> 14;
    r.matrix[0][1] = Neg(r.matrix[1][0]);
    // c >= -0x3FFFFFFF (conversion truncates toward zero): 1 - c fits.
    const Fract oneMinusC = kFract1 - c;
    // The translation that maps (cx, cy) onto itself. It uses the 2.30 sine and cosine, not the
    // rounded matrix entries, to keep more precision.
    r.matrix[2][0] = Sub(FractMultiply(cx, oneMinusC), FractMultiply(cy, s));
    r.matrix[2][1] = Add(FractMultiply(cy, oneMinusC), FractMultiply(cx, s));
    FixedMatrixConcat(m, m, &r);
}

// Entries are compared exactly, so a scale one unit away from 1.0 already counts as scaling.
// Concat and MatrixInvert rely on the perspective answer to choose their arithmetic.
MatrixType MatrixGetType(const MatrixRecord* m) {
    const SInt32(*M)[3] = m->matrix;
    if (M[0][2] != 0 || M[1][2] != 0 || M[2][2] != kFract1)
        return kPerspectiveMatrixType;
    const bool translates = M[2][0] != 0 || M[2][1] != 0;
    const bool linear = M[0][1] != 0 || M[1][0] != 0;
    const bool scales = M[0][0] != kFixed1 || M[1][1] != kFixed1;
    if (translates)
        return linear   ? kLinearTranslateMatrixType
               : scales ? kScaleTranslateMatrixType
                        : kTranslateMatrixType;
    if (linear)
        return kLinearMatrixType;
    return scales ? kScaleMatrixType : kIdentityMatrixType;
}

void MatrixMapPoints(const MatrixRecord* m, FixedPoint* points, SInt32 count) {
    const SInt32(*M)[3] = m->matrix;
    if (M[0][2] == 0 && M[1][2] == 0) {
        for (SInt32 i = 0; i < count; ++i) {
            // Both coordinates are read first because the new x is stored before y is computed.
            const Fixed x = points[i].x, y = points[i].y;
            points[i].x = Add(Add(FixedMultiply(x, M[0][0]), FixedMultiply(y, M[1][0])), M[2][0]);
            points[i].y = Add(Add(FixedMultiply(x, M[0][1]), FixedMultiply(y, M[1][1])), M[2][1]);
        }
        return;
    }
    const double m00 = M[0][0] * invFixed1, m01 = M[0][1] * invFixed1;
    const double m10 = M[1][0] * invFixed1, m11 = M[1][1] * invFixed1;
    const double m20 = M[2][0] * invFixed1, m21 = M[2][1] * invFixed1;
    const double m02 = M[0][2] * invFract1, m12 = M[1][2] * invFract1, m22 = M[2][2] * invFract1;
    for (SInt32 i = 0; i < count; ++i) {
        const double x = points[i].x * invFixed1, y = points[i].y * invFixed1;
        // w = 0 saturates in the conversion.
        const double w = x * m02 + y * m12 + m22;
        points[i].x = DoubleToFixed((x * m00 + y * m10 + m20) / w);
        points[i].y = DoubleToFixed((x * m01 + y * m11 + m21) / w);
    }
}

bool MatrixEqual(const MatrixRecord* a, const MatrixRecord* b) {
    // A byte comparison is exact here because the array holds only 32-bit integers with no
    // padding. Matrices that differ by one unit are unequal.
    return std::memcmp(a->matrix, b->matrix, sizeof a->matrix) == 0;
}

// Results are built in a local record and stored after the last read of src, so dst may be the
// same record.
bool MatrixInvert(const MatrixRecord* src, MatrixRecord* dst) {
    const MatrixType type = MatrixGetType(src);
    const SInt32(*M)[3] = src->matrix;
    if (type == kIdentityMatrixType) {
        MatrixSetIdentity(dst);
        return true;
    }
    if (type != kPerspectiveMatrixType) {
        // A product of two 16.16 values has 32 fraction bits, and the determinant is kept at that
        // full precision.
        SInt64 det = Multiply32To64(M[0][0], M[1][1]);
        Subtract64(det, Multiply32To64(M[0][1], M[1][0]));
        MatrixRecord r;
        std::memset(&r, 0, sizeof r);
        r.matrix[2][2] = kFract1;
        if (det == 0) {
            *dst = r;
            return false;
        }
        // Shifting by 32 gives 48 fraction bits, and dividing by the determinant's 32 leaves 16.
        // For a horizontal scale of 2, 2^48 / 2^33 is 0x8000, or 0.5.
        r.matrix[0][0] = Divide64By64(ShiftUp(M[1][1], 32), det);
        r.matrix[0][1] = Neg(Divide64By64(ShiftUp(M[0][1], 32), det));
        r.matrix[1][0] = Neg(Divide64By64(ShiftUp(M[1][0], 32), det));
        r.matrix[1][1] = Divide64By64(ShiftUp(M[0][0], 32), det);
        // The translation terms are already products with 32 fraction bits, so a shift of 16
        // reaches the same 48. For a pure translation the result is simply the negated offset.
        SInt64 t1 = Multiply32To64(M[2][1], M[1][0]);
        Subtract64(t1, Multiply32To64(M[2][0], M[1][1]));
        SInt64 t2 = Multiply32To64(M[2][0], M[0][1]);
        Subtract64(t2, Multiply32To64(M[2][1], M[0][0]));
        r.matrix[2][0] = Divide64By64(ShiftUp(t1, 16), det);
        r.matrix[2][1] = Divide64By64(ShiftUp(t2, 16), det);
        *dst = r;
        return true;
    }
    // This is the corner entry of the adjugate. Dividing the rest by it makes the inverse's corner
    // 1.0, so it has to be nonzero.
    const SInt32 d = Sub(FixedMultiply(M[0][0], M[1][1]), FixedMultiply(M[0][1], M[1][0]));
    if (d == 0)
        return false;
    MatrixRecord r;
    // Each numerator is a cofactor with m22 taken as 1. Multiplying a 2.30 weight by a 16.16 entry
    // gives 16.16, so the terms can be subtracted directly.
    r.matrix[0][0] = FixedDiv(Sub(M[1][1], FractMultiply(M[1][2], M[2][1])), d);
    r.matrix[0][1] = FixedDiv(Sub(FractMultiply(M[0][2], M[2][1]), M[0][1]), d);
    r.matrix[1][0] = FixedDiv(Sub(FractMultiply(M[1][2], M[2][0]), M[1][0]), d);
    r.matrix[1][1] = FixedDiv(Sub(M[0][0], FractMultiply(M[0][2], M[2][0])), d);
    r.matrix[2][0] =
        FixedDiv(Sub(FixedMultiply(M[1][0], M[2][1]), FixedMultiply(M[1][1], M[2][0])), d);
    r.matrix[2][1] =
        FixedDiv(Sub(FixedMultiply(M[2][0], M[0][1]), FixedMultiply(M[2][1], M[0][0])), d);
    // The numerator and d are both 16.16; FractDiv produces the 2.30 quotient that column 2 needs.
    r.matrix[0][2] =
        FractDiv(Sub(FractMultiply(M[1][2], M[0][1]), FractMultiply(M[0][2], M[1][1])), d);
    r.matrix[1][2] =
        FractDiv(Sub(FractMultiply(M[0][2], M[1][0]), FractMultiply(M[1][2], M[0][0])), d);
    r.matrix[2][2] = kFract1;
    *dst = r;
    return true;
}

ZKT_END_NAMESPACE
