/*
 * Flies single particles and compares where they end with hand-worked numbers or with Reference,
 * an independent integrator in double precision. A test sets forces, floor, attractors or layer on
 * the scene's generator and event, gives the particle a velocity with Launch, then calls Advance,
 * or MoveWithTrail for shapes that also have a tail. Both motions start from the particle's
 * current position, so a second flight needs the position reset first. The last tests cover the
 * loan that lets a tail fly with the previous emitter, and what remains when a step throws.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"
#include "render/particles/TailEventLoan.h"

#include "AlertCapture.h"
#include "ParticleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;
using namespace particle_scene;

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

// The radii are listed outer first and the strengths inner first, the same order as in the event's
// arrays, so the tests can copy the numbers across.
struct Attractor {
    Vec at;
    double outer, inner, strengthInner, strengthOuter;
};

struct Frame {
    double gx = 0, gy = 0, air = 0;
};

// The stepped flight written out in double precision, without a layer: s
// sub-steps per whole frame, then the rest of the frame in one move.
struct Reference {
    int s = 1;
    Frame own;
    std::vector<Frame> frames; // with per-frame forces: the emitters, oldest first
    std::vector<Attractor> attractors;
    int floorMode = 0;
    double floorLine = 0, friction = 0;

    // Position and velocity are copies and change as the flight runs. A sub-step goes in a fixed
    // order: attractors, gravity, drag, floor, move. Another order would give other end points,
    // because each part works on the velocity left by the one before.
    Vec Fly(double t, Vec p, Vec v) const {
        const double h = 1.0 / s;
        const long steps = long(std::floor(t)) * s;
        const long count = long(frames.size());
        // Finds the emitter of the birth frame. With five emitters and t = 3.5, ceil(3.51) is 4
        // and the index 1. The added 0.01 makes a whole age such as 3.0 count as the frame before
        // as well; a flight longer than the list starts at emitter 0.
        long birth = count - long(std::ceil(t + 0.01));
        if (birth < 0)
            birth = 0;
        // y grows downward, so the floor acts once y reaches the line. Bounce sends the speed
        // upward whatever its sign was: 8 with a friction of 0.25 becomes -6.
        auto floor = [&] {
            if (floorLine > p.y)
                return;
            if (floorMode == 1) {
                v = Vec();
                p.y = floorLine;
            } else if (floorMode == 3) {
                p.y = floorLine;
                v.y = -std::fabs(v.y) * (1 - friction);
            }
        };
        double air = own.air;
        for (long k = 0; k < steps; ++k) {
            // The forces of a sub-step follow the emitter of the one before.
            long index = k == 0 ? birth : birth + long((k - 1) * h);
            if (index > count - 1)
                index = count - 1;
            for (const Attractor& a : attractors) {
                const Vec d{a.at.x - p.x, a.at.y - p.y, a.at.z - p.z};
                const double dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // The inner radius belongs to the ring and the outer one does not. Inside it the
                // strength runs in a straight line from strengthInner to strengthOuter.
                if (a.inner <= dist && dist < a.outer) {
                    const double u = (dist - a.inner) / (a.outer - a.inner);
                    // Division by dist turns d into a direction, as d itself has the length of the
                    // distance.
                    const double f = ((1 - u) * a.strengthInner + u * a.strengthOuter) * h / dist;
                    v = Vec{v.x + d.x * f, v.y + d.y * f, v.z + d.z * f};
                }
            }
            Frame g = own;
            if (count > 0) {
                g = frames[size_t(index)];
                air = g.air;
            }
            v.x += g.gx * h;
            v.y += g.gy * h;
            // A resistance of 1e-9 squares to 1e-18 and is skipped. Above the limit the speed
            // loses the fourth power of the resistance: at 0.5 and one sub-step it keeps 1 -
            // 0.0625 = 0.9375.
            if (air * air > 1e-17) {
                const double k4 = 1 - air * air * air * air * h;
                v = Vec{v.x * k4, v.y * k4, v.z * k4};
            }
            // The floor is tested before the move, so a particle may end a sub-step beyond the
            // line and is put back at the next test. The call after the loop does this for the
            // last one.
            floor();
            p = Vec{p.x + v.x * h, p.y + v.y * h, p.z + v.z * h};
        }
        floor();
        // The part of a frame that is left is flown in a straight line with the last velocity; no
        // force acts in it.
        const double rest = t - std::floor(t);
        return Vec{p.x + rest * v.x, p.y + rest * v.y, p.z + rest * v.z};
    }
};

void ExpectNear(const Vec& expected, const Vector3& got, double tolerance, const char* what) {
    EXPECT_NEAR(expected.x, got.x, tolerance) << what;
    EXPECT_NEAR(expected.y, got.y, tolerance) << what;
    EXPECT_NEAR(expected.z, got.z, tolerance) << what;
}

TEST(LifeStep, ClosedForm) {
    Scene s;
    s.generator.closedFormMotion = true;
    s.event.gravity[1] = 0.5f;
    // (1, -3, 0) at age 2: a wobble of amplitude 1 at its crest.
    s.particle.speed = 3;
    s.particle.amplitude = 1;
    s.particle.frequency = float(3.14159265358979 / 4);
    EXPECT_TRUE(s.particle.Advance(2, 1));
    // y is -3 x 2 + 0.5 x 2^2 / 2 = -5. The frequency pi / 4 at age 2 gives the angle pi / 2, the
    // wobble's crest.
    ExpectNear(Vec{2, -5, 0}, s.particle.position, 1e-5, "the Part's example");
    EXPECT_EQ(2, s.particle.age);
    EXPECT_EQ(200, s.particle.color.alpha);
}

TEST(LifeStep, SubStepsAgainstAnIntegrator) {
    struct Case {
        const char* what;
        int steps;
        float elapsed;
        float air;
    };
    // The ages end on a quarter, a half or a whole frame to cover the final move. At 0.6 there is
    // no sub-step, so gravity never acts and the end is simply (2 + 0.6, 3 - 1.8).
    const Case cases[] = {
        {"one sub-step, a quarter frame over", 1, 2.25f, 0},
        {"four sub-steps, half a frame over", 4, 2.5f, 0},
        {"four sub-steps, a quarter frame over", 4, 3.25f, 0},
        {"below one frame: the final move alone", 4, 0.6f, 0},
        {"air resistance", 1, 5, 0.5f},
        {"air resistance, four sub-steps", 4, 5.5f, 0.5f},
        {"air resistance too small to count", 1, 5, 1e-9f},
    };
    for (const Case& c : cases) {
        Scene s;
        s.generator.stepsPerFrame = float(c.steps);
        s.event.gravity[0] = 0.1f;
        s.event.gravity[1] = 0.3f;
        s.event.airResistance = c.air;
        s.Launch(1, -3);
        s.particle.position = Vector3(2, 3, 0);
        EXPECT_TRUE(s.particle.Advance(c.elapsed, 1)) << c.what;
        Reference r;
        r.s = c.steps;
        r.own = Frame{0.1, 0.3, c.air};
        ExpectNear(r.Fly(c.elapsed, Vec{2, 3, 0}, Vec{1, -3, 0}), s.particle.position, 1e-4,
                   c.what);
    }
}

TEST(LifeStep, DragFactorPerSubStep) {
    // One frame, drag 0.5: the velocity is multiplied by 0.9375 before the move.
    Scene s;
    s.event.airResistance = 0.5f;
    s.Launch(16, 0);
    s.particle.Advance(1, 1);
    EXPECT_NEAR(15, s.particle.position.x, 1e-4);
}

TEST(LifeStep, Attractors) {
    struct Case {
        const char* what;
        float x; // the attractor's x; the particle rests at 0
        double pull;
    };
    // The particle starts at rest and flies one whole step, so its x equals the pull. At 55 the
    // ring is half crossed and the strength is the mean of 2 and 0; at 20 it is crossed by 10 /
    // 90.
    const Case cases[] = {
        {"at 55 px: half way through the ring", 55, 1},
        {"at the outer radius: nothing", 100, 0},
        {"inside the inner radius: nothing", 9, 0},
        {"at 20 px", 20, 2 - 2 * 10.0 / 90},
    };
    for (const Case& c : cases) {
        Scene s;
        Vector3 at(c.x, 0, 0);
        float radii[2] = {100, 10};
        float strengths[2] = {2, 0};
        s.event.attractorPositions = &at;
        s.event.attractorRadii = radii;
        s.event.attractorStrengths = strengths;
        s.event.attractorCount = 1;
        s.generator.closedFormMotion = true; // refused: an attractor can pull
        s.particle.Advance(1, 1);
        EXPECT_NEAR(c.pull, s.particle.position.x, 1e-5) << c.what;
    }
}

TEST(LifeStep, AttractorsAgainstAnIntegratorIn3D) {
    for (bool flat : {false, true}) {
        Scene s;
        s.generator.stepsPerFrame = 4;
        s.generator.attractor2D = flat;
        Vector3 at[2] = {Vector3(30, -20, 15), Vector3(-40, 10, -5)};
        float radii[4] = {200, 5, 80, 0};
        float strengths[4] = {3, 1, -2, -0.5f};
        s.event.attractorPositions = at;
        s.event.attractorRadii = radii;
        s.event.attractorStrengths = strengths;
        s.event.attractorCount = 2;
        s.Launch(1, -1);
        s.particle.Advance(6.5f, 1);
        Reference r;
        r.s = 4;
        // For flat attractors the reference gets them at z 0, the particle's own depth, so the
        // distance is measured in the plane as well.
        if (flat)
            r.attractors = std::vector<Attractor>{{{30, -20, 0}, 200, 5, 3, 1},
                                                  {{-40, 10, 0}, 80, 0, -2, -0.5}};
        else
            r.attractors = std::vector<Attractor>{{{30, -20, 15}, 200, 5, 3, 1},
                                                  {{-40, 10, -5}, 80, 0, -2, -0.5}};
        // Flat attractors pull in the image plane only: z stays 0.
        const Vec expected = r.Fly(6.5, Vec{}, Vec{1, -1, 0});
        EXPECT_NEAR(expected.x, s.particle.position.x, 1e-3) << flat;
        EXPECT_NEAR(expected.y, s.particle.position.y, 1e-3) << flat;
        if (flat)
            EXPECT_EQ(0, s.particle.position.z);
        else
            EXPECT_NEAR(expected.z, s.particle.position.z, 1e-3);
    }
}

TEST(LifeStep, IncompleteAttractorsPullNothing) {
    Vector3 at(55, 0, 0);
    float radii[2] = {100, 10};
    float strengths[2] = {2, 0};
    struct Case {
        const char* what;
        Vector3* positions;
        float* r;
        float* st;
        SInt32 count;
    };
    const Case cases[] = {
        {"no positions", nullptr, radii, strengths, 1},
        {"no radii", &at, nullptr, strengths, 1},
        {"no strengths", &at, radii, nullptr, 1},
        {"a negative count", &at, radii, strengths, -3},
    };
    for (const Case& c : cases) {
        // Both motions are run because incomplete attractors must neither pull in the stepped
        // flight nor disturb the closed form. The particle has no velocity, so any x other than 0
        // would be a pull.
        for (bool closed : {false, true}) {
            Scene s;
            s.generator.closedFormMotion = closed;
            s.event.attractorPositions = c.positions;
            s.event.attractorRadii = c.r;
            s.event.attractorStrengths = c.st;
            s.event.attractorCount = c.count;
            s.particle.Advance(1, 1);
            EXPECT_EQ(0, s.particle.position.x) << c.what;
        }
    }
}

TEST(LifeStep, PerFrameForces) {
    // Five emitters; the forces of each sub-step follow the emitter of the
    // frame the particle was in at the step before.
    Scene s;
    GenerationEvent events[5];
    GenerationEvent* list[5];
    // At age 3.5 the birth emitter is number 1, and the three sub-steps use numbers 1, 1 and 2.
    // The first and last entries have large values so that a wrong index would throw the result
    // far off.
    const Frame frames[5] = {{0, 9, 0}, {0.2, 0.1, 0}, {-0.3, 0.4, 0.6}, {0.5, -0.2, 0}, {9, 9, 0}};
    for (int i = 0; i < 5; ++i) {
        events[i].gravity[0] = float(frames[i].gx);
        events[i].gravity[1] = float(frames[i].gy);
        events[i].airResistance = float(frames[i].air);
        events[i].startSize = events[i].endSize = 1;
        events[i].startColorUse = events[i].midColorUse = events[i].endColorUse =
            ColorUseCustomColor;
        list[i] = &events[i];
    }
    s.generator.events = list;
    s.generator.eventCount = 5;
    s.generator.perFrameForces = true;
    s.particle.event = &events[4];
    s.Launch(2, -1);
    s.particle.Advance(3.5f, 1);
    Reference r;
    r.frames.assign(frames, frames + 5);
    ExpectNear(r.Fly(3.5, Vec{}, Vec{2, -1, 0}), s.particle.position, 1e-4, "per frame");
    // Without per-frame forces the particle's own emitter pulls throughout.
    s.generator.perFrameForces = false;
    // Position and size are set back, but Launch is not repeated: the second flight relies on the
    // first having left the launch velocity as it was.
    s.particle.position = Vector3();
    s.particle.size = 0;
    s.particle.Advance(3.5f, 1);
    Reference own;
    own.own = frames[4];
    ExpectNear(own.Fly(3.5, Vec{}, Vec{2, -1, 0}), s.particle.position, 1e-4, "own");
}

TEST(LifeStep, Floors) {
    struct Case {
        const char* what;
        UInt8 mode;
        int steps;
    };
    const Case cases[] = {
        {"Stick", 1, 1},  {"Stick, four sub-steps", 1, 4},
        {"Bounce", 3, 1}, {"Bounce, four sub-steps", 3, 4},
        {"Ignore", 0, 1},
    };
    for (const Case& c : cases) {
        Scene s;
        s.generator.stepsPerFrame = float(c.steps);
        s.generator.floorY = 20;
        s.generator.bounceFriction = 0.25f;
        s.event.floorMode = c.mode;
        s.event.gravity[1] = 1;
        // With one sub-step y runs 3, 7, 12, 18, 25, so the floor at 20 is met in the sixth step.
        // Stick stops there; Bounce turns the speed 8 into -6 and moves the particle up to 14.
        s.Launch(1.5, 2);
        s.particle.Advance(9.5f, 1);
        Reference r;
        r.s = c.steps;
        r.own.gy = 1;
        r.floorMode = c.mode;
        r.floorLine = 20;
        r.friction = 0.25;
        ExpectNear(r.Fly(9.5, Vec{}, Vec{1.5, 2, 0}), s.particle.position, 1e-4, c.what);
    }
}

TEST(LifeStep, StickStaysOnTheFloorLine) {
    Scene s;
    PixWorld source(100, 4);
    s.generator.sourceWorld = &source;
    s.generator.floorY = 20;
    s.event.floorMode = 1;
    s.event.gravity[1] = 2;
    s.particle.size = 0.1f; // half a size: 5 px of the 100 px image
    s.Launch(1, 3);
    s.particle.Advance(30, 1);
    // The particle rests on its lower edge: the floor at 20 less half its size, 5 pixels, is 15.
    EXPECT_EQ(15, s.particle.position.y);
    // Ten more frames must end at the same x. The reset puts the second flight at the same start,
    // so the two ends can be compared exactly.
    const float x = s.particle.position.x;
    s.particle.position = Vector3();
    s.particle.size = 0.1f;
    s.particle.Advance(40, 1);
    EXPECT_EQ(x, s.particle.position.x) << "stuck: no force moves it";
}

TEST(LifeStep, SlideLiftsTheClosedForm) {
    Scene s;
    s.generator.closedFormMotion = true;
    s.generator.floorY = 10;
    s.event.floorMode = 2;
    s.Launch(1, 3);
    s.particle.Advance(8, 1);
    // The closed form alone would give y = 3 x 8 = 24. Slide lifts that to the line at 10 and
    // leaves the sideways motion as it is.
    EXPECT_NEAR(8, s.particle.position.x, 1e-4);
    EXPECT_EQ(10, s.particle.position.y);
}

TEST(LifeStep, StepsPerFrame) {
    // Below one, and a value that is no number, make no sub-step.
    for (float steps : {0.0f, 0.9f, -3.0f, std::nanf("")}) {
        Scene s;
        s.generator.stepsPerFrame = steps;
        s.event.gravity[1] = 1;
        s.Launch(1, 0);
        s.particle.Advance(3.25f, 1);
        ExpectNear(Vec{0.25, 0, 0}, s.particle.position, 1e-6, "the final move alone");
    }
}

// A Stick layer with two solid bands across the path of a particle moving
// right at one pixel per frame.
struct FallThrough : Scene {
    // The bands fill columns 4 to 5 and 10 to 11 over the layer's whole height. Starting at 0.5
    // and moving one pixel a frame keeps the particle on pixel centres, so it enters the bands at
    // 4.5 and 10.5.
    FallThrough(bool active, float limit) {
        Layer(32, 8);
        Solid(4, 0, 5, 7);
        Solid(10, 0, 11, 7);
        event.layerMode = 0;
        event.fallthruActive = active;
        generator.fallthruLimit = limit;
        generator.fallthruDivisor = 1;
        particle.sparklePhase = 0.3f;
        particle.position = Vector3(0.5f, 2.5f, 0);
        Launch(1, 0);
    }
};

TEST(LifeStep, LayerAndFallThrough) {
    struct Case {
        const char* what;
        bool active;
        float limit;
        float x;
    };
    // The limit is the number of bands passed: 1 lets the particle through to the second band at
    // 10.5, and 2 lets it fly its 20 frames to 20.5. A limit of 0 sticks in the first band even
    // with the switch on.
    const Case cases[] = {
        {"sticks in the first band", false, 1, 4.5f},
        {"the default limit never falls through", true, 0, 4.5f},
        {"passes the first band, sticks in the second", true, 1, 10.5f},
        {"a higher limit passes both", true, 2, 20.5f},
    };
    for (const Case& c : cases) {
        FallThrough s(c.active, c.limit);
        s.particle.Advance(20, 1);
        EXPECT_NEAR(c.x, s.particle.position.x, 1e-4) << c.what;
    }
}

TEST(LifeStep, AFailingLayerTestKeepsThePositionAndColours) {
    FallThrough s(false, 0);
    // Armed only after the layer has been built, so the failure comes from the flight. Advance
    // still returns true, so the caller learns of it through the cancel flag and the alert.
    s.host.fArmed = true;
    AlertCapture alerts;
    EXPECT_TRUE(s.particle.Advance(20, 1));
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("669", alerts.alerts()[0].text);
    EXPECT_TRUE(s.generator.GetRenderCancelled());
    EXPECT_EQ(0.5f, s.particle.position.x);
    EXPECT_EQ(200, s.particle.color.alpha);
}

TEST(MotionCore, LineShapesFlyTwice) {
    Scene s;
    s.generator.closedFormMotion = true;
    s.generator.tailDelay = 2;
    s.event.shape = ShapeStreaks;
    s.event.gravity[1] = 0.5f;
    s.Launch(2, -1);
    s.particle.position = Vector3(1, 1, 0);
    EXPECT_FALSE(s.particle.Advance(5, 1));
    EXPECT_EQ(5, s.particle.age);
    EXPECT_EQ(0.01f, s.particle.size) << "a line has a least size";
    // The head has age 5: x = 1 + 2 x 5 and y = 1 - 5 + 0.5 x 25 / 2. The tail is the same flight
    // at age 5 - 2 = 3, which gives 7 and 1 - 3 + 2.25.
    ExpectNear(Vec{11, -4 + 6.25, 0}, s.particle.position, 1e-4, "head");
    ASSERT_NE(nullptr, s.particle.trail);
    EXPECT_EQ(nullptr, s.particle.trail->next);
    ExpectNear(Vec{7, -2 + 2.25, 0}, s.particle.trail->position, 1e-4, "tail");
    EXPECT_EQ(0.01f, s.particle.trail->size);
    EXPECT_EQ(200, s.particle.trail->color.alpha);
    EXPECT_EQ(200, s.particle.color.alpha);
}

TEST(MotionCore, TailAtTheEmissionPointWhenYoungerThanTheDelay) {
    // Age 1 is below the delay and age 3 equals it; in both cases the tail has flown for no time
    // and stays where the particle was emitted.
    for (float age : {1.0f, 3.0f}) {
        Scene s;
        s.generator.closedFormMotion = true;
        s.generator.tailDelay = 3;
        s.event.shape = ShapeLines;
        s.Launch(2, 0);
        s.particle.position = Vector3(4, 5, 6);
        s.particle.MoveWithTrail(age, 1);
        ExpectNear(Vec{4, 5, 6}, s.particle.trail->position, 1e-6, "tail");
        ExpectNear(Vec{4 + 2 * age, 5, 6}, s.particle.position, 1e-5, "head");
    }
}

TEST(MotionCore, SteppedHeadAndTail) {
    for (int steps : {1, 4}) {
        Scene s;
        s.generator.stepsPerFrame = float(steps);
        s.generator.tailDelay = 1;
        s.event.shape = ShapePixelStreaks;
        s.event.gravity[1] = 0.3f;
        s.event.airResistance = 0.5f;
        s.Launch(1, -2);
        EXPECT_TRUE(s.particle.MoveWithTrail(4.25f, 1));
        Reference r;
        r.s = steps;
        r.own = Frame{0, 0.3, 0.5};
        ExpectNear(r.Fly(4.25, Vec{}, Vec{1, -2, 0}), s.particle.position, 1e-4, "head");
        // The tail is a full flight of its own to age 4.25 - 1 = 3.25, with its own sub-steps and
        // drag, not a point taken back along the head's velocity.
        ExpectNear(r.Fly(3.25, Vec{}, Vec{1, -2, 0}), s.particle.trail->position, 1e-4, "tail");
    }
}

TEST(MotionCore, TheTailFliesWithThePreviousEmitter) {
    Scene s;
    GenerationEvent previous;
    previous.gravity[1] = 2;
    previous.startSize = previous.endSize = 1;
    previous.frameSerial = 16777217; // 2^24 + 1: no float holds it
    s.event.frameSerial = 16777219;
    s.event.previousEvent = &previous;
    s.event.gravity[1] = 0.5f;
    s.event.shape = ShapeStreaks;
    s.generator.closedFormMotion = true;
    s.generator.tailDelay = 2;
    s.particle.MoveWithTrail(4, 1);
    // The tail's age is 4 - 2 = 2. With the particle's own gravity of 0.5 it would be at 1, so 4
    // shows that the previous emitter's gravity was used.
    ExpectNear(Vec{0, 2 * 2, 0}, s.particle.trail->position, 1e-5, "tail: 2 x 2^2 / 2");
    ExpectNear(Vec{0, 0.5 * 8, 0}, s.particle.position, 1e-5, "head: 0.5 x 4^2 / 2");
    // The event pointer and both serials must be back after the move. A serial restored by way of
    // a float would come out as 16777216.
    EXPECT_EQ(&s.event, s.particle.event);
    EXPECT_EQ(16777217, previous.frameSerial);
    EXPECT_EQ(16777219, s.event.frameSerial);
}

TEST(MotionCore, TheLoanIsReturnedWhenAStepThrows) {
    GenerationEvent own, previous;
    own.previousEvent = &previous;
    own.frameSerial = 2000000001;
    previous.frameSerial = 2000000000;
    GenerationEvent* slot = &own;
    // The throw is caught here so that the stack is surely unwound and the loan's destructor runs.
    // During the loan the slot names the previous emitter, which carries the borrower's serial.
    try {
        TailEventLoan loan(slot);
        EXPECT_EQ(&previous, slot);
        EXPECT_EQ(2000000001, previous.frameSerial);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(&own, slot);
    EXPECT_EQ(2000000000, previous.frameSerial);
    EXPECT_EQ(2000000001, own.frameSerial);
    // Without a previous emitter the particle's own keeps its serial.
    GenerationEvent alone;
    alone.frameSerial = 16777217;
    GenerationEvent* single = &alone;
    {
        TailEventLoan loan(single);
        EXPECT_EQ(&alone, single);
    }
    EXPECT_EQ(16777217, alone.frameSerial);
}

TEST(MotionCore, AFailingStepIsReported) {
    FallThrough s(false, 0);
    s.event.shape = ShapeStreaks;
    s.generator.tailDelay = 1;
    s.host.fArmed = true;
    AlertCapture alerts;
    EXPECT_TRUE(s.particle.MoveWithTrail(20, 1));
    // The tail's failure cancels the render but does not keep the head from being tried, so there
    // are two alerts. Both ends stay at the start position, and the particle has its own event
    // back.
    ASSERT_EQ(2u, alerts.alerts().size()) << "tail and head";
    EXPECT_EQ("669", alerts.alerts()[0].text);
    EXPECT_EQ("669", alerts.alerts()[1].text);
    EXPECT_TRUE(s.generator.GetRenderCancelled());
    EXPECT_EQ(0.5f, s.particle.position.x);
    EXPECT_EQ(0.5f, s.particle.trail->position.x);
    EXPECT_EQ(&s.event, s.particle.event);
}

} // namespace
