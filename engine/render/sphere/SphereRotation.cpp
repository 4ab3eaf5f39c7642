/*
 * Keeps a 3 x 3 rotation twice, as floats for composing turns and as 16.16 integers for
 * transforming points. The Rotate methods and SetIdentity change only the floats, so UpdateFixed
 * must follow before the Transform methods see the change; the constructors and SetFromMatrix do
 * this themselves. Points are row vectors multiplied from the left, and the three special
 * transforms leave out terms for matrices with one known row.
 */
#include "SphereRotation.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "image/Matrix4.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

void CosSin(float degrees, float& c, float& s) {
    const long double a = static_cast<long double>(floatPi) * degrees / 180.0L;
    c = static_cast<float>(std::cos(a));
    s = static_cast<float>(std::sin(a));
}

// Sums of terms wrap as the 32-bit adds they stand for.
SInt32 Add(SInt32 a, SInt32 b) {
    return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}

} // namespace

SphereRotation::SphereRotation() {
    SetIdentity();
    UpdateFixed();
}

// Each turn multiplies on the right, so a point is turned about x first, then y, then z; another
// order gives another rotation.
SphereRotation::SphereRotation(float angleX, float angleY, float angleZ) {
    SetIdentity();
    RotateX(angleX);
    RotateY(angleY);
    RotateZ(angleZ);
    UpdateFixed();
}

void SphereRotation::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fMatrix[r][c] = r == c ? 1.0f : 0.0f;
}

// Columns i and j of every row turn by (c, s): (c a - s b, s a + c b).
void SphereRotation::Turn(int i, int j, float c, float s) {
    for (auto& row : fMatrix) {
        const float a = row[i], b = row[j];
        row[i] = c * a - s * b;
        row[j] = s * a + c * b;
    }
}

void SphereRotation::RotateX(float degrees) {
    float c, s;
    CosSin(degrees, c, s);
    Turn(1, 2, c, s);
}

void SphereRotation::RotateY(float degrees) {
    float c, s;
    CosSin(degrees, c, s);
    // The sine is negated because the columns are passed as (0, 2) while the cyclic order is z, x:
    // 90 degrees takes +z to +x.
    Turn(0, 2, c, -s);
}

void SphereRotation::RotateZ(float degrees) {
    float c, s;
    CosSin(degrees, c, s);
    Turn(0, 1, c, s);
}

void SphereRotation::UpdateFixed() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fFixed[r][c] = RoundHalfUpToSInt32(static_cast<long double>(fMatrix[r][c]) * 65536.0L);
}

void SphereRotation::SetFromMatrix(const Matrix4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fMatrix[r][c] = m.GetToWorld(r, c);
    UpdateFixed();
}

SInt32 SphereRotation::FixedTerm(SInt32 f, SInt32 v) {
    // Below 8.0 in size the product is formed in 64-bit integers, with 16 bits shifted out in two
    // steps: 1.0 times 2.0 is (4096 * 131072) >> 12 = 131072. Larger values go through float and
    // keep only its precision.
    if (v > -0x80000 && v < 0x80000)
        return static_cast<SInt32>((static_cast<SInt64>(f >> 4) * v) >> 12);
    return TruncToSInt32(static_cast<float>(f) * (static_cast<float>(v) / 65536.0f));
}

void SphereRotation::Transform(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const {
    const SInt32 v[3] = {x, y, z};
    SInt32 r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = Add(Add(FixedTerm(fFixed[0][c], v[0]), FixedTerm(fFixed[1][c], v[1])),
                   FixedTerm(fFixed[2][c], v[2]));
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

SInt32 SphereRotation::TwoTerms(int ra, int ca, SInt32 a, int rb, int cb, SInt32 b) const {
    return Add(FixedTerm(fFixed[ra][ca], a), FixedTerm(fFixed[rb][cb], b));
}

// Stands in for Transform only when row 1 is (0, 0, 1), so that y passes straight into the third
// coordinate.
void SphereRotation::TransformKeepY(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const {
    const SInt32 a = TwoTerms(0, 0, x, 2, 0, z), b = TwoTerms(0, 1, x, 2, 1, z);
    out[0] = a;
    out[1] = b;
    out[2] = y;
}

// The same shortcut for a row 0 of (0, 1, 0): x becomes the second coordinate.
void SphereRotation::TransformKeepX(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const {
    const SInt32 a = TwoTerms(1, 0, y, 2, 0, z), c = TwoTerms(1, 2, y, 2, 2, z);
    out[0] = a;
    out[1] = x;
    out[2] = c;
}

void SphereRotation::TransformNegateX(SInt32 out[3], SInt32 x, SInt32 y, SInt32 z) const {
    const SInt32 b = TwoTerms(1, 1, y, 2, 1, z), c = TwoTerms(1, 2, y, 2, 2, z);
    // Fits a row 0 of (-1, 0, 0). Negating as unsigned lets the smallest integer wrap to itself
    // instead of overflowing.
    out[0] = static_cast<SInt32>(0u - static_cast<UInt32>(x));
    out[1] = b;
    out[2] = c;
}

ZKT_END_NAMESPACE
