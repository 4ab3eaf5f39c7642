#include "render/lighting/SpotLightConic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Whether the image point (row, col) lies inside the light's cone (front
// nappe only), in doubles.
bool InsideCone(double row, double col, double srcRow, double srcCol, double z, double tgtRow,
                double tgtCol, double halfAngle) {
    const double ax = tgtCol - srcCol, ay = tgtRow - srcRow, az = -z;
    const double px = col - srcCol, py = row - srcRow, pz = -z;
    const double dot = ax * px + ay * py + az * pz;
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    const double lp = std::sqrt(px * px + py * py + pz * pz);
    return dot > 0 && dot / (la * lp) >= std::cos(halfAngle);
}

struct Light {
    float srcRow, srcCol, tgtRow, tgtCol, z, cone;
};

// Every pixel well inside the span is in the cone and every one well outside
// is not (the spans are whole columns of a conic kept in floats); the row is
// lit exactly when the cone crosses it.
void ExpectSpansMatchCone(const SpotLightConic& c, const Light& l, SInt32 rows, SInt32 cols) {
    const double half = double(l.cone) * kPi / 360;
    for (SInt32 i = 0; i <= rows; ++i) {
        bool any = false;
        for (double x = 0; x <= cols; x += 0.05)
            any = any || InsideCone(i, x, l.srcRow, l.srcCol, l.z, l.tgtRow, l.tgtCol, half);
        if (!c.lineLit[i]) {
            EXPECT_FALSE(any) << "row " << i;
            continue;
        }
        for (SInt32 x = 0; x < cols; ++x) {
            const bool in = InsideCone(i, x, l.srcRow, l.srcCol, l.z, l.tgtRow, l.tgtCol, half);
            if (x >= c.lineLeft[i] + 2 && x + 3 <= c.lineRight[i]) {
                EXPECT_TRUE(in) << "row " << i << " col " << x;
            }
            if (x + 2 < c.lineLeft[i] || x > c.lineRight[i] + 1) {
                EXPECT_FALSE(in) << "row " << i << " col " << x;
            }
        }
    }
}

TEST(SpotLightConic, LightStraightAboveLightsACircle) {
    const Light l{30, 40, 30, 40, 50, 60};
    const SpotLightConic c(60, 80, false, l.srcRow, l.srcCol, l.tgtRow, l.tgtCol, l.z, l.cone,
                           false, 0, false, false);
    EXPECT_EQ(c.conicKind, kConicEllipse);
    EXPECT_FLOAT_EQ(c.direction, float(kPi / 2));
    EXPECT_FLOAT_EQ(c.tilt, 0);
    EXPECT_EQ(c.tilt1616, 0);
    EXPECT_FLOAT_EQ(c.centerRow, 30);
    EXPECT_FLOAT_EQ(c.centerCol, 40);
    const double radius = 50 * std::tan(kPi / 6);
    EXPECT_NEAR(c.semiMajorAxis, radius, 1e-3);
    EXPECT_NEAR(c.semiMinorLength, radius, 1e-3);
    ExpectSpansMatchCone(c, l, 60, 80);
    // Row 30 runs through the centre.
    EXPECT_EQ(c.lineLeft[30], SInt32(40 - radius));
    EXPECT_EQ(c.lineRight[30], SInt32(40 + radius + 0.999));
}

