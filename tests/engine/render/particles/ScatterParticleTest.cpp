// Scatter particles: the start motion and its fixed draws, and the closed
// forms against a double-precision model at several times.
#include "render/particles/ScatterMap.h"

#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

using namespace zkt;

namespace {

constexpr double kTwoPi = 6.28318530718;

std::vector<int> Draws(unsigned seed, int count) {
    zkt_srand(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(zkt_rand());
    return out;
}

struct Field {
    TestHost host;
    ScatterMap map{&host, ShortRect(100, 100), 100, 0, 1, 0, 1, 1, ScatterMode(0), 0};
    ScatterParticle p;
    Field() {
        map.fSpeed = 10;
        map.fSpeedVariation = 0.5f;
        map.fCenterX = 50;
        map.fCenterY = 40;
        map.fFieldRendering = false;
        p.InitParticle(20, 10, &map);
    }
    void Direction(SInt32 d) { map.fDirection = PartDirection(d); }
    void Gravity(SInt32 d) { map.fGravityDirection = PartDirection(d); }
};

// The speed RandomVelocity gives for a draw with speed 10, variation 0.5.
double Speed(int draw) {
    return 10 + 5 - draw * 5.0 / 32767;
}

TEST(ScatterParticle, DrawsPerDirection) {
    // Directions 0 to 7: shape, size and opacity, then what the velocity
    // takes. Above 6 nothing more is drawn.
    const int velocityDraws[] = {6, 5, 4, 4, 4, 4, 3, 3};
    const std::vector<int> d = Draws(9, 20);
    for (SInt32 direction = 0; direction < 8; ++direction) {
        SCOPED_TRACE(direction);
        Field f;
        f.Direction(direction);
        zkt_srand(9);
        f.p.InitVelocity();
        EXPECT_EQ(d[size_t(velocityDraws[direction])], zkt_rand());
        // 3D adds the depth speed and three spins, two draws each.
        ScatterParticle3D q;
        q.InitParticle(20, 10, &f.map);
        zkt_srand(9);
        q.InitVelocity3D(ScatterDrawMode(3));
        EXPECT_EQ(d[size_t(velocityDraws[direction] + 8)], zkt_rand());
        EXPECT_EQ(3, q.fDrawMode);
    }
    for (SInt32 gravity = 0; gravity < 5; ++gravity) {
        SCOPED_TRACE(gravity);
        Field f;
        f.Gravity(gravity);
        zkt_srand(9);
        f.p.InitAcceleration();
        EXPECT_EQ(d[gravity == 0 ? 2 : 0], zkt_rand());
    }
}

TEST(ScatterParticle, ShapeSizeAndOpacity) {
    Field f;
    f.map.fSizeVariation = 0.5f;
    f.map.fOpacityVariation = 200;
    const std::vector<int> d = Draws(4, 3);
    zkt_srand(4);
    f.p.InitVelocity();
    // No shapes: the raw draw stands.
    EXPECT_EQ(d[0], f.p.fShapeNumber);
    EXPECT_NEAR(d[1] * 0.5 / 32767 + 1, f.p.fSizeScale, 1e-6);
    EXPECT_EQ((d[2] * 200) >> 15, f.p.fOpacityOffset);

    // Three shapes, choice 0x0102: ((1 + 1) x (2 + (r x 3 >> 15))) mod 3.
    std::vector<PixWorld> shapes;
    for (int i = 0; i < 3; ++i)
        shapes.emplace_back(4, 4);
    f.map.fAlphaMap.InitProperties(shapes.data(), 3, 4, 4, true, false, 0, 0);
    f.map.fShapeChoice = 0x0102;
    zkt_srand(4);
    f.p.InitVelocity();
    EXPECT_EQ((2 * (2 + ((d[0] * 3) >> 15))) % 3, f.p.fShapeNumber);
}

TEST(ScatterParticle, StraightVelocities) {
    const std::vector<int> d = Draws(21, 8);
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields);
        // Random direction: the angle from two draws, then the speed.
        Field f;
        f.map.fAngleSpread = 0.25f;
        f.map.fFieldRendering = fields;
        zkt_srand(21);
        f.p.InitVelocity();
        const double theta = d[4] * 0.25 * double(6.2831855f) / 32767.0 + d[3] * kTwoPi / 32767.0;
        EXPECT_NEAR(std::cos(theta) * Speed(d[5]), f.p.fVelocityX, 1e-4);
        EXPECT_NEAR(std::sin(theta) * Speed(d[5]) / (fields ? 2 : 1), f.p.fVelocityY, 1e-4);

        // Fixed direction: the speed first, and fields never halve it.
        f.Direction(1);
        f.map.fDirectionAngle = 1.0;
        zkt_srand(21);
        f.p.InitVelocity();
        const double phi = d[4] * 0.25 * kTwoPi / 32767.0 + 1.0;
        EXPECT_NEAR(std::cos(phi) * Speed(d[3]), f.p.fVelocityX, 1e-4);
        EXPECT_NEAR(std::sin(phi) * Speed(d[3]), f.p.fVelocityY, 1e-4);
    }
    // At rest.
    Field f;
    f.Direction(6);
    f.p.InitVelocity();
    EXPECT_EQ(0, f.p.fVelocityX);
    EXPECT_EQ(0, f.p.fVelocityY);
}

