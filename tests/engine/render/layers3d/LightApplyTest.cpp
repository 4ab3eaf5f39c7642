// The light-apply modes against their per-channel formulas, the mix back
// toward the light colour, the ambient step and the transparency mode.
#include "render/layers3d/LightApply.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

constexpr long kUnit = ZKT_IS_16BIT ? 0x8000 : 256;
constexpr long kFull = kEngineChannelMax;

EnginePixel Px(long a, long r, long g, long b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

EnginePixel Grey(long v) {
    return Px(kFull, v, v, v);
}

// The lit pixel at full light, full mix and no ambient darkening: the
// mode's own result.
EnginePixel Result(SInt32 mode, const EnginePixel& light, const EnginePixel& surface) {
    const auto apply = MakeLightApply(mode, light, kUnit, 100);
    EnginePixel out;
    apply->ApplyLight(out, surface, surface, kUnit);
    return out;
}

long Red(SInt32 mode, long light, long surface) {
    return Result(mode, Grey(light), Grey(surface)).red;
}

} // namespace

TEST(LightApply, ChannelModes) {
    struct Case {
        SInt32 mode;
        long light, surface, want;
    };
#if ZKT_IS_16BIT
    const Case cases[] = {
        {1, 0x3000, 0x1000, 0x3000},          {2, 0x3000, 0x1000, 0x1000},
        {3, 0x8000, 0x1234, 0x1234},          {3, 0x4000, 0x2000, 0x1000},
        {4, 0x4000, 0x4000, 0x6000},          {5, 0x1000, 0x3000, 0x2000},
        {8, 0x1000, 0x1000, 0x800},           {8, 0x8000, 0x8000, 0x8000}, // past 2^28
        {9, 0x4000, 0x4000, 0x8000 - 0x4000}, {9, 0, 0, 0},                // past 2^29
        {10, 0x1000, 0x3000, 0x4000},         {11, 0x1000, 0x3000, 0x8000},
        {12, 0x6000, 0x4000, 0x8000},         {13, 0x100, 0x200, 0x7F00},
        {14, 0x4000, 0x3FFF, 0x3FFF},         {14, 0x4000, 0x4000, 0x4000},
    };
#else
    const Case cases[] = {
        {1, 100, 50, 100},   {2, 100, 50, 50},  {3, 128, 100, 50},  {3, 255, 77, 77},
        {4, 128, 100, 178},  {5, 100, 30, 70},  {8, 100, 30, 46},   {8, 200, 200, 255},
        {9, 128, 100, 101},  {9, 0, 0, 0},      {10, 100, 30, 140}, {11, 100, 30, 255},
        {12, 200, 100, 255}, {13, 10, 20, 246}, {14, 100, 127, 99}, {14, 100, 128, 102},
        {15, 200, 100, 134}, {15, 50, 100, 63}, // a negative term shifts toward minus
    };
#endif
    for (const Case& c : cases)
        EXPECT_EQ(c.want, Red(c.mode, c.light, c.surface))
            << "mode " << c.mode << " L " << c.light << " S " << c.surface;
}

