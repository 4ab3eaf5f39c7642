/*
 * Pins how a particle gets its starting values: InitializePosition places it in the production
 * box, on a grid or from a layer table and sets size and midpoint, then InitializeMotion sets
 * speed, amplitude, frequency, phases and orientation. Both take numbers from one shared random
 * sequence, so their count and order are part of the result. The tests seed that sequence, run a
 * step, and replay it in a small model of the generator to predict the exact values. An extra or
 * missing draw would shift what comes after it, even when the value drawn is not used.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

#include "AlertCapture.h"
#include "FailingFieldsHost.h"
#include "TestHost.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

// The runtime generator written out: state x 1103515245 + 12345, bits 16-30.
struct Lcg {
    // Must start from the seed given to zkt_srand for the two sequences to run in step.
    explicit Lcg(uint32_t seed) : state(seed) {}
    float Draw() {
        // Unsigned arithmetic wraps at 2^32, and the sequence depends on that.
        state = state * 1103515245u + 12345u;
        // Fifteen bits, 0 to 32767, which a float holds exactly. Dividing by 32767 therefore gives
        // 0 to 1 with both ends included.
        return float((state >> 16) & 0x7FFF);
    }
    uint32_t state;
};

constexpr uint32_t kSeed = 4242;

class Birth : public ::testing::Test {
protected:
    Birth() : generator(&host) {
        // Frame point (x, y) at depth 0 maps to (x - 320, y - 240).
        generator.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 0, 1, 1000, 1000,
                                   PointCameraThroughCamera, false, 1000, 1000, Vector3(), false,
                                   0);
        // With the sizes below, the box has its low corner at (80, 170, 260), which is where grid
        // and random offsets start.
        event.center = Vector3(100, 200, 300);
        event.productionWidth = 40;
        event.productionHeight = 60;
        event.productionDepth = 80;
        particle.generator = &generator;
        particle.event = &event;
    }
    // How many draws a step made, told by where the sequence stands after it.
    template <class Step> int DrawsOf(Step step) {
        zkt_srand(kSeed);
        step();
        // One draw beyond the step. The number of model draws that come before the same value is
        // the number the step used; -1 means no match within 50.
        const int next = zkt_rand();
        Lcg model(kSeed);
        for (int n = 0; n < 50; ++n)
            if (int(model.Draw()) == next)
                return n;
        return -1;
    }

    TestHost host;
    ParticleGenerator generator;
    GenerationEvent event;
    PixelParticle particle;
};

TEST_F(Birth, DrawCounts) {
    const struct {
        float randomness, birthRate;
        int placement;
    } cases[] = {{0, 10, 2}, {0, 0, 2}, {1, 10, 5}, {0.5f, 10, 5}, {1e-18f, 10, 2}};
    // Size and midpoint take one draw each. Position randomness adds one per axis, making five,
    // and 1e-18 counts as none.
    for (const auto& c : cases) {
        generator.positionRandomness = c.randomness;
        event.birthRate = c.birthRate;
        EXPECT_EQ(c.placement, DrawsOf([&] { particle.InitializePosition(); })) << c.randomness;
    }
    // Every variance 0 still consumes its draw.
    EXPECT_EQ(5, DrawsOf([&] { particle.InitializeMotion(); }));
    // Two draws for placement and five for motion, with the steps run in this order.
    EXPECT_EQ(7, DrawsOf([&] {
                  generator.positionRandomness = 0;
                  particle.InitializePosition();
                  particle.InitializeMotion();
              }));
}

TEST_F(Birth, RandomPlacementSizeAndMidpoint) {
    generator.positionRandomness = 1;
    event.sizeVariance = 0.5f;
    event.midpointLocation = 0.4f;
    event.midpointVariance = 0.5f;
    zkt_srand(kSeed);
    particle.InitializePosition();
    Lcg m(kSeed);
    // Each declarator is evaluated in full before the next, so the draws fall to x, y and z in
    // that order.
    const float rx = m.Draw() * 40 / 32767, ry = m.Draw() * 60 / 32767, rz = m.Draw() * 80 / 32767;
    EXPECT_FLOAT_EQ(100 - 20 + rx, particle.position.x);
    EXPECT_FLOAT_EQ(200 - 30 + ry, particle.position.y);
    EXPECT_FLOAT_EQ(300 - 40 + rz, particle.position.z);
    // The variance only enlarges: the size runs from 20 to 30 here.
    EXPECT_FLOAT_EQ((m.Draw() * 0.5f / 32767 + 1) * 20, particle.size);
    const float v = m.Draw() / 32767 * 0.5f;
    // The draw covers a share of the way from 0.4 up to 1, so a variance of 0.5 ends at 0.7 at
    // most.
    EXPECT_FLOAT_EQ(0.4f + v * 0.6f, particle.midpointLocation);
}

TEST_F(Birth, MidpointVarianceSigns) {
    event.midpointLocation = 0.4f;
    const struct {
        float variance;
        double low, high;
    } cases[] = {{0, 0.4, 0.4}, {1, 0.4, 1.0}, {-1, 0.0, 0.4}, {0.5f, 0.4, 0.7}, {-0.5f, 0.2, 0.4}};
    for (const auto& c : cases) {
        event.midpointVariance = c.variance;
        zkt_srand(kSeed);
        particle.InitializePosition();
        Lcg m(kSeed);
        // Without position randomness the first draw goes to the size, the second to the midpoint.
        m.Draw();
        const double v = m.Draw() / 32767 * c.variance;
        // A negative variance goes towards 0 instead, over a distance of 0.4: -0.5 reaches 0.4 -
        // 0.5 x 0.4 = 0.2. Either way the result stays within 0 and 1.
        const double expected = v >= 0 ? 0.4 + v * 0.6 : 0.4 + v * 0.4;
        EXPECT_NEAR(expected, particle.midpointLocation, 1e-6) << c.variance;
        EXPECT_GE(particle.midpointLocation, c.low - 1e-6);
        EXPECT_LE(particle.midpointLocation, c.high + 1e-6);
    }
}

TEST_F(Birth, GridCells) {
    // Cell 5 of 9 births (f = 0.6), with W = H = D = 0.
    event.productionWidth = event.productionHeight = event.productionDepth = 0;
    event.birthRate = 9;
    // 0.6 x 9 = 5.4, cut to cell 5. With a box of no size the corner is the centre, so the offsets
    // in the table stand alone.
    particle.birthFraction = 0.6f;
    const struct {
        float sx, sy, sz;
        SInt32 cells;
        float x, y, z;
    } cases[] = {
        {10, 20, 30, 2, 10, 20, 0}, // x = 5 / 2 / 2, y = 5 mod 2, z = (5 / 2) mod 2
        {10, 0, 30, 3, 10, 0, 60},  // x = 5 / 3, z = 5 mod 3
        {0, 20, 30, 3, 0, 20, 60},  // y = 5 / 3, z = 5 mod 3
        {0, 20, 0, 3, 0, 100, 0},   // one axis: cell 5
        {0, 0, 30, 3, 0, 0, 150},   {10, 20, 0, 0, 50, 0, 0}, // no cells per axis count as one
        {10, 20, 30, -4, 50, 0, 0}, {0, 0, 0, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        event.gridSpacingX = c.sx;
        event.gridSpacingY = c.sy;
        event.gridSpacingZ = c.sz;
        event.gridResolution = c.cells;
        particle.InitializePosition();
        EXPECT_FLOAT_EQ(100 + c.x, particle.position.x) << c.sx << c.sy << c.sz << c.cells;
        EXPECT_FLOAT_EQ(200 + c.y, particle.position.y) << c.sx << c.sy << c.sz << c.cells;
        EXPECT_FLOAT_EQ(300 + c.z, particle.position.z) << c.sx << c.sy << c.sz << c.cells;
    }
    // A birth rate below 1 gives no grid: the particle stands at the corner.
    event.birthRate = 0.5f;
    event.productionWidth = 40;
    particle.InitializePosition();
    EXPECT_FLOAT_EQ(80, particle.position.x);
    // Half randomness blends the grid offset with the random one.
    event.birthRate = 9;
    event.gridSpacingX = 10;
    event.gridSpacingY = event.gridSpacingZ = 0;
    event.gridResolution = 3;
    generator.positionRandomness = 0.5f;
    zkt_srand(kSeed);
    particle.InitializePosition();
    Lcg m(kSeed);
    // The grid gives 5 x 10 = 50 and the random part 0 to 40, each weighted by half, so x lies
    // between 105 and 125.
    EXPECT_FLOAT_EQ(100 - 20 + 0.5f * 50 + 0.5f * (m.Draw() * 40 / 32767), particle.position.x);
}

TEST_F(Birth, FollowingEventMovesTheCentreAndTheLaunch) {
    GenerationEvent next;
    next.center = Vector3(200, 400, 500);
    next.tumble = 1;
    next.spin = 2;
    next.rotate = 3;
    next.velocity = 20;
    next.amplitude = 100;
    event.followingEvent = &next;
    event.productionWidth = event.productionHeight = event.productionDepth = 0;
    event.velocity = 10;
    event.amplitude = 4;
    event.amplitudeVariance = 0.5f;
    event.frequency = 2;
    event.frequencyVariance = 0.25f;
    // A quarter of the way to the next event: x = 100 + 0.25 x (200 - 100) = 125, and the speed is
    // 10 + 0.25 x (20 - 10) = 12.5.
    particle.birthFraction = 0.25f;
    particle.InitializePosition();
    EXPECT_FLOAT_EQ(125, particle.position.x);
    EXPECT_FLOAT_EQ(250, particle.position.y);
    EXPECT_FLOAT_EQ(350, particle.position.z);

    zkt_srand(kSeed);
    particle.InitializeMotion();
    Lcg m(kSeed);
    EXPECT_FLOAT_EQ(12.5f, particle.speed); // no variance: the draw is spent
    m.Draw();
    // Amplitude and frequency are the emitter's own, never interpolated.
    EXPECT_FLOAT_EQ(4 + m.Draw() * 4 * 2 * 0.5f / 32767, particle.amplitude);
    EXPECT_FLOAT_EQ(2 + m.Draw() * 2 * 2 * 0.25f / 32767, particle.frequency);
    EXPECT_FLOAT_EQ(m.Draw() / 32767, particle.variation);
    EXPECT_FLOAT_EQ(m.Draw() / 32767, particle.sparklePhase);
    // Tumble and spin are stored negated, rotate is not.
    EXPECT_FLOAT_EQ(-0.25f, particle.orientation.x);
    EXPECT_FLOAT_EQ(-0.5f, particle.orientation.y);
    EXPECT_FLOAT_EQ(0.75f, particle.orientation.z);
}

TEST_F(Birth, SpeedVariance) {
    event.velocity = 10;
    event.velocityVariance = 4;
    zkt_srand(kSeed);
    particle.InitializeMotion();
    Lcg m(kSeed);
    // Speed varies to both sides, from 8 to 12 here, unlike amplitude and frequency.
    EXPECT_FLOAT_EQ(10 + m.Draw() * 4 / 32767 - 2, particle.speed);
}

TEST_F(Birth, ProductionLayerTable) {
    std::vector<ProductionLayerPoint> table(12);
    // Both coordinates carry the index, so a result tells which entry was read.
    for (int i = 0; i < 12; ++i)
        table[i] = {100 + i, 200 + i};
    // Three rows of four columns; an entry is row x 4 + column.
    generator.productionLayerRect = ShortRect(0, 0, 3, 4);
    generator.productionLayerOriginX = 7;
    generator.productionLayerOriginY = 9;
    event.productionLayerTable = table.data();
    event.productionDepth = 0;
    event.center = Vector3(0, 0, 0);
    event.birthRate = 9;
    particle.birthFraction = 0.6f;
    event.gridResolution = 3;
    const struct {
        float sx, sy;
        int entry;
    } cases[] = {{0, 0, 0}, {0.2f, 0, 1}, {10, 0, 3}, {0, 0.5f, 8}, {-10, 0, 0}, {1e9f, 1e9f, 11}};
    for (const auto& c : cases) {
        event.gridSpacingX = c.sx;
        event.gridSpacingY = c.sy;
        event.gridSpacingZ = 0;
        particle.InitializePosition();
        // Column 5 x sx and row 5 x sy (or the grid's own cells), clamped to 4 x 3.
        EXPECT_FLOAT_EQ(100 + c.entry + 7 - 320, particle.position.x) << c.sx << " " << c.sy;
        EXPECT_FLOAT_EQ(200 + c.entry + 9 - 240, particle.position.y) << c.sx << " " << c.sy;
    }
    // Over an empty frame the table is not read.
    generator.productionLayerRect = ShortRect(0, 0, 3, 0);
    event.gridSpacingX = 0;
    event.gridSpacingY = 0;
    event.productionWidth = 40;
    event.productionHeight = 60;
    particle.InitializePosition();
    EXPECT_FLOAT_EQ(-20, particle.position.x);
    EXPECT_FLOAT_EQ(-30, particle.position.y);
}

TEST(BirthFailure, AlertsAndCancels) {
    FailingFieldsHost host;
    ParticleGenerator generator(&host);
    generator.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 0, 1, 1000, 1000,
                               PointCameraThroughCamera, false, 1000, 1000, Vector3(), false, 0);
    // Armed only after the camera is set up, so the failure comes inside InitializePosition.
    host.fArmed = true;
    ProductionLayerPoint cell{1, 2};
    GenerationEvent event;
    event.productionLayerTable = &cell;
    // A single cell: the clamped index can only be 0.
    generator.productionLayerRect = ShortRect(0, 0, 1, 1);
    PixelParticle p;
    p.generator = &generator;
    p.event = &event;
    AlertCapture alerts;
    p.InitializePosition();
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("667", alerts.alerts()[0].text);
    EXPECT_TRUE(generator.GetRenderCancelled());
}

} // namespace