TEST(ScatterParticle, RadialVelocities) {
    const std::vector<int> d = Draws(5, 4);
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields);
        Field f;
        f.Direction(2);
        f.map.fSpiralRate = 0.1;
        f.map.fSpiralOffset = 2;
        f.map.fFieldRendering = fields;
        zkt_srand(5);
        f.p.InitVelocity();
        const double dx = 50 - 20, dy = (40 - 10) * (fields ? 2 : 1);
        const double dist = std::hypot(dx, dy), k = (0.1 * dist + 2 + Speed(d[3])) / dist;
        EXPECT_NEAR(dx * k, f.p.fVelocityX, 1e-4);
        EXPECT_NEAR(dy * k / (fields ? 2 : 1), f.p.fVelocityY, 1e-4);
        // Away from the centre: both offsets change sign.
        f.Direction(3);
        zkt_srand(5);
        f.p.InitVelocity();
        EXPECT_NEAR(-dx * k, f.p.fVelocityX, 1e-4);

        // Within half a pixel of the centre: diagonal at (v + offset) / sqrt 2.
        f.Direction(2);
        f.p.InitParticle(50.2f, 40.1f, &f.map);
        zkt_srand(5);
        f.p.InitVelocity();
        const double diagonal = (Speed(d[3]) + 2) / 1.414213562373;
        EXPECT_NEAR(diagonal, f.p.fVelocityX, 1e-4);
        EXPECT_NEAR(diagonal / (fields ? 2 : 1), f.p.fVelocityY, 1e-4);
    }
    // A negative speed toward the centre nudges an axis within 5 px by the
    // shape number: (shape x 4 - 32767) / 32767.
    Field f;
    f.Direction(2);
    f.map.fSpeed = -10;
    f.map.fSpeedVariation = 0;
    f.p.InitParticle(48, 10, &f.map);
    zkt_srand(5);
    f.p.InitVelocity();
    const double j = float((d[0] * 4.0 - 32767.0) / 32767.0);
    const double dx = 2 + j, dy = 30, dist = std::hypot(dx, dy), k = (-10 + 0.0) / dist;
    EXPECT_NEAR(dx * k, f.p.fVelocityX, 1e-4);
    EXPECT_NEAR(dy * k, f.p.fVelocityY, 1e-4);
}

// A spiral particle against the model: start angle, then a turn of
// age x speed / circumference at radius R x m about the centre.
TEST(ScatterParticle, SpiralsInClosedForm) {
    const std::vector<int> d = Draws(8, 4);
    for (SInt32 direction : {4, 5}) {
        SCOPED_TRACE(direction);
        Field f;
        f.Direction(direction);
        f.map.fSpiralRate = 0.02;
        f.map.fSpiralOffset = 1;
        f.map.fSpiralRadius = 0.5f;
        zkt_srand(8);
        f.p.InitVelocity();
        const double dx = 30, dy = 30, R = std::hypot(dx, dy);
        const double v = (direction == 5 ? -1 : 1) * Speed(d[3]);
        EXPECT_NEAR(R, f.p.fRadius, 1e-4);
        const double speed = 0.02 * R + 1 + v;
        EXPECT_NEAR(speed, f.p.fVelocityX, 1e-4);
        const double start = double(3.1415927f) - std::asin(-dy / R);
        EXPECT_NEAR(start, f.p.fVelocityY, 1e-5);
        for (float t : {0.0f, 3.0f, 40.0f}) {
            f.p.Move(t);
            const double r = R * 0.5, theta = start + t * speed / (r * kTwoPi);
            EXPECT_NEAR(r * std::cos(theta) + 50, f.p.fX, 1e-3);
            EXPECT_NEAR(r * std::sin(theta) + 40, f.p.fY, 1e-3);
        }
    }
    // Starting on the centre: radius 0, angle 0, and it stays there.
    Field f;
    f.Direction(4);
    f.map.fSpiralRadius = 2;
    f.p.InitParticle(50, 40, &f.map);
    f.p.InitVelocity();
    EXPECT_EQ(0, f.p.fRadius);
    EXPECT_EQ(0, f.p.fVelocityY);
    f.p.Move(12);
    EXPECT_FLOAT_EQ(50, f.p.fX);
    EXPECT_FLOAT_EQ(40, f.p.fY);
}

