/*
 * Moves one particle per call against the alpha of a layer and checks its new position, its new
 * velocity and the result code. A test fills the scene's layer, sets the event's mode and the
 * generator's options, then calls Move, which hands over the wanted position and gets back the
 * corrected one. Mode 0 sticks, 1 falls, 2 slides and 3 bounces. Mode 0 examines just the new
 * position, while the others walk the path from the old one. Layer has to be called before Solid,
 * which paints into it.
 */
#include "render/particles/ParticleGenerator.h"

#include "ParticleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;
using namespace particle_scene;

namespace {

// Position and velocity go in as wishes and come out as the layer allows them. In these tests a
// result of 1 means stopped by a wall, 2 landed on a floor, 4 stuck, 5 bounced and 0 none of
// these, which includes slides and corner stops.
struct Step {
    Vector3 position;
    Vector3 velocity;
    UInt8 result;
};

Step Move(Scene& s, Vector3 from, Vector3 to, Vector3 velocity = Vector3(1, 2, 3)) {
    // The step starts out holding the destination, because InteractWithLayer changes position and
    // velocity in place.
    Step r{to, velocity, 0};
    r.result = s.particle.InteractWithLayer(r.position, from, r.velocity, &s.event);
    return r;
}

void ExpectAt(const Step& step, double x, double y, const char* what) {
    EXPECT_NEAR(x, step.position.x, 1e-4) << what;
    EXPECT_NEAR(y, step.position.y, 1e-4) << what;
}

void ExpectVelocity(const Step& step, double x, double y, double z, const char* what) {
    EXPECT_NEAR(x, step.velocity.x, 1e-4) << what;
    EXPECT_NEAR(y, step.velocity.y, 1e-4) << what;
    EXPECT_NEAR(z, step.velocity.z, 1e-4) << what;
}

// v is the vertical offset and h the horizontal one, with rows growing downward. Entries ten apart
// are opposite: 0 is (-4, -1) and 10 is (4, 1). Changing the order or the number of entries would
// break that relation.
TEST(BounceLoop, IsTheClockwiseRing) {
    const SInt16 expected[20][2] = {{-4, -1}, {-4, 0}, {-4, 1},  {-3, 2},  {-2, 3},
                                    {-1, 4},  {0, 4},  {1, 4},   {2, 3},   {3, 2},
                                    {4, 1},   {4, 0},  {4, -1},  {3, -2},  {2, -3},
                                    {1, -4},  {0, -4}, {-1, -4}, {-2, -3}, {-3, -2}};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(expected[i][0], ParticleGenerator::sBounceLoop[i].v) << i;
        EXPECT_EQ(expected[i][1], ParticleGenerator::sBounceLoop[i].h) << i;
    }
    static_assert(ParticleGenerator::sBounceLoop[11].v == 4, "a constant table");
}

TEST(LayerInteraction, NothingToTestChangesNothing) {
    Scene s;
    PixWorld empty;
    const Vector3 from(5.5f, 5.5f, 0), to(6.5f, 6.5f, 0);
    // Fresh copies are made for each call, so a change made in one case cannot hide in the next.
    auto expectNothing = [&](GenerationEvent* layerEvent, const char* what) {
        Vector3 p = to, v(1, 2, 3), old = from;
        EXPECT_EQ(0, s.particle.InteractWithLayer(p, old, v, layerEvent)) << what;
        EXPECT_EQ(to.x, p.x) << what;
        EXPECT_EQ(2, v.y) << what;
    };
    expectNothing(&s.event, "no layer");
    s.event.interactionLayer = &empty;
    expectNothing(&s.event, "a layer without pixels");
    s.Layer(16, 16);
    // From here on the whole layer is solid, so a result of 0 can only come from the early exits
    // and not from a free path.
    s.Solid(0, 0, 15, 15);
    expectNothing(nullptr, "no event");
    for (UInt8 mode : {4, 5, 255}) {
        s.event.layerMode = mode;
        expectNothing(&s.event, "a mode without a reaction");
    }
    // Fall would react to this layer, which leaves the NaN as the only thing that can stop it.
    s.event.layerMode = 1;
    Vector3 p(std::numeric_limits<float>::quiet_NaN(), 1, 0), v(1, 2, 3), old = from;
    EXPECT_EQ(0, s.particle.InteractWithLayer(p, old, v, &s.event)) << "a NaN position";
}

