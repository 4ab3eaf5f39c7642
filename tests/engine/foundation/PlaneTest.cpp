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

TEST(Plane, IdenticalPlanes) {
    const Plane g = Ground();
    struct Case {
        Vector3 point, normal;
        bool identical;
    } cases[] = {
        {Vector3(5, -3, 0), Vector3(0, 0, 1), true},     // same plane, other point
        {Vector3(0, 0, 0), Vector3(0, 0, -1), true},     // n and -n
        {Vector3(0, 0, 0.05f), Vector3(0, 0, 1), true},  // 0.05 apart
        {Vector3(0, 0, -0.2f), Vector3(0, 0, 1), false}, // 0.2 apart
        {Vector3(0, 0, 0), Vector3(0, 0.1f, 0.995f), false},
    };
    for (const Case& c : cases) {
        Plane other;
        other.point = c.point;
        other.normal = c.normal;
        EXPECT_EQ(c.identical, g.Identical(&other)) << c.point.z << " " << c.normal.y;
    }
    EXPECT_FLOAT_EQ(2.5f, g.DistanceToPoint(Vector3(1, 1, -2.5f)));
}

TEST(Plane, TwoPointsAndMatrixConstructors) {
    const Plane p(Vector3(1, 2, 3), Vector3(1, 2, 7));
    ExpectV3(p.point, 1, 2, 3);
    ExpectV3(p.normal, 0, 0, 1);
    // No length: the normal stays zero.
    ExpectV3(Plane(Vector3(1, 2, 3), Vector3(1, 2, 3)).normal, 0, 0, 0);
    // Collinear points that start at the reference point fall back on the
    // first corner lying apart from it.
    const Vector3 q[4] = {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(0, 4, 0)};
    ExpectV3(Plane(q).normal, -1, 0, 0);
}

TEST(Plane, LinesMeetThePlane) {
    const Plane g = Ground();
    // One point: true, out = a, and never between.
    Vector3 a(1, 2, 3), b(1, 2, 3), out;
    EXPECT_TRUE(g.IntersectWithLine(a, b, out));
    ExpectV3(out, 1, 2, 3);
    EXPECT_FALSE(g.BetweenPoints(a, b));

    // A segment crossing z = 0 at (2, 3, 0).
    Vector3 c(1, 2, 5), d(3, 4, -5);
    EXPECT_TRUE(g.BetweenPoints(c, d, out));
    ExpectV3(out, 2, 3, 0);
    // Ending on the plane: the products are 0 on every axis.
    Vector3 e(1, 2, 5), f(3, 4, 0);
    EXPECT_FALSE(g.BetweenPoints(e, f, out));
    ExpectV3(out, 3, 4, 0);
    // Both on one side.
    Vector3 h(1, 2, 5), i(3, 4, 1);
    EXPECT_FALSE(g.BetweenPoints(h, i));

    // Shared x values are moved apart by 0.0001 each, and the caller sees it.
    Vector3 j(2, 0, 4), k(2, 1, -4);
    EXPECT_FALSE(g.IntersectWithLine(j, k, out));
    EXPECT_EQ(2 + 0.0001f, j.x);
    EXPECT_EQ(2 - 0.0001f, k.x);
    EXPECT_NEAR(2, out.x, 1e-4);
    EXPECT_NEAR(0.5f, out.y, 1e-4);
    EXPECT_NEAR(0, out.z, 1e-4);

    // Rays from b: towards the plane, and away from it.
    Vector3 from(1, 1, 4);
    EXPECT_TRUE(g.BetweenPointAndInfinity(Vector3(0, 0, -1), from, out));
    EXPECT_NEAR(0, out.z, 1e-3);
    Vector3 from2(1, 1, 4);
    EXPECT_FALSE(g.BetweenPointAndInfinity(Vector3(0, 0, 1), from2, out));
    // The z = 0 form takes (row, column) as (y, x).
    Vector3 top(5, 6, -10);
    EXPECT_FALSE(g.IntersectWithLineZEqual0(Vector2(3, 4), top, out));
    ExpectV3(out, 3, 4, 0);
}