TEST(SpotLightConic, TiltedEllipseSpansFollowTheCone) {
    const Light cases[] = {
        {10, 10, 50, 70, 40, 40}, // aimed down and right
        {70, 90, 20, 30, 60, 30}, // aimed up and left
        {5, 50, 60, 50, 30, 50},  // straight down the image
    };
    for (const Light& l : cases) {
        const SpotLightConic c(80, 100, false, l.srcRow, l.srcCol, l.tgtRow, l.tgtCol, l.z, l.cone,
                               false, 0, true, false);
        ASSERT_EQ(c.conicKind, kConicEllipse);
        ExpectSpansMatchCone(c, l, 80, 100);
        // The axis runs from the target to the light.
        const double L =
            std::sqrt(double(l.srcCol - l.tgtCol) * (l.srcCol - l.tgtCol) +
                      double(l.srcRow - l.tgtRow) * (l.srcRow - l.tgtRow) + double(l.z) * l.z);
        EXPECT_NEAR(c.axisCol, (l.srcCol - l.tgtCol) / L, 1e-6);
        EXPECT_NEAR(c.axisRow, (l.srcRow - l.tgtRow) / L, 1e-6);
        EXPECT_NEAR(c.axisZ, l.z / L, 1e-6);
        EXPECT_NEAR(c.slantDistance, L, 1e-3);
    }
}

TEST(SpotLightConic, ConeBeyondTheHorizonIsAHyperbolaOnlyWhenAllowed) {
    // Tilt about 63 degrees plus a 35 degree half cone passes the horizon.
    const Light l{40, 10, 40, 50, 20, 70};
    const SpotLightConic wide(80, 120, false, l.srcRow, l.srcCol, l.tgtRow, l.tgtCol, l.z, l.cone,
                              false, 0, true, false);
    EXPECT_EQ(wide.conicKind, kConicHyperbola);
    ExpectSpansMatchCone(wide, l, 80, 120);
    // The light's own row is lit from the near branch to the image edge.
    EXPECT_TRUE(wide.lineLit[40]);
    EXPECT_EQ(wide.lineRight[40], 120);

    const SpotLightConic held(80, 120, false, l.srcRow, l.srcCol, l.tgtRow, l.tgtCol, l.z, l.cone,
                              false, 0, false, false);
    EXPECT_EQ(held.conicKind, kConicEllipse);
    EXPECT_GT(held.farReach, 0);
}

TEST(SpotLightConic, FieldRowsAreFrameRowsDoubled) {
    const SpotLightConic field(30, 80, true, 10, 20, 15, 40, 30, 40, false, 0, false, false);
    const SpotLightConic frame(60, 80, false, 20, 20, 30, 40, 30, 40, false, 0, false, false);
    EXPECT_EQ(field.rowStep, 2);
    EXPECT_FLOAT_EQ(field.sourceRow, 20);
    EXPECT_FLOAT_EQ(field.targetRow, 30);
    for (SInt32 i = 0; i <= 30; ++i) {
        EXPECT_EQ(field.lineLit[i], frame.lineLit[2 * i]) << i;
        if (field.lineLit[i]) {
            EXPECT_EQ(field.lineLeft[i], frame.lineLeft[2 * i]) << i;
            EXPECT_EQ(field.lineRight[i], frame.lineRight[2 * i]) << i;
        }
    }
}

TEST(SpotLightConic, SpansAreClippedToTheFrame) {
    // A circle of radius about 17 around column -10: rows near it reach
    // into the frame, clipped at 0; a circle wholly left leaves rows unlit.
    const SpotLightConic part(40, 50, false, 20, -10, 20, -10, 30, 60, false, 0, false, false);
    EXPECT_TRUE(part.lineLit[20]);
    EXPECT_EQ(part.lineLeft[20], 0);
    EXPECT_EQ(part.lineRight[20], SInt32(-10 + 30 * std::tan(kPi / 6) + 0.999));
    const SpotLightConic out(40, 50, false, 20, -40, 20, -40, 30, 60, false, 0, false, false);
    const SpotLightConic right(40, 50, false, 20, 90, 20, 90, 30, 60, false, 0, false, false);
    for (SInt32 i = 0; i <= 40; ++i) {
        EXPECT_FALSE(out.lineLit[i]) << i;
        EXPECT_FALSE(right.lineLit[i]) << i;
    }
    // A cone too narrow to reach rows far from it leaves them unlit.
    EXPECT_FALSE(part.lineLit[0]);
}

