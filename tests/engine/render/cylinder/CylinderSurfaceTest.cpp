/*
 * Checks the geometry of a rendered cylinder by comparing the fixed-point distortion map it builds
 * with rays traced independently in double precision. Trace solves one ray from the same settings,
 * and ExpectSurfaceMatchesRays walks a finished map and holds its points to within half a pixel of
 * that answer. The remaining tests look at what the geometry records beside the map: the column
 * table, edge coverage, light levels and the abort state. Scenes are built from a Settings value
 * and reached through Geometry(), or through SetUp() where the test looks at the set-up state or
 * makes a line itself.
 */
#include "CylinderScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cylindertest;

namespace {

// Where the ray from the eye through a map point meets the cylinder, and
// the source position it shows, in double precision.
struct Reference {
    bool hit = false;
    double ratio = 0; // X / R
    double phi = 0;   // angle plus spin
    double v = 0, h = 0;
};

// The eye sits at distance p on the Z axis and the map lies in the plane Z = 0, so a ray is (t*d,
// t*dy, p*(1 - t)) and reaches its map point at t = 1. The tumble tilts the cylinder's axis in the
// YZ plane.
Reference Trace(const Probe& c, const Settings& s, long x, long y) {
    Reference out;
    const double T = s.tumble * M_PI / 180, co = std::cos(T), si = std::sin(T);
    const double p = c.fEyeDistance, R = c.fRadius;
    const double d = double(x - c.GetCenter().h), dy = double(y - c.GetCenter().v);
    const double A = p * co + dy * si;
    // Inserting the ray into X² + (Z*co - Y*si)² = R² gives this quadratic in t. Untumbled with p
    // = 200, R = 50 and the centre point: qa = 40000, qb = -80000, qc = 37500, so the roots are
    // 0.75 and 1.25, and Z is 50 on the near side and -50 on the far side.
    const double qa = d * d + A * A, qb = -2 * p * co * A, qc = p * p * co * co - R * R;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return out;
    const double root = std::sqrt(disc);
    // qa is a sum of squares, so the minus sign gives the smaller t, the crossing nearer the eye,
    // and the plus sign the farther one.
    const double t = s.faces == 0 ? (-qb - root) / (2 * qa) : (-qb + root) / (2 * qa);
    const double X = t * d, Y = t * dy, Z = p * (1 - t);
    out.hit = true;
    out.ratio = X / R;
    // Rounding near the silhouette can push X / R just past 1, where asin would return NaN.
    double theta = std::asin(std::clamp(X / R, -1.0, 1.0));
    // asin covers just the half facing the eye. Behind the axis the angle is mirrored, so a ratio
    // of 0.5 means 30 degrees in front and 150 degrees behind.
    if (Z * co - Y * si < 0)
        theta = M_PI - theta;
    const double w = s.wrapFraction;
    const double crop = double(s.cropRight < 0 ? s.sourceWidth : s.cropRight) - s.cropLeft;
    double phi = theta + s.spin * M_PI / 180;
    const bool repeat = s.wrapStyle == 1 || s.wrapStyle == 2;
    // A partial or unrepeated wrap has its gap or seam opposite the front, so angles past half a
    // turn come round to the negative side: 300 degrees becomes -60. A full repeating wrap skips
    // this because the modulo below folds it.
    if (!repeat || w < 1)
        while (phi > M_PI)
            phi -= 2 * M_PI;
    out.phi = phi;
    const double sourceRadius = R / s.scaleX * (s.wrapStyle == 0 ? 1 - 0.5 * w : 1);
    // The divisor blends from 0.9672 at w = 0 to exactly 1 at w = 1. At w = 0.75 it is 0.2418 +
    // 0.75 = 0.9918.
    const double perRadian = sourceRadius * c.fCropFraction / ((1 - w) * 0.9672 + w);
    const double u = Y * co + Z * si;
    out.v = (u - s.axialOffset) / s.scaleY + c.fCropCenterAcross;
    if (!repeat) {
        out.h = c.fCropCenterAlong + phi * perRadian;
    } else {
        const double start = c.fCropStartFix24 / 256.0;
        double m = phi * perRadian + (c.fCropCenterAlong - start);
        // fmod keeps the sign of its first argument, so a negative remainder is lifted by one crop
        // to land in 0..crop.
        if (s.wrapStyle == 1) {
            m = std::fmod(m, crop);
            if (m < 0)
                m += crop;
        } else {
            // Mirrored repeats have a period of two crops, the second one running backwards. With
            // a crop of 56, m = 70 folds to 112 - 70 = 42.
            m = std::fmod(m, 2 * crop);
            if (m < 0)
                m += 2 * crop;
            if (m >= crop)
                m = 2 * crop - m;
        }
        out.h = start + m;
    }
    return out;
}

void ExpectSurfaceMatchesRays(const Settings& s) {
    Scene scene(s);
    Probe& c = scene.Geometry();
    ASSERT_TRUE(c.Valid());
    const FixedDistortionMap& map = *c.GetMap();
    const double crop = double(s.cropRight < 0 ? s.sourceWidth : s.cropRight) - s.cropLeft;
    long compared = 0;
    for (long y = 0; y < c.fMapHeight; ++y) {
        if (!map.LineUsed(y))
            continue;
        // The first and last columns of a line are left out, so the comparison stays between the
        // ends.
        for (long x = map.GetLineStart(y) + 1; x < map.GetLineEnd(y); ++x) {
            const Reference r = Trace(c, s, x, y);
            // Steep ends of the arc-sine table and the seams of the wraps.
            if (!r.hit || std::fabs(r.ratio) > 0.9 || std::fabs(std::fabs(r.phi) - M_PI) < 0.05)
                continue;
            // Next to a repeat seam a tiny error can land at the opposite end of the crop, nearly
            // a whole crop away. The mirrored style is continuous at its folds and needs no such
            // gap.
            if (s.wrapStyle == 1) {
                const double m = r.h - c.fCropStartFix24 / 256.0;
                if (m < 1 || m > crop - 1)
                    continue;
            }
            const Fixed24Point& got = map.LineStart(y)[x];
            ASSERT_NEAR(got.h / 256.0, r.h, 0.5) << "column " << x << " line " << y;
            ASSERT_NEAR(got.v / 256.0, r.v, 0.5) << "column " << x << " line " << y;
            ++compared;
        }
    }
    // With so many points skipped, a map with hardly any usable lines would otherwise pass without
    // having compared anything.
    EXPECT_GT(compared, 200);
}

TEST(CylinderSurface, PointsFollowTheRaysInEveryWrapStyle) {
    for (float tumble : {0.0f, 25.0f, -150.0f})
        for (long faces : {0L, 1L})
            for (long style : {0L, 1L, 2L, 3L}) {
                SCOPED_TRACE(testing::Message()
                             << "tumble " << tumble << " faces " << faces << " style " << style);
                Settings s;
                s.tumble = tumble;
                s.faces = faces;
                s.wrapStyle = style;
                s.wrapFraction = style == 3 ? 1 : 0.75f;
                s.spin = 30;
                s.perspective = 3;
                s.axialOffset = 3;
                s.scaleY = 0.8f;
                s.cropLeft = 4;
                s.cropRight = 60;
                ExpectSurfaceMatchesRays(s);
            }
}

// With the axis off to one side, x minus the centre keeps one sign across the map, so both
// directions are needed to catch a sign mistake.
TEST(CylinderSurface, AxisOutsideTheMap) {
    for (float tumble : {0.0f, 25.0f})
        for (float offset : {-40.0f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << "tumble " << tumble << " offset " << offset);
            Settings s;
            s.tumble = tumble;
            s.offsetX = offset;
            s.perspective = 3;
            ExpectSurfaceMatchesRays(s);
        }
}

TEST(CylinderSurface, UntumbledEdgeAndAxisColumns) {
    Settings s;
    s.sourceWidth = 40;
    s.perspective = 3;
    Scene scene(s);
    Probe& c = scene.Geometry();
    ASSERT_TRUE(c.ColumnsVisible());
    ASSERT_TRUE(c.fHasEdge);
    const double R = c.fRadius, p = c.fEyeDistance;
    // The silhouette is where the discriminant in Trace becomes zero, which for no tumble gives q
    // = R*p / sqrt(p² - R²). With R = 15 and p = 25 that is 375 / 20 = 18.75, so xL = 13.25: the
    // edge column is 13 and three quarters of it is covered.
    const double q = std::sqrt(R * R * p * p / (p * p - R * R));
    const double xL = 32 - q;
    EXPECT_EQ(c.fEdgeColumn, long(std::floor(xL)));
    EXPECT_EQ(c.fEdgeCoverage, std::min<long>(kEngineChannelMax,
                                              long((std::floor(xL) + 1 - xL) * kEngineChannelMax)));
    // The axis column faces the eye: X 0, depth +R.
    const UntumbleColumn& axis = c.fColumnTable[32];
    EXPECT_EQ(axis.x, 0);
    EXPECT_NEAR(axis.zFloat, R, 1e-4);
    EXPECT_EQ(axis.angle, 0);
    // Mirrored columns share the depth and negate X and the angle.
    const UntumbleColumn &l = c.fColumnTable[28], &r = c.fColumnTable[36];
    EXPECT_EQ(l.x, -r.x);
    EXPECT_EQ(l.z, r.z);
    EXPECT_EQ(l.angle, -r.angle);
    const FixedDistortionMap& map = *c.GetMap();
    EXPECT_EQ(map.LeftEdgeColumn(10), c.fFirstColumn);
    EXPECT_EQ(map.LeftEdgeCoverage(10), c.fEdgeCoverage);
    EXPECT_EQ(map.LineStart(10)[28].v, map.LineStart(10)[36].v);
}

TEST(CylinderSurface, EyeInsideTheUntumbledCylinder) {
    for (long faces : {0L, 1L}) {
        Settings s;
        s.perspective = -100;
        s.offsetX = 0;
        s.faces = faces;
        // The eye's distance shrinks with the horizontal scale: it sits inside.
        s.scaleX = 4;
        Scene scene(s);
        Probe& c = scene.SetUp();
        // With the eye inside, the product of the two roots is not positive: the near crossing is
        // not in front of the eye, while the far one is met in each column. That is why the back
        // face alone is visible and fills the map without an edge.
        ASSERT_LE(c.fQuadraticC, 0);
        EXPECT_EQ(c.ColumnsVisible(), faces == 1);
        if (faces == 1) {
            EXPECT_EQ(c.fFirstColumn, 0);
            EXPECT_EQ(c.fLastColumn, c.fMapWidth - 1);
            EXPECT_FALSE(c.fHasEdge);
        }
    }
}

TEST(CylinderSurface, NoEdgeColumnsWithoutASilhouetteFarFromTheAxis) {
    // The axis 40000 columns to the right, the eye inside a huge cylinder:
    // the back face fills the map, and no column is partly covered.
    Settings s;
    s.scaleX = 60;
    s.wrapFraction = 0.01f / 1.01f;
    s.offsetX = 40000;
    s.faces = 1;
    Scene scene(s);
    Probe& c = scene.Geometry();
    ASSERT_TRUE(c.Valid());
    ASSERT_TRUE(c.ColumnsVisible());
    EXPECT_FALSE(c.fHasEdge);
    const FixedDistortionMap& map = *c.GetMap();
    for (long y = 0; y < c.fMapHeight; ++y) {
        // A line without a partly covered column reports -1 for that edge.
        ASSERT_EQ(map.LeftEdgeColumn(y), -1) << y;
        ASSERT_EQ(map.RightEdgeColumn(y), -1) << y;
        ASSERT_EQ(map.GetLineStart(y), 0);
        ASSERT_EQ(map.GetLineEnd(y), c.fMapWidth - 1);
    }
}

TEST(CylinderSurface, LightLevelsFollowTheFace) {
    for (float tumble : {0.0f, 25.0f})
        for (long faces : {0L, 1L}) {
            Settings s;
            s.tumble = tumble;
            s.faces = faces;
            s.perspective = 3;
            s.diffuse = faces == 0 ? 80 : 0; // the driver clears it for the back
            s.ambient = 50;
            s.lightZ = 300;
            Scene scene(s);
            Probe& c = scene.Geometry();
            EXPECT_EQ(c.fShaded, faces == 0);
            if (faces == 1)
                continue;
            const long y = c.GetCenter().v;
            // Light levels are stored line by line with fMapWidth entries each, like the map
            // points.
            const PointLightLevels& centre = c.fLightLevels[y * c.fMapWidth + c.GetCenter().h];
            EXPECT_GT(centre.diffuse, 0) << tumble;
        }
}

TEST(CylinderSurface, AbortLeavesThePollingLineUnwritten) {
    Settings s;
    s.tumble = 25;
    s.perspective = 3;
    Scene scene(s);
    Probe& c = scene.SetUp();
    FixedDistortionMap& map = *c.GetMap();
    const long line = 0; // polled outside jobs: a multiple of 64
    const Fixed24Point marker{12345, 54321};
    for (long x = 0; x < c.fMapWidth; ++x)
        map.LineStart(line)[x] = marker;
    // Inside a job nothing is polled.
    scene.host.fProgressAnswers = {true};
    // The queued answer has to survive this call, because the next one needs it to abort.
    c.MakeTumbleLine(line, true);
    EXPECT_TRUE(scene.host.fProgressCalls.empty());
    EXPECT_FALSE(c.Aborted());
    // The call inside a job may fill the line, so the marker is put back before the polled call.
    for (long x = 0; x < c.fMapWidth; ++x)
        map.LineStart(line)[x] = marker;
    c.MakeTumbleLine(line, false);
    EXPECT_TRUE(c.Aborted());
    for (long x = 0; x < c.fMapWidth; ++x)
        ASSERT_EQ(map.LineStart(line)[x].h, marker.h) << x;
}

} // namespace