TEST(Plane, GeneralPoints) {
    const Plane g = Ground();
    General3Point light;
    light.kind = General3Point::kDirection;
    light.spherical = Vector3(0, 90, 0); // straight up the -z axis
    General3PointDirection(light.direction, light.spherical);
    EXPECT_NEAR(-1, light.direction.z, 1e-6);
    Vector3 below(0, 0, 1), above(0, 0, -1);
    EXPECT_TRUE(g.BetweenPoints(light, below));
    EXPECT_FALSE(g.BetweenPoints(light, above));

    General3Point finite;
    finite.kind = General3Point::kCartesian;
    finite.point = Vector3(0, 0, -2);
    Vector3 b(0, 0.5f, 2), out;
    EXPECT_TRUE(g.BetweenPoints(finite, b, out));
    General3Point other;
    other.kind = 7;
    EXPECT_TRUE(g.BetweenPoints(other, b));

    // Two cartesian points: the intersection gets its angles, and the near
    // points lie 1 % of the way towards each input, as directions.
    General3Point p1, p2, cut, n1, n2;
    p1.kind = p2.kind = General3Point::kCartesian;
    p1.point = Vector3(10, 0, -10);
    p2.point = Vector3(10, 0, 10);
    EXPECT_TRUE(g.SafeIntersection(p1, p2, cut, n1, n2));
    EXPECT_NEAR(10, cut.point.x, 1e-4);
    EXPECT_NEAR(0, cut.point.y, 1e-4);
    EXPECT_NEAR(0, cut.point.z, 1e-4);
    EXPECT_EQ(General3Point::kCartesian, cut.kind);
    EXPECT_NEAR(10, cut.spherical.z, 1e-5);
    EXPECT_NEAR(0, cut.spherical.y, 1e-5);
    EXPECT_NEAR(1, cut.direction.x, 1e-6);
    EXPECT_NEAR(-0.1f, n1.point.z, 1e-5);
    EXPECT_NEAR(0.1f, n2.point.z, 1e-5);
    EXPECT_EQ(General3Point::kDirection, n1.kind);
    // Directions are taken 1,000,000 out along their angles.
    General3Point d1, d2;
    d1.spherical = Vector3(0, 10, 5);
    d2.spherical = Vector3(0, -10, 5);
    EXPECT_TRUE(g.BetweenPoints(d1, d2, cut));
    EXPECT_NEAR(1000000 * std::cos(10 * M_PI / 180), cut.point.x, 1);
    // A first point of an unknown kind meets nothing.
    General3Point odd;
    odd.kind = 3;
    EXPECT_FALSE(g.BetweenPoints(odd, p2, cut));
    EXPECT_FALSE(g.SafeIntersection(odd, p2, cut, n1, n2));
}

TEST(Plane, SphericalHelpers) {
    Vector3 s, p;
    CartesianToSpherical(s, Vector3(0, 3, -4));
    ExpectV3(s, 90, std::asin(0.8f) * 180 / float(M_PI), 5);
    SphericalToCartesian(s, p);
    EXPECT_NEAR(0, p.x, 1e-5);
    EXPECT_NEAR(3, p.y, 1e-5);
    EXPECT_NEAR(-4, p.z, 1e-5);
    SphericalToFarCartesian(Vector3(180, 0, 5), p);
    EXPECT_NEAR(-1000000, p.x, 0.5);
    General3Point pts[3];
    pts[0].point = Vector3(1, 2, 3);
    pts[1].point = Vector3(3, 2, 1);
    pts[2].point = Vector3(2, 5, 2);
    General3PointCentroid(pts, 3, p);
    ExpectV3(p, 2, 3, 2);
    EXPECT_EQ(40u, sizeof(General3Point));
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