TEST(LayerInteraction, Stick) {
    Scene s;
    s.Layer(16, 16);
    s.Solid(0, 10, 15, 15);
    s.event.layerMode = 0;
    Step free = Move(s, Vector3(5.5f, 5.5f, 0), Vector3(6.5f, 6.5f, 0));
    EXPECT_EQ(0, free.result);
    ExpectVelocity(free, 1, 2, 3, "free");
    // Stick looks at the new position only: the old one may be anywhere.
    Step stuck = Move(s, Vector3(5.5f, 20.5f, 0), Vector3(5.5f, 12.5f, 0));
    // The particle keeps the position it asked for, inside the solid, and loses all three parts of
    // its velocity.
    EXPECT_EQ(4, stuck.result);
    ExpectAt(stuck, 5.5, 12.5, "stays on the solid pixel");
    ExpectVelocity(stuck, 0, 0, 0, "stuck");
    // The edges: free outside without solid edges, a 3-pixel solid rim with.
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(-5, 5.5f, 0)).result);
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(1.5f, 5.5f, 0)).result);
    s.generator.solidLayerEdges = true;
    // Row 5 has no solid pixels, so only the rim can stop these. In a 16-pixel layer it covers
    // columns 0 to 2 and 13 to 15: 2.9 is still in column 2, while 3.0 below is free. Positions
    // outside the layer count as solid too.
    for (float x : {-5.0f, 1.5f, 2.9f, 13.5f, 40.0f})
        EXPECT_EQ(4, Move(s, Vector3(), Vector3(x, 5.5f, 0)).result) << x;
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(3.0f, 5.5f, 0)).result);
    EXPECT_EQ(4, Move(s, Vector3(), Vector3(5.5f, 2.5f, 0)).result) << "top rim";
}

TEST(LayerInteraction, Thresholds) {
    Scene s;
    s.Layer(4, 4);
    s.event.layerMode = 0;
    const Vector3 at(1.5f, 1.5f, 0);
    // The threshold itself is solid: in 8 bits an alpha of 127 lets the particle through and 128
    // holds it.
    const SInt32 threshold = ZKT_IS_16BIT ? 0x4000 : 128;
    const SInt32 fallThrough = ZKT_IS_16BIT ? 16378 : 127;
    s.Solid(1, 1, 1, 1, threshold - 1);
    EXPECT_EQ(0, Move(s, at, at).result);
    s.Solid(1, 1, 1, 1, threshold);
    EXPECT_EQ(4, Move(s, at, at).result);
    // With fall-through each particle's variation sets its own threshold.
    s.generator.fallthruOn = true;
    // At a variation of 0.5 the cut moves down a little. In 8 bits 127 now holds the particle,
    // though it passed above, and 126 lets it through.
    s.particle.variation = 0.5f;
    s.Solid(1, 1, 1, 1, fallThrough);
    EXPECT_EQ(4, Move(s, at, at).result);
    s.Solid(1, 1, 1, 1, fallThrough - 1);
    EXPECT_EQ(0, Move(s, at, at).result);
}

