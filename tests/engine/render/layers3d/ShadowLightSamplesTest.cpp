#include "render/layers3d/ShadowLightSamples.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

const double kPi = 3.14159265358979323846;

General3Point LightAt(float azimuth, float elevation) {
    General3Point g;
    g.kind = General3Point::kDirection;
    g.spherical = Vector3(azimuth, elevation, 1);
    General3PointDirection(g.direction, g.spherical);
    return g;
}

double Distance(const Vector3& a, const Vector3& b) {
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Cosine of the angle at the centre between two samples.
double CosineAtCentre(const ShadowLightSamples& s, const Vector3& p, const Vector3& q) {
    const Vector3& c = s.Centre().point;
    const double a[3] = {double(p.x) - c.x, double(p.y) - c.y, double(p.z) - c.z};
    const double b[3] = {double(q.x) - c.x, double(q.y) - c.y, double(q.z) - c.z};
    return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (Distance(p, c) * Distance(q, c));
}

TEST(ShadowLightSamples, ShapesGiveTheirCounts) {
    struct Case {
        UInt8 shape;
        SInt32 vertices, edges, ring, interior;
    } cases[] = {
        {0, 4, 4, 8, 24}, {1, 4, 4, 8, 24}, {2, 8, 0, 8, 24},
        {3, 4, 4, 8, 24}, {4, 4, 4, 8, 24}, {9, 8, 8, 16, 48},
    };
    for (const Case& c : cases) {
        ShadowLightSamples s;
        s.Build(LightAt(30, 40), 2, c.shape);
        EXPECT_EQ(c.vertices, s.VertexCount()) << int(c.shape);
        EXPECT_EQ(c.edges, s.EdgeSampleCount()) << int(c.shape);
        EXPECT_EQ(c.ring, s.RingCount()) << int(c.shape);
        EXPECT_EQ(3, s.RowCount());
        EXPECT_EQ(c.interior, s.InteriorCount()) << int(c.shape);
    }
}

TEST(ShadowLightSamples, ASquareAroundTheLight) {
    ShadowLightSamples s;
    s.Build(LightAt(30, 40), 2, 0);
    const double r = 1000000.0 * std::sin(2 * kPi / 180);
    const Vector3& c = s.Centre().point;
    EXPECT_NEAR(1000000.0, Distance(c, Vector3()), 0.5);
    EXPECT_NEAR(1000000.0 * std::cos(40 * kPi / 180) * std::cos(30 * kPi / 180), c.x, 1);
    for (SInt32 k = 0; k < 4; ++k) {
        EXPECT_NEAR(r, Distance(s.Vertex(k).point, c), 0.05) << k;
        EXPECT_NEAR(r, Distance(s.EdgeSample(k).point, c), 0.05) << k;
        // Vertices a quarter turn apart, each edge sample half way between.
        EXPECT_NEAR(0, CosineAtCentre(s, s.Vertex(k).point, s.Vertex((k + 1) % 4).point), 1e-5);
        EXPECT_NEAR(std::sqrt(0.5), CosineAtCentre(s, s.Vertex(k).point, s.EdgeSample(k).point),
                    1e-5);
        EXPECT_NEAR(std::sqrt(0.5),
                    CosineAtCentre(s, s.EdgeSample(k).point, s.Vertex((k + 1) % 4).point), 1e-5);
        // Samples are directions whose angles follow their points.
        const General3Point& v = s.Vertex(k);
        EXPECT_EQ(General3Point::kDirection, v.kind);
        EXPECT_NEAR(Distance(v.point, Vector3()), v.spherical.z, 0.5);
        EXPECT_NEAR(v.point.x / v.spherical.z, v.direction.x, 1e-5);
    }
    // The rows towards the centre: 0.866, 0.707 and 0.5 of the radius, in
    // ring order (vertex 0, edge sample 0, vertex 1, ...).
    const double rows[3] = {std::sqrt(0.75), std::sqrt(0.5), 0.5};
    for (SInt32 i = 0; i < 3; ++i)
        for (SInt32 j = 0; j < 8; ++j)
            EXPECT_NEAR(rows[i] * r, Distance(s.Interior(i * 8 + j).point, c), 0.05);
    EXPECT_NEAR(1, CosineAtCentre(s, s.Interior(1).point, s.EdgeSample(0).point), 1e-6);
    EXPECT_NEAR(1, CosineAtCentre(s, s.Interior(2).point, s.Vertex(1).point), 1e-6);

    // A diamond starts 45 degrees on.
    ShadowLightSamples d;
    d.Build(LightAt(30, 40), 2, 1);
    EXPECT_NEAR(std::sqrt(0.5), CosineAtCentre(s, s.Vertex(0).point, d.Vertex(0).point), 1e-5);

    ShadowLightSamples o = s;
    o.RebuildAsOctagon();
    EXPECT_EQ(8, o.VertexCount());
    EXPECT_EQ(0, o.EdgeSampleCount());
    EXPECT_FLOAT_EQ(2, o.Size());
}

TEST(ShadowLightSamples, AStraightUpLightStillHasAFrame) {
    ShadowLightSamples s;
    s.Build(LightAt(0, 90), 1, 0);
    const double r = 1000000.0 * std::sin(kPi / 180);
    for (SInt32 k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isfinite(s.Vertex(k).point.x)) << k;
        EXPECT_NEAR(r, Distance(s.Vertex(k).point, s.Centre().point), 0.05) << k;
    }
}

