#include "foundation/ChannelMath.h"
#include "render/particles/ParticleAlphaMap.h"
#include "render/particles/ParticleMap.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zkt;

namespace {

ParticleMap MakeMap(TestHost& host, SInt16 w, SInt16 h, SInt32 particles, float ratio,
                    float sizeVariation = 0, float scale = 1, SInt32 mode = 0) {
    return ParticleMap(&host, ShortRect(w, h), particles, ratio, 1.0f, sizeVariation, scale,
                       ScatterMode(mode));
}

struct GridCase {
    SInt16 w, h;
    SInt32 particles;
    float ratio;
    SInt32 mode;
    SInt32 columns, rows;
    float size;
};

TEST(ScatterParticleMap, GridAndParticleSizeFollowCountAndRatio) {
    const GridCase cases[] = {
        {100, 50, 50, 2.0f, 0, 10, 5, 11.0f},  // 100/10 + 1 and 50/5 + 1
        {90, 90, 10, 0.0f, 0, 3, 3, 31.0f},    // square: trunc(sqrt(10))
        {100, 100, 100, 0.0f, 3, 5, 5, 21.0f}, // four sets share the count
        {100, 100, 1, 0.0f, 0, 1, 1, 101.0f},
        {100, 100, 0, 2.0f, 0, 1, 1, 101.0f}, // never below one cell
    };
    for (const GridCase& c : cases) {
        TestHost host;
        ParticleMap map = MakeMap(host, c.w, c.h, c.particles, c.ratio, 0, 1, c.mode);
        SCOPED_TRACE(c.particles);
        EXPECT_EQ(map.fColumns, c.columns);
        EXPECT_EQ(map.fRows, c.rows);
        EXPECT_EQ(map.fParticleCount, c.columns * c.rows);
        EXPECT_FLOAT_EQ(map.fParticleWidth, c.size);
        EXPECT_EQ(map.fFourSets, c.mode == 3);
        EXPECT_FLOAT_EQ(map.fBoxWidth, float(c.w));
    }
}

TEST(ScatterParticleMap, GridShapedModes) {
    for (SInt32 mode = 0; mode < 9; ++mode) {
        TestHost host;
        EXPECT_EQ(MakeMap(host, 10, 10, 4, 0, 0, 1, mode).fGridShaped, mode >= 4 && mode <= 7);
    }
}

TEST(ScatterParticleMap, HugeCountsStayInRange) {
    TestHost host;
    for (float ratio : {0.0f, 1.0f, 3.0f, 1e30f}) {
        ParticleMap map = MakeMap(host, 100, 100, INT32_MAX, ratio);
        EXPECT_GE(map.fColumns, 1);
        EXPECT_GE(map.fRows, 1);
        EXPECT_EQ(SInt64(map.fParticleCount),
                  std::min<SInt64>(SInt64(map.fColumns) * map.fRows, INT32_MAX));
        EXPECT_GE(map.fParticleWidth, 1.0f);
    }
}

TEST(ScatterParticleMap, NegativeSizeVariationShrinksTheParticles) {
    TestHost host;
    ParticleMap map = MakeMap(host, 100, 50, 50, 2.0f, -0.5f);
    EXPECT_FLOAT_EQ(map.fBaseWidth, 5.5f);
    EXPECT_FLOAT_EQ(map.fBaseHeight, 5.5f);
    EXPECT_FLOAT_EQ(map.fSizeFactor, 0.5f);
    EXPECT_FLOAT_EQ(map.fSizeVariation, 1.0f);

    // Particles that would fall to a pixel keep one pixel: k = max(1 / 11).
    ParticleMap tiny = MakeMap(host, 100, 50, 50, 2.0f, -0.99f);
    EXPECT_FLOAT_EQ(tiny.fBaseWidth, 1.0f);
    EXPECT_NEAR(tiny.fSizeVariation, 0.99f * 11.0f, 1e-4f);
}

TEST(ScatterParticleMap, DrawnSizeIsAtLeastOnePixel) {
    TestHost host;
    ParticleMap map = MakeMap(host, 81, 81, 81, 0, 0, 0.01f);
    EXPECT_FLOAT_EQ(map.fBaseWidth, 10.0f);
    EXPECT_FLOAT_EQ(map.fParticleWidth, 1.0f);
    EXPECT_FLOAT_EQ(map.fParticleHeight, 1.0f);
    ParticleMap half = MakeMap(host, 81, 81, 81, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(half.fParticleWidth, 5.0f);
}

TEST(ScatterParticleMap, ShapeModesFitOrCoverTheShape) {
    struct {
        SInt32 mode;
        float w, h;
    } const cases[] = {{1, 20, 20}, {2, 10, 10}, {0, 20, 10}, {3, 20, 10}};
    for (const auto& c : cases) {
        TestHost host;
        ParticleMap map = MakeMap(host, 19, 9, 1, 0); // particles of 20 x 10
        PixWorld shape(40, 40);
        EXPECT_TRUE(map.UseShapeMap(&host, &shape, 1, true, false, 0, 0.25f,
                                    ParticleShapeMode(c.mode), 0, 7));
        SCOPED_TRACE(c.mode);
        EXPECT_FLOAT_EQ(map.fParticleWidth, c.w);
        EXPECT_FLOAT_EQ(map.fParticleHeight, c.h);
        EXPECT_FLOAT_EQ(map.fBaseWidth, c.w);
        EXPECT_EQ(map.fShapeChoice, 7);
        EXPECT_FLOAT_EQ(map.fTransition, 0.25f);
        EXPECT_EQ(map.fAlphaMap.fChoke, 16384);
        EXPECT_EQ(map.fAlphaMap.fSizeX, SInt32(c.w));
        EXPECT_TRUE(map.fAlphaMap.Valid());
    }
}

TEST(ScatterParticleMap, ShapesWithoutPixelsLeaveTheMapInvalid) {
    TestHost host;
    ParticleMap map = MakeMap(host, 19, 9, 1, 0);
    EXPECT_FALSE(
        map.UseShapeMap(&host, nullptr, 1, true, false, 0, 0.5f, ParticleShapeMode(2), 1, 0));
    EXPECT_FLOAT_EQ(map.fParticleWidth, 20.0f);
    PixWorld shapes[2] = {PixWorld(4, 4), PixWorld()};
    EXPECT_FALSE(
        map.UseShapeMap(&host, shapes, 2, true, false, 0, 0.5f, ParticleShapeMode(2), 1, 0));
    EXPECT_FALSE(map.fAlphaMap.Valid());
    EXPECT_FLOAT_EQ(map.fParticleWidth, 20.0f);
    EXPECT_FLOAT_EQ(map.fTransition, 0.5f); // the properties are still set
}

TEST(ScatterParticleMap, TransitionStateFallsToZero) {
    TestHost host;
    ParticleMap map = MakeMap(host, 10, 10, 1, 0);
    EXPECT_EQ(map.GetTransitionState(0), 65536);
    EXPECT_EQ(map.GetTransitionState(500), 32768);
    EXPECT_EQ(map.GetTransitionState(999), 65);
    EXPECT_EQ(map.GetTransitionState(1000), 0);
    EXPECT_EQ(map.GetTransitionState(5000), 0);
}

TEST(ScatterParticleMap, OffsetCentresOnlyWhenNotZero) {
    TestHost host;
    ParticleMap map = MakeMap(host, 10, 10, 1, 0);
    map.SetOffset(0, 0);
    EXPECT_FALSE(map.fCentred);
    map.SetOffset(0, 3);
    EXPECT_TRUE(map.fCentred);
    EXPECT_EQ(map.fOffsetY, 3);
    map.SetOffset(0, 0);
    EXPECT_FALSE(map.fCentred);
}

TEST(ScatterParticleMap, FailuresOnlyGrow) {
    TestHost host;
    ParticleMap map = MakeMap(host, 10, 10, 1, 0);
    EXPECT_FALSE(map.Cancelled());
    map.CancelRender();
    EXPECT_TRUE(map.Cancelled());
    map.fFailures = INT16_MAX;
    map.CancelRender();
    EXPECT_EQ(map.fFailures, INT16_MAX);
    EXPECT_TRUE(map.Cancelled());
}

TEST(ScatterParticleMap, CopiesOwnTheirOrderAndPoints) {
    TestHost host;
    ParticleMap map = MakeMap(host, 10, 10, 4, 0);
    map.fRandomOrder.reset(new RandomOrder(2, 2, 5));
    map.fGridPoints.assign(9, Vector2(1, 2));
    ParticleMap copy(map);
    ASSERT_NE(copy.fRandomOrder, nullptr);
    EXPECT_NE(copy.fRandomOrder.get(), map.fRandomOrder.get());
    EXPECT_EQ(copy.fGridPoints.size(), 9u);
    EXPECT_EQ(copy.fColumns, 2);
    map.fRandomOrder.reset();
    copy = map;
    EXPECT_EQ(copy.fRandomOrder, nullptr);
}

} // namespace

namespace {

// A shape twice as wide as the mask, its top row opaque and its bottom row
// clear: each mask row reads its own share of the shape's rows.
TEST(ScatterParticleMap, AScaledShapeReadsItsRowsByTheVerticalScale) {
    TestHost host;
    PixWorld shape(4, 2);
    ASSERT_TRUE(shape.Valid());
    for (SInt32 c = 0; c < 4; ++c) {
        *shape.PixelPtr(0, c) = EnginePixel(EngineChannel(channelmath::kFull), 0, 0, 0);
        *shape.PixelPtr(1, c) = EnginePixel(0, 0, 0, 0);
    }
    ParticleAlphaMap alpha(&host);
    alpha.InitProperties(&shape, 1, 2.0f, 2.0f, true, false, 0, 0);
    alpha.Init(2, 2);
    ASSERT_TRUE(alpha.MaskReady());
    for (SInt32 x = 1; x <= 2; ++x) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(double(channelmath::kFull), double(alpha.GetValue(x, 1, 0)), 1.0);
        EXPECT_EQ(0, alpha.GetValue(x, 2, 0));
    }
}

} // namespace
