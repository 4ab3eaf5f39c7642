#include "render/sphere/SphereProjector.h"

#include "SphereScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using spheretest::D3;
using spheretest::Dot;
using spheretest::FromV;
using spheretest::LineDistance;
using spheretest::Sub;

namespace {

// Distance of the centre from the sight ray from the eye through (x, y, 0).
double CentreDistanceAt(const Vector3& e, const Vector3& s, double x, double y) {
    const D3 d = Sub({x, y, 0}, FromV(e)), w = Sub(FromV(s), FromV(e));
    const double t = std::fmax(0.0, Dot(w, d) / Dot(d, d));
    const D3 f = Sub(w, spheretest::Mul(d, t));
    return std::sqrt(Dot(f, f));
}

// Every covered row's span holds the columns whose sight lines pass within
// the radius, and its ends lie on the outline; an uncovered row has none.
void ExpectOutline(const Vector3& e, const Vector3& s, float r, long height) {
    SphereProjector p(e, s, r);
    p.ComputeRowOutline(height, false);
    for (long row = 0; row <= height; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const double lo = std::fmax(p.RowLeft(row), -3000.0);
        const double hi = std::fmin(p.RowRight(row), 3000.0);
        for (double x = -3000; x <= 3000; x += 7.25) {
            const double d = CentreDistanceAt(e, s, x, double(row));
            const bool inSpan = p.RowCovered(row) && x >= lo && x <= hi;
            // Columns within a pixel of an end may go either way.
            if (std::fabs(x - lo) < 1 || std::fabs(x - hi) < 1)
                continue;
            EXPECT_EQ(d < r, inSpan) << "x " << x << " distance " << d;
        }
        if (p.RowCovered(row) && std::fabs(p.RowLeft(row)) < 1e5) {
            EXPECT_NEAR(r, CentreDistanceAt(e, s, p.RowLeft(row), row), 1e-2 * r);
        }
    }
}

TEST(SphereProjector, EllipticOutlineFollowsTheSightLines) {
    ExpectOutline({32, 24, -200}, {32, 24, 0}, 16, 48);
    ExpectOutline({10, -5, -150}, {40, 30, 60}, 25, 64);
}

TEST(SphereProjector, OpenOutlineBecomesTheHalfLineOnTheCentresSide) {
    // The sphere beside the camera: the tangent cone opens past the screen.
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "centre to the right" : "centre to the left");
        const Vector3 e(0, 0, -10), s(30 * side, 0, -10);
        SphereProjector p(e, s, 12);
        p.ComputeRowOutline(40, false);
        EXPECT_NE(kConicEllipse, p.GetSilhouette().kind);
        bool halfLine = false;
        for (long row = 0; row <= 40; ++row)
            if (p.RowCovered(row))
                halfLine |=
                    side > 0 ? p.RowRight(row) == 1000000.0f : p.RowLeft(row) == -1000000.0f;
        EXPECT_TRUE(halfLine);
        ExpectOutline(e, s, 12, 40);
        // Off the axes too.
        ExpectOutline(e, Vector3(30 * side, 4, -12), 12, 40);
    }
}

TEST(SphereProjector, CentreInsideCoversEveryRowWithoutNaN) {
    const Vector3 s(20, 10, 50);
    const float r = 30;
    const Vector3 eyes[] = {s, {20, 10, 60}, {20 + r * 1.00005f, 10, 50}};
    for (const Vector3& e : eyes) {
        SphereProjector p(e, s, r);
        EXPECT_TRUE(p.IsInside());
        EXPECT_TRUE(std::isfinite(p.GetHalfAngle()));
        EXPECT_TRUE(std::isfinite(p.GetTangentLength()));
        p.ComputeRowOutline(8, true);
        for (long row = 0; row <= 8; ++row) {
            EXPECT_TRUE(p.RowCovered(row));
            EXPECT_EQ(-1000000.0f, p.RowLeft(row));
            EXPECT_EQ(1000000.0f, p.RowRight(row));
        }
        Vector3 a, b;
        EXPECT_FALSE(p.IntersectCone({0, 0, 0}, {100, 50, 80}, &a, &b));
        EXPECT_TRUE(std::isfinite(p.CentreDistance(3, 4)));
        // From truly inside, one crossing lies toward any outside point.
        if (e.x == s.x) {
            EXPECT_EQ(1, p.CountCrossings({20, 10, 200}));
        }
    }
    // Just beyond the margin the projector is outside.
    EXPECT_FALSE(SphereProjector({20 + r * 1.0002f, 10, 50}, s, r).IsInside());
}

