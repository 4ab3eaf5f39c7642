/*
 * Checks the scatter map's settings and arithmetic one call at a time, without drawing a frame.
 * Most tests take a fresh 3D map over a 100 x 100 box, write its public fields directly and call
 * one method, so each expected number follows from values visible in the test. The static
 * conversions need no map. The random tests seed the thread's generator and compare with a
 * recorded list of draws, which fixes both how many draws a method takes and in which order.
 */
#include "render/particles/ScatterMap.h"

#include "TestHost.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

struct Field {
    TestHost host;
    ScatterMap map{&host, ShortRect(100, 100), 100, 0, 1, 0, 1, 0.5f, ScatterMode(2), 3};
    // With a base opacity of 0 and no variation SetDestPoly refuses to work, so the fixture starts
    // opaque.
    Field() { map.fBaseOpacity = 255; }
};

TEST(ScatterMap, ConstructionTakesTheModes) {
    Field f;
    EXPECT_TRUE(f.map.f3D);
    EXPECT_FALSE(f.map.fDistortMode);
    EXPECT_FLOAT_EQ(f.map.fScale, 0.5f);
    EXPECT_FLOAT_EQ(f.map.fParticleScale, 0.5f);
    EXPECT_FLOAT_EQ(f.map.fHalfWidth, 50.0f);
    EXPECT_FLOAT_EQ(f.map.fGridShape, 3.0f);
    EXPECT_TRUE(f.map.fSolidAtRest);
    TestHost host;
    ScatterMap distort(&host, ShortRect(10, 10), 4, 0, 1, 0, 1, 1, ScatterMode(1), 0);
    EXPECT_TRUE(distort.fDistortMode);
    EXPECT_FALSE(distort.f3D);
}

struct QuadCase {
    float scale;
    SInt32 direction;
    float spiral;
    float left, top, right, bottom;
};

// Directions 4 and 5 multiply the scale by the spiral radius; the others ignore it. With a scale
// of -1 the rectangle shrinks to one point, the image of its middle: (50 - 30) x -1 + 30 = 10 and
// (50 - 70) x -1 + 70 = 90.
TEST(ScatterMap, DestinationQuadScalesAboutTheMotionCentre) {
    const QuadCase cases[] = {
        {1.0f, 0, 0, 0, 0, 100, 100},     // the rectangle itself
        {0.5f, 0, 0, 15, 35, 65, 85},     // (p - c) / 2 + c with c = (30, 70)
        {1.0f, 4, 0, 30, 70, 30, 70},     // a spiral radius of 0 collapses it
        {1.0f, 5, 0.5f, 15, 35, 65, 85},  // the radius is the scale
        {2.0f, 0, 0, -30, -70, 170, 130}, // (p - c) x 2 + c
        {-1.0f, 0, 0, 10, 90, 10, 90},    // insets stop at half the size
    };
    for (const QuadCase& c : cases) {
        Field f;
        f.map.fScale = c.scale;
        f.map.fDirection = PartDirection(c.direction);
        f.map.fSpiralRadius = c.spiral;
        f.map.fCenterX = 30;
        f.map.fCenterY = 70;
        ASSERT_TRUE(f.map.SetDestPoly(ShortRect(100, 100)));
        SCOPED_TRACE(c.scale);
        // The corners run from the upper left by the upper right to the lower right and lower
        // left.
        const Vector2* q = f.map.fDestQuad;
        EXPECT_FLOAT_EQ(q[0].x, c.left);
        EXPECT_FLOAT_EQ(q[0].y, c.top);
        EXPECT_FLOAT_EQ(q[2].x, c.right);
        EXPECT_FLOAT_EQ(q[2].y, c.bottom);
        EXPECT_FLOAT_EQ(q[1].x, c.right);
        EXPECT_FLOAT_EQ(q[3].y, c.bottom);
        EXPECT_FLOAT_EQ(f.map.fDestCenterX, (c.left + c.right) / 2);
        EXPECT_FLOAT_EQ(f.map.fDestCenterY, (c.top + c.bottom) / 2);
    }
}

TEST(ScatterMap, DestinationQuadRefusals) {
    Field f;
    f.map.fDirection = PartDirection(4);
    f.map.fSpiralRadius = 0.5f;
    f.map.fScale = 1;
    f.map.SetDestPoly(ShortRect(100, 100));
    f.map.SetDestPoly(ShortRect(100, 100));
    // The radius is multiplied into fScale itself: 1 x 0.5 x 0.5 = 0.25. A second call for the
    // same frame would therefore shrink the particles again.
    EXPECT_FLOAT_EQ(f.map.fScale, 0.25f); // again on every call

    f.map.fDirection = PartDirection(0);
    // An empty rectangle is refused when it has to be scaled, and accepted at scale 1.
    EXPECT_FALSE(f.map.SetDestPoly(ShortRect(0, 0))); // empty, scaled
    f.map.fScale = 1;
    EXPECT_TRUE(f.map.SetDestPoly(ShortRect(0, 0)));
    f.map.fBaseOpacity = 0;
    EXPECT_FALSE(f.map.SetDestPoly(ShortRect(100, 100)));
    // The variation can lift single particles above 0, so a base of 0 no longer means that nothing
    // shows.
    f.map.fOpacityVariation = 3;
    EXPECT_TRUE(f.map.SetDestPoly(ShortRect(100, 100)));
}

