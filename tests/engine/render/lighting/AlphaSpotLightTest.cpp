/*
 * Tests how a spotlight's level is combined with the source alpha, first with levels set by hand
 * and then with a real cone. The hand-driven light fixes which columns are lit and what level each
 * gets, so Render is left with the mode arithmetic, the rule for pixels outside the light and the
 * progress polling. Every test reads the destination frame after Render, and a recognisable fill
 * shows when nothing was written. Expected values come in two sets because full alpha is 0x8000 or
 * 255 depending on the build.
 */
#include "render/lighting/AlphaSpotLight.h"

#include "PixelGrids.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr UInt32 kFull = 0x8000;
#else
constexpr UInt32 kFull = 255;
#endif
using CV = EngineChannel;

// Rows go into y and columns into x, so callers can keep row-first order without swapping the
// coordinates.
Vector2 RowCol(float row, float col) {
    Vector2 v;
    v.y = row;
    v.x = col;
    return v;
}

// An alpha light whose lit spans and levels the test sets by hand.
class HandLevels : public AlphaSpotLight {
public:
    // The cone arguments hardly matter here, because the loop replaces the spans that Render
    // reads. The right edge is exclusive: a span of 1 to 3 lights columns 1 and 2 of the four and
    // leaves 0 and 3 outside. The loop includes lineCount itself, so the last entry is set too.
    HandLevels(Host* host, const PixWorld& src, const PixWorld& dst, AlphaLightMode mode,
               const PixWorld& gel)
        : AlphaSpotLight(host, src, dst, false, RowCol(0, 0), RowCol(0, 0), 50, 60, 256, 0, 0, mode,
                         kLightGelNone, gel, kFilterQualityNearest) {
        for (SInt32 r = 0; r <= lineCount; ++r) {
            lineLit[size_t(r)] = true;
            lineLeft[size_t(r)] = 1;
            lineRight[size_t(r)] = 3;
        }
    }
    // Levels are indexed by column, so only the two entries inside the hand-set span need a value;
    // a wider span would read entries this override never fills.
    void MakeLightValues(SInt32, UInt32* levels, UInt32*) override {
        levels[1] = level1;
        levels[2] = level2;
    }
    UInt32 level1 = 0, level2 = 0;
};

struct Frame {
    static constexpr SInt32 kW = 4, kH = 2;
    PixWorld src{kW, kH}, dst{kW, kH}, gel{2, 2};
    TestHost host;
    // Red encodes the column and green the row, so a pixel fetched from the wrong place shows up.
    // The destination starts with different values, which lets a test tell an unwritten pixel from
    // a rendered one.
    explicit Frame(UInt32 alpha) {
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                src.Line(y)[x] = EnginePixel(CV(alpha), CV(10 + x), CV(20 + y), CV(30));
        dst.Fill(EnginePixel(CV(7), CV(1), CV(2), CV(3)));
    }
};

// Alphas of the four columns: outside, level1, level2, outside.
struct ModeCase {
    AlphaLightMode mode;
    UInt32 alpha, level1, level2;
    UInt32 want[4];
};