TEST(SphereProjector, CrossingsAndOcclusionAlongTheSightLine) {
    const SphereProjector p({0, 0, -1000}, {0, 0, 0}, 100);
    const struct {
        Vector3 point;
        long crossings;
        bool occluded, contained;
    } cases[] = {
        {{0, 0, 500}, 2, true, false},   // behind the sphere
        {{0, 0, -500}, 0, false, false}, // in front of it
        {{0, 0, 50}, 1, false, true},    // inside: the far surface is nearer
        {{0, 0, -100}, 0, false, false}, // on the near surface
        {{500, 0, 0}, 0, false, false},  // beside it: the line misses
        {{10, 20, 300}, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_EQ(c.crossings, p.CountCrossings(c.point));
        EXPECT_EQ(c.occluded, p.IsOccluded(c.point));
        EXPECT_EQ(c.contained, p.Contains(c.point));
    }
}

TEST(SphereProjector, IntersectionsAgreeWithTheRayAndComeInOrder) {
    const Vector3 e(5, -8, -300), s(12, 6, 40);
    const float r = 35;
    const SphereProjector p(e, s, r);
    const Vector3 points[] = {{20, 10, 100}, {0, 15, 0}, {14, 4, 45}};
    for (const Vector3& q : points)
        for (float scale : {1.0f, 1.5f}) {
            double s1, s2;
            ASSERT_TRUE(spheretest::RaySphere(FromV(e), FromV(q), FromV(s), r * scale, s1, s2));
            Vector3 first, second;
            ASSERT_TRUE(p.IntersectOrdered(q, &first, &second, scale));
            const D3 d = Sub(FromV(q), FromV(e));
            const D3 near = spheretest::Add(FromV(e), spheretest::Mul(d, s1));
            const D3 far = spheretest::Add(FromV(e), spheretest::Mul(d, s2));
            for (auto pair : {std::make_pair(near, first), std::make_pair(far, second)}) {
                EXPECT_NEAR(pair.first.x, pair.second.x, 1e-2);
                EXPECT_NEAR(pair.first.y, pair.second.y, 1e-2);
                EXPECT_NEAR(pair.first.z, pair.second.z, 1e-2);
            }
        }
    Vector3 a, b;
    EXPECT_FALSE(p.IntersectSphere({500, 0, 0}, {500, 10, 0}, &a, &b, 1));
    EXPECT_FALSE(p.IntersectSphere({1, 2, 3}, {1, 2, 3}, &a, &b, 1));
}

TEST(SphereProjector, GrowingSphereAlwaysMeetsTheLine) {
    const Vector3 e(0, 0, -100), s(0, 0, 0);
    const SphereProjector p(e, s, 10);
    Vector3 first, second;
    ASSERT_TRUE(p.IntersectGrowing({200, 0, 0}, &first, &second));
    // Both points lie on the line through the eye and on one grown sphere;
    // the first is the one ahead of the eye.
    const D3 d = Sub({200, 0, 0}, FromV(e));
    for (const Vector3& x : {first, second})
        EXPECT_NEAR(0, LineDistance(FromV(e), {200, 0, 0}, FromV(x)), 1e-2);
    EXPECT_GT(Dot(Sub(FromV(first), FromV(e)), d), 0);
    EXPECT_NEAR(std::sqrt(Dot(FromV(first), FromV(first))),
                std::sqrt(Dot(FromV(second), FromV(second))), 1e-2);
    // The grown radius: at least the line's distance from the centre.
    const double grown = std::sqrt(Dot(FromV(first), FromV(first)));
    EXPECT_GE(grown, LineDistance(FromV(e), {200, 0, 0}, FromV(s)) - 1e-3);
    // A line of no length never meets it: the search gives up.
    EXPECT_FALSE(p.IntersectGrowing(e, &first, &second));
    EXPECT_FALSE(SphereProjector(e, s, 0).IntersectGrowing({200, 0, 0}, &first, &second));
}

TEST(SphereProjector, ConeIntersectionsLieOnTheTangentCone) {
    const Vector3 e(0, 0, -200), s(10, 20, 100);
    const float r = 40;
    const SphereProjector p(e, s, r);
    Vector3 first, second;
    ASSERT_TRUE(p.IntersectCone({-300, 0, 50}, {300, 40, 60}, &first, &second));
    const D3 axis = Sub(FromV(s), FromV(e));
    const double half = std::asin(r / std::sqrt(Dot(axis, axis)));
    EXPECT_NEAR(half, p.GetHalfAngle(), 1e-6);
    for (const Vector3& x : {first, second}) {
        const D3 v = Sub(FromV(x), FromV(e));
        const double angle = std::acos(Dot(v, axis) / std::sqrt(Dot(v, v) * Dot(axis, axis)));
        EXPECT_NEAR(half, angle, 1e-3);
        EXPECT_NEAR(0, LineDistance({-300, 0, 50}, {300, 40, 60}, FromV(x)), 1e-2);
    }
    // A line far off to the side misses the cone.
    EXPECT_FALSE(p.IntersectCone({-300, 5000, -150}, {300, 5000, -150}, &first, &second));
}

} // namespace