TEST(LayerInteraction, RowsCountFromTheTopInEitherStorage) {
    Scene s;
    s.event.layerMode = 0;
    // Both layers below view this one array, so it has to outlive them.
    EnginePixel memory[4 * 4];
    for (EnginePixel& p : memory)
        p = EnginePixel(0, 0, 0, 0);
    memory[1 * 4 + 2].alpha = EngineChannel(kFull); // stored row 1
    PixWorld topDown(4, 4, 4 * sizeof(EnginePixel), memory);
    // A negative height means the last stored row is the top one. Stored row 1 of 4 is then row 2
    // from the top, so the solid pixel answers at y 2.5 instead of 1.5.
    PixWorld bottomUp(4, -4, 4 * sizeof(EnginePixel), memory);
    s.event.interactionLayer = &topDown;
    EXPECT_EQ(4, Move(s, Vector3(), Vector3(2.5f, 1.5f, 0)).result);
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(2.5f, 2.5f, 0)).result);
    s.event.interactionLayer = &bottomUp;
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(2.5f, 1.5f, 0)).result);
    EXPECT_EQ(4, Move(s, Vector3(), Vector3(2.5f, 2.5f, 0)).result);
}

// A floor (rows 10 to 15), a wall (columns 10 to 15) or both, in a 16 x 16
// layer.
enum Obstacle { kFloor = 1, kWall = 2, kCorner = 3 };

void Build(Scene& s, int obstacle) {
    s.Layer(16, 16);
    // Tested as bits, so that kCorner, which is 1 + 2, builds both.
    if (obstacle & kFloor)
        s.Solid(0, 10, 15, 15);
    if (obstacle & kWall)
        s.Solid(10, 0, 15, 15);
}