TEST(LightApply, WholeColourModes) {
    const long q = kFull / 4; // 63 or 0x2000
    // Lighter and darker compare 77 R + 150 G + 29 B; a tie keeps the light.
    const EnginePixel light = Px(kFull, 2 * q, 2 * q, 2 * q);
    const EnginePixel reddish = Px(kFull, 3 * q, 0, 0), greenish = Px(kFull, 0, kFull, 0);
    EXPECT_EQ(light.red, Result(6, light, reddish).red);
    EXPECT_EQ(0, Result(6, light, greenish).red);
    EXPECT_EQ(3 * q, Result(7, light, reddish).red);
    EXPECT_EQ(light.green, Result(7, light, greenish).green);
    EXPECT_EQ(light.red, Result(6, light, light).red);
    EXPECT_EQ(light.red, Result(7, light, light).red);

    // A grey light takes the surface's luma; a grey surface stays itself.
    const EnginePixel surface = Px(kFull, 3 * q, q, 0);
    const long luma = (77 * 3 * q + 150 * q) >> 8;
    const EnginePixel hue = Result(17, Grey(q), surface);
    EXPECT_EQ(luma, hue.red);
    EXPECT_EQ(luma, hue.green);
    EXPECT_EQ(luma, hue.blue);
    const EnginePixel sat = Result(18, surface, Grey(q));
    EXPECT_EQ(q, sat.red);
    EXPECT_EQ(q, sat.blue);
    // The surface's hue at the light's saturation: a greyer light greys it.
    const EnginePixel paler = Result(18, Px(kFull, 2 * q, q, q), surface);
    EXPECT_LT(paler.red - paler.blue, surface.red - surface.blue);
}

TEST(LightApply, MixLevelAndAmbient) {
    const EnginePixel light = Px(kFull, 3 * (kFull / 4), kFull / 2, kFull / 4);
    const EnginePixel surface = Px(kFull / 2, kFull / 5, kFull / 3, kFull / 7);
    // Mix 0 makes every mode the normal one.
    for (SInt32 mode = 1; mode <= 20; ++mode) {
        const auto apply = MakeLightApply(mode, light, 0, 100);
        EnginePixel out;
        apply->ApplyLight(out, surface, surface, kUnit);
        EXPECT_EQ(light.red, out.red) << mode;
        EXPECT_EQ(light.blue, out.blue) << mode;
        // The alpha is always the base's.
        EXPECT_EQ(surface.alpha, out.alpha) << mode;
    }
    // 0 and 22 and unknown modes are normal.
    for (SInt32 mode : {0, 22, 99})
        EXPECT_EQ(light.green, Result(mode, light, surface).green) << mode;

    // Level 0: the base at the ambient share; half light: half way.
    const EnginePixel base = Grey(kFull / 2);
    const auto dim = MakeLightApply(0, light, kUnit, 50);
    EXPECT_EQ(128, dim->GetAmbient());
    EnginePixel out;
    dim->ApplyLight(out, base, surface, 0);
    EXPECT_EQ((base.red * 128) >> 8, out.red);
    const auto full = MakeLightApply(0, light, kUnit, 100);
    EXPECT_EQ(256, full->GetAmbient());
    full->ApplyLight(out, base, surface, 0);
    EXPECT_EQ(base.red, out.red);
    full->ApplyLight(out, base, surface, kUnit / 2);
    EXPECT_EQ(base.red + ((light.red - base.red) * (kUnit / 2)) / kUnit, out.red);
    // Levels past full count as full.
    full->ApplyLight(out, base, surface, 3 * kUnit);
    EXPECT_EQ(light.red, out.red);

    // Half mix: half way from the light to the mode's result.
    const auto add = MakeLightApply(12, Grey(kFull / 4), kUnit / 2, 100);
    add->ApplyLight(out, Grey(kFull / 4), Grey(kFull / 4), kUnit);
    EXPECT_EQ(kFull / 4 + ((2 * (kFull / 4) - kFull / 4) * (kUnit / 2)) / kUnit, out.red);
}

TEST(LightApply, TransparencyLowersOnlyTheAlpha) {
    const auto apply = MakeLightApply(21, Grey(kFull), kUnit, 0);
    const EnginePixel base = Px(kFull * 3 / 4, 10, 20, 30);
    EnginePixel out;
    apply->ApplyLight(out, base, base, kUnit * 300 / 256);
    EXPECT_EQ(0, out.alpha);
    EXPECT_EQ(20, out.green);
    apply->ApplyLight(out, base, base, kUnit / 4);
    EXPECT_EQ(base.alpha - kUnit / 4, out.alpha);
    apply->ApplyLight(out, base, base, 0);
    EXPECT_EQ(base.alpha, out.alpha);
}