// The level scale has 256 as unity in the 8-bit build and 0x8000 in the 16-bit one, and levels may
// exceed it. With alpha 100, Add at 200 clips 300 to 255, Multiply at 512 doubles to 200, and
// Subtract at 300 gives 200, the size of the difference, not zero. Screen at 128 gives 100 + 128 -
// 50 = 178. Outside the span, Normal and Multiply give 0, Invert gives full, and the others keep
// the source alpha.
TEST(AlphaSpotLight, EachModeCombinesSourceAlphaAndLevel) {
#if ZKT_IS_16BIT
    const UInt32 a = 0x3000;
    const ModeCase cases[] = {
        {kAlphaLightNormal, a, 0x4000, 0x9000, {0, 0x4000, 0x8000, 0}},
        {kAlphaLightInvert, a, 0x4000, 0x8000, {0x8000, 0x4000, 0, 0x8000}},
        {kAlphaLightAdd, a, 0x4000, 0x6000, {a, 0x7000, 0x8000, a}},
        {kAlphaLightSubtract, a, 0x1000, 0xC000, {a, 0x2000, 0x8000, a}},
        {kAlphaLightMultiply, a, 0x4000, 0x10000, {0, 0x1800, 0x6000, 0}},
        {kAlphaLightScreen, a, 0x4000, 0x9000, {a, 0x5800, 0x8000, a}},
        {kAlphaLightScreen, a, 0, 0x8000, {a, a, 0x8000, a}},
        // Add on an opaque source stays opaque; Multiply on a transparent one
        // stays transparent.
        {kAlphaLightAdd, 0x8000, 0, 0x2000, {0x8000, 0x8000, 0x8000, 0x8000}},
        {kAlphaLightMultiply, 0, 0x8000, 0x20000, {0, 0, 0, 0}},
    };
#else
    const UInt32 a = 100;
    const ModeCase cases[] = {
        {kAlphaLightNormal, a, 256, 300, {0, 255, 255, 0}},
        {kAlphaLightNormal, a, 128, 0, {0, 128, 0, 0}},
        {kAlphaLightInvert, a, 128, 255, {255, 127, 0, 255}},
        {kAlphaLightAdd, a, 128, 200, {a, 228, 255, a}},
        {kAlphaLightSubtract, a, 40, 300, {a, 60, 200, a}},
        {kAlphaLightMultiply, a, 128, 512, {0, 50, 200, 0}},
        {kAlphaLightScreen, a, 128, 300, {a, 178, 255, a}},
        {kAlphaLightScreen, a, 0, 256, {a, a, 255, a}},
        {kAlphaLightAdd, 255, 0, 30, {255, 255, 255, 255}},
        {kAlphaLightMultiply, 0, 256, 1000, {0, 0, 0, 0}},
    };
#endif
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.level1);
        Frame f(c.alpha);
        HandLevels light(&f.host, f.src, f.dst, c.mode, f.gel);
        light.level1 = c.level1;
        light.level2 = c.level2;
        light.Render();
        for (SInt32 y = 0; y < Frame::kH; ++y)
            for (SInt32 x = 0; x < Frame::kW; ++x) {
                const EnginePixel p = f.dst.Line(y)[x];
                EXPECT_EQ(c.want[x], UInt32(p.alpha)) << y << "," << x;
                // The colours are always the source's.
                EXPECT_EQ(UInt32(10 + x), UInt32(p.red));
                EXPECT_EQ(UInt32(20 + y), UInt32(p.green));
                EXPECT_EQ(30u, UInt32(p.blue));
            }
    }
}

TEST(AlphaSpotLight, UnlitLinesTakeTheOutsideRule) {
    const struct {
        AlphaLightMode mode;
        UInt32 want;
    } cases[] = {{kAlphaLightNormal, 0},      {kAlphaLightInvert, kFull},
                 {kAlphaLightAdd, kFull / 3}, {kAlphaLightSubtract, kFull / 3},
                 {kAlphaLightMultiply, 0},    {kAlphaLightScreen, kFull / 3}};
    for (const auto& c : cases) {
        Frame f(kFull / 3);
        HandLevels light(&f.host, f.src, f.dst, c.mode, f.gel);
        light.lineLit[1] = false;
        light.level1 = light.level2 = 5 * kFull;
        light.Render();
        for (SInt32 x = 0; x < Frame::kW; ++x)
            EXPECT_EQ(c.want, UInt32(f.dst.Line(1)[x].alpha)) << int(c.mode) << " " << x;
    }
}