TEST(ScatterParticle, MovesAndCorrections) {
    Field f;
    f.p.fVelocityX = 2;
    f.p.fVelocityY = -1;
    // At time 0 the start, and not yet moved.
    f.p.Move(0);
    EXPECT_EQ(20, f.p.fX);
    EXPECT_EQ(10, f.p.fY);
    EXPECT_FALSE(f.p.fMoved);
    // Acceleration takes the raw time squared, no factor one half; the
    // active age follows the age curve.
    f.map.fAgeCurve = 2;
    f.map.fAgeCurveWeight = 1;
    f.p.fAccelerationX = 0.5f;
    f.p.Move(100);
    EXPECT_FLOAT_EQ(20 + 1.0f * 2 + 10000 * 0.5f, f.p.fX);
    EXPECT_FLOAT_EQ(10 - 1.0f, f.p.fY);
    EXPECT_TRUE(f.p.fMoved);
    f.p.Move(0);
    EXPECT_TRUE(f.p.fMoved);
    // A scale maps about the box centre onto the destination centre.
    f.map.fAgeCurve = 0;
    f.p.fAccelerationX = 0;
    f.map.fScale = 2;
    f.map.fDestCenterX = 60;
    f.map.fDestCenterY = 70;
    f.p.Move(5);
    EXPECT_FLOAT_EQ((30 - 50) * 2 + 60.0f, f.p.fX);
    EXPECT_FLOAT_EQ((5 - 50) * 2 + 70.0f, f.p.fY);
    // Directions above 6 move straight with the velocity they have.
    f.map.fScale = 1;
    f.Direction(9);
    f.p.Move(5);
    EXPECT_FLOAT_EQ(30, f.p.fX);
    // At rest: the start, uncorrected.
    f.Direction(6);
    f.map.fScale = 2;
    f.p.Move(5);
    EXPECT_EQ(20, f.p.fX);
}

TEST(ScatterParticle, EdgeReflection) {
    struct Case {
        float x;
        float box;
        float expected;
    } cases[] = {{-3, 10, 3},  {23, 10, 3}, {13, 10, 7}, {5, 10, 5},
                 {-47, 10, 7}, {8, 0, 0},   {8, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Field f;
        f.map.fEdgeCorrection = true;
        f.map.fBoxWidth = 12;
        f.map.fBaseWidth = 12 - c.box;
        f.map.fBoxHeight = 100;
        f.map.fBaseHeight = 1;
        f.p.InitParticle(c.x, 10, &f.map);
        f.p.Move(0);
        EXPECT_FLOAT_EQ(c.expected, f.p.fX);
        EXPECT_FLOAT_EQ(10, f.p.fY);
    }
}

TEST(ScatterParticle, VisibilityPastTheCentre) {
    Field f;
    EXPECT_TRUE(f.p.ParticleVisible());
    f.map.fHidePastCenter = true;
    // Horizontal only: hidden once it crosses the vertical through the centre.
    f.p.fVelocityX = 10;
    f.p.fVelocityY = 0;
    f.p.Move(2);
    EXPECT_TRUE(f.p.ParticleVisible());
    f.p.Move(4);
    EXPECT_FALSE(f.p.ParticleVisible());
    // Moving on both axes, past the centre on one only: still shown.
    f.p.fVelocityY = 1;
    f.p.Move(4);
    EXPECT_TRUE(f.p.ParticleVisible());
    f.p.fVelocityY = 10;
    f.p.Move(4);
    EXPECT_FALSE(f.p.ParticleVisible());
    // A position that is no number is hidden, never folded.
    f.map.fEdgeCorrection = true;
    f.map.fHidePastCenter = false;
    f.p.fVelocityX = std::numeric_limits<float>::infinity();
    f.p.Move(1);
    EXPECT_FALSE(f.p.ParticleVisible());
    EXPECT_TRUE(std::isinf(f.p.fX));
    f.p.fVelocityX = 1;
    f.p.Move(1);
    EXPECT_TRUE(f.p.ParticleVisible());
}

TEST(ScatterParticle, Accelerations) {
    const std::vector<int> d = Draws(6, 2);
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields);
        Field f;
        f.map.fFieldRendering = fields;
        f.map.fGravity = 3;
        zkt_srand(6);
        f.p.InitAcceleration();
        double s = std::sin(d[0] * kTwoPi / 32767), c = std::cos(d[0] * kTwoPi / 32767);
        if (std::fabs(s) < 0.001)
            s = 0.001;
        if (std::fabs(c) < 0.001)
            c = 0.001;
        const double g = (d[1] / 32767.0 * 3 + 1.5) * 2;
        EXPECT_NEAR(c * g, f.p.fAccelerationX, 1e-4);
        EXPECT_NEAR(s * g * (fields ? 2 : 1), f.p.fAccelerationY, 1e-4);

        // Toward the gravity centre, half the gravity per unit of offset.
        f.Gravity(2);
        f.map.fGravityCenterX = 23;
        f.map.fGravityCenterY = 14;
        f.p.InitAcceleration();
        const double dx = 3, dy = 4 * (fields ? 2 : 1), dist = std::hypot(dx, dy);
        EXPECT_NEAR(3 / dist * dx / 2, f.p.fAccelerationX, 1e-5);
        EXPECT_NEAR(3 / dist * dy / 2 / (fields ? 2 : 1), f.p.fAccelerationY, 1e-5);
        // On the centre.
        f.map.fGravityCenterX = 20;
        f.map.fGravityCenterY = 10;
        f.p.InitAcceleration();
        EXPECT_NEAR(3 / 2.828427124746, f.p.fAccelerationX, 1e-6);
        EXPECT_NEAR(3 / 2.828427124746 / (fields ? 2 : 1), f.p.fAccelerationY, 1e-6);
    }
    Field f;
    f.Gravity(1);
    f.map.fGravityX = 0.25f;
    f.map.fGravityY = -2;
    f.p.InitAcceleration();
    EXPECT_EQ(0.25f, f.p.fAccelerationX);
    EXPECT_EQ(-2, f.p.fAccelerationY);
}