TEST(SpotLightConic, StopAfterNearReachLeavesNoSpans) {
    const SpotLightConic c(20, 20, false, 0, 0, 10, 10, 10, 30, false, 0, false, true);
    const double d = std::sqrt(200.0), psi = kPi / 2 - std::atan2(10.0, d);
    EXPECT_NEAR(c.nearReach, d - 10 * std::tan(psi - 15 * kPi / 180), 1e-4);
    for (SInt32 i = 0; i <= 20; ++i)
        EXPECT_FALSE(c.lineLit[i]);
}

TEST(SpotLightConic, MaxCornerDistanceSquaredTakesTheFarthestCorner) {
    EXPECT_FLOAT_EQ(MaxCornerDistanceSquared(10, 20, 0, 0, 3), 100 + 400 + 9);
    EXPECT_FLOAT_EQ(MaxCornerDistanceSquared(10, 20, 9, 19, 0), 81 + 361);
    EXPECT_FLOAT_EQ(MaxCornerDistanceSquared(10, 20, -5, 30, 1), 225 + 900 + 1);
}

TEST(SpotLightGeometry, PlacesALightForTheWantedEllipse) {
    struct Case {
        float row, col, length, width, angle, height;
    };
    const Case cases[] = {
        {100, 150, 120, 60, 0, 80}, {50, 60, 90, 40, 90, 100}, {80, 80, 70, 50, 30, 60}};
    for (const Case& k : cases) {
        EllipseGeometryDataBlock e;
        e.centerRow = k.row;
        e.centerCol = k.col;
        e.length = k.length;
        e.width = k.width;
        e.angle = k.angle;
        SpotLightGeometry g(e, k.height);
        SpotLightGeometryDataBlock out;
        bool failed = true;
        g.GetSpotLightGeometryDataBlock(out, failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(out.sourceHeight, k.height);
        const SpotLightConic c(0, 0, false, out.sourceRow, out.sourceCol, out.targetRow,
                               out.targetCol, out.sourceHeight, out.coneAngle, true, 0, false,
                               false);
        EXPECT_NEAR(c.majorAxis, k.length, 0.05) << k.angle;
        // Only the length is solved for; the width follows from the cone
        // angle chosen for it.
        EXPECT_NEAR(c.minorAxis, k.width, 0.06 * k.width) << k.angle;
        EXPECT_NEAR(c.centerRow, k.row, 0.05) << k.angle;
        EXPECT_NEAR(c.centerCol, k.col, 0.05) << k.angle;
    }
}

} // namespace

namespace {

TEST(SpotLightConic, DegenerateLightsKeepTheirSpansInTheFrame) {
    // Heights and angles that make roots infinite or not a number: every
    // span the conic writes still lies in the frame, and unlit rows stay so.
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        float srcRow, srcCol, tgtRow, tgtCol, z, cone;
        bool beyond;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 0, 60, false},        {10, 10, 10, 10, nan, 60, true},
        {10, 10, 20, 20, inf, 60, true},       {10, 10, 20, 20, 10, 0, true},
        {10, 10, 20, 20, 10, 180, true},       {10, 10, 20, 20, 10, 360, true},
        {nan, 10, 20, 20, 10, 60, false},      {10, 10, 10, 40, 0.0001f, 179, true},
        {-1e30f, 1e30f, 20, 20, 10, 60, true},
    };
    for (const Case& k : cases) {
        const SpotLightConic c(20, 30, false, k.srcRow, k.srcCol, k.tgtRow, k.tgtCol, k.z, k.cone,
                               false, 0, k.beyond, false);
        for (SInt32 i = 0; i <= 20; ++i) {
            if (!c.lineLit[i])
                continue;
            EXPECT_GE(c.lineLeft[i], 0) << k.z << " " << k.cone << " row " << i;
            EXPECT_LE(c.lineRight[i], 30) << k.z << " " << k.cone << " row " << i;
            EXPECT_LE(c.lineLeft[i], c.lineRight[i]) << k.z << " " << k.cone << " row " << i;
        }
    }
}

} // namespace
