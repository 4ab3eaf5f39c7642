/*
 * Checks the launch velocity that VelocityAt computes from age and two random numbers for the
 * different spread modes. A particle without spread flies along -y, which is up, at speed 10. The
 * tests rebuild the expected direction in double precision by turning that vector in one or two
 * planes, in the same order as the mode does, and compare it within a small tolerance.
 */
#include "render/particles/GenerationEvent.h"
#include "render/particles/PixelParticle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

const double kPi = 3.14159265358979;
const double kTwoPi = 2 * kPi;

// The plane turns, in double precision: (a, b) -> (a cos w - b sin w, b cos w + a sin w).
void Turn(double& a, double& b, double w) {
    // The new a waits in a1 because b still needs the old one.
    const double a1 = a * std::cos(w) - b * std::sin(w);
    b = b * std::cos(w) + a * std::sin(w);
    a = a1;
}

// The particle keeps a pointer to the event beside it, so a Launch has to stay where it was built.
struct Launch {
    GenerationEvent event;
    PixelParticle particle;

    Launch(UInt8 mode, float angle, float character) {
        event.spreadMode = mode;
        event.spreadAngle = angle;
        event.spreadCharacter = character;
        particle.event = &event;
        particle.speed = 10;
    }
};

void ExpectVector(double x, double y, double z, const Vector3& v, const char* what) {
    EXPECT_NEAR(x, v.x, 1e-4) << what;
    EXPECT_NEAR(y, v.y, 1e-4) << what;
    EXPECT_NEAR(z, v.z, 1e-4) << what;
}

TEST(VelocityAt, WithoutSpreadEveryModeGoesStraightUp) {
    for (UInt8 mode = 0; mode < 8; ++mode) {
        // With no angle the character has no effect either: mode 2 would otherwise stretch the
        // speed to 10 * (1 + 0.5 * 0.2) = 11 here.
        Launch l(mode, 0, 0.5f);
        ExpectVector(0, -10, 0, l.particle.VelocityAt(3, 0.3f, 0.7f), "no spread");
    }
}

TEST(VelocityAt, OrientationTurnsTheForwardDirection) {
    Launch l(0, 0, 0);
    l.particle.orientation = Vector3(0, 0, float(kPi / 2));
    // Turning (0, -10) in x and y by pi / 2 gives (10, 0).
    ExpectVector(10, 0, 0, l.particle.VelocityAt(0, 0.5f, 0.5f), "quarter turn about z");
    // Mode 6 spreads nothing, but the orientation still applies.
    Launch six(6, 1, 0);
    six.particle.orientation = Vector3(float(kPi / 2), 0, 0);
    ExpectVector(0, 0, -10, six.particle.VelocityAt(0, 0.1f, 0.9f), "about x");
}

TEST(VelocityAt, Wobble) {
    Launch l(0, 0, 0);
    l.particle.amplitude = 2;
    l.particle.frequency = float(kPi / 2);
    // The wobble adds amplitude * sin(frequency * age) to x: 2 * sin(pi / 2) = 2. It does not
    // scale with the speed.
    ExpectVector(2, -10, 0, l.particle.VelocityAt(1, 0, 0), "at the crest");
    l.particle.frequency = 1e-18f;
    ExpectVector(0, -10, 0, l.particle.VelocityAt(1, 0, 0), "no frequency");
}

TEST(VelocityAt, FlatFanSweepsInBirthOrder) {
    Launch l(1, float(kPi / 2), 1);
    // At character 1 the birth fraction alone sets the angle, (0 - 0.5) * pi / 2 = -pi / 4 for the
    // first particle, so r1 must not matter.
    for (float r1 : {0.0f, 0.9f}) {
        l.particle.birthFraction = 0;
        ExpectVector(10 * std::sin(-kPi / 4), -10 * std::cos(kPi / 4), 0,
                     l.particle.VelocityAt(0, r1, 0), "first of the frame");
        l.particle.birthFraction = 0.5f;
        ExpectVector(0, -10, 0, l.particle.VelocityAt(0, r1, 0), "middle of the frame");
    }
    Launch random(1, 1, 0);
    double x = 0, y = -10;
    // At character 0 the random number takes that role: 0.25 of a fan 1 wide, less half the fan.
    Turn(x, y, 0.25 * 1 - 0.5);
    ExpectVector(x, y, 0, random.particle.VelocityAt(0, 0.25f, 0), "random fan");
}