TEST(ScatterParticle, ThreeDimensionalMoves) {
    Field f;
    f.map.fGridStride = 3;
    f.map.fGridPoints.assign(9, Vector2(0, 0));
    f.map.fGridPoints[1 * 3 + 2] = Vector2(7, 8);
    ScatterParticle3D q;
    q.InitParticleGrid(2, 1, &f.map);
    // Grid particles read their start from the table until placed.
    EXPECT_EQ(7, q.GetOldX());
    EXPECT_EQ(8, q.GetOldY());
    q.fVelocityX = 1;
    q.fVelocityZ = -2;
    q.fSpinRateY = 0.5f;
    q.fDrawMode = ScatterDrawMode(1);
    q.Move(4);
    EXPECT_FLOAT_EQ(11, q.fX);
    EXPECT_FLOAT_EQ(8, q.fY);
    EXPECT_FLOAT_EQ(-8, q.fZ);
    EXPECT_FLOAT_EQ(2, q.fAngleY);
    EXPECT_TRUE(q.ParticleVisible());
    f.Direction(6);
    q.Move(4);
    EXPECT_EQ(0, q.fZ);
    EXPECT_EQ(7, q.fX);
    // A grid index outside the table keeps the particle's own start.
    ScatterParticle3D outside;
    outside.InitParticleGrid(2, 5, &f.map);
    EXPECT_EQ(-1, outside.GetOldX());
    // The array steps by the concrete class.
    ScatterParticle3D pair[2];
    EXPECT_EQ(&pair[1], pair[0].Next());
    EXPECT_EQ(&pair[1], pair[0].Part(1));
}

TEST(ScatterParticle, TheMapsArrays) {
    TestHost host;
    ScatterMap flat(&host, ShortRect(40, 40), 16, 0, 1, 0, 1, 1, ScatterMode(0), 0);
    flat.AllocateParticles();
    ASSERT_NE(nullptr, flat.GetParticleList());
    EXPECT_EQ(nullptr, flat.GetParticleList3D());
    ScatterMap sets(&host, ShortRect(40, 40), 16, 0, 1, 0, 1, 1, ScatterMode(3), 0);
    sets.AllocateParticles();
    ASSERT_NE(nullptr, sets.GetParticleList3D());
    EXPECT_EQ(nullptr, sets.GetParticleList());
    // The largest count does not fit the machine: an exception the set-up
    // catches (and turns into a memory alert), never an allocation.
    ScatterMap huge(&host, ShortRect(100, 100), INT32_MAX, 0, 1, 0, 1, 1, ScatterMode(3), 0);
    EXPECT_THROW(huge.AllocateParticles(), std::bad_alloc);
    // Over the budget nothing is allocated.
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "64");
    EXPECT_THROW(sets.AllocateParticles(), std::bad_alloc);
    EXPECT_EQ(nullptr, sets.GetParticleList3D());
}

} // namespace
