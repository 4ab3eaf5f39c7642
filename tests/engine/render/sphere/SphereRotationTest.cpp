#include "image/Matrix4.h"
#include "render/sphere/SphereRotation.h"

#include "SphereScene.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using spheretest::kPi;

namespace {

// The rotation's 16.16 entries, each worked out in double precision from
// the composed textbook rotations (row-vector convention, post-multiplied).
void Reference(double ax, double ay, double az, double m[3][3]) {
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto rotate = [&](int i, int j, double degrees, bool flip) {
        const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
        for (auto& row : r) {
            const double a = row[i], b = row[j];
            row[i] = flip ? c * a + s * b : c * a - s * b;
            row[j] = flip ? c * b - s * a : s * a + c * b;
        }
    };
    rotate(1, 2, ax, false);
    rotate(0, 2, ay, true);
    rotate(0, 1, az, false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = r[i][j];
}

TEST(SphereRotation, IdentityKeepsEveryInput) {
    const SphereRotation rotation(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(i == j ? 65536 : 0, rotation.Fixed(i, j));
    // Both the integer and the float path.
    for (SInt32 v : {0, 1, -1, 0x7FFFF, -0x7FFFF, 0x80000, -0x80000, 0x40000000}) {
        SInt32 out[3];
        rotation.Transform(out, v, -v, v / 2);
        EXPECT_EQ(v, out[0]);
        EXPECT_EQ(-v, out[1]);
        EXPECT_EQ(v / 2, out[2]);
    }
}

TEST(SphereRotation, QuarterTurnsPermuteTheAxes) {
    const SphereRotation rotation(90, 0, 90);
    // The near-zero cosines leave no trace in 16.16.
    const int expected[3][3] = {{0, 65536, 0}, {0, 0, 65536}, {65536, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(expected[i][j], rotation.Fixed(i, j)) << i << ", " << j;
    SInt32 out[3];
    rotation.Transform(out, 256, 512, 768);
    EXPECT_EQ(768, out[0]);
    EXPECT_EQ(256, out[1]);
    EXPECT_EQ(512, out[2]);
}

TEST(SphereRotation, ArbitraryAnglesAgreeWithTheTextbookRotation) {
    const struct { float x, y, z; } cases[] = {{30, -45, 60}, {-120, 10, 200}, {5, 85, -33}};
    for (const auto& c : cases) {
        const SphereRotation rotation(c.x, c.y, c.z);
        double m[3][3];
        Reference(c.x, c.y, c.z, m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m[i][j], rotation.Value(i, j), 1e-6);
                // + 0.5 then toward zero: up to 1.5 below for negative values.
                EXPECT_NEAR(m[i][j] * 65536, rotation.Fixed(i, j), 1.5);
            }
        // A 24.8 vector of 100 pixels: each of the three terms drops the low
        // four bits of its entry.
        const SInt32 v[3] = {25600, -12800, 6400};
        SInt32 out[3];
        rotation.Transform(out, v[0], v[1], v[2]);
        for (int j = 0; j < 3; ++j) {
            const double exact = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
            EXPECT_NEAR(exact, out[j], 3 * (25600.0 / 4096 + 2)) << j;
        }
    }
}

TEST(SphereRotation, LargeInputsTakeTheFloatProduct) {
    // f = 0x12345 (about 1.14): below 0x80000 the term is ((f >> 4) v) >> 12,
    // from 0x80000 on it is f (v / 65536) truncated.
    const SInt32 f = 0x12345;
    const struct {
        SInt32 v;
        SInt32 expected;
    } cases[] = {
        {0x7FFFF, SInt32((SInt64(f >> 4) * 0x7FFFF) >> 12)},
        {-0x7FFFF, SInt32((SInt64(f >> 4) * -0x7FFFF) >> 12)},
        {0x80000, SInt32(double(f) * 8.0)},
        {-0x80000, SInt32(-double(f) * 8.0)},
        {0x40000000, SInt32(double(f) * 16384.0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SphereRotation::FixedTerm(f, c.v)) << c.v;
    // The two forms differ right at the switch: the integer form drops the
    // low four bits of f.
    EXPECT_NE(SphereRotation::FixedTerm(f, 0x80000), SInt32((SInt64(f >> 4) * 0x80000) >> 12));
}

TEST(SphereRotation, SparseFormsMatchTheFullProductForSingleAxisTurns) {
    const SInt32 x = 3000, y = -7000, z = 11000;
    SInt32 full[3], sparse[3];
    // y onto z, then a turn about z.
    const SphereRotation keepY(90, 0, 37);
    keepY.Transform(full, x, y, z);
    keepY.TransformKeepY(sparse, x, y, z);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(full[j], sparse[j]) << j;
    EXPECT_EQ(y, sparse[2]);
    // x onto y, then a turn about y.
    SphereRotation keepX;
    keepX.RotateZ(90);
    keepX.RotateY(-52);
    keepX.UpdateFixed();
    keepX.Transform(full, x, y, z);
    keepX.TransformKeepX(sparse, x, y, z);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(full[j], sparse[j]) << j;
    EXPECT_EQ(x, sparse[1]);
    SphereRotation flipped(180, 0, 0);
    flipped.RotateY(180);
    flipped.RotateX(25);
    flipped.UpdateFixed();
    flipped.Transform(full, x, y, z);
    flipped.TransformNegateX(sparse, x, y, z);
    EXPECT_EQ(-x, sparse[0]);
    EXPECT_EQ(full[1], sparse[1]);
    EXPECT_EQ(full[2], sparse[2]);
}

TEST(SphereRotation, SetFromMatrixCopiesTheUpperThreeByThree) {
    TestHost host;
    const Matrix4 m(&host, 20, -30, 40, ShortRect(0, 0, 48, 64));
    SphereRotation rotation;
    rotation.SetFromMatrix(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetToWorld(i, j), rotation.Value(i, j));
            EXPECT_EQ(SInt32(std::trunc(double(m.GetToWorld(i, j)) * 65536.0 + 0.5)),
                      rotation.Fixed(i, j));
        }
}

} // namespace
