#include "support/RS3dMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

void ExpectMatrix(const m33f& expected, const m33f& actual, float eps = 1e-6f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected[i][j], actual[i][j], eps) << "element " << i << ", " << j;
}

void ExpectP3(const p3f& v, float x, float y, float z, float eps = 1e-3f) {
    EXPECT_NEAR(x, v.x, eps);
    EXPECT_NEAR(y, v.y, eps);
    EXPECT_NEAR(z, v.z, eps);
}

TEST(RS3dRotation, ClampRad) {
    const float twopi = RS3dMath::twopi;
    struct Case {
        float in, out;
    };
    const Case cases[] = {
        {-RS3dMath::halfpi, RS3dMath::onehalfpi},
        {7.0f, 7.0f - twopi},
        {6.28315f, 0},
        {0.00005f, 0},
        {-0.00005f, 0},
        {1.0f, 1.0f},
        {-1.0f, -1.0f + twopi},
        {RS3dMath::pi + 0.00009f, RS3dMath::pi},
        {RS3dMath::halfpi - 0.00009f, RS3dMath::halfpi},
        {3 * twopi + 1, std::fmod(3 * twopi + 1, twopi)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, RS3dMath::clamp_rad(c.in)) << c.in;
    // Far below zero the wrap still ends inside one turn.
    const float far = RS3dMath::clamp_rad(-1e9f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, twopi);
    EXPECT_TRUE(std::isnan(RS3dMath::clamp_rad(-INFINITY)));
}

TEST(RS3dRotation, ClampDeg) {
    struct Case {
        float in, out;
        int turns;
    };
    const Case cases[] = {
        {370, 10, 360},     {-10, 350, -360},   {-360, 0, -720},      {720, 0, 720},
        {359.99995f, 0, 0}, {90.00005f, 90, 0}, {269.99995f, 270, 0}, {-180, 180, -360},
        {45, 45, 0},        {-725, 355, -1080},
    };
    for (const Case& c : cases) {
        float v = c.in;
        EXPECT_EQ(c.turns, RS3dMath::clamp_deg(v)) << c.in;
        EXPECT_EQ(c.out, v) << c.in;
    }
    p3f a(370.0f, -10.0f, 45.0f);
    const p3f turns = a.clamp_deg();
    ExpectP3(a, 10, 350, 45, 0);
    ExpectP3(turns, 360, -360, 0, 0);
    EXPECT_EQ(0u, turns.pad);
}

TEST(RS3dRotation, OctaveAndDistance) {
    p3f a(350.0f, 10.0f, 180.0f);
    a.pad = 3;
    const p3f moved = a.closest_deg_octave(p3f());
    ExpectP3(moved, -10, 10, 180, 0);
    EXPECT_EQ(3u, moved.pad);
    // At most one turn per axis.
    ExpectP3(p3f(0.0f, 0.0f, 0.0f).closest_deg_octave(p3f(1000.0f, -1000.0f, 180.0f)), 360, -360, 0,
             0);
    EXPECT_EQ(400.0f, p3f(350.0f, 0.0f, 0.0f).euler_distance_sq(p3f(10.0f, 0.0f, 0.0f)));
    EXPECT_EQ(3 * 180.0f * 180.0f,
              p3f(0.0f, 0.0f, 0.0f).euler_distance_sq(p3f(180.0f, 180.0f, 180.0f)));
}

TEST(RS3dRotation, ElementaryRotations) {
    // Rx turns y toward +z, Ry turns x toward +z, Rz turns x toward +y.
    ExpectP3(p3f(0.0f, 1.0f, 0.0f) * m33f::angle(90.0f, 0.0f, 0.0f, 0), 0, 0, 1, 1e-6f);
    ExpectP3(p3f(1.0f, 0.0f, 0.0f) * m33f::angle(0.0f, 90.0f, 0.0f, 0), 0, 0, 1, 1e-6f);
    ExpectP3(p3f(1.0f, 0.0f, 0.0f) * m33f::angle(0.0f, 0.0f, 90.0f, 0), 0, 1, 0, 1e-6f);

    const m33f rx = m33f::angle(30.0f, 0.0f, 0.0f, 0), ry = m33f::angle(0.0f, 40.0f, 0.0f, 0),
               rz = m33f::angle(0.0f, 0.0f, 50.0f, 0);
    const m33f orders[6] = {rx * ry * rz, rz * rx * ry, ry * rz * rx,
                            rx * rz * ry, rz * ry * rx, ry * rx * rz};
    for (UInt32 order = 0; order < 6; ++order) {
        SCOPED_TRACE(order);
        ExpectMatrix(orders[order], m33f::angle(p3f(30.0f, 40.0f, 50.0f), order));
        ExpectMatrix(orders[order], m33f(30.0, 40.0, 50.0, order));
        EXPECT_EQ(0u, m33f::angle(30.0f, 40.0f, 50.0f, order)[1].pad);
    }
    ExpectMatrix(m33f(), m33f::angle(30.0f, 40.0f, 50.0f, 6));
}

TEST(RS3dRotation, AxisAngle) {
    for (UInt32 order = 0; order < 6; ++order)
        ExpectMatrix(m33f::angle(90.0f, 0.0f, 0.0f, order),
                     m33f::axangle(p3f(1.0f, 0.0f, 0.0f), 90));
    ExpectMatrix(m33f(), m33f::axangle(p3f(0.3f, -2.0f, 1.0f), 0));
    // About y it turns the other way from Ry; the axis need not be unit.
    ExpectMatrix(m33f::angle(0.0f, -35.0f, 0.0f, 0), m33f::axangle(p3f(0.0f, 4.0f, 0.0f), 35));
    const m33f r = m33f::axangle(p3f(1.0f, 1.0f, 1.0f), 120);
    ExpectP3(p3f(1.0f, 0.0f, 0.0f) * r, 0, 1, 0, 1e-5f);
}

TEST(RS3dRotation, ClosestEulerOrder0) {
    const m33f m = m33f::angle(30.0f, 40.0f, 50.0f, 0);
    ExpectP3(m.to_closest_euler(p3f(30.0f, 40.0f, 50.0f), 0), 30, 40, 50);
    ExpectP3(m.to_closest_euler(p3f(), 0), 30, 40, 50);
    ExpectP3(m.to_closest_euler(p3f(200.0f, 140.0f, 230.0f), 0), 210, 140, 230);
    ExpectP3(m.to_closest_euler(p3f(390.0f, 400.0f, 410.0f), 0), 390, 400, 410);
    EXPECT_EQ(0u, m.to_closest_euler(p3f(), 0).pad);

    // Middle angle 0.
    const m33f flat = m33f::angle(10.0f, 0.0f, 20.0f, 0);
    ExpectP3(flat.to_closest_euler(p3f(10.0f, 0.0f, 20.0f), 0), 10, 0, 20);
    ExpectP3(flat.to_closest_euler(p3f(190.0f, 180.0f, 200.0f), 0), 190, 180, 200);
}

// Every order finds the angles that built the matrix when they are the
// reference, and its answer rebuilds the matrix from any reference.
TEST(RS3dRotation, ClosestEulerEveryOrder) {
    const p3f angles[] = {p3f(30.0f, 40.0f, 50.0f), p3f(-20.0f, 10.0f, 170.0f),
                          p3f(100.0f, -60.0f, 5.0f), p3f(15.0f, 0.0f, -25.0f),
                          p3f(0.0f, 0.0f, 0.0f)};
    for (UInt32 order = 0; order < 6; ++order) {
        for (const p3f& a : angles) {
            SCOPED_TRACE(testing::Message()
                         << "order " << order << " angles " << a.x << ", " << a.y << ", " << a.z);
            const m33f m = m33f::angle(a, order);
            ExpectP3(m.to_closest_euler(a, order), a.x, a.y, a.z);
            ExpectMatrix(
                m, m33f::angle(m.to_closest_euler(p3f(300.0f, 7.0f, -90.0f), order), order), 2e-4f);
        }
    }
}

TEST(RS3dRotation, ClosestEulerMiddleElementJustBeyondOne) {
    // Rounding can push the middle element of a quarter turn past 1: the
    // middle angle is still the quarter turn.
    for (float v : {-1.0000001f, -1.0f}) {
        m33f m = m33f::angle(30.0f, 90.0f, 50.0f, 0);
        m.row[0].z = v;
        EXPECT_NEAR(90, m.to_closest_euler(p3f(30.0f, 90.0f, 50.0f), 0).y, 1e-3) << v;
    }
}

TEST(RS3dRotation, ClosestEulerWithoutAChosenCandidate) {
    // An unknown order gives eight (0, 0, 0) candidates, every one exactly
    // 180 degrees from this reference on each axis: the first is taken.
    const p3f r = m33f().to_closest_euler(p3f(180.0f, 180.0f, 180.0f), 7);
    ExpectP3(r, 0, 0, 0, 0);
    ExpectP3(m33f().to_closest_euler(p3f(10.0f, 350.0f, 0.0f), 9), 0, 360, 0, 0);

    // Non-finite elements give non-finite angles and no distance to choose
    // by: the first candidate again.
    const m33f bad(NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN);
    for (UInt32 order = 0; order < 6; ++order) {
        const p3f n = bad.to_closest_euler(p3f(), order);
        EXPECT_TRUE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z)) << order;
    }
}

} // namespace
