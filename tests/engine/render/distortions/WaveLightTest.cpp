// The wave light: the highlight windows, the direction factor and the
// shading against the definitions, both depths.
#include "render/distortions/WaveLight.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kAmountScale = 128;
constexpr SInt32 kUnit = 16384; // direction factor 1.0
#else
constexpr SInt32 kAmountScale = 1;
constexpr SInt32 kUnit = 65536;
#endif

struct Light {
    float amount = 100, phase = 0, highlight = 20, fall = 10, rise = 0, direction = 0;
    float directionality = 0, curvature = 0, exponent = 0, back = 100;
};

WaveLight Make(const Light& l) {
    static WaveTable wave;
    wave.MakeWavetable(kSineWave, true);
    wave.Normalize();
    return WaveLight(l.amount, l.phase, l.highlight, l.fall, l.rise, l.direction, l.directionality,
                     l.curvature, l.exponent, l.back, &wave, 0, 1.5f);
}

TEST(WaveLight, NoAmountGivesNoLight) {
    Light l;
    l.amount = 0;
    l.directionality = 40;
    const WaveLight w = Make(l);
    for (float a : {0.0f, 90.0f, 180.0f, 300.0f}) {
        EXPECT_EQ(0, w.FrontLevel(a));
        EXPECT_EQ(0, w.BackLevel(a));
    }
    for (SInt32 angle : {0, 23040, 46080, 80000})
        EXPECT_EQ(0, w.Shade(w.FrontValues()[10], w.BackValues()[10], angle));
}

TEST(WaveLight, WindowEdges) {
    // Plateau 144..216 degrees, no rise (a hard step), a fall to 252.
    const WaveLight w = Make(Light{});
    const SInt32 full = 100 * kAmountScale;
    EXPECT_EQ(0, w.FrontLevel(143.9f));
    EXPECT_EQ(full, w.FrontLevel(144.1f));
    EXPECT_EQ(full, w.FrontLevel(216.0f));
    EXPECT_EQ(full / 2, w.FrontLevel(234.0f));
    EXPECT_EQ(0, w.FrontLevel(252.5f));
    EXPECT_EQ(full, w.FrontLevel(180.0f - 360.0f * 3));
    // A positive curvature bulges the edge: q = 1.5 g - 0.5 g^2 at g = 0.5.
    Light curved;
    curved.curvature = 50;
    EXPECT_EQ(SInt32(full * 0.625), Make(curved).FrontLevel(234.0f));
    // Directionality 0: front and back coincide and Shade answers the front.
    EXPECT_FALSE(w.Directional());
    for (int i = 0; i <= 361; ++i)
        ASSERT_EQ(w.FrontValues()[i], w.BackValues()[i]) << i;
    EXPECT_EQ(37, w.Shade(37, 99, 5000));
}

TEST(WaveLight, FullHighlightLightsEveryPhase) {
    Light l;
    l.highlight = 100;
    l.rise = 5;
    const WaveLight w = Make(l);
    for (float a = 0; a < 720; a += 13.7f)
        ASSERT_EQ(100 * kAmountScale, w.FrontLevel(a)) << a;
    // Smoothing a constant may truncate a unit away.
    for (int i = 0; i <= 361; ++i)
        ASSERT_NEAR(100 * kAmountScale, w.FrontValues()[i], 1) << i;
}

TEST(WaveLight, DirectionFactor) {
    Light l;
    l.directionality = 50; // D = 0.5, E = 0.5, G = 5
    const WaveLight w = Make(l);
    ASSERT_TRUE(w.Directional());
    // Facing the light at degree 0: N = 1; across it N = 0.05 / 2.05.
    EXPECT_EQ(kUnit, w.DirectionValues()[0]);
    EXPECT_NEAR(std::pow(0.05 / 2.05, 5.0) * kUnit, w.DirectionValues()[90], 1);
    // Back brightness 100: the back factor is 1 at degree 180.
    EXPECT_EQ(kUnit, w.DirectionValues()[180]);
    EXPECT_EQ(w.DirectionValues()[0], w.DirectionValues()[360]);
    // Facing picks the front level, away the back one.
    EXPECT_EQ(200, w.Shade(200, 50, 0));
    EXPECT_EQ(50, w.Shade(200, 50, 180 * 256));
    // Back brightness 50 at this directionality takes the back side dark.
    l.back = 50;
    EXPECT_EQ(0, Make(l).DirectionValues()[180]);
    // The windows sit 90 E degrees either side of the light phase.
    const WaveLight shifted = Make(Light{100, 0, 20, 10, 0, 0, 50});
    EXPECT_EQ(100 * kAmountScale, shifted.FrontLevel(180.0f - 45.0f));
    EXPECT_EQ(100 * kAmountScale, shifted.BackLevel(180.0f + 45.0f));
    EXPECT_EQ(0, shifted.BackLevel(180.0f - 45.0f));
}

TEST(WaveLight, WaveLookup) {
    WaveTable wave;
    wave.MakeWavetable(kSineWave, true);
    wave.Normalize();
    for (float p : {0.0f, 30.0f, 90.0f, 200.5f, -90.0f, 270.0f, 40000.0f, -40000.0f})
        EXPECT_NEAR(std::sin(p * 3.14159265358979 / 180), RippleWaveLookup(wave, p), 2e-4) << p;
}

} // namespace
