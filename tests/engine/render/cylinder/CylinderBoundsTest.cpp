/*
 * Checks how a tumbled cylinder's outline limits the lines and columns of its distortion map. Most
 * tests fill in Settings, build a Scene, call SetUp() and then read the spans, edges and flags
 * from the map that the returned Probe holds. One test feeds edges in by hand and another calls
 * the row limit directly. The expected silhouette and cap positions are computed here in double
 * precision, independently of the map.
 */
#include "CylinderScene.h"

#include "foundation/ChannelMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cylindertest;

namespace {

constexpr SInt32 kFull = kEngineChannelMax;

TEST(CylinderBounds, EdgeColumnsAndCoverage) {
    Settings s;
    s.tumble = 30;
    Scene scene(s);
    Probe& c = scene.SetUp();
    const long W = c.fMapWidth; // 65, the axis at 32
    const struct {
        float left, right;
        SInt32 leftColumn, leftCoverage, rightColumn, rightCoverage, start, end;
        bool used;
    } cases[] = {
        {3.25f, 10.25f, 3, kFull * 3 / 4, 11, kFull / 4, 3, 11, true},
        {3.995f, 10.25f, 4, kFull, 11, kFull / 4, 4, 11, true},
        {-5, float(W) + 5, -1, -1, -1, -1, 0, SInt32(W - 1), true},
        {-9, -2, -1, -1, -1, -1, 0, -1, false},
        {32, 32, 32, kFull, 32, kFull, 32, 32, false},
    };
    FixedDistortionMap& map = *c.GetMap();
    for (const auto& t : cases) {
        const bool used = c.SetTumbleLineEdges(7, t.left, t.right);
        EXPECT_EQ(used, t.used) << t.left;
        EXPECT_EQ(map.LineUsed(7), t.used) << t.left;
        EXPECT_EQ(map.LeftEdgeColumn(7), t.leftColumn) << t.left;
        EXPECT_EQ(map.RightEdgeColumn(7), t.rightColumn) << t.left;
        // A column of -1 means the edge lies outside the map, so there is no coverage to compare.
        if (t.leftColumn >= 0) {
            EXPECT_EQ(map.LeftEdgeCoverage(7), t.leftCoverage) << t.left;
        }
        if (t.rightColumn >= 0) {
            EXPECT_EQ(map.RightEdgeCoverage(7), t.rightCoverage) << t.left;
        }
        EXPECT_EQ(map.GetLineStart(7), t.start) << t.left;
        EXPECT_EQ(map.GetLineEnd(7), t.end) << t.left;
        EXPECT_FLOAT_EQ(map.GetLeftEdgePosition(7), t.left);
        // Offsets are 1/256 pixel steps from the axis, truncated toward zero: 3.25 gives -28.75 *
        // 256 = -7360.
        EXPECT_EQ(map.LeftEdgeOffset(7), SInt32(std::trunc((double(t.left) - 32) * 256)));
        EXPECT_EQ(map.RightEdgeOffset(7), SInt32(std::trunc((double(t.right) - 32) * 256)));
    }
}

// Half-width of the tumbled silhouette on image line offset y (double).
double HalfWidth(double R, double D, double T, double y) {
    const double c = std::cos(T), s = std::sin(T);
    // K must be positive for the square root. With T = 0, R = 3 and D = 5, K is 16 and the
    // half-width is 3 * 5 / 4 = 3.75 on every line.
    const double K = D * D * c * c - R * R;
    return R * std::fabs(D * c + y * s) / std::sqrt(K);
}

TEST(CylinderBounds, TumbledSilhouetteAndLineRange) {
    Settings s;
    s.sourceWidth = 40;
    s.sourceHeight = 30;
    s.destWidth = 64;
    s.destHeight = 96;
    s.tumble = 40;
    s.perspective = 3;
    Scene scene(s);
    Probe& c = scene.SetUp();
    ASSERT_GT(c.fQuadraticC, 0);
    const FixedDistortionMap& map = *c.GetMap();
    const double T = 40 * M_PI / 180, R = c.fRadius, D = c.fEyeDistance;
    const long cy = c.GetCenter().v, cx = c.GetCenter().h, H = c.fMapHeight;
    long used = 0;
    for (long r = 0; r < H; ++r) {
        if (!map.LineComputed(r)) {
            EXPECT_FALSE(map.LineUsed(r)) << r;
            continue;
        }
        const double h = HalfWidth(R, D, T, double(r - cy));
        EXPECT_NEAR(map.GetLeftEdgePosition(r), cx - h, 0.01) << r;
        EXPECT_NEAR(map.RightEdgeOffset(r) / 256.0, h, 0.01) << r;
        used += map.LineUsed(r);
    }
    // Keeps the test from passing when hardly any line was computed and the loop had little to
    // compare.
    EXPECT_GT(used, 10);
    // The caps: the top one's rim lies higher on the image than its axis
    // end, so no line above its projection (less the margin) is computed.
    const double c0 = std::cos(T), s0 = std::sin(T);
    const double tT = 15.0; // half the source height at scale 1
    // The two ends of the rim are projected with the eye distance and the higher one counts. Here
    // y points up while rows count down, hence cy minus yT below.
    const double yT = std::max((tT * c0 - R * s0) * D / (D + tT * s0 + R * c0),
                               (tT * c0 + R * s0) * D / (D + tT * s0 - R * c0));
    const long firstLine = long(std::trunc(cy + 0.99 - yT)) - 2;
    for (long r = 0; r < std::min(firstLine, H); ++r)
        EXPECT_FALSE(map.LineComputed(r)) << r;
    // Bounds the limit from the other side: skipping too many lines would fail here.
    EXPECT_TRUE(map.LineComputed(firstLine + 1));
}

TEST(CylinderBounds, LinkingKeepsLinesBelowComputed) {
    Settings s;
    s.tumble = 40;
    s.perspective = 3;
    Scene scene(s);
    Probe& c = scene.SetUp();
    const FixedDistortionMap& map = *c.GetMap();
    for (long r = 0; r + 1 < c.fMapHeight; ++r) {
        // A used line therefore needs a computed line below it, since the other branch accepts
        // only unused ones.
        if (map.LineComputed(r) && map.LineComputed(r + 1)) {
            // A used line widens the next line's compute span to its own span.
            if (map.LineUsed(r)) {
                EXPECT_LE(map.GetComputeStart(r + 1), map.GetLineStart(r)) << r;
                EXPECT_GE(map.GetComputeEnd(r + 1), map.GetLineEnd(r)) << r;
            }
        } else if (map.LineComputed(r)) {
            EXPECT_FALSE(map.LineUsed(r)) << r; // the last line of a run
        }
    }
}

TEST(CylinderBounds, EyeInsideTheCylinderShowsOnlyTheBackFace) {
    for (long faces : {0L, 1L}) {
        Settings s;
        s.tumble = 60;
        s.perspective = -100;
        s.faces = faces;
        Scene scene(s);
        Probe& c = scene.SetUp();
        ASSERT_LT(c.fQuadraticC, 0);
        const FixedDistortionMap& map = *c.GetMap();
        long used = 0;
        for (long r = 0; r < c.fMapHeight; ++r) {
            used += map.LineUsed(r);
            if (map.LineUsed(r)) {
                EXPECT_EQ(map.GetLineStart(r), 0);
                EXPECT_EQ(map.GetLineEnd(r), c.fMapWidth - 1);
                EXPECT_EQ(map.LeftEdgeColumn(r), -1);
                EXPECT_EQ(map.LeftEdgeOffset(r), -9999999);
            }
        }
        // With faces 0 no line may be used, so the span checks above take effect only with faces
        // 1.
        EXPECT_EQ(used > 0, faces == 1) << faces;
    }
}

TEST(CylinderBounds, FieldLinesHalveAfterTheBias) {
    Settings s;
    s.tumble = 30;
    s.fields = true;
    Scene scene(s);
    Probe& c = *scene.support;
    // The rotation centre's vertical is doubled: 2 x 24.
    long first = 0;
    c.LimitFirstRow(10.5f, &first);
    // Worked through: 48 + 0.99 - 10.5 = 38.49, half is 19.245, truncated 19, less 2 gives row 17.
    EXPECT_EQ(first, long(std::trunc((48 + 0.99 - 10.5) / 2)) - 2);
}

} // namespace