TEST(LayerInteraction, PathReactions) {
    struct Case {
        const char* what;
        int obstacle;
        UInt8 mode;
        Vector3 from, to;
        // 2 for a fall stopped by the floor, 1 for one stopped by the wall, and 0 in the rest of
        // this table, including the corner.
        UInt8 result;
        double x, y;       // new position
        double vx, vy, vz; // new velocity, from (1, 2, 3) and friction 0.25
    };
    // A blocked axis stops in the last free pixel, and the other keeps its destination. Falling
    // from (5.5, 8.5) to (7.5, 12.5) meets row 10, so y becomes 9.5 and x stays 7.5. Fall clears
    // the velocity; Slide clears only the blocked part and takes friction off z, 3 * 0.75 = 2.25.
    // If only the end pixel is solid, the particle returns to its old position with its velocity
    // untouched. From inside, the step is (1, 2) scaled to (0.5, 1), so (5.5, 11.5) goes back to
    // (5.0, 10.5).
    const Case cases[] = {
        {"free path", kFloor, 1, {3.5f, 2.5f, 0}, {5.5f, 4.5f, 0}, 0, 5.5, 4.5, 1, 2, 3},
        {"only the end solid, Fall",
         kFloor,
         1,
         {5.5f, 8.5f, 0},
         {5.5f, 10.5f, 0},
         0,
         5.5,
         8.5,
         1,
         2,
         3},
        {"only the end solid, Slide",
         kFloor,
         2,
         {5.5f, 8.5f, 0},
         {5.5f, 10.5f, 0},
         0,
         5.5,
         8.5,
         1,
         2,
         3},
        {"only the end solid, Bounce",
         kFloor,
         3,
         {5.5f, 8.5f, 0},
         {5.5f, 10.5f, 0},
         0,
         5.5,
         8.5,
         1,
         2,
         3},
        {"Fall onto a floor", kFloor, 1, {5.5f, 8.5f, 0}, {7.5f, 12.5f, 0}, 2, 7.5, 9.5, 0, 0, 0},
        {"Fall against a wall", kWall, 1, {8.5f, 5.5f, 0}, {12.5f, 7.5f, 0}, 1, 9.5, 7.5, 0, 0, 0},
        {"Fall into a corner",
         kCorner,
         1,
         {8.5f, 8.5f, 0},
         {12.5f, 12.5f, 0},
         0,
         8.5,
         8.5,
         0,
         0,
         0},
        {"Slide along a floor",
         kFloor,
         2,
         {5.5f, 8.5f, 0},
         {7.5f, 12.5f, 0},
         0,
         7.5,
         9.5,
         1,
         0,
         2.25},
        {"Slide along a wall",
         kWall,
         2,
         {8.5f, 5.5f, 0},
         {12.5f, 7.5f, 0},
         0,
         9.5,
         7.5,
         0,
         2,
         2.25},
        {"Slide into a corner",
         kCorner,
         2,
         {8.5f, 8.5f, 0},
         {12.5f, 12.5f, 0},
         0,
         9.5,
         9.5,
         0,
         0,
         0},
        // A walk that starts on a solid pixel slides, whatever the mode; it
        // steps back one step from there.
        {"Fall from inside", kFloor, 1, {5.5f, 11.5f, 0}, {6.5f, 13.5f, 0}, 0, 5.0, 10.5, 0, 0, 0},
        // A zero-length step walks one pixel down: the step back goes up.
        {"zero-length step", kFloor, 3, {5.5f, 12.5f, 0}, {5.5f, 12.5f, 0}, 0, 5.5, 11.5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since both the layer and the event's mode differ.
        Scene s;
        Build(s, c.obstacle);
        s.event.layerMode = c.mode;
        s.generator.bounceFriction = 0.25f;
        const Step r = Move(s, c.from, c.to);
        EXPECT_EQ(c.result, r.result) << c.what;
        ExpectAt(r, c.x, c.y, c.what);
        ExpectVelocity(r, c.vx, c.vy, c.vz, c.what);
    }
}

TEST(LayerInteraction, BounceStraightDownLeavesStraightUp) {
    Scene s;
    Build(s, kFloor);
    s.event.layerMode = 3;
    s.generator.bounceFriction = 0.25f;
    // The walk meets row 10 at y 10.5. Friction 0.25 leaves 4 * 0.75 = 3, now upward and so
    // negative, while the z speed of 7 passes through unchanged.
    const Step r = Move(s, Vector3(5.5f, 7.5f, 0), Vector3(5.5f, 11.5f, 0), Vector3(0, 4, 7));
    EXPECT_EQ(5, r.result);
    ExpectVelocity(r, 0, -3, 7, "0.75 of the speed, upward");
    // The rest of the way (1, 1) continues along the new direction.
    ExpectAt(r, 5.5, 10.5 - std::sqrt(2.0), "bounced");
}

TEST(LayerInteraction, BounceDiagonally) {
    // Coming in along (1, 1), the incoming ring entry is 18 (-3 across,
    // -2 down); what leaves depends on the free arc around the contact
    // pixel (6, 10).
    const double across = std::sqrt(2 * 9.0 / 13), down = across * 2 / 3;
    // The part of the outgoing speed across. The incoming (2, 2) has a squared length of 8, kept
    // whole as no friction is set here, and it leaves along 3 across to 2 down: about 2.35 across
    // and 1.57 down. The unused (1, 1) of the path is split the same way, into about 1.18 and
    // 0.78.
    const double speed = std::sqrt(8 * 9.0 / 13);
    struct Case {
        const char* what;
        bool floor;
        bool ringEntrySolid;
        // Positive is right and down, so (1, -1) carries on to the right but upward, and (-1, -1)
        // goes back the way it came.
        double sx, sy; // direction signs of what leaves
    };
    const Case cases[] = {
        {"a floor mirrors it about the vertical", true, false, 1, -1},
        {"a solid entry sends it straight back", true, true, -1, -1},
        {"a single pixel, no solid ring entry: straight back", false, false, -1, -1},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Layer(16, 16);
        if (c.floor)
            s.Solid(0, 10, 15, 15);
        else
            s.Solid(6, 10, 6, 10);
        // The contact pixel (6, 10) plus the ring offset of -3 across and -2 down is (3, 8).
        // Filling it blocks the entry the particle arrived through.
        if (c.ringEntrySolid)
            s.Solid(3, 8, 3, 8);
        s.event.layerMode = 3;
        // Three steps of (1, 1) lead from (3.5, 7.5) to the contact at (6.5, 10.5), which leaves
        // one step to spend on the way out.
        const Step r = Move(s, Vector3(3.5f, 7.5f, 0), Vector3(7.5f, 11.5f, 0), Vector3(2, 2, 0));
        EXPECT_EQ(5, r.result) << c.what;
        ExpectAt(r, 6.5 + c.sx * across, 10.5 + c.sy * down, c.what);
        // k is the slope of the outgoing direction, 2/3 with a sign. Only its size is used below,
        // as sy already gives the vertical direction.
        const double k = c.sy * 2 / (c.sx * 3);
        ExpectVelocity(r, c.sx * speed, c.sy * std::fabs(speed * k), 0, c.what);
    }
}

TEST(LayerInteraction, BandShift) {
    // A 32-pixel frame with a band over its middle half: columns 8 to 24 of
    // the frame; the world's x = frame x - 16.
    Scene s;
    s.generator.InitializeCamera(ShortRect(0, 0, 16, 32), 0, 0, 0, 1, 1000, 1000,
                                 PointCameraThroughCamera, false, 1000, 1000, Vector3(), false,
                                 0.5f);
    s.generator.layerOriginY = 8;
    s.Layer(32, 16);
    // Both walls are one pixel wide and span all 16 rows, so the tested column alone decides the
    // result.
    s.Solid(10, 0, 10, 15);
    s.Solid(21, 0, 21, 15);
    s.event.layerMode = 0;
    // Frame x 5.5 lies left of the band: tested at 21.5; 26.5 at 10.5.
    EXPECT_EQ(4, Move(s, Vector3(), Vector3(-10.5f, 0.5f, 0)).result);
    // World x 10.5 is frame x 26.5, right of the band's end at 24, so it is tested 16 columns to
    // the left, at 10.5.
    EXPECT_EQ(4, Move(s, Vector3(), Vector3(10.5f, 0.5f, 0)).result);
    // Frame x 16.5 is inside the band and is tested where it is, between the walls.
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(0.5f, 0.5f, 0)).result);
    // Without the shift the same two points are tested at 5.5 and 26.5, where the layer is free.
    // The flag is cleared only now because InitializeCamera sets it.
    s.generator.camera.fWrapOn = false;
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(-10.5f, 0.5f, 0)).result);
    EXPECT_EQ(0, Move(s, Vector3(), Vector3(10.5f, 0.5f, 0)).result);
}

} // namespace

