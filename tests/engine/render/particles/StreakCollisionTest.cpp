#include "render/particles/PixelParticle.h"

#include "ParticleScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using namespace particle_scene;

namespace {

// A streak flown in closed form from the emission point with a constant
// velocity: the tail at age - tailDelay, the head at age.
struct Streak : Scene {
    Streak(Vector3 emission, double vx, double vy, float tailDelay) {
        event.shape = ShapeStreaks;
        generator.closedFormMotion = true;
        generator.tailDelay = tailDelay;
        particle.variation = 0.2f; // offsets to the right
        particle.position = emission;
        Launch(vx, vy);
    }
    void Fly(float age) { particle.MoveWithTrail(age, 1); }
    const ParticleTrailPoint& Tail() const { return *particle.trail; }
};

void ExpectPoint(double x, double y, const Vector3& p, const char* what) {
    EXPECT_NEAR(x, p.x, 1e-3) << what;
    EXPECT_NEAR(y, p.y, 1e-3) << what;
}

constexpr SInt32 kAlpha = 200; // every colour key of the scene

TEST(StreakFloor, FoldBack) {
    // Tail (2, 8), head (3, 12): the floor at 10 is crossed at x 2.5.
    Streak s(Vector3(), 1, 4, 1);
    s.event.floorMode = 4;
    s.generator.floorY = 10;
    s.Fly(3);
    ExpectPoint(2, 8, s.particle.position, "the head takes the tail's place");
    ExpectPoint(2.5, 10, s.Tail().position, "the tail on the crossing");
    ASSERT_NE(nullptr, s.Tail().next);
    ExpectPoint(2.5 - 5, 10, s.Tail().next->position, "the bounce, one streak on");
    EXPECT_EQ(nullptr, s.Tail().next->next);
    EXPECT_EQ(kAlpha / 2, s.particle.color.alpha);
    EXPECT_EQ(kAlpha / 2, s.Tail().color.alpha);
    EXPECT_EQ(kAlpha, s.Tail().next->color.alpha) << "copied before the cut";
    EXPECT_TRUE(s.particle.visible);
}

TEST(StreakFloor, VSplitWithAngleAndFriction) {
    // Tail (2.75, 11), head (3.75, 15): deeper than the streak is high.
    Streak s(Vector3(), 1, 4, 1);
    s.event.floorMode = 4;
    s.generator.floorY = 10;
    s.generator.bounceFriction = 0.5f;
    s.generator.bounceAngle = float(3.14159265358979 / 6);
    s.particle.variation = 0.7f; // offsets to the left
    s.Fly(3.75f);
    const double d = 0.5 * 5 / 2, dx = d * std::cos(3.14159265358979 / 6), dy = d * 0.5;
    ExpectPoint(2.5, 10, s.Tail().position, "tail on the crossing");
    ExpectPoint(2.5 - dx, 10 - dy, s.particle.position, "head");
    ASSERT_NE(nullptr, s.Tail().next);
    ExpectPoint(2.5 + dx, 10 - dy, s.Tail().next->position, "the other arm");
    EXPECT_EQ(kAlpha / 4, s.particle.color.alpha);
    EXPECT_EQ(kAlpha / 4, s.Tail().color.alpha);
    EXPECT_EQ(kAlpha / 4, s.Tail().next->color.alpha) << "copied after the cut";
}

TEST(StreakFloor, RemovalAndTheFloorLineItself) {
    Streak flat(Vector3(0, 12, 0), 1, 0, 1);
    flat.event.floorMode = 4;
    flat.generator.floorY = 10;
    flat.Fly(3);
    EXPECT_FALSE(flat.particle.visible) << "a flat streak below the floor";

    Streak on(Vector3(0, 2, 0), 0.5, 4, 1);
    on.event.floorMode = 4;
    on.generator.floorY = 10;
    on.Fly(2);
    EXPECT_TRUE(on.particle.visible);
    ExpectPoint(1, 10, on.particle.position, "a head on the line stays");
    EXPECT_EQ(nullptr, on.Tail().next);

    Streak vertical(Vector3(3, 0, 0), 0, 4, 1);
    vertical.event.floorMode = 4;
    vertical.generator.floorY = 10;
    vertical.Fly(3);
    EXPECT_NEAR(3, vertical.Tail().position.x, 1e-3) << "crosses straight below";
}

// A 16 x 8 layer, solid from column wall on (or in the given columns).
struct LayerStreak : Streak {
    explicit LayerStreak(Vector3 emission, double vx) : Streak(emission, vx, 0, 2) {
        Layer(16, 8);
        event.layerMode = 4;
    }
};

TEST(StreakLayer, SplitsByWhereTheHitLies) {
    // From (0.5, 4.5) right at one pixel a frame: the tail at 8.5, the head
    // at 10.5; the first solid column decides.
    struct Case {
        const char* what;
        SInt32 wall;
        bool visible;
        double head, tail, arm;
        SInt32 headAlpha, tailAlpha, armAlpha;
    };
    const Case cases[] = {
        {"on the tail: V", 8, true, 9.5, 8.5, 7.5, kAlpha / 4, kAlpha / 4, kAlpha / 4},
        {"ahead of the tail: fold back", 9, true, 8.5, 9.5, 7.5, kAlpha / 2, kAlpha / 2, kAlpha},
        {"a streak behind the tail: hidden", 3, false, 10.5, 8.5, 0, kAlpha, kAlpha, 0},
        {"behind the tail, within a streak: V", 7, true, 8.5, 7.5, 6.5, kAlpha / 4, kAlpha / 4,
         kAlpha / 4},
    };
    for (const Case& c : cases) {
        LayerStreak s(Vector3(0.5f, 4.5f, 0), 1);
        s.Solid(c.wall, 0, 15, 7);
        s.Fly(10);
        EXPECT_EQ(c.visible, s.particle.visible) << c.what;
        ExpectPoint(c.head, 4.5, s.particle.position, c.what);
        ExpectPoint(c.tail, 4.5, s.Tail().position, c.what);
        EXPECT_EQ(c.headAlpha, s.particle.color.alpha) << c.what;
        EXPECT_EQ(c.tailAlpha, s.Tail().color.alpha) << c.what;
        if (!c.visible) {
            EXPECT_EQ(nullptr, s.Tail().next) << c.what;
            continue;
        }
        ASSERT_NE(nullptr, s.Tail().next) << c.what;
        ExpectPoint(c.arm, 4.5, s.Tail().next->position, c.what);
        EXPECT_EQ(c.armAlpha, s.Tail().next->color.alpha) << c.what;
    }
}

TEST(StreakLayer, ThresholdAndMisses) {
    const SInt32 threshold = ZKT_IS_16BIT ? 0x4000 : 128;
    for (SInt32 alpha : {threshold - 1, threshold}) {
        LayerStreak s(Vector3(0.5f, 4.5f, 0), 1);
        s.Solid(9, 0, 15, 7, alpha);
        s.Fly(10);
        EXPECT_EQ(alpha == threshold ? 9.5 : 8.5, s.Tail().position.x) << alpha;
    }
    // A path outside the layer's rectangle.
    LayerStreak outside(Vector3(0.5f, 20.5f, 0), 1);
    outside.Solid(0, 0, 15, 7);
    outside.Fly(10);
    EXPECT_EQ(10.5f, outside.particle.position.x);
    EXPECT_EQ(nullptr, outside.Tail().next);
}

TEST(StreakLayer, FallThroughPassesRuns) {
    // A run at columns 3 and 4 is passed; the counter then reaches the
    // limit and column 9 is the hit: a fold back.
    for (float limit : {0.0f, 1.0f}) {
        LayerStreak s(Vector3(0.5f, 4.5f, 0), 1);
        s.Solid(3, 0, 4, 7);
        s.Solid(9, 0, 15, 7);
        s.generator.fallthruLimit = limit;
        s.generator.fallthruDivisor = 1;
        s.particle.sparklePhase = 0.3f;
        s.Fly(10);
        if (limit == 0) {
            EXPECT_FALSE(s.particle.visible) << "the first run hides it";
        } else {
            EXPECT_TRUE(s.particle.visible);
            ExpectPoint(9.5, 4.5, s.Tail().position, "the second run");
        }
    }
}

TEST(StreakLayer, EmissionPointOnASolidPixel) {
    LayerStreak s(Vector3(0.5f, 4.5f, 0), 1);
    s.Solid(0, 0, 0, 7);
    s.Fly(10);
    EXPECT_FALSE(s.particle.visible) << "a hit far behind the tail";
}

} // namespace

namespace {

TEST(StreakLayer, ALongPathMeetsTheLayerWhereItIs) {
    // From a million pixels left, the head ends right of the layer and the
    // tail far left of it: the wall folds the streak back.
    LayerStreak s(Vector3(-999999.5f, 4.5f, 0), 100010);
    s.Solid(8, 0, 15, 7);
    s.generator.tailDelay = 1;
    s.Fly(10);
    EXPECT_TRUE(s.particle.visible);
    EXPECT_GE(s.Tail().position.x, 8);
    EXPECT_LT(s.Tail().position.x, 9);
    EXPECT_NEAR(-99909.5, s.particle.position.x, 1);
}

} // namespace
