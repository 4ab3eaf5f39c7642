/*
 * Checks how a particle's size and colour change with age by calling SizeFactorAt and ColorAt
 * directly, without drawing. The fixture ties one particle to a generator and an event, and the
 * tests set keys, opacities and modes on those before asking for a value. The gradient tests
 * extend the fixture with a layer whose pixels encode their own position.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

class LifeCurves : public ::testing::Test {
protected:
    LifeCurves() : generator(&host) {
        generator.lifeSpan = 10;
        particle.generator = &generator;
        particle.event = &event;
        particle.midpointLocation = 0.5f;
    }
    EnginePixel Colour(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
        return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
    }

    // Members are built in this order and the generator takes the host's address, so the host
    // comes first.
    TestHost host;
    ParticleGenerator generator;
    GenerationEvent event;
    PixelParticle particle;
};

TEST_F(LifeCurves, SizeFactor) {
    event.startSize = 1;
    event.midpointSize = 2;
    event.endSize = 3;
    // 1 to 3 over 10 frames is 0.2 a frame. Age 15 gives 1 + 2 * 1.5 = 4: the curve runs on past
    // the life span.
    const struct { float age, factor; } straight[] = {{0, 1}, {5, 2}, {10, 3}, {15, 4}};
    for (const auto& c : straight)
        EXPECT_FLOAT_EQ(c.factor, particle.SizeFactorAt(c.age)) << c.age;

    event.useMidpoint = true;
    event.endSize = 4;
    event.midpointLocation = 0.5f;
    const struct { float age, factor; } bent[] = {{0, 1}, {2.5f, 1.5f}, {5, 2}, {7.5f, 3}, {10, 4}};
    for (const auto& c : bent)
        EXPECT_FLOAT_EQ(c.factor, particle.SizeFactorAt(c.age)) << c.age;

    // Midpoint at 0: the whole life is the second segment.
    event.midpointLocation = 0;
    EXPECT_FLOAT_EQ(2 + 2 * 0.5f, particle.SizeFactorAt(5));
    // No life span: the divisor is 1e-17, not 0.
    generator.lifeSpan = 0;
    event.useMidpoint = false;
    EXPECT_FLOAT_EQ(1, particle.SizeFactorAt(0));
    EXPECT_FLOAT_EQ(1 + 3 * 1e-6f / 1e-17f, particle.SizeFactorAt(1e-6f));
}

TEST_F(LifeCurves, ColourWithEqualOpacitiesIsLinear) {
    particle.startColor = Colour(200, 0, 100, 200);
    particle.midColor = Colour(200, 200, 100, 0);
    particle.endColor = Colour(100, 0, 0, 0);
    const EnginePixel c = particle.ColorAt(2.5f);
    EXPECT_EQ(200, c.alpha);
    EXPECT_EQ(100, c.red);
    EXPECT_EQ(100, c.green);
    EXPECT_EQ(100, c.blue);
    // Second half: from the midpoint key to the end key.
    const EnginePixel d = particle.ColorAt(7.5f);
    EXPECT_EQ(150, d.alpha);
}

TEST_F(LifeCurves, ColourLeansTowardTheOpaqueKey) {
    event.startColorUse = ColorUseSourcePoint;
    particle.startColor = Colour(0, 0, 0, 0);
    particle.midColor = Colour(kFull, 200, 0, 0);
    // r = 2: the colour sits one frame of the five along, the alpha halfway.
    const EnginePixel c = particle.ColorAt(2.5f);
    // A fifth of 200 is 40, so the colour lags behind the alpha, which is already at half of
    // kFull.
    EXPECT_EQ(ZKT_IS_16BIT ? 40 : 39, c.red);
    EXPECT_EQ(ZKT_IS_16BIT ? 0x4000 : 127, c.alpha);
    // Custom colours are not weighted.
    event.startColorUse = ColorUseCustomColor;
    EXPECT_EQ(100, particle.ColorAt(2.5f).red);
}

TEST_F(LifeCurves, WeightedParameterIsLimitedOnShortHalves) {
    generator.lifeSpan = 1; // halves of half a frame
    particle.startColor = Colour(0, 0, 0, 0);
    particle.midColor = Colour(kFull, 200, 100, 0);
    const EnginePixel c = particle.ColorAt(0.25f);
    // Halfway in age, the colour has already reached the midpoint key. A parameter above 1 would
    // carry red past 200.
    EXPECT_EQ(200, c.red);
    EXPECT_EQ(100, c.green);
    EXPECT_EQ(0, c.blue);
    EXPECT_EQ(ZKT_IS_16BIT ? 0x4000 : 127, c.alpha);
}

class GradientCurves : public LifeCurves {
protected:
    GradientCurves() : layer(ShortRect(0, 0, 50, 100)) {
        // Red holds the column and green the row, so a result tells which pixel was sampled.
        for (SInt32 row = 0; row < 50; ++row)
            for (SInt32 col = 0; col < 100; ++col)
                *layer.PixelPtr(row, col) = Colour(kFull, col, row, 100);
        generator.startColorSource = &layer;
        event.startColorUse = ColorUseGradientLeftToRight;
        SetBrightness(0);
        SetIndex(20);
        particle.midColor = Colour(kFull, kFull, kFull, 0);
    }
    // In the gradient modes the colour keys carry other data: startColor's first bytes hold a
    // float brightness, endColor's an integer index, and midColor's channels the opacities. memcpy
    // moves the bits without breaking the aliasing rules.
    void SetBrightness(float b) {
        std::memcpy(static_cast<void*>(&particle.startColor), &b, sizeof b);
    }
    void SetIndex(SInt32 i) { std::memcpy(static_cast<void*>(&particle.endColor), &i, sizeof i); }

    PixWorld layer;
};

TEST_F(GradientCurves, RunsAlongTheRowOrColumn) {
    // Age picks the place along the gradient, the index the line across it. Age 5 of 10 is column
    // 50 of 100, or row 25 of 50. Both are held inside the layer: age 10 gives column 99 and index
    // 70 gives row 49.
    const struct {
        ParticleColorUse use;
        float age;
        SInt32 index;
        SInt32 column, row;
    } cases[] = {
        {ColorUseGradientLeftToRight, 5, 20, 50, 20},
        {ColorUseGradientLeftToRight, 10, 20, 99, 20},
        {ColorUseGradientLeftToRight, -3, 20, 0, 20},
        {ColorUseGradientLeftToRight, 5, 70, 50, 49},
        {ColorUseGradientTopToBottom, 5, 30, 30, 25},
        {ColorUseGradientTopToBottom, 12, 130, 99, 49},
    };
    for (const auto& c : cases) {
        event.startColorUse = c.use;
        SetIndex(c.index);
        const EnginePixel p = particle.ColorAt(c.age);
        EXPECT_EQ(c.column, p.red) << int(c.use) << " " << c.age;
        EXPECT_EQ(c.row, p.green) << int(c.use) << " " << c.age;
        EXPECT_EQ(kFull, p.alpha);
    }
}

TEST_F(GradientCurves, BrightnessAndOpacities) {
    SetBrightness(0.5f);
    // Positive brightness moves toward full, 100 + 155 / 2 = 177 in 8 bit; negative scales toward
    // 0, 100 * 0.5 = 50.
    EXPECT_EQ(ZKT_IS_16BIT ? 100 + (0x8000 - 100) / 2 : 177, particle.ColorAt(5).blue);
    SetBrightness(-0.5f);
    EXPECT_EQ(50, particle.ColorAt(5).blue);
    // Opacities 0 (start), 200 (midpoint) and 100 (end), weighted by the layer.
    SetBrightness(0);
    particle.midColor = Colour(0, 200, 100, 0);
    // This is 200 in either build, so the alphas are 100, 200 and 150.
    const SInt32 mid = ZKT_IS_16BIT ? (200 * kFull) >> 15 : (200 * 256) >> 8;
    EXPECT_EQ(mid / 2, particle.ColorAt(2.5f).alpha);
    EXPECT_EQ(mid, particle.ColorAt(5).alpha);
    const SInt32 end = ZKT_IS_16BIT ? 100 : 100;
    EXPECT_EQ(mid + (end - mid) / 2, particle.ColorAt(7.5f).alpha);
}

TEST_F(GradientCurves, ALayerWithoutPixelsGivesTransparentBlack) {
    PixWorld empty;
    generator.startColorSource = &empty;
    const EnginePixel p = particle.ColorAt(5);
    EXPECT_EQ(0, p.alpha + p.red + p.green + p.blue);
    generator.startColorSource = nullptr;
    EXPECT_EQ(0, particle.ColorAt(5).alpha);
}

TEST_F(LifeCurves, SparkleFade) {
    particle.startColor = particle.midColor = Colour(kFull, 10, 20, 30);
    particle.midpointLocation = 1;
    generator.sparkleFade = true;
    // s is the sine of age times speed. At pi / 2 a frame, age 1 is the crest, age 2 a zero
    // crossing and age 3 the trough, where a negative s gives alpha 0. Age 1/3 gives sin(pi / 6) =
    // 0.5.
    generator.sparkleFadeSpeed = 1.5707963f;
    particle.sparklePhase = 0;
    EXPECT_EQ(kFull, particle.ColorAt(1).alpha);
    EXPECT_EQ(0, particle.ColorAt(2).alpha);
    EXPECT_EQ(0, particle.ColorAt(3).alpha);
    // s = 0.5: s to the sixth.
    EXPECT_NEAR(kFull * 0.015625, particle.ColorAt(1.0f / 3).alpha, 1.0);
    // s >= 0.85 scales by s itself.
    particle.sparklePhase = 0.25f;
    generator.sparkleFadeSpeed = 0;
    // With no speed the phase alone decides: it counts in turns, so 0.25 is the crest. Red stays
    // 10 because the fade acts on alpha only.
    EXPECT_EQ(kFull, particle.ColorAt(4).alpha);
    EXPECT_EQ(10, particle.ColorAt(4).red);
}

} // namespace
