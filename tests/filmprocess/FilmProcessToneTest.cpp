// Film Process's tone stages per pixel in both forms and both builds:
// neutral settings, transparent pixels, the limit of the un-premultiplied
// colour, the gammas, grey at the pixel's own luma and far-off contrast.
#include "FilmProcessColour.h"
#include "FilmProcessTone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zkt::filmprocess;
using zkt::EngineChannel;
using zkt::EnginePixel;
using zkt::PixFloat;

constexpr int32_t M = kChannelMax;

EnginePixel Pixel(int32_t a, int32_t r, int32_t g, int32_t b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

int32_t Level(double fraction) {
    return int32_t(fraction * M + 0.5);
}

void ExpectPixel(const EnginePixel& want, const EnginePixel& got, int within = 0) {
    EXPECT_NEAR(want.alpha, got.alpha, within);
    EXPECT_NEAR(want.red, got.red, within);
    EXPECT_NEAR(want.green, got.green, within);
    EXPECT_NEAR(want.blue, got.blue, within);
}

TEST(FilmProcessTone, DefaultsLeaveOpaquePixelsAndTreatTransparentOnesPerForm) {
    const ToneCurve pre = ToneCurve::Pre(1.0f, 0.0f, 0.0f, 0.0f);
    const EnginePixel opaque = Pixel(M, Level(0.2), Level(0.55), M);
    ExpectPixel(opaque, PreProcessFaster(opaque, pre));
    ExpectPixel(opaque, CopyToChannels(PreProcessSmoother(opaque, pre)));
    const EnginePixel clear = Pixel(0, Level(0.5), 3, 0);
    ExpectPixel(Pixel(M, 0, 0, 0), PreProcessFaster(clear, pre));
    const PixFloat smooth = PreProcessSmoother(clear, pre);
    EXPECT_EQ(0.0f, smooth.alpha);
    EXPECT_EQ(0.0f, smooth.red);
    EXPECT_EQ(0.0f, smooth.blue);
    // Neutral post-process: the Faster form leaves the pixel bit for bit;
    // an output gamma of 1.0005 counts as neutral.
    const ToneCurve post = ToneCurve::Post(0.0f, 0.0f, 0.0f, 1.0005f);
    EXPECT_FALSE(post.PostActive());
    EnginePixel same = Pixel(7, 1, M, 2);
    PostProcessFaster(same, post);
    ExpectPixel(Pixel(7, 1, M, 2), same);
    EXPECT_TRUE(ToneCurve::Pre(1.0005f, 0, 0, 0).gammaOn);
}

// +100 brightness lifts the premultiplied colour of a half-transparent
// pixel above its alpha: the straight colour limits at white (the 8-bit
// division table would wrap, the 16-bit product pass 32 bits).
TEST(FilmProcessTone, BrightenedHalfTransparentPixelLimitsAtWhite) {
    const ToneCurve pre = ToneCurve::Pre(1.0f, 0.0f, 1.0f, 0.0f);
    const EnginePixel half = Pixel(M / 2 + 1, Level(0.6), Level(0.6), 0);
    const EnginePixel out = PreProcessFaster(half, pre);
    EXPECT_EQ(M, out.red);
    EXPECT_EQ(M, out.green);
    // 0 + 0.5 over an alpha just above one half: just below M.
    EXPECT_NEAR(M, out.blue, 2);
    EXPECT_EQ(M / 2 + 1, out.alpha);
    const PixFloat smooth = PreProcessSmoother(half, pre);
    EXPECT_EQ(1.0f, smooth.red);
    EXPECT_EQ(M, Unpremultiply(M, 1));
    // Where the colour stays below alpha, the quotient stands.
    EXPECT_NEAR(M / 2, Unpremultiply(100, 200), 1);
}

TEST(FilmProcessTone, GammasAndFarContrast) {
    const EnginePixel mid = Pixel(M, Level(0.5), Level(0.5), Level(0.5));
    const EnginePixel darker = PreProcessFaster(mid, ToneCurve::Pre(2.0f, 0, 0, 0));
    EXPECT_NEAR(Level(0.25), darker.red, 1);
    EnginePixel quarter = Pixel(M, Level(0.25), Level(0.25), Level(0.25));
    PostProcessFaster(quarter, ToneCurve::Post(0, 0, 0, 2.0f));
    EXPECT_NEAR(Level(0.5), quarter.green, 1);
    // Contrast +100 is a slope of 1000: 0.6 lands at 100.5, written as M.
    const ToneCurve steep = ToneCurve::Pre(1.0f, 0, 0, 1.0f);
    EXPECT_NEAR(1000.0f, steep.slope, 0.05f);
    EXPECT_NEAR(0.001f, ToneCurve::Pre(1.0f, 0, 0, -1.0f).slope, 1e-6f);
    const EnginePixel far = PreProcessFaster(Pixel(M, Level(0.6), Level(0.4), M / 2), steep);
    EXPECT_EQ(M, far.red);
    EXPECT_EQ(0, far.green);
    EXPECT_EQ(0, ToChannel(std::nanf("")));
}

TEST(FilmProcessTone, SaturationMinusHundredGreysAtTheOwnLuma) {
    const EnginePixel colour = Pixel(M, Level(0.9), Level(0.2), Level(0.1));
    const double luma = 0.3 * 0.9 + 0.59 * 0.2 + 0.11 * 0.1;
    for (const EnginePixel& out :
         {PreProcessFaster(colour, ToneCurve::Pre(1, -1.0f, 0, 0)),
          CopyToChannels(PreProcessSmoother(colour, ToneCurve::Pre(1, -1.0f, 0, 0)))}) {
        EXPECT_NEAR(Level(luma), out.red, 1);
        EXPECT_NEAR(Level(luma), out.green, 1);
        EXPECT_NEAR(Level(luma), out.blue, 1);
    }
    EnginePixel post = colour;
    PostProcessFaster(post, ToneCurve::Post(-1.0f, 0, 0, 1.0f));
    EXPECT_NEAR(Level(luma), post.blue, 1);
    EXPECT_EQ(4.0f, ToneCurve::Pre(1, 1.0f, 0, 0).saturationFactor);
}

} // namespace
