/*
 * Checks how a generator turns a list of emitters into particles: how many are born, in which
 * order, with what age, place and mixer, and when the pass stops or refuses. In the Emission tests
 * Add queues an emitter and Emit hands the queue to InitializeParticles, after which the test
 * reads the generator's array. Settings on the generator or an emitter have to be made before
 * Emit, and a second Emit on a generator that has particles is refused. The static birth-count and
 * layer-table functions are tested without the fixture.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/Object3DParticle.h"
#include "render/particles/PixelParticle.h"

#include "AlertCapture.h"
#include "FailingFieldsHost.h"
#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// A generator whose emitters keep their centres and whose particles stand
// still: no speed, no gravity, custom colours.
class Emission : public ::testing::Test {
protected:
    Emission() : generator(&host) {
        generator.InitializeCamera(ShortRect(0, 0, 48, 64), 0, 0, 0, 1, 1000, 1000,
                                   PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false,
                                   0);
        generator.InitializeFloor(1000, 0, FloorRenderComplete, 0, Vector3(), 1, EnginePixel(),
                                  FloorMoveNone, 0);
    }
    // Each emitter has its own heap allocation, so the returned reference stays valid while later
    // calls grow the vector. Serials run 0, 1, 2 in the order of the calls, the oldest emitter
    // first.
    GenerationEvent& Add(float birthRate) {
        events.emplace_back(new GenerationEvent);
        GenerationEvent& e = *events.back();
        e.birthRate = birthRate;
        e.startSize = e.endSize = 1;
        e.startColorUse = e.midColorUse = e.endColorUse = ColorUseCustomColor;
        e.frameSerial = SInt32(events.size()) - 1;
        return e;
    }
    bool Emit(float eventSpacing = 1, float timeScale = 1, SInt32 seed = 7) {
        // The pointer list is rebuilt from the queued emitters on each call, so a repeated Emit
        // passes the same emitters again and not a doubled list.
        list.clear();
        for (auto& e : events)
            list.push_back(e.get());
        return generator.InitializeParticles(
            list.data(), &properties, SInt32(list.size()), &source, seed, ShortRect(0, 0, 48, 64),
            ShortRect(0, 0, 48, 64), false, ShortRect(0, 0, 48, 64), nullptr, 0, false, 0, 0, 1,
            eventSpacing, timeScale, true, false, 0, 0, false, false, nullptr, nullptr);
    }
    PixelParticle& At(SInt32 i) { return generator.pixelParticles[i]; }

    FailingFieldsHost host; // unarmed: a plain test host
    ParticleGenerator generator;
    ParticleSystemProperties properties;
    PixWorld source{64, 48};
    std::vector<std::unique_ptr<GenerationEvent>> events;
    std::vector<GenerationEvent*> list;
};

TEST(BirthCount, RatesAndSerials) {
    // From rate 1 up the rate is truncated. Below 1 there is one birth at serials divisible by
    // trunc(1 / rate), negative ones included. As a float 0.2 lies slightly above 0.2, so 1 / rate
    // is just under 5 and the interval is 4: serials 4 and 8 give a birth, 3 does not. 0.1 gives 9
    // in the same way. Huge rates stop at INT32_MAX.
    const struct {
        float rate;
        SInt32 serial;
        SInt32 births;
    } cases[] = {
        {2.7f, 3, 2}, {1.0f, 5, 1},    {0.999f, 0, 1}, {0.999f, 7, 1},
        {0.5f, 0, 1}, {0.5f, 3, 0},    {0.5f, -4, 1},  {0.5f, -3, 0},
        {0.2f, 4, 1}, {0.2f, 3, 0},    {0.2f, 8, 1},   {0.1f, 9, 1},
        {0.1f, 8, 0}, {0.0009f, 0, 0}, {-3.0f, 0, 0},  {1e30f, 0, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.births, ParticleGenerator::BirthCount(c.rate, c.serial))
            << c.rate << " at " << c.serial;
}

TEST(BirthCount, TinyRateAboveOneIsEveryFrame) {
    // trunc(1 / 2.5) is 0: the interval is taken as 1, no division by zero.
    EXPECT_EQ(1, ParticleGenerator::GetTinyBirthRate(2.5f, 7));
    EXPECT_EQ(1, ParticleGenerator::GetTinyBirthRate(1.0f, 3));
    EXPECT_EQ(0, ParticleGenerator::GetTinyBirthRate(0.5f, 3));
    EXPECT_EQ(1, ParticleGenerator::GetTinyBirthRate(0.2f, -8));
    // Serial 0 is divisible by any interval, so the 0 here comes from the rate being too small and
    // not from the serial.
    EXPECT_EQ(0, ParticleGenerator::GetTinyBirthRate(0.0009f, 0));
}

TEST_F(Emission, EmittersFillTheArrayInOrder) {
    Add(0);
    Add(3);
    Add(2);
    ASSERT_TRUE(Emit(1));
    ASSERT_EQ(5, generator.particleCount);
    // A birth's fraction is its index over its emitter's births. The emitter without births leaves
    // no gap: slots 0 to 2 belong to the second emitter, 3 and 4 to the third.
    const float fractions[5] = {0, 1.0f / 3, 2.0f / 3, 0, 0.5f};
    for (SInt32 i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i < 3 ? 1 : 2].get(), At(i).event) << i;
        EXPECT_FLOAT_EQ(fractions[i], At(i).birthFraction) << i;
        EXPECT_TRUE(At(i).visible);
        EXPECT_EQ(&generator, At(i).generator);
    }
    EXPECT_EQ(&At(1), At(0).Next());
}

TEST_F(Emission, AgesFollowTheEmitterAndTheBirth) {
    for (int i = 0; i < 10; ++i)
        Add(4);
    ASSERT_TRUE(Emit(1));
    ASSERT_EQ(40, generator.particleCount);
    // Age is the number of emitters from this one to the newest, itself included, less the birth
    // fraction. The first of ten gives 10 - 1/4 = 9.75 for its second birth; the last, in slots 36
    // to 39, starts at 1.
    const float first[4] = {10, 9.75f, 9.5f, 9.25f}, last[4] = {1, 0.75f, 0.5f, 0.25f};
    for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(first[j], At(j).age);
        EXPECT_FLOAT_EQ(last[j], At(36 + j).age);
    }
}

TEST_F(Emission, NoSpacingAgesEveryParticleByTheLifeSpan) {
    for (int i = 0; i < 3; ++i)
        Add(2);
    ASSERT_TRUE(Emit(0));
    for (SInt32 i = 0; i < generator.particleCount; ++i) {
        // With a spacing of 0 the births are not spread over time: the three emitters make a life
        // span of 3, which each particle gets as its age, with a fraction of 0.
        EXPECT_EQ(3.0f, At(i).age);
        EXPECT_EQ(0.0f, At(i).birthFraction);
    }
}

TEST_F(Emission, BoxGrids) {
    GenerationEvent& none = Add(8);
    GenerationEvent& flat = Add(16);
    flat.productionWidth = 100;
    flat.productionHeight = 50;
    ASSERT_TRUE(Emit());
    // With no extent the resolution is the birth count itself and the spacings are 0. With two
    // extents, 16 births make a 4 x 4 grid whose end points lie on the edges, so the spacing is
    // the extent over 3.
    EXPECT_EQ(8, none.gridResolution);
    EXPECT_EQ(0.0f, none.gridSpacingX);
    EXPECT_EQ(0.0f, none.gridSpacingY);
    EXPECT_EQ(0.0f, none.gridSpacingZ);
    EXPECT_EQ(4, flat.gridResolution);
    EXPECT_FLOAT_EQ(100.0f / 3, flat.gridSpacingX);
    EXPECT_FLOAT_EQ(50.0f / 3, flat.gridSpacingY);
    EXPECT_EQ(0.0f, flat.gridSpacingZ);
}

TEST_F(Emission, LayerPlacementWithOneBirthSpansTheRectangle) {
    PixWorld layer(64, 48);
    GenerationEvent& e = Add(1);
    e.productionLayer = &layer;
    ASSERT_TRUE(Emit());
    EXPECT_EQ(1, e.gridResolution);
    // A resolution of 1 leaves no gaps to divide by, so the spacing is the layer's whole width and
    // height.
    EXPECT_EQ(64.0f, e.gridSpacingX);
    EXPECT_EQ(48.0f, e.gridSpacingY);
    // The tables die with the call; nothing points at them afterwards.
    EXPECT_EQ(nullptr, e.productionLayerTable);
}

TEST(ProductionLayerTable, IdentityAndOneRow) {
    PixWorld layer(5, 4);
    // Filled with -1 so that an entry the build did not write would show. The table holds one
    // entry per layer pixel, row after row, 5 to a row; without solid pixels each entry names its
    // own place.
    std::vector<ProductionLayerPoint> table(20, ProductionLayerPoint{-1, -1});
    ParticleGenerator::BuildProductionLayerTable(layer, table.data());
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
            EXPECT_EQ(x, table[y * 5 + x].x);
            EXPECT_EQ(y, table[y * 5 + x].y);
        }
    // Solid pixels at columns 1 and 3 of row 2 (counted from the top; the
    // image is stored bottom-up).
    const SInt32 half = ZKT_IS_16BIT ? 0x4000 : 128;
    layer.PixelPtr(2, 1)->alpha = EngineChannel(half);
    layer.PixelPtr(2, 3)->alpha = EngineChannel(half);
    layer.PixelPtr(0, 4)->alpha = EngineChannel(half - 1); // not solid
    ParticleGenerator::BuildProductionLayerTable(layer, table.data());
    // Row 2 is the one row with solid pixels, so the entries of the other three rows are sent
    // there too.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 q = 0; q < 5; ++q) {
            // e = trunc(2 q / 5): columns 0-2 take the first solid pixel.
            EXPECT_EQ(q < 3 ? 1 : 3, table[y * 5 + q].x) << q;
            EXPECT_EQ(2, table[y * 5 + q].y);
        }
}

TEST_F(Emission, TailDelayFromTheTimeScale) {
    const struct {
        float timeScale, tailDelay;
    } cases[] = {{0, 1e17f}, {-2, 1e17f}, {4, 0.25f}, {1e30f, 1e-17f}};
    for (const auto& c : cases) {
        ParticleGenerator g(&host);
        GenerationEvent e;
        GenerationEvent* one[1] = {&e};
        g.InitializeParticles(one, nullptr, 1, &source, 0, ShortRect(), ShortRect(), false,
                              ShortRect(), nullptr, 0, false, 0, 0, 1, 1, c.timeScale, true, false,
                              0, 0, false, false, nullptr, nullptr);
        EXPECT_EQ(c.tailDelay, g.tailDelay) << c.timeScale;
    }
}

TEST_F(Emission, MixersFromTheBlockAndEarlierOnesReleased) {
    GenerationEvent& plain = Add(1);
    GenerationEvent& mixed = Add(1);
    // Records reused from an earlier render still hold a mixer: it is freed,
    // not leaked (the sanitizer build would say so).
    plain.mixer = new RGBMix(CompositeDataBlock());
    mixed.mixer = new RGBMix(CompositeDataBlock());
    mixed.compositeMode = 5;
    ASSERT_TRUE(Emit());
    EXPECT_EQ(nullptr, plain.mixer);
    ASSERT_NE(nullptr, mixed.mixer);
    const CompositeDataBlock& b = mixed.mixer->GetData();
    // compositeMode 5 arrives as the apply mode. The fields after it are compared with fixed
    // values, as this emitter sets nothing else for its mixer.
    EXPECT_EQ(PixelApplyMode(5), b.fMixApplyMode);
    EXPECT_EQ(0, b.fSize);
    EXPECT_EQ(256u, b.fApplyMix);
    EXPECT_EQ(256u, b.fMixBackFrontOpacity);
    EXPECT_EQ(0, b.fMixWithOriginal);
    EXPECT_EQ(1.0f, b.fRedGamma);
    EXPECT_EQ(255.0f, b.fBlueInputWhite);
    EXPECT_EQ(0.0f, b.fInputWhite);
    EXPECT_EQ(1.0f, b.fGamma);
    EXPECT_EQ(eCompositeAlpha, b.fAlphaMode);
    EXPECT_EQ(eMixBackConstant, b.fMixBackType);
    EXPECT_EQ(256.0f, b.fMixBackMax);
}

TEST_F(Emission, StopAtTheFirstBirth) {
    Add(3);
    host.fProgressAnswers = {true};
    // A stop by the user still returns true. The array of three exists by then, but its particles
    // have no event yet, so callers have to look at renderCancelled before they use them.
    EXPECT_TRUE(Emit());
    EXPECT_TRUE(generator.renderCancelled);
    ASSERT_EQ(3, generator.particleCount);
    EXPECT_EQ(nullptr, At(0).event) << "no particle set up";
    EXPECT_EQ(1u, host.fProgressCalls.size());
}

TEST_F(Emission, ProgressEverySixtyFourBirths) {
    Add(65);
    Add(64);
    ASSERT_TRUE(Emit());
    // 129 births in blocks of 64, rounded up, make three questions.
    EXPECT_EQ(3u, host.fProgressCalls.size());
}

TEST_F(Emission, NoBirthsAllocatesNothing) {
    Add(0);
    Add(0.0009f);
    // False together with renderCancelled unset means that there was nothing to emit; a refusal or
    // a failure also returns false but sets the flag.
    EXPECT_FALSE(Emit());
    EXPECT_EQ(0, generator.particleCount);
    EXPECT_EQ(nullptr, generator.firstParticle);
    EXPECT_FALSE(generator.renderCancelled);
}

TEST_F(Emission, RunsOncePerGenerator) {
    Add(2).center = Vector3(5, 6, 7);
    // The floor is made to follow the emitter's centre, so a second pass that did run could shift
    // floorY again. The exact comparison below guards against that.
    generator.floorMove = FloorMoveWithCenter;
    generator.floorCenter = Vector3(0, 10, 0);
    ASSERT_TRUE(Emit());
    GenerationParticle* first = generator.firstParticle;
    const float floorY = generator.floorY;
    EXPECT_FALSE(Emit());
    EXPECT_EQ(first, generator.firstParticle);
    EXPECT_EQ(2, generator.particleCount);
    EXPECT_EQ(floorY, generator.floorY);
}

TEST_F(Emission, TheSeedAddsTheFrameSerial) {
    // seed s at serial f draws as seed s + 1 at serial f - 1, also where the
    // sum wraps.
    const SInt32 seeds[] = {7, INT32_MAX};
    for (SInt32 seed : seeds) {
        std::vector<Vector3> places[2];
        for (int k = 0; k < 2; ++k) {
            ParticleGenerator g(&host);
            g.InitializeCamera(ShortRect(0, 0, 48, 64), 0, 0, 0, 1, 1000, 1000,
                               PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false, 0);
            GenerationEvent e;
            e.birthRate = 3;
            e.productionWidth = e.productionHeight = e.productionDepth = 100;
            e.startColorUse = e.midColorUse = e.endColorUse = ColorUseCustomColor;
            e.frameSerial = 5 - k;
            GenerationEvent* one[1] = {&e};
            // The sum is formed unsigned because INT32_MAX + 1 would overflow a signed integer.
            // For seed 7 both rounds add up to 12: 7 + 5 and 8 + 4.
            ASSERT_TRUE(g.InitializeParticles(
                one, nullptr, 1, &source, SInt32(UInt32(seed) + UInt32(k)), ShortRect(),
                ShortRect(), false, ShortRect(), nullptr, 0, false, 0, 1, 1, 1, 1, true, false, 0,
                0, false, false, nullptr, nullptr));
            for (SInt32 i = 0; i < 3; ++i)
                places[k].push_back(g.pixelParticles[i].position);
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(places[0][i].x, places[1][i].x) << seed;
            EXPECT_EQ(places[0][i].z, places[1][i].z) << seed;
        }
        // Two births of one generator must differ; otherwise the equal places above could come
        // from a constant.
        EXPECT_NE(places[0][0].x, places[0][1].x);
    }
}

TEST_F(Emission, AnArrayOverTheBudgetIsRefused) {
    // 30000 frames of 2000 births: 60 million particles.
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "100000000");
    AlertCapture alerts;
    for (int i = 0; i < 30000; ++i)
        Add(2000);
    // The refusal comes back as false with an alert and the cancel flag, and both array pointers
    // stay null. DrawParticles, in contrast, lets bad_alloc through for its frame table.
    EXPECT_FALSE(Emit());
    EXPECT_TRUE(generator.renderCancelled);
    EXPECT_EQ(nullptr, generator.firstParticle);
    EXPECT_EQ(nullptr, generator.pixelParticles);
    ASSERT_EQ(1u, alerts.alerts().size());
    // The code, and what was refused against which budget.
    EXPECT_EQ("674: the particles would take " + std::to_string(60000000 * sizeof(PixelParticle)) +
                  " bytes; the particle memory budget is 100000000 bytes (ZKT_PARTICLE_BYTES "
                  "sets it)",
              alerts.alerts()[0].text);
}

TEST_F(Emission, AFailingEmitterPassIsAlerted) {
    // The fixture's camera leaves the centres unchanged. Sending them through the camera gives the
    // emitter pass work in which the host can fail; the host is armed only after this call, so the
    // set-up itself succeeds.
    generator.InitializeCamera(ShortRect(0, 0, 48, 64), 0, 0, 0, 1, 1000, 1000,
                               PointCameraThroughCamera, false, 1000, 1000, Vector3(), false, 0);
    Add(2);
    host.fArmed = true;
    AlertCapture alerts;
    EXPECT_FALSE(Emit());
    EXPECT_TRUE(generator.renderCancelled);
    EXPECT_EQ(nullptr, generator.firstParticle);
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("673", alerts.alerts()[0].text);
}

} // namespace

namespace {

TEST_F(Emission, ObjectsAreEmittedTurnedAndDrawnAsWireFrames) {
    // The mode has to be chosen before Emit: it decides that objectParticles is filled and
    // pixelParticles stays null.
    generator.Initialize3DMode(Object3DCube);
    GenerationEvent& e = Add(2);
    e.objectSpin = Vector3(0.1f, 0.2f, 0);
    e.startColor = e.midColor = e.endColor = EnginePixel(Pix32(255, 255, 255, 255));
    ASSERT_TRUE(Emit());
    ASSERT_EQ(nullptr, generator.pixelParticles);
    ASSERT_NE(nullptr, generator.objectParticles);
    const Object3DParticle& p = generator.objectParticles[0];
    ASSERT_EQ(16u, p.vertexCount);
    // Aged one frame, the cube turned by its spin: no corner is at its place.
    const float h = float(p.size / 3.0); // the size the cube was built at
    EXPECT_NE(h, std::fabs(p.vertices[0].x));
    EXPECT_EQ(&generator.objectParticles[1], generator.objectParticles[0].Next());

    PixWorld target(64, 48);
    ASSERT_TRUE(generator.DrawParticles(target, nullptr, 0, false, false, EnginePixel(), 0, nullptr,
                                        CustomUpright, AnimateCurrentTime, false, -1));
    // Drawing sets the scale to the target's width over 640, here 0.1.
    EXPECT_EQ(64 / 640.0f, generator.objectScale);
    // Where the lines fall depends on the turn, so it is enough that some pixel is no longer
    // transparent.
    SInt32 drawn = 0;
    for (SInt32 y = 0; y < 48; ++y)
        for (SInt32 x = 0; x < 64; ++x)
            drawn += target.PixelPtr(y, x)->alpha != 0;
    EXPECT_GT(drawn, 0);
}

} // namespace
