// Lines and quadratics: lengths, parameters, normals, nearest points,
// extrema, splitting and crossings.
#include "render/paths/PathGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zkt;

namespace {

// Runs lines and quadratic curves with known answers through the geometry routines and compares
// lengths, parameters, offsets and split points. Coordinates are 16.16, curve parameters and
// normals are 2.30, and lengths and cubic roots are doubles. Integer results are compared exactly
// to pin the rounding, while tolerances are kept for the cubic roots and the summed length of a
// bent curve. Outputs are often preset to -1 so that a value which was not written can be told
// from a real 0.
constexpr SInt32 kOne = 0x10000;
constexpr SInt32 kHalf = 0x20000000; // 0.5 in 2.30

// The order is start, control, end. A line has its two ends in the first two points and leaves the
// third at zero. The conversion truncates, which is exact for the whole, half and quarter pixels
// used here.
PathSegment Px(double x0, double y0, double x1, double y1, double x2 = 0, double y2 = 0) {
    auto f = [](double v) { return SInt32(v * kOne); };
    return PathSegment{{f(x0), f(y0)}, {f(x1), f(y1)}, {f(x2), f(y2)}};
}

TEST(PathGeometry, Lengths) {
    EXPECT_DOUBLE_EQ(5.0, LineLength(Px(1, 1, 4, 5)));
    EXPECT_DOUBLE_EQ(0.0, LineLength(Px(1, 1, 1, 1)));
    // A straight quadratic moves at constant speed: no trapezoid error.
    EXPECT_DOUBLE_EQ(10.0, QuadLength(Px(0, 0, 5, 0, 10, 0)));
    // Speed |(20, 20 - 40 t)| summed by the trapezoid rule over 32 steps.
    EXPECT_NEAR(22.96047527845669, QuadLength(Px(0, 0, 10, 10, 20, 0)), 1e-12);
}

TEST(PathGeometry, ParametersAtDistances) {
    // The control is the midpoint, so x = 10 t and a distance of 2.5 has to give t = 0.25.
    const PathSegment straight = Px(0, 0, 5, 0, 10, 0);
    struct Case {
        const char* what;
        std::vector<double> distances; // empty: evenly spaced, count 3
        std::vector<SInt32> params;
    };
    // A null distance list asks for even spacing without the ends: three parameters fall at 1/4,
    // 2/4 and 3/4. A distance beyond the length of 10 stops at 1.0 and does not extrapolate.
    const Case cases[] = {
        {"given", {0, 2.5, 5, 10}, {0, kHalf / 2, kHalf, 2 * kHalf}},
        {"evenly spaced", {}, {kHalf / 2, kHalf, 3 * kHalf / 2}},
        {"beyond the end", {11}, {2 * kHalf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SInt32> params(c.params.size(), -1);
        QuadParamsAtDistances(straight, SInt32(params.size()),
                              c.distances.empty() ? nullptr : c.distances.data(), params.data());
        EXPECT_EQ(c.params, params);
    }
    SInt32 still[2] = {-1, -1};
    const double some[2] = {1, 2};
    // All three points coincide, so there is no length to divide the distances by, and each
    // parameter comes back as 0.
    QuadParamsAtDistances(Px(3, 3, 3, 3, 3, 3), 2, some, still);
    EXPECT_EQ(0, still[0]);
    EXPECT_EQ(0, still[1]);
}

TEST(PathGeometry, EvaluationAndNormals) {
    FixedPoint p;
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4, so y = 10 / 2 = 5 although the control lies at
    // 10.
    QuadEval(Px(0, 0, 10, 10, 20, 0), kHalf, &p);
    EXPECT_EQ((FixedPoint{10 * kOne, 5 * kOne}), p);
    QuadEval(Px(0, 0, 10, 10, 20, 0), 0, &p);
    EXPECT_EQ((FixedPoint{0, 0}), p);
    QuadEval(Px(0, 0, 10, 10, 20, 0), 2 * kHalf, &p);
    EXPECT_EQ((FixedPoint{20 * kOne, 0}), p);
    // One unit between 0 and 1 unit at t = 0.5: (0.5 + 0.5) rounds up.
    EXPECT_EQ(1, QuadEvalCoord(kHalf, 0, 1, 1));

    struct Case {
        const char* what;
        PathSegment quad;
        FractPoint normal;
    };
    const SInt32 F1 = 0x40000000;
    // The normal is the tangent turned a quarter: (x, y) becomes (-y, x), so +x gives (0, 1.0) and
    // +y gives (-1.0, 0). A tangent that is zero or only a few units long still yields a
    // full-length normal along an axis, so callers do not receive a zero vector.
    const Case cases[] = {
        {"along +x", Px(0, 0, 5, 0, 10, 0), {0, F1}},
        {"along -x", Px(10, 0, 5, 0, 0, 0), {0, -F1}},
        {"along +y", Px(0, 0, 0, 5, 0, 10), {-F1, 0}},
        {"still: the axis rule", Px(1, 1, 1, 1, 1, 1), {0, -F1}},
        {"too short: the axis rule", {{0, 0}, {0, 10}, {0, 20}}, {-F1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FractPoint n[2];
        // With null parameters the function picks its own. Both normals must agree, since each of
        // these curves keeps one direction from end to end.
        QuadNormalsAt(c.quad, 2, nullptr, n);
        for (const FractPoint& got : n) {
            EXPECT_EQ(c.normal.x, got.x);
            EXPECT_EQ(c.normal.y, got.y);
        }
    }
    // Halfway round (0,0) (10,10) (20,0) the tangent is +x.
    const SInt32 t = kHalf;
    FractPoint n;
    QuadNormalsAt(Px(0, 0, 10, 10, 20, 0), 1, &t, &n);
    EXPECT_EQ(0, n.x);
    EXPECT_EQ(F1, n.y);
}

TEST(PathGeometry, NearestPoints) {
    // Offsets of lines are converted from pixels by adding one half and
    // truncating: a negative whole number of pixels lands one unit short.
    struct Case {
        const char* what;
        PathSegment segment;
        bool quad;
        FixedPoint p, offset;
        SInt32 t;
    };
    // The offset leads from the given point to the nearest one: from (4, 3) to (4, 0) it is (0,
    // -3). The parameter there is 0.4, or 429496729.6 rounded up. The straight quadratic gives the
    // same numbers as the line, including the extra unit, while the bent curves give whole pixels
    // exactly. Points beyond an end stop at t = 0 or 1.0, and a zero-length line reports 0.
    const Case cases[] = {
        {"line, beside",
         Px(0, 0, 10, 0),
         false,
         {4 * kOne, 3 * kOne},
         {0, -3 * kOne + 1},
         429496730},
        {"line, before the start",
         Px(0, 0, 10, 0),
         false,
         {-2 * kOne, kOne},
         {2 * kOne, -kOne + 1},
         0},
        {"line, past the end",
         Px(0, 0, 10, 0),
         false,
         {12 * kOne, 0},
         {-2 * kOne + 1, 0},
         0x40000000},
        {"zero-length line", Px(1, 1, 1, 1), false, {kOne, 3 * kOne}, {0, -2 * kOne + 1}, 0},
        {"straight quadratic",
         Px(0, 0, 5, 0, 10, 0),
         true,
         {4 * kOne, 3 * kOne},
         {0, -3 * kOne + 1},
         429496730},
        {"apex of an arch",
         Px(0, 0, 10, 10, 20, 0),
         true,
         {10 * kOne, 10 * kOne},
         {0, -5 * kOne},
         kHalf},
        {"nearer the end",
         Px(0, 0, 10, 10, 20, 0),
         true,
         {22 * kOne, -kOne},
         {-2 * kOne, kOne},
         0x40000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedPoint offset{};
        const SInt32 t = c.quad ? QuadClosestPoint(c.segment, &c.p, &offset)
                                : SegmentClosestPoint(c.segment, &c.p, &offset);
        EXPECT_EQ(c.t, t);
        EXPECT_EQ(c.offset, offset);
    }
    FixedPoint p{3 * kOne, 4 * kOne}, offset;
    // A parameter below 0 is held at the start; extending the curve to t = -1 would reach x = -10
    // instead. The return value is the squared distance in pixels, 9 + 16 = 25.
    EXPECT_DOUBLE_EQ(25.0, QuadPointOffset(-1, Px(0, 0, 5, 0, 10, 0), &p, &offset));
    EXPECT_EQ((FixedPoint{-3 * kOne, -4 * kOne}), offset);
}

TEST(PathGeometry, CubicRoots) {
    struct Case {
        double c, b, a;
        std::vector<double> roots;
    };
    // The rows stand for x^3 + a x^2 + b x + c, so the first is (x - 1)(x - 2)(x - 3). The triple
    // root is reported twice, which means callers have to accept equal roots.
    const Case cases[] = {
        {-6, 11, -6, {1, 2, 3}}, // three
        {-1, 3, -3, {1, 1}},     // a triple root, Delta = 0
        {-8, 0, 0, {2}},         // one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // The constant term goes first and the leading coefficient of 1 is implied.
        const double coeffs[3] = {c.c, c.b, c.a};
        double roots[3];
        const int n = SolveCubic(coeffs, roots);
        // Stops the test on a wrong count, because the loop below indexes the expected roots by
        // the number found.
        ASSERT_EQ(int(c.roots.size()), n);
        std::vector<double> got(roots, roots + n);
        // Sorting keeps the test independent of the order in which the solver returns its roots.
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.roots[i], got[i], 1e-9);
    }
}

TEST(PathGeometry, StraightnessClampAndExtrema) {
    struct Case {
        const char* what;
        PathSegment quad;
        bool curved;
        FixedPoint control; // afterwards
    };
    // A control that lies on an end, or within a box of no height, makes the curve straight. A
    // control outside the box of the two ends always counts as curved here.
    const Case cases[] = {
        {"control at the start", Px(0, 0, 0, 0, 10, 5), false, {10 * kOne, 5 * kOne}},
        {"control at the end", Px(0, 0, 10, 5, 10, 5), false, {10 * kOne, 5 * kOne}},
        {"control outside the box", Px(0, 0, 5, 9, 10, 5), true, {5 * kOne, 9 * kOne}},
        {"inside a flat box", Px(0, 0, 5, 0, 10, 0), false, {10 * kOne, 0}},
        {"inside the box", Px(0, 0, 5, 1, 10, 5), true, {5 * kOne, kOne}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathSegment q = c.quad;
        // The call also changes its argument. For a straight curve it moves the control onto the
        // end, so the first two points then describe the line; a curved one keeps its control.
        EXPECT_EQ(c.curved, QuadIsCurved(q));
        EXPECT_EQ(c.control, q.control);
    }
    PathSegment q = Px(0, 0, -5, 12, 10, 5);
    // Each coordinate is clamped on its own to the range of the two ends: x from -5 to 0 and y
    // from 12 to 5.
    QuadClampControl(q);
    EXPECT_EQ((FixedPoint{0, 5 * kOne}), q.control);

    struct Turn {
        SInt32 a, k, b;
        bool turns;
        SInt32 t;
    };
    // The turn lies at (a - k) / (a - 2k + b); for 0, -10, 30 that is 10 / 50 = 0.2. With 0, 10,
    // 10 it falls exactly on t = 1, which does not count as a turn. The last two rows are large
    // enough that a plain 32-bit sum would overflow.
    const Turn turns[] = {
        {0, 10, 0, true, kHalf},
        {0, 5, 10, false, -1},
        {0, 10, 10, false, -1},
        {0, -10, 30, true, 214748365},                       // 0.2, rounded half away
        {0x50000000, 0x60000000, 0x50000000, true, kHalf},   // in floating point
        {-0x3FFFFFFF, 0x3FFFFFFF, -0x3FFFFFFF, true, kHalf}, // halved first
    };
    for (const Turn& c : turns) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.k << " " << c.b);
        // The rows without a turn expect this -1 back, so the parameter may only be written when
        // the function returns true.
        SInt32 t = -1;
        EXPECT_EQ(c.turns, QuadExtremum(&t, c.a, c.k, c.b));
        EXPECT_EQ(c.t, t);
    }
}

TEST(PathGeometry, Splitting) {
    PathSegment pieces[3];
    const SInt32 half = kHalf;
    // Repeated midpoints give the expected pieces: (5, 5) and (15, 5) become the controls, and
    // their midpoint (10, 5) is the shared point.
    QuadSplit(Px(0, 0, 10, 10, 20, 0), 1, &half, pieces);
    const PathSegment left = Px(0, 0, 5, 5, 10, 5), right = Px(10, 5, 15, 5, 20, 0);
    for (int i = 0; i < 2; ++i) {
        const PathSegment& want = i == 0 ? left : right;
        EXPECT_EQ(want.start, pieces[i].start);
        EXPECT_EQ(want.control, pieces[i].control);
        EXPECT_EQ(want.end, pieces[i].end);
    }

    // x turns at t = 0.25 (0, 10, -20), y at t = 0.75 (0, 30, 20).
    const PathSegment twice = Px(0, 0, 10, 30, -20, 20);
    // Each axis turns at most once, so three pieces are the maximum and the array needs room for
    // them all.
    ASSERT_EQ(3, QuadSplitMonotonic(twice, pieces));
    EXPECT_EQ(twice.start, pieces[0].start);
    EXPECT_EQ(twice.end, pieces[2].end);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Neighbours must share exactly the same rounded point, or the outline would have a gap.
        if (i > 0) {
            EXPECT_EQ(pieces[i - 1].end, pieces[i].start);
        }
        // A null first argument asks only whether there is a turn. The check runs on the rounded
        // pieces, where a control one unit past an end would already count as a turn.
        EXPECT_FALSE(
            QuadExtremum(nullptr, pieces[i].start.x, pieces[i].control.x, pieces[i].end.x));
        EXPECT_FALSE(
            QuadExtremum(nullptr, pieces[i].start.y, pieces[i].control.y, pieces[i].end.y));
    }
    // The first split lies at the x turn: B(0.25) = (2.5, 12.5).
    EXPECT_EQ((FixedPoint{SInt32(2.5 * kOne), SInt32(12.5 * kOne)}), pieces[0].end);
    // Only y turns here, at t = 0.5, so there are two pieces; a curve that turns on neither axis
    // stays whole.
    EXPECT_EQ(2, QuadSplitMonotonic(Px(0, 0, 10, 10, 20, 0), pieces));
    EXPECT_EQ((FixedPoint{10 * kOne, 5 * kOne}), pieces[0].end);
    EXPECT_EQ(1, QuadSplitMonotonic(Px(0, 0, 5, 1, 10, 5), pieces));
}

TEST(PathGeometry, Crossings) {
    struct Case {
        SInt32 a, k, b, t;
    };
    // An end that is exactly zero is returned at once: -1, 5, 0 also crosses at t = 1/11, yet the
    // answer is 1.0. The other rows have ends of opposite sign and cross once in between; the last
    // gives 30 / 40 = 0.75.
    const Case cases[] = {
        {-1, 5, 0, 0x40000000},
        {0, 5, 7, 0},
        {-10 * kOne, 0, 10 * kOne, kHalf},
        {10 * kOne, 0, -10 * kOne, kHalf},                  // searched from b, mirrored
        {-30 * kOne, -10 * kOne, 10 * kOne, 3 * kHalf / 2}, // linear: -30 + 40 t
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.k << " " << c.b);
        EXPECT_EQ(c.t, QuadSolveCrossing(c.a, c.k, c.b));
    }
}

} // namespace