TEST(AlphaSpotLight, WritesNothingForUnknownModesOrWhenAborted) {
    const pixtest::Argb before = pixtest::Channels(EnginePixel(CV(7), CV(1), CV(2), CV(3)));
    {
        Frame f(kFull);
        HandLevels light(&f.host, f.src, f.dst, AlphaLightMode(6), f.gel);
        light.Render();
        EXPECT_EQ(before, pixtest::At(f.dst, 0, 0));
        EXPECT_EQ(before, pixtest::At(f.dst, 1, 2));
    }
    {
        Frame f(kFull);
        // The first poll answers true, which means stop, so Render must leave after one call and
        // before writing a line.
        f.host.fProgressAnswers = {true};
        HandLevels light(&f.host, f.src, f.dst, kAlphaLightInvert, f.gel);
        light.Render();
        EXPECT_EQ(before, pixtest::At(f.dst, 0, 0));
        EXPECT_EQ(1u, f.host.fProgressCalls.size());
    }
    {
        // Polled before the first line and after every line.
        Frame f(kFull);
        HandLevels light(&f.host, f.src, f.dst, kAlphaLightInvert, f.gel);
        light.Render();
        EXPECT_EQ(3u, f.host.fProgressCalls.size());
        EXPECT_EQ(kFull, UInt32(f.dst.Line(1)[0].alpha));
    }
    {
        // With no lines there is nothing to poll for, not even the check that normally comes
        // before the first line.
        PixWorld src(4, 0), dst(4, 0), gel(2, 2);
        TestHost host;
        AlphaSpotLight light(&host, src, dst, false, RowCol(0, 0), RowCol(0, 0), 50, 60, 256, 0, 0,
                             kAlphaLightNormal, kLightGelNone, gel, kFilterQualityNearest);
        light.Render();
        EXPECT_TRUE(host.fProgressCalls.empty());
    }
}

TEST(AlphaSpotLight, ARealConeLightsTheAlphaUnderIt) {
    // A light 20 px over the middle of a 41 x 41 frame with a 40 degree
    // cone: bright beneath, unlit in the corners.
    constexpr SInt32 n = 41;
    PixWorld src(n, n), dst(n, n), white(n, n), black(n, n);
    src.Fill(EnginePixel(CV(kFull), CV(9), CV(9), CV(9)));
    white.Fill(EnginePixel::White);
    black.Fill(EnginePixel::Black);
    TestHost host;
    SpotLightDataBlock spot;
    // Source and target share a position, so the light points straight down. The corners lie about
    // 28 px from the centre (20 times the square root of 2), well outside the lit circle.
    spot.sourceRow = spot.targetRow = 20;
    spot.sourceCol = spot.targetCol = 20;
    spot.sourceHeight = 20;
    spot.coneAngle = 40;
    spot.lightType = 1;
    spot.endKnot = 1;
    spot.gelQuality = kFilterQualityNearest;
    LightApplyDataBlock apply;
    apply.lightIntensity = 512;
    apply.ambient = 100;
    apply.applyMix = 256;
    {
        AlphaSpotLight light(&host, src, dst, spot, apply, kAlphaLightNormal, white);
        light.Render();
        // Intensity 512 is enough to bring the centre to full alpha. The ambient of 100 must not
        // leak into the corners, which follow the outside rule of Normal and stay 0.
        EXPECT_EQ(kFull, UInt32(dst.Line(20)[20].alpha));
        EXPECT_EQ(0u, UInt32(dst.Line(0)[0].alpha));
        EXPECT_EQ(0u, UInt32(dst.Line(40)[40].alpha));
    }
    {
        // Through a black luma matte nothing is lit.
        apply.gelMode = kLightGelLumaMatte;
        AlphaSpotLight light(&host, src, dst, spot, apply, kAlphaLightInvert, black);
        light.Render();
        // Invert turns an unlit pixel into full alpha, so a constant kFull proves darkness
        // everywhere sampled, including (20, 20), which the first light lit fully.
        for (SInt32 y = 0; y < n; y += 10)
            for (SInt32 x = 0; x < n; x += 10)
                EXPECT_EQ(kFull, UInt32(dst.Line(y)[x].alpha)) << y << "," << x;
    }
}

} // namespace