TEST(ShadowLightSamples, SphericalTriangles) {
    // One eighth of the sphere.
    EXPECT_NEAR(kPi / 2, SphericalTriangleArea(0, 0, 90, 0, 0, 90), 1e-5);
    // Two corners in one place make no area.
    EXPECT_EQ(0.0f, SphericalTriangleArea(10, 20, 10, 20, 30, 5));
}

// Vertex directions against a plane through the origin with normal n.
void Sides(const ShadowLightSamples& s, const Vector3& n, float* side) {
    for (SInt32 k = 0; k < s.VertexCount(); ++k)
        side[k] = Dot3(n, s.Vertex(k).direction);
}

Vector3 Mid(const Vector3& a, const Vector3& b) {
    return Vector3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

TEST(ShadowLightSamples, SplitsByAPlane) {
    ShadowLightSamples s;
    s.Build(LightAt(30, 40), 2, 0);
    const double r = 1000000.0 * std::sin(2 * kPi / 180);
    const double squareArea = 2 * r * r / (1000000.0 * 1000000.0);
    float side[ShadowLightSamples::kMaxVertices];

    // Through the centre and the middles of two opposite edges.
    Plane across;
    const Vector3 m01 = Mid(s.Vertex(0).point, s.Vertex(1).point);
    across.normal = Cross3(s.Centre().point, m01) * 1e-12f;
    Sides(s, across.normal, side);
    ShadowLightSamples a, b;
    EXPECT_NEAR(0.5, s.SplitByPlane(across, a, b, side), 1e-3);
    EXPECT_EQ(4, a.VertexCount());
    EXPECT_EQ(4, b.VertexCount());
    EXPECT_EQ(4, a.RingCount());
    EXPECT_EQ(0, a.EdgeSampleCount());
    EXPECT_EQ(12, a.InteriorCount());
    EXPECT_NEAR(squareArea, a.Area() + b.Area(), squareArea * 0.01);

    // Through the middles of two adjacent edges: a pentagon and a triangle
    // of one eighth.
    Plane corner;
    corner.normal = Cross3(m01, Mid(s.Vertex(1).point, s.Vertex(2).point)) * 1e-12f;
    Sides(s, corner.normal, side);
    ShadowLightSamples p, t;
    EXPECT_NEAR(0.875, s.SplitByPlane(corner, p, t, side), 2e-3);
    EXPECT_EQ(5, p.VertexCount());
    EXPECT_EQ(3, t.VertexCount());

    // A side of exactly 0 never cuts; no change of sign answers 0 and leaves
    // the halves alone.
    ShadowLightSamples u, v;
    const float noCut[4] = {1, 2, 0.5f, 3};
    EXPECT_EQ(0.0f, s.SplitByPlane(across, u, v, noCut));
    EXPECT_EQ(0, u.VertexCount());
    const float onVertex0[4] = {0, 1, -1, -1};
    EXPECT_EQ(0.0f, s.SplitByPlane(across, u, v, onVertex0));
    const float onVertex1[4] = {1, 0, -1, -1}; // one cut, at vertex 2
    s.SplitByPlane(across, u, v, onVertex1);
    EXPECT_EQ(4, u.VertexCount()); // v0, v1, P1, P2
    EXPECT_EQ(4, v.VertexCount()); // P2, P1, v2, v3
}

} // namespace