// The ratio grows as a power of 20: 10001 gives 20, 5001 its square root and -10001 the inverse,
// 0.05. A count of 2 limits the range to 0.75 up to 4 / 3, and a count of 1 gives 0.
TEST(ScatterMap, GridRatioFromTheParameter) {
    struct {
        double value, count, want;
    } const cases[] = {
        {0.5, 30, 1},    {1, 2, 1},           {1, 1, 0},         {-10001, 30, 0.05},
        {10001, 30, 20}, {10001, 2, 4.0 / 3}, {-10001, 2, 0.75}, {5001, 30, std::sqrt(20.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScatterMap::GetXYRatioFromParamValue(c.value, c.count), c.want, 1e-9)
            << c.value << " " << c.count;
}

TEST(ScatterMap, SpeedAndGravitySettings) {
    float speed, variation, gravity, angle;
    // All four results must be written even when the answer is false, since the variables start
    // uninitialized. 3000 becomes 0.3, a variation of 0.9995 snaps to 1, and without gravity the
    // angle is 0 although 90 was passed.
    EXPECT_FALSE(ScatterMap::GetSpeedAndGravityParams(3000, 0.9995f, 0, 90, 1500, speed, variation,
                                                      gravity, angle));
    EXPECT_FLOAT_EQ(speed, 0.3f);
    EXPECT_FLOAT_EQ(variation, 1.0f);
    EXPECT_EQ(gravity, 0);
    EXPECT_EQ(angle, 0);
    EXPECT_TRUE(ScatterMap::GetSpeedAndGravityParams(0, 0.0005f, 870, 90, 1000, speed, variation,
                                                     gravity, angle));
    EXPECT_EQ(variation, 0);
    EXPECT_FLOAT_EQ(gravity, 1000 * 0.87f / 43500000);
    EXPECT_FLOAT_EQ(angle, float(M_PI));
    ScatterMap::GetSpeedAndGravityParams(0, 0.5f, 1, 0, 1, speed, variation, gravity, angle);
    EXPECT_FLOAT_EQ(variation, 0.5f);
}

TEST(ScatterMap, ExplosionStepsAndScatterValues) {
    const float steps[] = {1.0f, 0.5f, 0.0f, -0.5f, 1.0f, 0.0f, 0.0f};
    for (unsigned long i = 0; i < 7; ++i)
        EXPECT_EQ(ScatterMap::GetExplosionAnimation(i), steps[i]);
    // Preset 0 returns ten times the value and may be negative. Presets 1 to 6 stop at 0, which
    // the loop below tries with a base of -50.
    EXPECT_FLOAT_EQ(ScatterMap::GetScatterValue(-3, 0, 1, 5, 5), -30);
    // base 10 + 275 x (128 x 3840 / 3840) / 128
    EXPECT_FLOAT_EQ(ScatterMap::GetScatterValue(1, 1, 3840, 128, 0), 285);
    EXPECT_FLOAT_EQ(ScatterMap::GetScatterValue(1, 4, 3840, 0, 128), 285);
    EXPECT_FLOAT_EQ(ScatterMap::GetScatterValue(1, 4, 3840, 128, 0), 0); // never negative
    // Preset 9 is unknown and adds nothing to the base of 10.
    EXPECT_FLOAT_EQ(ScatterMap::GetScatterValue(1, 9, 3840, 128, 128), 10);
    for (unsigned long preset = 1; preset <= 6; ++preset)
        EXPECT_GE(ScatterMap::GetScatterValue(-5, preset, 10, 3, 7), 0);
}

TEST(ScatterMap, ActiveAgeCurves) {
    Field f;
    for (SInt32 curve : {0, 1, 2, 3}) {
        f.map.fAgeCurve = curve;
        f.map.fAgeCurveWeight = 0;
        EXPECT_FLOAT_EQ(f.map.GetActiveAge(1234), 1234);
    }
    // At full weight curve 2 squares the age, 5000 x 5000 / 10000 = 2500, and curve 1 takes the
    // root, so 2500 gives 5000. The weight mixes this with the plain age: halfway between 2500 and
    // 5000 is 3750. An unknown curve counts as 0, leaving 1250.
    f.map.fAgeCurveWeight = 1;
    f.map.fAgeCurve = 2;
    EXPECT_FLOAT_EQ(f.map.GetActiveAge(5000), 2500);
    f.map.fAgeCurve = 1;
    EXPECT_FLOAT_EQ(f.map.GetActiveAge(2500), 5000);
    EXPECT_FLOAT_EQ(f.map.GetActiveAge(10000), 10000);
    f.map.fAgeCurveWeight = 0.5f;
    EXPECT_FLOAT_EQ(f.map.GetActiveAge(2500), 3750);
    f.map.fAgeCurve = 7;
    EXPECT_FLOAT_EQ(f.map.GetActiveAge(2500), 1250);
}

TEST(ScatterMap, StraightAcceleration) {
    Field f;
    f.map.fGravity = 2;
    f.map.fGravityAngle = M_PI / 2;
    f.map.InitStraightAcceleration();
    EXPECT_NEAR(f.map.fGravityX, 0, 1e-6);
    EXPECT_FLOAT_EQ(f.map.fGravityY, -2);
    // Zero gravity must overwrite the -2 left by the first call.
    f.map.fGravity = 0;
    f.map.InitStraightAcceleration();
    EXPECT_EQ(f.map.fGravityY, 0);
}

// The draws of the thread's generator after seed, skipping skip of them.
std::vector<int> Draws(unsigned seed, int skip, int count) {
    // This reseeds the same generator the map uses and leaves it advanced, so a test has to seed
    // again before calling the map.
    zkt_srand(seed);
    for (int i = 0; i < skip; ++i)
        zkt_rand();
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(zkt_rand());
    return out;
}

TEST(ScatterMap, RandomDrawsUseAFixedNumberOfDraws) {
    Field f;
    f.map.fSpeed = 10;
    f.map.fSpeedVariation = 0.5f;
    f.map.fSpeedZFactor = 2;
    f.map.fSpeedZSignThreshold = 16383;
    f.map.fGravity = 4;
    f.map.fSpinX = 3;
    f.map.fSpinVariation = 0.5f;
    f.map.fSpinSignThreshold = 16383;
    // The seven draws used are d[0] for the velocity, d[1] and d[2] for the size and sign of the z
    // velocity, d[3] for the acceleration, d[4] and d[5] for the sign and size of the spin, and
    // d[6] for the angle. d[7] must then be next; one draw more or less anywhere would shift all
    // later particles.
    const std::vector<int> d = Draws(77, 0, 12);

    zkt_srand(77);
    const float v = f.map.RandomVelocity();
    EXPECT_NEAR(v, 10 + 5 - d[0] * 5.0 / 32767, 1e-5);
    const float vz = f.map.RandomVelocityZ();
    const double vz1 = (10 + 5 - d[1] * 5.0 / 32767) * 2;
    EXPECT_NEAR(vz, d[2] > 16383 ? -vz1 : vz1, 1e-4);
    EXPECT_NEAR(f.map.RandomAcceleration(), d[3] / 32767.0 * 4 + 2, 1e-9);
    const double m = 3 - d[5] / 32767.0 * 3 * 0.5;
    EXPECT_NEAR(f.map.RandomSpinX(), d[4] < 16383 ? m : -m, 1e-5);
    double s, c;
    f.map.RandomAngle(s, c, 0.001);
    EXPECT_NEAR(s, std::sin(d[6] * 6.28318530718 / 32767), 1e-9);
    EXPECT_EQ(zkt_rand(), d[7]);

    // No variation still draws; the spin signs follow the thresholds.
    f.map.fSpeedVariation = 0;
    zkt_srand(77);
    EXPECT_FLOAT_EQ(f.map.RandomVelocity(), 10);
    // The draw is taken even when its result is not needed, which keeps later draws at the same
    // place for all settings.
    EXPECT_EQ(zkt_rand(), d[1]);
    // The two signs compare in opposite directions: a spin is positive below its threshold, a z
    // velocity negative above it. So -1 makes both negative and 32768 both positive.
    f.map.fSpinSignThreshold = -1;
    EXPECT_LT(f.map.RandomSpinX(), 0);
    f.map.fSpinSignThreshold = 32768;
    EXPECT_GT(f.map.RandomSpinX(), 0);
    f.map.fSpeedZSignThreshold = 32768;
    EXPECT_GT(f.map.RandomVelocityZ(), 0);
    f.map.fSpeedZSignThreshold = -1;
    EXPECT_LT(f.map.RandomVelocityZ(), 0);
}

TEST(ScatterMap, RandomAngleKeepsAMinimumComponent) {
    Field f;
    zkt_srand(3);
    // Angles within 0.001 of an axis make up about 0.008 of 6.283, or some 2.5 in 2000 draws on
    // average, so fewer rounds might never meet the limit.
    for (int i = 0; i < 2000; ++i) {
        double s, c;
        f.map.RandomAngle(s, c, 0.001);
        EXPECT_GE(std::fabs(s), 0.001);
        EXPECT_GE(std::fabs(c), 0.001);
    }
}

} // namespace