namespace {

// Walking a distance of 1e30 pixel by pixel would never end, and adding 1 to a float of that size
// changes nothing. These results therefore need a walk that passes over the stretch outside the
// layer.
TEST(LayerInteraction, LongWalksMeetTheLayerWhereItIs) {
    struct Case {
        const char* what;
        Vector3 from, to;
        UInt8 result;
        double x, y;
    };
    // The walk keeps the fraction of its starting x. From -1e6 it moves over whole numbers and
    // stops at 9, the last free column before the wall; from 5.5 it stops at 9.5. Row 40 lies
    // below the 16 rows of the layer, so the third walk meets nothing and reaches its end.
    const Case cases[] = {
        {"from far left into the wall", {-1e6f, 5.5f, 0}, {12.5f, 5.5f, 0}, 1, 9, 5.5},
        {"out to far right through the wall", {5.5f, 5.5f, 0}, {1e30f, 5.5f, 0}, 1, 9.5, 5.5},
        {"far past the layer", {-1e30f, 40.5f, 0}, {1e30f, 40.5f, 0}, 0, 1e30, 40.5},
    };
    for (const Case& c : cases) {
        Scene s;
        Build(s, kWall);
        s.event.layerMode = 1;
        const Step r = Move(s, c.from, c.to);
        EXPECT_EQ(c.result, r.result) << c.what;
        // The tolerance grows with the expected value, because the float nearest to 1e30 is off by
        // far more than 1e-4. Near 9 it stays at about 1e-4.
        EXPECT_NEAR(c.x, r.position.x, std::fabs(c.x) * 1e-6 + 1e-4) << c.what;
        EXPECT_NEAR(c.y, r.position.y, 1e-4) << c.what;
    }
}

} // namespace
