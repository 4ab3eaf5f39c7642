// Display lists: the edge words and their order, what adds no edge, and the
// distance, inside and direction queries.
#include "PathTestSupport.h"

#include "render/paths/CAxisEdge.h"
#include "render/paths/CCurveEdge.h"
#include "render/paths/CDisplayList.h"
#include "render/paths/CLineEdge.h"
#include "foundation/MatrixRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

constexpr Fixed kOne = 0x10000;

std::vector<TDisplayEdge> EdgeWords(const CDisplayList& list) {
    return std::vector<TDisplayEdge>(list.Edges(), list.Edges() + list.EdgeCount());
}

struct OrderCase {
    const char* name;
    std::vector<Contour> contours;
    EPathFillType fill;
    std::vector<TDisplayEdge> words;
};

TEST(CDisplayList, EdgeWordsAndOrder) {
    const Contour triangle = {{0, 0}, {10, 10}, {-10, 10}};
    const OrderCase cases[] = {
        // Sides top, right, bottom (upward: run right to left), left (up).
        // Left and top share their top point; the vertical one (slope 0)
        // sorts before the horizontal one.
        {"clockwise square",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
         kPathFillWinding,
         {0x24000003, 0x1000000, 0x1000001, 0x24000002}},
        {"triangle", {triangle}, kPathFillWinding, {0x24000002, 0x1000000, 0x24000001}},
        // Sides whose ends lie more than 32767 pixels apart still sort by
        // their true slopes.
        {"triangle wider than 16.16 differences",
         {{{-30000, 0}, {30000, 10}, {-30000, 10}}},
         kPathFillWinding,
         {0x24000002, 0x1000000, 0x24000001}},
        // Equal edges keep the order in which they were added.
        {"the same triangle twice",
         {triangle, triangle},
         kPathFillWinding,
         {0x24000002, 0x24000006, 0x1000000, 0x1000004, 0x24000001, 0x24000005}},
        // A control point on an end point, or on the axis-parallel chord,
        // leaves a line.
        {"control on the end point",
         {{{0, 0}, {10, 10, true}, {10, 10}}},
         kPathFillWinding,
         {0x1000000, 0x24000001}},
        {"control on a horizontal chord",
         {{{0, 0}, {5, 0, true}, {10, 0}, {10, 10}}},
         kPathFillWinding,
         {0x24000002, 0x1000000, 0x1000001}},
        // An open frame has no closing edge.
        {"open line", {{{0, 0}, {5, 0}}}, kPathFrameOpen, {0x1000000}},
        {"closed line", {{{0, 0}, {5, 0}}}, kPathFrameClosed, {0x1000000, 0x24000001}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredPath path(c.contours);
        const CDisplayList list(path.Path(), nullptr, c.fill);
        EXPECT_EQ(c.words, EdgeWords(list));
        EXPECT_EQ(c.fill, list.FillType());
    }
}

TEST(CDisplayList, WalkersForEachKindOfEdge) {
    // A triangle with a horizontal base and a curved side.
    const StoredPath path({{{0, 0}, {8, 4, true}, {10, 10}, {0, 10}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    int lines = 0, axes = 0, curves = 0;
    for (TDisplayEdge e : EdgeWords(list)) {
        std::unique_ptr<CEdgeWalker> w(list.MakeEdgeWalker(e));
        EXPECT_EQ(e & kEdgeUpward ? -1 : 1, w->Direction());
        // Every walker starts at its top point and ends at its bottom one.
        EXPECT_EQ(list.TopPoint(e).x, w->CurrentX());
        EXPECT_EQ(list.TopPoint(e).y, w->CurrentY());
        EXPECT_EQ(list.BottomPoint(e).x, w->EndX());
        EXPECT_EQ(list.BottomPoint(e).y, w->EndY());
        lines += dynamic_cast<CLineEdge*>(w.get()) != nullptr;
        axes += dynamic_cast<CAxisEdge*>(w.get()) != nullptr;
        curves += dynamic_cast<CCurveEdge*>(w.get()) != nullptr;
    }
    EXPECT_EQ(1, lines);  // the left side
    EXPECT_EQ(1, axes);   // the base
    EXPECT_EQ(1, curves); // one arc: the curve turns in neither x nor y
}

TEST(CDisplayList, CurvesSplitIntoMonotonicArcs) {
    // x and y both turn inside the curve: three arcs, then the closing line.
    const StoredPath path({{{1, 1}, {12, -4, true}, {9, 9}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    int arcs = 0, lines = 0;
    for (TDisplayEdge e : EdgeWords(list)) {
        (e & kEdgeCurve ? arcs : lines)++;
        // Each arc runs one way in x and in y.
        if (e & kEdgeCurve) {
            const FixedPoint* p = list.Points() + (e & kEdgeIndexMask);
            EXPECT_TRUE((p[0].x <= p[1].x && p[1].x <= p[2].x) ||
                        (p[0].x >= p[1].x && p[1].x >= p[2].x));
            EXPECT_TRUE((p[0].y <= p[1].y && p[1].y <= p[2].y) ||
                        (p[0].y >= p[1].y && p[1].y >= p[2].y));
        }
    }
    EXPECT_EQ(3, arcs);
    EXPECT_EQ(1, lines);
    // Bounds hold the curve's turning points, not its control point.
    EXPECT_GT(list.Right(), 9 * kOne);
    EXPECT_LT(list.Right(), 12 * kOne);
    EXPECT_LT(list.Top(), 1 * kOne);
    EXPECT_GT(list.Top(), -4 * kOne);
}

TEST(CDisplayList, PointsWithoutEdges) {
    // A one-point contour and a closed contour that only repeats its point
    // add points and bounds but no edge.
    const StoredPath path({{{3, 4}}, {{1, 1}, {1, 1}}, {}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    EXPECT_EQ(0, list.EdgeCount());
    EXPECT_EQ(2, list.PointCount());
    EXPECT_EQ(1 * kOne, list.Left());
    EXPECT_EQ(1 * kOne, list.Top());
    EXPECT_EQ(3 * kOne, list.Right());
    EXPECT_EQ(4 * kOne, list.Bottom());
}

TEST(CDisplayList, MatrixWithoutLinearPartGivesAnEmptyList) {
    const StoredPath path({{{0, 0}, {10, 0}, {10, 10}}});
    MatrixRecord m;
    MatrixSetIdentity(&m);
    m.matrix[0][0] = m.matrix[1][1] = 0;
    m.matrix[2][0] = 5 * kOne;
    const CDisplayList list(path.Path(), &m, kPathFillWinding);
    EXPECT_EQ(0, list.PointCount());
    EXPECT_EQ(0, list.EdgeCount());
    EXPECT_EQ(0x7FFFFFFF, list.Left());
    EXPECT_EQ(static_cast<Fixed>(0x80000000), list.Bottom());
    // Offsetting an empty list changes nothing.
    CDisplayList empty(path.Path(), &m, kPathFillWinding);
    empty.Offset(kOne, kOne);
    EXPECT_EQ(0x7FFFFFFF, empty.Left());
}

TEST(CDisplayList, MatrixMapsThePoints) {
    const StoredPath path({{{0, 0}, {10, 0}, {10, 10}}});
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixScale(&m, 2 * kOne, 3 * kOne, 0, 0);
    MatrixTranslate(&m, kOne, -kOne);
    CDisplayList list(path.Path(), &m, kPathFillWinding);
    EXPECT_EQ(1 * kOne, list.Left());
    EXPECT_EQ(21 * kOne, list.Right());
    EXPECT_EQ(-1 * kOne, list.Top());
    EXPECT_EQ(29 * kOne, list.Bottom());
    list.Offset(kOne / 2, 2 * kOne);
    EXPECT_EQ(kOne + kOne / 2, list.Left());
    EXPECT_EQ(31 * kOne, list.Bottom());
    EXPECT_EQ(kOne + kOne / 2, list.Points()[0].x);
}

// Distance queries.

struct DistanceCase {
    const char* name;
    std::vector<Contour> contours;
    FixedPoint p;
    Fixed distance;
};

// A pixel offset in 16.16 by the library's conversion: add 0.5, truncate
// toward zero (so -4.0 becomes one unit short of -4).
double Conv(double v) {
    return double(static_cast<Fixed>(v * 65536 + 0.5));
}

// The distance formed from the offset (dx, dy) in pixels: its 16.16
// components' rounded length.
Fixed Length(double dx, double dy) {
    const double x = Conv(dx), y = Conv(dy);
    return static_cast<Fixed>(std::sqrt(x * x + y * y) + 0.5);
}

TEST(CDisplayList, SignedDistances) {
    const Contour square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Contour diamond = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    const Contour triangle = {{0, 0}, {10, 10}, {-10, 10}};
    // From (5, 0) to the side x + y = 10, and the like.
    const Fixed diagonal = Length(2.5, -2.5);
    const DistanceCase cases[] = {
        {"inside a square", {square}, {5 * kOne, 4 * kOne}, -Length(0, -4)},
        {"right of a square", {square}, {15 * kOne, 5 * kOne}, Length(-5, 0)},
        {"on a side", {square}, {10 * kOne, 5 * kOne}, 0},
        {"beyond a corner", {square}, {13 * kOne, 14 * kOne}, Length(-3, -4)},
        // Level with corners the outline passes through: one crossing each.
        {"inside a diamond, level with its side corners", {diamond}, {5 * kOne, 0}, -diagonal},
        {"left of a diamond, level with its corners", {diamond}, {-15 * kOne, 0}, 5 * kOne},
        // Level with a corner where the outline turns back: no crossing.
        {"right of a triangle's top corner", {triangle}, {5 * kOne, 0}, diagonal},
        {"inside a triangle", {triangle}, {0, 5 * kOne}, -diagonal},
        // Even-odd: the hole of two nested squares is outside.
        {"hole of nested squares",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}},
         {5 * kOne, 5 * kOne},
         Length(-2, 0)},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredPath path(c.contours);
        const CDisplayList list(path.Path(), nullptr, kPathFillEvenOdd);
        TDistanceCache cache;
        list.ResetDistanceCache(cache);
        // The nearest point comes from a projection in floating point: its
        // rounding may move the offset by a unit.
        EXPECT_NEAR(c.distance, list.DistanceTo(c.p, cache), 1);
        EXPECT_EQ(c.p.x, cache.lastX);
        EXPECT_EQ(c.p.y, cache.lastY);
    }
}

TEST(CDisplayList, NonzeroRuleFillsOverlaps) {
    // Two squares run the same way overlap in [5, 10]: wound twice, inside
    // by the nonzero rule, outside by even-odd.
    const StoredPath path(
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    const FixedPoint p = {7 * kOne, 8 * kOne};
    EXPECT_TRUE(CDisplayList(path.Path(), nullptr, kPathFillWinding).MarkInside(p));
    EXPECT_FALSE(CDisplayList(path.Path(), nullptr, kPathFillEvenOdd).MarkInside(p));
}

TEST(CDisplayList, DistanceCursor) {
    const StoredPath path({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    TDistanceCache cache;
    list.ResetDistanceCache(cache);
    EXPECT_EQ(0, cache.lastX);
    EXPECT_EQ(0, cache.distance);
    const FixedPoint p = {12 * kOne, 3 * kOne};
    EXPECT_EQ(Length(-2, 0), list.DistanceTo(p, cache));
    EXPECT_EQ(Conv(-2), cache.dx);
    EXPECT_EQ(0, cache.dy);
    // The point asked last answers from the cursor alone.
    cache.distance = 12345;
    EXPECT_EQ(12345, list.DistanceTo(p, cache));
    // A neighbour starts from the edge found last and finds the same side.
    const SInt32 edge = cache.edge;
    EXPECT_EQ(Length(-2, 0) + 1, list.DistanceTo({12 * kOne + 1, 3 * kOne}, cache));
    EXPECT_EQ(edge, cache.edge);
}

TEST(CDisplayList, DistanceWithoutEdges) {
    // Points only: the distance to the first point, never negated; the
    // cursor keeps its point.
    const StoredPath path({{{3, 4}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    TDistanceCache cache;
    list.ResetDistanceCache(cache);
    EXPECT_EQ(5 * kOne, list.DistanceTo({0, 0}, cache));
    EXPECT_EQ(3 * kOne, cache.lastX);
    EXPECT_EQ(3 * kOne, cache.dx);
    // At the point itself the vector is zero: no direction.
    list.ResetDistanceCache(cache);
    EXPECT_EQ(0, list.TangentAngle({3 * kOne, 4 * kOne}, cache));
    // No points at all: the reset distance stands.
    const StoredPath none({});
    const CDisplayList empty(none.Path(), nullptr, kPathFillWinding);
    empty.ResetDistanceCache(cache);
    EXPECT_EQ(0x7FFFFFFF, cache.distance);
    EXPECT_EQ(0x7FFFFFFF, empty.DistanceTo({kOne, kOne}, cache));
}

TEST(CDisplayList, DistancesAcrossTheWholeRangeSaturate) {
    // Opposite ends of the point range lie further apart than 16.16 holds:
    // the distance saturates, positive outside, negative inside.
    const FixedPoint far = {32767 * kOne, 32767 * kOne};
    TDistanceCache cache;
    const StoredPath point({{{-32767, -32767}}});
    const CDisplayList lone(point.Path(), nullptr, kPathFillWinding);
    lone.ResetDistanceCache(cache);
    EXPECT_EQ(0x7FFFFFFF, lone.DistanceTo(far, cache));
    EXPECT_EQ(INT32_MIN, cache.dx);
    const StoredPath square(
        {{{-32767, -32767}, {-32757, -32767}, {-32757, -32757}, {-32767, -32757}}});
    const CDisplayList list(square.Path(), nullptr, kPathFillWinding);
    list.ResetDistanceCache(cache);
    EXPECT_EQ(0x7FFFFFFF, list.DistanceTo(far, cache));
    const StoredPath huge({{{-32767, -32767}, {32767, -32767}, {32767, 32767}, {-32767, 32767}}});
    const CDisplayList whole(huge.Path(), nullptr, kPathFillWinding);
    whole.ResetDistanceCache(cache);
    EXPECT_NEAR(-32767 * kOne, whole.DistanceTo({0, 0}, cache), 1);
}

struct AngleCase {
    const char* name;
    FixedPoint p;
    Fixed angle;
};

TEST(CDisplayList, TangentAngles) {
    // Clockwise square; pi = 205888.
    const StoredPath path({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const CDisplayList list(path.Path(), nullptr, kPathFillWinding);
    const AngleCase cases[] = {
        // Outside: towards the outline.
        {"right of the square", {15 * kOne, 5 * kOne}, 205888},
        {"above the square", {5 * kOne, -3 * kOne}, 102944},
        // Inside: away from the nearest side, into the shape.
        {"inside near the top", {5 * kOne, 2 * kOne}, 102944},
        // On the outline: across the edge. The right side runs down (its
        // angle across is pi, turned by pi); the left side runs up.
        {"on the right side", {10 * kOne, 5 * kOne}, 0},
        {"on the left side", {0, 5 * kOne}, 0},
        {"on the top side", {5 * kOne, 0}, -102944},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDistanceCache cache;
        list.ResetDistanceCache(cache);
        EXPECT_EQ(c.angle, list.TangentAngle(c.p, cache));
    }
}

} // namespace