// The modes that turn in the y-z plane and then the x-z plane, modelled from
// their angles.
TEST(VelocityAt, ConesRingsAndSpirals) {
    const double a = 0.8, r1 = 0.3, r2 = 0.6, t = 2.5;
    const struct {
        UInt8 mode;
        double p;
        double first, second; // y-z, then x-z
        double stretch;
    } cases[] = {
        {2, 0.5, r1 * a - a / 2, r2 * kTwoPi, 1 + 0.5 * std::fabs(r1 - 0.5)},
        {2, -2, r1 * a - a / 2, r2 * kTwoPi, 1 - 2 * std::fabs(r1 - 0.5)},
        {4, 0.5, a / 4 * (1 - r2 * 0.5), r1 * kTwoPi, 1},
        {5, 0.5, r1 * a - a / 2, (t / 5 + r2) * kTwoPi, 1},
        {5, 1, r1 * a - a / 2, (t / 0.75 + r2) * kTwoPi, 1},
    };
    for (const auto& c : cases) {
        Launch l(c.mode, float(a), float(c.p));
        double x = 0, y = -10 * c.stretch, z = 0;
        Turn(y, z, c.first);
        Turn(x, z, c.second);
        ExpectVector(x, y, z, l.particle.VelocityAt(float(t), float(r1), float(r2)), "mode");
    }
    // The spiral's turn repeats every K = 0.75 frames of age.
    Launch s(5, float(a), 1);
    const Vector3 v0 = s.particle.VelocityAt(1, 0.3f, 0.6f);
    const Vector3 v1 = s.particle.VelocityAt(1.75f, 0.3f, 0.6f);
    ExpectVector(v0.x, v0.y, v0.z, v1, "one spiral turn later");
}

TEST(VelocityAt, Fountain) {
    const double a = 0.8, r1 = 0.9, r2 = 0.2;
    for (double p : {0.0, 0.5, 0.9, -0.5, -0.9}) {
        // q trades one axis of the ellipse for the other. At p = 0.5 it is 0.5, which halves the
        // y-z turn and doubles the x-y turn; at p = -0.5 it is 2 and does the reverse.
        const double q = p < 0 ? 1 / (std::max(p, -0.9999) + 1) : 1 - std::min(p, 0.9999);
        const double theta = r1 * a - a / 2, phi = r2 * kTwoPi;
        double x = 0, y = -10, z = 0;
        Turn(y, z, theta * std::sin(phi) * q);
        Turn(x, y, theta * std::cos(phi) / q);
        Launch l(0, float(a), float(p));
        const Vector3 v = l.particle.VelocityAt(0, float(r1), float(r2));
        EXPECT_NEAR(x, v.x, 1e-3) << p;
        EXPECT_NEAR(y, v.y, 1e-3) << p;
        EXPECT_NEAR(z, v.z, 1e-3) << p;
    }
}

// At p = +-1 the ellipse is limited, not a division by zero: anything
// beyond gives the same direction, and a finite one.
TEST(VelocityAt, FountainLimits) {
    for (float p : {1.0f, -1.0f}) {
        Launch at(0, 0.8f, p), beyond(0, 0.8f, p * 7);
        const Vector3 v = at.particle.VelocityAt(0, 0.9f, 0.2f);
        const Vector3 w = beyond.particle.VelocityAt(0, 0.9f, 0.2f);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << p;
        EXPECT_EQ(v.x, w.x) << p;
        EXPECT_EQ(v.y, w.y) << p;
        EXPECT_EQ(v.z, w.z) << p;
        // Turns keep the length, so the speed is still 10.
        EXPECT_NEAR(10, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 1e-3);
    }
}

TEST(VelocityAt, SineCannonCirclesWithTheFrames) {
    const double a = 0.8;
    const struct {
        float p;
        SInt32 serial;
        float fraction;
        double psi;
    } cases[] = {
        {0, 12, 0, 2 * kTwoPi / 10},     {0, -12, 0, -2 * kTwoPi / 10},
        {0, 7, 0.5f, 7.5 * kTwoPi / 10}, {-1, 5, 0.25f, 0.25 * kTwoPi}, // N limited to 1
        {1, 25, 0, 5 * kTwoPi / 20},
    };
    for (const auto& c : cases) {
        Launch l(3, float(a), c.p);
        l.event.frameSerial = c.serial;
        l.particle.birthFraction = c.fraction;
        double x = 0, y = -10, z = 0;
        Turn(y, z, a * std::sin(c.psi));
        Turn(x, z, c.psi);
        // Random numbers play no part.
        ExpectVector(x, y, z, l.particle.VelocityAt(0, 0.9f, 0.1f), "cannon");
        // Another age gives the same direction: the circle follows the event's frame serial, not
        // the particle's age.
        ExpectVector(x, y, z, l.particle.VelocityAt(4, 0.1f, 0.9f), "cannon");
    }
}

} // namespace
