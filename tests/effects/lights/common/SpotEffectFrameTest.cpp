// The spot effects' shared geometry: the pool's squeeze and light height,
// the ellipse between two corners, the light solved for it (checked against
// the cone's footprint worked out in doubles) and the aim kept off the
// vertical.
#include "lights/common/SpotEffectFrame.h"

#include <gtest/gtest.h>

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace effectframe;

TEST(SpotEffectFrame, SqueezeAndLightHeight) {
    struct Row {
        float squeeze, elevation, ratio;
    };
    const Row rows[] = {{0, 0, 1}, {30, 80, 1}, {100, 100, 1}, {30, 80, 0.5f}, {0, 100, 1}};
    for (const Row& r : rows) {
        const double s = (r.squeeze / 100.0 * 0.9 + 0.1) * 0.999;
        const double e = (s * 0.95 + 0.05) * r.elevation;
        EXPECT_NEAR(s, PoolSqueeze(r.squeeze), 1e-6) << r.squeeze;
        EXPECT_NEAR((0.0975 * e * e + 25) * r.ratio,
                    PoolLightHeight(PoolSqueeze(r.squeeze), r.elevation, r.ratio), 1e-3)
            << r.squeeze << " " << r.elevation;
    }
    EXPECT_NEAR(0.36963, PoolSqueeze(30), 1e-5);
    EXPECT_NEAR(125.4, PoolLightHeight(PoolSqueeze(30), 80, 1), 0.05);
    EXPECT_FLOAT_EQ(25.0f, PoolLightHeight(PoolSqueeze(100), 0, 1));
}

TEST(SpotEffectFrame, EllipseBetweenTheCorners) {
    // Corners kept 0.001 px apart in both coordinates: the near one below
    // and right of the far one.
    PoolCorners c;
    c.far = Vector2(10, 20);
    c.near = Vector2(10.001f, 20.001f);
    EllipseGeometryDataBlock e = PoolEllipse(c, PoolSqueeze(0));
    EXPECT_NEAR(0.0014142, e.length, 2e-6);
    EXPECT_NEAR(-135.0, e.angle, 0.1);
    EXPECT_NEAR(0.0999 * e.length, e.width, 1e-8);
    c.near = Vector2(0, 0);
    c.far = Vector2(30, 40); // x 30, y 40
    e = PoolEllipse(c, 0.5f);
    EXPECT_FLOAT_EQ(50.0f, e.length);
    EXPECT_FLOAT_EQ(25.0f, e.width);
    EXPECT_FLOAT_EQ(20.0f, e.centerRow);
    EXPECT_FLOAT_EQ(15.0f, e.centerCol);
    EXPECT_NEAR(std::atan2(40.0, 30.0) * 180 / M_PI, e.angle, 1e-4);
}

// The footprint of the solved cone, in doubles: its edge rays in the plane
// through the axis meet the image at h tan(theta -+ alpha) from the foot.
TEST(SpotEffectFrame, SolvedLightCastsTheEllipse) {
    struct Row {
        Vector2 near, far;
        float squeeze, height;
    };
    const Row rows[] = {{Vector2(0, 200), Vector2(100, 100), 0.36963f, 125.4f},
                        {Vector2(10, 10), Vector2(300, 40), 0.0999f, 45.0f},
                        {Vector2(50, 80), Vector2(60, 20), 0.999f, 998.0f}};
    for (const Row& r : rows) {
        PoolCorners c{r.near, r.far};
        const EllipseGeometryDataBlock e = PoolEllipse(c, r.squeeze);
        SpotLightGeometryDataBlock solved;
        ASSERT_TRUE(SolvePoolLight(e, r.height, solved)) << e.length;
        const double h = solved.sourceHeight;
        EXPECT_FLOAT_EQ(r.height, solved.sourceHeight);
        const double dv = solved.targetRow - solved.sourceRow;
        const double dh = solved.targetCol - solved.sourceCol;
        const double d = std::hypot(dv, dh);
        const double theta = std::atan2(d, h);
        const double alpha = solved.coneAngle / 2 * M_PI / 180;
        const double nearReach = h * std::tan(theta - alpha);
        const double farReach = h * std::tan(theta + alpha);
        EXPECT_NEAR(e.length, farReach - nearReach, 0.05 + 1e-3 * e.length);
        // The footprint's middle is the ellipse's centre, along its axis.
        const double middle = (farReach + nearReach) / 2;
        EXPECT_NEAR(e.centerRow, solved.sourceRow + dv / d * middle, 0.05 + 1e-3 * e.length);
        EXPECT_NEAR(e.centerCol, solved.sourceCol + dh / d * middle, 0.05 + 1e-3 * e.length);
        // The half-angle follows from the minor axis at the target.
        EXPECT_NEAR(std::atan(e.width / (2 * std::hypot(h, d))), alpha, 1e-3);
    }
}

TEST(SpotEffectFrame, PoolOfEqualCornersStillSolvesFinite) {
    PoolCorners c{Vector2(16.001f, 8.001f), Vector2(16, 8)};
    SpotLightGeometryDataBlock solved;
    SolvePoolLight(PoolEllipse(c, PoolSqueeze(30)), 25.0f, solved);
    for (float v : {solved.sourceRow, solved.sourceCol, solved.targetRow, solved.targetCol,
                    solved.sourceHeight, solved.coneAngle})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(SpotEffectFrame, AimKeptOffTheVertical) {
    struct Row {
        float sourceRow, sourceCol, targetRow, targetCol, wantCol;
    };
    const Row rows[] = {{2, 16, 12, 16, 16.01f},      // straight down
                        {12, 16, 2, 16.005f, 16.01f}, // nearly straight up
                        {8, 16, 8, 16, 16},           // on the target: unchanged
                        {2, 16, 12, 16.02f, 16.02f}}; // far enough
    for (const Row& r : rows) {
        SpotLightDataBlock spot;
        spot.sourceRow = r.sourceRow;
        spot.sourceCol = r.sourceCol;
        spot.targetRow = r.targetRow;
        spot.targetCol = r.targetCol;
        KeepAimOffVertical(spot);
        EXPECT_FLOAT_EQ(r.wantCol, spot.targetCol) << r.targetRow << " " << r.targetCol;
    }
}

} // namespace

ZKT_END_NAMESPACE
