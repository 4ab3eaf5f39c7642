/*
 * Checks the rotations that carry a sphere's texture directions onto the coordinate axes. Apply
 * multiplies vectors by the matrix in double, and the tests look at where the reference vectors
 * land instead of comparing every entry with a second derivation. AlignToAxes is tried alone
 * first, then through the SphereMatrix constructor, which starts from an orientation, a centre and
 * the texture size.
 */
#include "render/sphere/SphereMatrix.h"

#include "SphereScene.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using spheretest::D3;
using spheretest::Dot;
using spheretest::FromV;

namespace {

// The matrix's upper 3 x 3 applied to a row vector, in double.
D3 Apply(const Matrix4& m, D3 v) {
    // Vectors are rows multiplied from the left, so row i of the matrix is the image of axis i.
    // Row 3, the translation, is left out and has to be added by the caller.
    auto e = [&](int i, int j) { return double(m.GetToWorld(i, j)); };
    return {v.x * e(0, 0) + v.y * e(1, 0) + v.z * e(2, 0),
            v.x * e(0, 1) + v.y * e(1, 1) + v.z * e(2, 1),
            v.x * e(0, 2) + v.y * e(1, 2) + v.z * e(2, 2)};
}

void ExpectMatrix(const Matrix4& m, const double expected[3][3], const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected[i][j], m.GetToWorld(i, j), 1e-5) << what << " " << i << j;
}

TEST(SphereMatrix, AlignToAxesOfTheAxesThemselves) {
    TestHost host;
    SphereMatrix m{Matrix4(&host)};
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The first argument is a, which goes to the upper half of the xy plane, and the second is b,
    // which goes to +x. Their lengths of 5 and 3 must not affect the rotation.
    m.AlignToAxes(Vector3(0, 5, 0), Vector3(3, 0, 0));
    ExpectMatrix(m, identity, "b on +x, a on +y");
    const double halfTurnZ[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    m.AlignToAxes(Vector3(0, -5, 0), Vector3(-3, 0, 0));
    ExpectMatrix(m, halfTurnZ, "b on -x, a on -y");
}

TEST(SphereMatrix, AlignToAxesBringsBOntoXAndAIntoTheUpperXYPlane) {
    TestHost host;
    SphereMatrix m{Matrix4(&host)};
    const struct {
        Vector3 a, b;
    } cases[] = {
        {{1, 2, 3}, {4, -1, 0.5f}},
        {{-2, 0.5f, -1}, {-1, -3, 2}},
        {{0, 0, 4}, {0, 2, 0}},
        {{3, -1, 0}, {0, 0, -5}},
    };
    for (const auto& c : cases) {
        // One matrix serves all the cases, so each call has to replace the previous rotation and
        // not add to it.
        m.AlignToAxes(c.a, c.b);
        const D3 b = Apply(m, FromV(c.b)), a = Apply(m, FromV(c.a));
        const double lb = std::sqrt(Dot(FromV(c.b), FromV(c.b)));
        // b keeps its length along x. In the first case |b| is sqrt(17.25), about 4.15, and a,
        // which is not perpendicular to b, lands near (0.84, 3.65, 0).
        EXPECT_NEAR(lb, b.x, 1e-4 * lb);
        EXPECT_NEAR(0, b.y, 1e-4 * lb);
        EXPECT_NEAR(0, b.z, 1e-4 * lb);
        // A zero z alone would also allow a half turn about x; the sign of y settles which one is
        // meant.
        EXPECT_GT(a.y, 0);
        EXPECT_NEAR(0, a.z, 1e-4 * std::sqrt(Dot(FromV(c.a), FromV(c.a))));
        // A rotation: orthonormal rows.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const D3 ri{m.GetToWorld(i, 0), m.GetToWorld(i, 1), m.GetToWorld(i, 2)};
                const D3 rj{m.GetToWorld(j, 0), m.GetToWorld(j, 1), m.GetToWorld(j, 2)};
                EXPECT_NEAR(i == j ? 1.0 : 0.0, Dot(ri, rj), 1e-5);
            }
    }
}

TEST(SphereMatrix, TextureFrameFromTheSphereAndItsOrientation) {
    TestHost host;
    const Matrix4 orientation(&host, 25, -40, 15, ShortRect(0, 0, 48, 64));
    const Vector3 centre(30, 20, 10);
    const float r = 12, w = 32, h = 24;
    for (bool around : {true, false}) {
        SCOPED_TRACE(around ? "around" : "not around");
        const SphereMatrix m(orientation, centre, r, w, h, around);
        // The texture's reference directions from the orientation in double.
        auto point = [&](D3 p) {
            // Adds the translation row and subtracts the centre, giving positions relative to the
            // sphere, as the rotation is about its centre.
            return D3{Apply(orientation, p).x + orientation.GetToWorld(3, 0) - centre.x,
                      Apply(orientation, p).y + orientation.GetToWorld(3, 1) - centre.y,
                      Apply(orientation, p).z + orientation.GetToWorld(3, 2) - centre.z};
        };
        // In texture coordinates k is (32, 24), p is (32, 0) and q is (64, 24), so toP runs along
        // -y and toQ along +x. The points a and b lie 12, the radius, from k in those directions.
        const D3 k = point({w, h, 0}), p = point({w, 0, 0}), q = point({2 * w, h, 0});
        const D3 toP = spheretest::Sub(p, k), toQ = spheretest::Sub(q, k);
        const D3 a = spheretest::Add(k, spheretest::Mul(toP, r / std::sqrt(Dot(toP, toP))));
        const D3 b = spheretest::Add(k, spheretest::Mul(toQ, r / std::sqrt(Dot(toQ, toQ))));
        const D3 ra = Apply(m, a), rb = Apply(m, b);
        const double lb = std::sqrt(Dot(b, b));
        if (around) {
            EXPECT_NEAR(lb, rb.x, 1e-3 * lb);
            EXPECT_NEAR(0, rb.z, 1e-3 * lb);
            EXPECT_NEAR(0, ra.z, 1e-3 * lb);
        } else {
            // The extra -90 degrees about y take +x onto +z.
            EXPECT_NEAR(lb, rb.z, 1e-3 * lb);
            EXPECT_NEAR(0, rb.x, 1e-3 * lb);
            EXPECT_NEAR(0, ra.x, 1e-3 * lb);
        }
        // Holds in both cases, since a turn about y leaves the y coordinate unchanged.
        EXPECT_NEAR(0, rb.y, 1e-3 * lb);
        EXPECT_GT(ra.y, 0);
        // The orientation it was built from is kept as it was.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(orientation.GetToWorld(i, j), m.GetOrientation().GetToWorld(i, j));
    }
}

} // namespace
