/*
 * Tests the geometry used to map a source rectangle onto a four-cornered destination: corner
 * bounds, rotation, shape classification, per-line extents, sampling steps and edge coverage.
 * Shapes are small enough to work out on paper, and YX() builds them from (y, x) pairs while
 * Vector2 itself takes x first. Corner order matters throughout, since the direction of the edge
 * from corner 0 to corner 1 tells an upright box from a transposed one. Sentinel values in output
 * arrays reveal which entries a helper leaves untouched.
 */
#include "foundation/PolygonHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zkt;

namespace {

using Quad = std::array<Vector2, 4>;

// Corners given as (y, x) pairs.
Quad YX(float y0, float x0, float y1, float x1, float y2, float x2, float y3, float x3) {
    return {Vector2(x0, y0), Vector2(x1, y1), Vector2(x2, y2), Vector2(x3, y3)};
}

// Builds a square around (cy, cx) in the same corner order as the boxes made with YX(), then turns
// it corner by corner. The angle is given in degrees and converted to radians for RotateDPoint.
Quad Rotated(float degrees, float side, float cy, float cx) {
    Quad q;
    const float h = side / 2;
    const float ys[4] = {-h, -h, h, h}, xs[4] = {-h, h, h, -h};
    for (int i = 0; i < 4; ++i)
        RotateDPoint(q[i], cy + ys[i], cx + xs[i], Vector2(cx, cy), float(degrees * M_PI / 180));
    return q;
}

TEST(PolygonHelpers, BoxCorners) {
    // Top and left round down, bottom and right round up: -1.5 gives -2 and 2.2 gives 3, while the
    // whole number 3.0 stays 3 and gains no extra pixel.
    const Quad q = YX(-1.5f, 0.2f, 2.2f, 3.0f, 1.0f, -0.5f, 0.0f, 2.0f);
    ShortRect r;
    BoxCorners(r, q.data());
    EXPECT_EQ(-2, r.top);
    EXPECT_EQ(-1, r.left);
    EXPECT_EQ(3, r.bottom);
    EXPECT_EQ(3, r.right);
    // Coordinates beyond 16 bits must be pinned to the range limits; a plain narrowing cast could
    // wrap the box to a wrong place.
    const Quad far = YX(-1e6f, 0, 1e6f, 0, 0, 0, 0, 0);
    BoxCorners(r, far.data());
    EXPECT_EQ(-32768, r.top);
    EXPECT_EQ(32767, r.bottom);
}

TEST(PolygonHelpers, RotateDPoint) {
    Vector2 out;
    // The coordinates are passed y first. A positive quarter turn takes the point at x = 1 to y =
    // -1, so positive angles turn from +x toward -y.
    RotateDPoint(out, 0, 1, Vector2(0, 0), float(M_PI / 2));
    EXPECT_NEAR(-1, out.y, 1e-6);
    EXPECT_NEAR(0, out.x, 1e-6);
    RotateDPoint(out, 5, 7, Vector2(5, 5), float(M_PI));
    EXPECT_NEAR(5, out.y, 1e-6);
    EXPECT_NEAR(3, out.x, 1e-6);
}

TEST(PolygonHelpers, PolygonCornerAngles) {
    // A square in (y, x): edges arrive going up, right, down and left.
    const Quad q = YX(0, 0, 0, 10, 10, 10, 10, 0);
    float turns[4];
    PolygonCornerAngles(q.data(), turns, 4);
    const float pi = float(M_PI);
    // A turn is the direction of the edge arriving at a corner minus that of the edge arriving at
    // the one before, and is not wrapped. Corner 0 is reached at -pi/2 after an edge at pi, giving
    // -3pi/2, which is the same turn as pi/2.
    EXPECT_FLOAT_EQ(-pi / 2 - pi, turns[0]);
    EXPECT_FLOAT_EQ(pi / 2, turns[1]);
    EXPECT_FLOAT_EQ(pi / 2, turns[2]);
    EXPECT_FLOAT_EQ(pi / 2, turns[3]);
}

TEST(PolygonHelpers, ClassifyQuad) {
    struct Case {
        const char* name;
        Quad q;
        SInt32 expected;
    };
    // The transposed case is an ordinary upright rectangle whose first edge runs down instead of
    // across, so only corner order separates it from the first case.
    const Case cases[] = {
        {"axis-aligned", YX(0, 0, 0, 10, 5, 10, 5, 0), kQuadAxisAligned},
        {"axis-aligned within tolerance", YX(0, 0, 0.0009f, 10, 5, 10, 5, 0.0009f),
         kQuadAxisAligned},
        {"transposed", YX(0, 0, 10, 0, 10, 5, 0, 5), kQuadAxisTransposed},
        {"rotated 30", Rotated(30, 10, 20, 20), kQuadRotatedRect},
        {"rotated 45", Rotated(45, 4, 0, 0), kQuadRotatedRect},
        {"trapezoid", YX(0, 2, 0, 8, 5, 10, 5, 0), kQuadGeneral},
        {"skewed", YX(0, 0, 0.5f, 10, 5.5f, 10, 5, 0.2f), kQuadGeneral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClassifyQuad(c.q.data(), 0.0001f, 0.001f)) << c.name;
    // The coordinate tolerance is strict: exact rectangles fail a zero
    // tolerance and go by their angles.
    EXPECT_EQ(kQuadGeneral, ClassifyQuad(YX(0, 0, 0, 10, 5, 10, 5, 0).data(), 0, 0));
    // With a small angle tolerance the right angles are accepted, and the upright box is reported
    // as a rotated rectangle because its coordinates were refused.
    EXPECT_EQ(kQuadRotatedRect, ClassifyQuad(YX(0, 0, 0, 10, 5, 10, 5, 0).data(), 1e-5f, 0));
}

TEST(PolygonHelpers, QuadLineExtent) {
    const Quad box = YX(2, 1, 2, 9, 6, 9, 6, 1);
    float span[2];
    bool hit;
    for (int line = 0; line <= 8; ++line) {
        QuadLineExtent(box.data(), span, line, 0, hit);
        EXPECT_EQ(line >= 2 && line <= 6, hit) << line;
        if (hit) {
            EXPECT_EQ(1.0f, span[0]);
            EXPECT_EQ(9.0f, span[1]);
        }
    }
    // The same box starting from a vertical edge.
    const Quad tall = YX(6, 1, 2, 1, 2, 9, 6, 9);
    QuadLineExtent(tall.data(), span, 4, 0, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(1.0f, span[0]);
    EXPECT_EQ(9.0f, span[1]);
    QuadLineExtent(tall.data(), span, 7, 0, hit);
    EXPECT_FALSE(hit);

    // A diamond of half-diagonal 5 around (10, 10): line 10 spans 5 .. 15,
    // line 12 spans 7 .. 13, line 16 misses.
    const Quad diamond = YX(5, 10, 10, 15, 15, 10, 10, 5);
    QuadLineExtent(diamond.data(), span, 10, 0, hit);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(5, span[0]);
    EXPECT_FLOAT_EQ(15, span[1]);
    QuadLineExtent(diamond.data(), span, 12, 0, hit);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(7, span[0]);
    EXPECT_FLOAT_EQ(13, span[1]);
    QuadLineExtent(diamond.data(), span, 16, 0, hit);
    EXPECT_FALSE(hit);
}

TEST(PolygonHelpers, QuadMappingAxisAligned) {
    struct Case {
        const char* name;
        Quad q;
        SInt32 code, stepV, stepH;
        float startV, startH;
    };
    // Source: left 2, top 3, 20 wide and 10 high.
    const Case cases[] = {
        {"same size", YX(3, 2, 3, 22, 13, 22, 13, 2), 0, 256, 256, 3, 2},
        {"half size", YX(0, 0, 0, 10, 5, 10, 5, 0), 3, 512, 512, 3, 2},
        {"vertically halved", YX(0, 0, 0, 20, 5, 20, 5, 0), 1, 512, 256, 3, 2},
        {"horizontally halved", YX(0, 0, 0, 10, 10, 10, 10, 0), 2, 256, 512, 3, 2},
        // Enlarged twice: steps stay 256, starts move back a quarter pixel.
        {"double size", YX(0, 0, 0, 40, 20, 40, 20, 0), 3, 256, 256, 3 - 0.25f, 2 - 0.25f},
        // Flipped vertically: the scale is -1 (no scaling), the start -1.
        {"flipped", YX(10, 0, 10, 20, 0, 20, 0, 0), 0, 256, 256, 3 - 1, 2},
        {"transposed", YX(0, 0, 20, 0, 20, 10, 0, 10), 3, 256, 256, 3, 2},
    };
    const FloatRect source(2.0f, 3.0f, 22.0f, 13.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 makes an output that was not written fail the comparison.
        SInt32 steps[2] = {-1, -1};
        float starts[2] = {-1, -1};
        EXPECT_EQ(c.code, ComputeQuadMapping(c.q.data(), source, steps, starts, true));
        EXPECT_EQ(c.stepV, steps[0]);
        EXPECT_EQ(c.stepH, steps[1]);
        EXPECT_FLOAT_EQ(c.startV, starts[0]);
        EXPECT_FLOAT_EQ(c.startH, starts[1]);
    }
    // Without the add-origin flag the starts are the origin itself.
    SInt32 steps[2];
    float starts[2];
    // Reuses the double-size case: with the flag off, its quarter-pixel shift disappears from the
    // starts too.
    ComputeQuadMapping(cases[4].q.data(), source, steps, starts, false);
    EXPECT_EQ(3.0f, starts[0]);
    EXPECT_EQ(2.0f, starts[1]);
    // A destination side shorter than 0.002 of the source is widened to it.
    const Quad thin = YX(0, 0, 0, 20, 0, 20, 0, 0);
    ComputeQuadMapping(thin.data(), source, steps, starts, true);
    EXPECT_NEAR(256 * 250, steps[0], 1);
}

TEST(PolygonHelpers, QuadMappingRotated) {
    // A 10 x 10 source onto a square of side 10 turned 45 degrees about
    // corner 0: det 100, row advances 0.7071 and -0.7071, column advances
    // 0.7071 and 0.7071.
    const float d = float(10 / std::sqrt(2.0));
    const Quad q = YX(0, 0, d, d, 2 * d, 0, d, -d);
    SInt32 steps[2];
    float starts[2];
    EXPECT_EQ(
        3, ComputeQuadMapping(q.data(), FloatRect(0.0f, 0.0f, 10.0f, 10.0f), steps, starts, true));
    // 256 * 1.41421 = 362.04, stored as 362. The square keeps its size, yet the step exceeds 256
    // because of the turn.
    EXPECT_EQ(362, steps[0]);
    EXPECT_EQ(362, steps[1]);
    EXPECT_NEAR(-0.70711, starts[0], 1e-5);
    EXPECT_NEAR(0, starts[1], 1e-6);

    // A general quadrilateral leaves steps and starts alone (plus origin).
    const Quad general = YX(0, 2, 0, 8, 5, 10, 5, 0);
    // The caller's values survive for this shape, so they have to be set beforehand. The source's
    // top 4 and left 5 are still added: 1 + 4 = 5 and 2 + 5 = 7.
    SInt32 keptSteps[2] = {7, 8};
    float keptStarts[2] = {1, 2};
    EXPECT_EQ(3, ComputeQuadMapping(general.data(), FloatRect(5.0f, 4.0f, 9.0f, 9.0f), keptSteps,
                                    keptStarts, true));
    EXPECT_EQ(7, keptSteps[0]);
    EXPECT_EQ(8, keptSteps[1]);
    EXPECT_EQ(5.0f, keptStarts[0]);
    EXPECT_EQ(7.0f, keptStarts[1]);
}

TEST(PolygonHelpers, PolygonLineExtents) {
    // ShortRect takes top, left, bottom, right, while FloatRect takes left, top, right, bottom.
    // Results are relative to the frame, so its own offset of 10 and 20 does not show up in them.
    const ShortRect frame(10, 20, 16, 30); // 10 wide, 6 high
    LongRect b;
    FloatRect f;
    bool used[6];
    SInt32 starts[6], ends[6];
    ComputePolygonLineExtents(nullptr, frame, b, f, used, starts, ends);
    EXPECT_EQ(0, b.top);
    EXPECT_EQ(0, b.left);
    EXPECT_EQ(6, b.bottom);
    EXPECT_EQ(10, b.right);
    EXPECT_EQ(10.0f, f.right);
    EXPECT_EQ(6.0f, f.bottom);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(used[i]);
        EXPECT_EQ(0, starts[i]);
        EXPECT_EQ(10, ends[i]);
    }

    const Quad q = YX(1.5f, -0.5f, 1.5f, 12.2f, 3.2f, 12.2f, 3.2f, -0.5f);
    // The marker -7 shows which lines were written.
    for (int i = 0; i < 6; ++i)
        starts[i] = ends[i] = -7;
    ComputePolygonLineExtents(q.data(), frame, b, f, used, starts, ends);
    // The integer box may reach outside the frame (right is 12.2 rounded up to 13), while the line
    // ends below are clipped to the width of 10.
    EXPECT_EQ(1, b.top);
    EXPECT_EQ(0, b.left); // -0.5 truncates toward zero
    EXPECT_EQ(4, b.bottom);
    EXPECT_EQ(13, b.right);
    EXPECT_EQ(-0.5f, f.left);
    EXPECT_EQ(12.2f, f.right);
    const bool expectedUsed[6] = {false, true, true, true, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expectedUsed[i], used[i]) << i;
        EXPECT_EQ(expectedUsed[i] ? 0 : -7, starts[i]) << i;
        EXPECT_EQ(expectedUsed[i] ? 10 : -7, ends[i]) << i;
    }

    // Entirely left of the frame: no line is used.
    const Quad left = YX(0, -9, 0, -2, 5, -2, 5, -9);
    ComputePolygonLineExtents(left.data(), frame, b, f, used, starts, ends);
    for (bool u : used)
        EXPECT_FALSE(u);
}

TEST(PolygonHelpers, UnionBounds) {
    LongRect b{5, 5, 10, 10};
    FloatRect f(5.0f, 5.0f, 10.0f, 10.0f);
    // The two added rectangles are the same one written in the two member orders: top 2, left 7,
    // bottom 8, right 12.
    UnionBounds(b, f, LongRect{2, 7, 8, 12}, FloatRect(7.0f, 2.0f, 12.0f, 8.0f));
    EXPECT_EQ(2, b.top);
    EXPECT_EQ(5, b.left);
    EXPECT_EQ(10, b.bottom);
    EXPECT_EQ(12, b.right);
    EXPECT_EQ(5.0f, f.left);
    EXPECT_EQ(2.0f, f.top);
    EXPECT_EQ(12.0f, f.right);
    EXPECT_EQ(10.0f, f.bottom);
}

TEST(PolygonHelpers, PixelEdgeCoverage) {
    struct Case {
        float a, b, column, expected;
    };
    // The value is the share of the pixel from column to column + 1 lying left of an edge that
    // runs from a to b over one line. From 4.5 to 6.5 the edge is inside the pixel between heights
    // 0.25 and 0.75, which leaves 0.5 * (0.25 + 0.75) = 0.5 uncovered.
    const Case cases[] = {
        {5.25f, 5.25f, 5, 0.25f}, // vertical edge
        {4, 6, 5, 0.25f},         // from column - 1 to column + 1
        {6, 7, 5, 1},             // wholly right of the pixel
        {3, 5, 5, 0},             // wholly left of it
        {5.2f, 5.6f, 5, 0.4f},
        {5.5f, 6.5f, 5, 1 - 0.5f * 0.5f * 0.5f},
        {4.5f, 5.5f, 5, 0.5f * 0.25f},
        {4.5f, 6.5f, 5, 1 - 0.5f * (0.25f + 0.75f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, PixelEdgeCoverage(c.a, c.b, c.column), 1e-6)
            << c.a << " " << c.b << " " << c.column;
}

TEST(PolygonHelpers, BoundingRectAndDistance) {
    const Vector2 p[3] = {Vector2(1, 2), Vector2(-3, 5), Vector2(4, -1)};
    FloatRect r;
    PolygonBoundingRect(r, p, 3);
    EXPECT_EQ(-3.0f, r.left);
    EXPECT_EQ(-1.0f, r.top);
    EXPECT_EQ(4.0f, r.right);
    EXPECT_EQ(5.0f, r.bottom);
    // No points give a zero rectangle, not one left at the starting extremes of a search.
    PolygonBoundingRect(r, p, 0);
    EXPECT_EQ(0.0f, r.left);
    EXPECT_EQ(0.0f, r.right);

    const Vector2 q[3] = {Vector2(1, 2), Vector2(0, 1), Vector2(7, -5)};
    EXPECT_EQ(0.0f, MaximumDistance(p, p, 3));
    // Points are compared pairwise by index: the distances are 0, 5 (sides 3 and 4) and 5 again.
    EXPECT_FLOAT_EQ(5, MaximumDistance(p, q, 3));
    EXPECT_EQ(0.0f, MaximumDistance(p, q, 0));
}

} // namespace
