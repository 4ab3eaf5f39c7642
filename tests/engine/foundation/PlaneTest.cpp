#include "foundation/Plane.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

void ExpectV3(const Vector3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(x, v.x);
    EXPECT_FLOAT_EQ(y, v.y);
    EXPECT_FLOAT_EQ(z, v.z);
}

Plane Ground() {
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    return Plane(p);
}

TEST(Plane, FromPoints) {
    const Vector3 p[4] = {Vector3(7, 8, 9), Vector3(0, 0, 5), Vector3(2, 0, 5), Vector3(0, 3, 5)};
    const Plane plane(p);
    ExpectV3(plane.point, 7, 8, 9);
    ExpectV3(plane.normal, 0, 0, 1);
    // Reversed orientation of the three points flips the normal.
    const Vector3 q[4] = {Vector3(), Vector3(0, 3, 5), Vector3(2, 0, 5), Vector3(0, 0, 5)};
    ExpectV3(Plane(q).normal, 0, 0, -1);
    // A tilted plane x + y + z = 1.
    const Vector3 t[4] = {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    const float k = 1 / std::sqrt(3.0f);
    ExpectV3(Plane(t).normal, k, k, k);
}

TEST(Plane, CollinearPointsFallBackToTheFirstTwo) {
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(3, 4, 0), Vector3(6, 8, 0), Vector3(9, 12, 0)};
    ExpectV3(Plane(p).normal, -0.8f, 0.6f, 0);
    // Nothing to fall back on: the normal stays zero.
    const Vector3 same[4] = {Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1),
                             Vector3(1, 1, 1)};
    ExpectV3(Plane(same).normal, 0, 0, 0);
}

TEST(Plane, ProjectionsAndCosines) {
    const Plane g = Ground();
    EXPECT_FLOAT_EQ(3, g.GetPerpProjection(Vector3(1, 2, 3)));
    Vector3 out;
    g.ProjectVector(Vector3(1, 2, 3), out);
    ExpectV3(out, 1, 2, 0);
    EXPECT_FLOAT_EQ(1, g.GetCosine(Vector3(0, 0, 5)));
    EXPECT_FLOAT_EQ(0, g.GetCosine(Vector3(5, 0, 0)));
    EXPECT_FLOAT_EQ(-0.6f, g.GetCosine(Vector3(4, 0, -3)));
    // A zero vector has no direction; it answers 0 rather than dividing by 0.
    EXPECT_EQ(0.0f, g.GetCosine(Vector3(0, 0, 0)));

    Vector3 a(0, 0, 2), b(2, 0, 0);
    EXPECT_FLOAT_EQ(0.5f, g.GetCosine(a, b));
    ExpectV3(a, 0, 0, 1);
    ExpectV3(b, 1, 0, 0);
    Vector3 zero, c(0, 0, -4);
    EXPECT_FLOAT_EQ(-0.5f, g.GetCosine(zero, c));
    ExpectV3(zero, 0, 0, 0);
    ExpectV3(c, 0, 0, -1);
}

TEST(Plane, Copies) {
    const Plane g = Ground();
    Plane copy(g);
    ExpectV3(copy.normal, 0, 0, 1);
    Plane assigned;
    ExpectV3(assigned.normal, 0, 0, 0);
    assigned = g;
    ExpectV3(assigned.normal, 0, 0, 1);
    EXPECT_EQ(24u, sizeof(Plane));
}

} // namespace
