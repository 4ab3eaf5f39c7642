// Pixel noise against a model of its seeds and draws written here: the C
// generator (state * 1103515245 + 12345, bits 16..30), one seed set per
// reference row, pixel i of a row at reference position ceil(i * stretch).
#include "render/noise/PixelNoise.h"

#include "NoiseDraws.h"
#include "PixelGrids.h"
#include "RealChoosers.h"
#include "render/chooser/PcParms.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace zkt;
using namespace pixtest;
using noisetest::Draws;
using noisetest::Lcg;

namespace {

#if ZKT_IS_16BIT
// Right shift applied to amount x draw. With 14, an amount of 60 and a centred draw of 16384 give
// 60 levels; with 7 the same product gives 7680, 128 times as much, for the deeper channels.
constexpr int kShift = 7;
#else
constexpr int kShift = 14;
#endif

// tables[t][row]: the seeds drawn interleaved, `perRow` a row.
std::vector<std::vector<long>> RowSeeds(uint32_t seed, int rows, int perRow) {
    // The outer index is the seed's place within a row and the inner one the row, while the draws
    // run row by row. perRow must match the render: 4 for RGB (flag, red, green, blue) and 2 for
    // alpha or ink (flag, value). A wrong count shifts all seeds after the first row.
    std::vector<std::vector<long>> t(perRow, std::vector<long>(rows));
    Lcg g{seed};
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < perRow; ++k)
            t[k][r] = g.Next();
    return t;
}

PixWorld Filled(SInt32 w, SInt32 h, const Argb& c) {
    PixWorld p(w, h);
    FillWorld(p, Pixel(c));
    return p;
}

// Modulo that also works below zero, where C++ % keeps the sign. At 8 bits -3 % 256 is -3, adding
// 256 gives 253, and the last % leaves it there; for positive input it removes the added 256
// again.
long Wrapped(long v) {
    const long m = long(kFull) + 1;
    return ((v % m) + m) % m;
}

} // namespace

static_assert(!std::is_copy_constructible_v<PixelNoise>);
static_assert(!std::is_copy_assignable_v<PixelNoise>);

// Three ways to end up without noise: density 0, amount 0, or a chooser that selects no pixel. The
// destinations start zeroed, so a match with the source shows that it was copied and not that the
// destination was left alone.
TEST(PixelNoise, NothingToDoCopiesTheSource) {
    const Argb c = {kFull, 40, 50, 60};
    const PixWorld source = Filled(6, 4, c);
    PcParms noneParms;
    noneParms.mode = PcParms::kChooseNone;
    PixelChooser none(0, noneParms, source, nullptr, 100.0f, nullptr);
    PixelChooser* choosers[] = {&none};
    struct Case {
        float density, amount;
        long chooserCount;
    } cases[] = {{0.0f, 50.0f, 0}, {1.0f, 0.0f, 0}, {1.0f, 50.0f, 1}};
    for (const Case& k : cases) {
        PixWorld rgbDest = Filled(6, 4, {0, 0, 0, 0}), alphaDest = Filled(6, 4, {0, 0, 0, 0}),
                 inkDest = Filled(6, 4, {0, 0, 0, 0});
        PixelNoise rgb(source, rgbDest, k.density, k.amount, k.amount, k.amount, false, true, 5, 4,
                       6, choosers, k.chooserCount, kNoiseChooserBoth, 0, 0);
        rgb.RenderRGB();
        PixelNoise alpha(source, alphaDest, k.density, k.amount, 0, kNoiseAlphaBothWays, 5, 4, 6,
                         choosers, k.chooserCount, kNoiseChooserBoth, 0, 0);
        alpha.RenderAlpha();
        // For ink the amount is the upper opacity limit, with 0 as the lower one, so an amount of
        // 0 means ink that cannot be seen.
        PixelNoise ink(source, inkDest, k.density, Pix32(), false, source, 0,
                       (unsigned long)(k.amount), ePixelApplyNormal, 5, 4, 6, choosers,
                       k.chooserCount, kNoiseChooserBoth, 0, 0);
        ink.RenderInk();
        EXPECT_EQ(ChannelGrid(source, 1), ChannelGrid(rgbDest, 1));
        EXPECT_EQ(ChannelGrid(source, 0), ChannelGrid(alphaDest, 0));
        EXPECT_EQ(ChannelGrid(source, 3), ChannelGrid(inkDest, 3));
    }
}

// Density 1 touches every pixel; without clamp the channels wrap (250 + 10
// gives 4 at 8 bits), with it they stop at the channel's top.
TEST(PixelNoise, RgbChannelsFollowTheirSequences) {
    const int W = 7, H = 3;
    // Red starts near the top and blue near zero, so noise pushes them past opposite ends of the
    // range. Green, in the middle with a small amount, stays inside it.
    const long red = 250 * kFull / 255, green = 128 * kFull / 255, blue = 3 * kFull / 255;
    const PixWorld source = Filled(W, H, {kFull, int(red), int(green), int(blue)});
    for (bool clamp : {false, true}) {
        PixWorld dest(W, H);
        // The H, W after the seed is the reference size. It equals the image here, so the stretch
        // is 1 and pixel x uses draw x.
        PixelNoise n(source, dest, 1.0f, 60.0f, 30.0f, 200.0f, false, clamp, 1234, H, W, nullptr, 0,
                     kNoiseChooserBoth, 0, 0);
        n.RenderRGB();
        // Set 0 holds the flag seeds, which do not matter at density 1; sets 1 to 3 belong to red,
        // green and blue.
        const auto seeds = RowSeeds(1234, H, 4);
        for (int y = 0; y < H; ++y) {
            const auto r = Draws(seeds[1][y], W, 1), g = Draws(seeds[2][y], W, 1),
                       b = Draws(seeds[3][y], W, 1);
            for (int x = 0; x < W; ++x) {
                // Draws are centred on 16383, which leaves the channel unchanged. With a shift of
                // 14 and amount 60 the change runs from -60 (draw 0, rounded down by the shift) to
                // +60 (draw 32767).
                const long nr = red + ((60 * (r[x] - 16383)) >> kShift);
                const long ng = green + ((30 * (g[x] - 16383)) >> kShift);
                const long nb = blue + ((200 * (b[x] - 16383)) >> kShift);
                auto fit = [&](long v) {
                    return clamp ? std::clamp<long>(v, 0, kFull) : Wrapped(v);
                };
                const Argb want = {kFull, int(fit(nr)), int(fit(ng)), int(fit(nb))};
                EXPECT_EQ(want, At(dest, y, x)) << clamp << " " << y << "," << x;
                for (int c = 1; c < 4; ++c)
                    EXPECT_LE(At(dest, y, x)[c], kFull);
            }
        }
    }
}

// With the channels locked and equal amounts, one draw moves all three channels, so a grey source
// may become lighter or darker but cannot take on a tint.
TEST(PixelNoise, LockedChannelsKeepGreyGrey) {
    const int v = kFull / 2;
    const PixWorld source = Filled(9, 4, {kFull, v, v, v});
    PixWorld dest(9, 4);
    PixelNoise n(source, dest, 0.6f, 40.0f, 40.0f, 40.0f, true, true, 77, 4, 9, nullptr, 0,
                 kNoiseChooserBoth, 0, 0);
    n.RenderRGB();
    int changed = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const Argb p = At(dest, y, x);
            EXPECT_EQ(p[1], p[2]);
            EXPECT_EQ(p[1], p[3]);
            changed += p[1] != v;
        }
    // At least one pixel must have moved, otherwise an unchanged copy would pass the equality
    // checks as well.
    EXPECT_GT(changed, 0);
}

// Density 0.5: a pixel changes only where its flag draw reaches 16384.
TEST(PixelNoise, FlagsFollowTheThreshold) {
    const int W = 8, H = 2;
    const PixWorld source = Filled(W, H, {kFull / 2, 0, 0, 0});
    PixWorld dest(W, H);
    PixelNoise n(source, dest, 0.5f, 100.0f, 0.0f, kNoiseRaiseAlpha, 9, H, W, nullptr, 0,
                 kNoiseChooserBoth, 0, 0);
    n.RenderAlpha();
    // Alpha noise uses two seeds a row, flag then value, unlike the four of an RGB render.
    const auto seeds = RowSeeds(9, H, 2);
    for (int y = 0; y < H; ++y) {
        const auto flags = Draws(seeds[0][y], W, 1), v = Draws(seeds[1][y], W, 1);
        for (int x = 0; x < W; ++x) {
            // When alpha is only raised the draw is not centred: it adds 0 up to nearly twice the
            // amount. At 8 bits 127 + (100 x 32767 >> 14) = 127 + 199, which the clamp holds at
            // 255.
            const long want = flags[x] >= 16384
                                  ? std::clamp<long>(kFull / 2 + ((100 * v[x]) >> kShift), 0, kFull)
                                  : kFull / 2;
            EXPECT_EQ(want, At(dest, y, x)[0]) << y << "," << x;
        }
    }
}

// Half the reference size: pixel i of row j is the full-size noise of
// reference pixel 2i of reference row 2j.
TEST(PixelNoise, HalfSizeSamplesTheFullSizeNoise) {
    const int W = 12, H = 8;
    const PixWorld full = Filled(W, H, {kFull, 100, 100, 100});
    const PixWorld half = Filled(W / 2, H / 2, {kFull, 100, 100, 100});
    PixWorld fullOut(W, H), halfOut(W / 2, H / 2);
    // Both renders get the same seeds and the same reference size of 8 rows by 12 columns; only
    // the image sizes differ. Variation is on, so its draws have to be sampled at the same
    // reference positions too.
    PixelNoise a(full, fullOut, 0.7f, 50, 20, 80, false, true, 31, H, W, nullptr, 0,
                 kNoiseChooserBoth, 0.3f, 8);
    PixelNoise b(half, halfOut, 0.7f, 50, 20, 80, false, true, 31, H, W, nullptr, 0,
                 kNoiseChooserBoth, 0.3f, 8);
    // 12 reference columns over 6 and 8 reference rows over 4. With a whole ratio no rounding
    // enters, so the pixels must match exactly.
    EXPECT_FLOAT_EQ(2.0f, b.Stretch());
    EXPECT_FLOAT_EQ(2.0f, b.RowScale());
    a.RenderRGB();
    b.RenderRGB();
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x)
            EXPECT_EQ(At(fullOut, 2 * y, 2 * x), At(halfOut, y, x)) << y << "," << x;
}

TEST(PixelNoise, AlphaModesMoveOneWay) {
    const PixWorld source = Filled(16, 6, {kFull / 2, 10, 20, 30});
    for (NoiseMode mode : {kNoiseLowerAlpha, kNoiseRaiseAlpha}) {
        PixWorld dest(16, 6);
        PixelNoise n(source, dest, 0.8f, 120.0f, 0.0f, mode, 3, 6, 16, nullptr, 0,
                     kNoiseChooserBoth, 0, 0);
        n.RenderAlpha();
        int moved = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 16; ++x) {
                const Argb p = At(dest, y, x);
                // Puts the pixel's own alpha in the expected value, so this line checks only that
                // the colour channels are untouched; the direction of the alpha change is checked
                // below.
                EXPECT_EQ(Argb({p[0], 10, 20, 30}), p);
                if (mode == kNoiseLowerAlpha)
                    EXPECT_LE(p[0], kFull / 2);
                else
                    EXPECT_GE(p[0], kFull / 2);
                moved += p[0] != kFull / 2;
            }
        // An unchanged alpha satisfies both inequalities, so some pixels have to be seen moving.
        EXPECT_GT(moved, 0);
    }
}

// The offset is in 8-bit units in both builds: 10 is 10 / 255 of full.
TEST(PixelNoise, AlphaOffsetIsScaledToTheDepth) {
    const PixWorld source = Filled(5, 2, {kFull / 4, 0, 0, 0});
    PixWorld dest(5, 2);
    // With amount 0 the offset is all that is left, and at density 1 it reaches each pixel. At 8
    // bits alpha goes from 63 to 73.
    PixelNoise n(source, dest, 1.0f, 0.0f, 10.0f, kNoiseRaiseAlpha, 3, 2, 5, nullptr, 0,
                 kNoiseChooserBoth, 0, 0);
    n.RenderAlpha();
    const long want = kFull / 4 + std::lround(10.0 * kFull / 255.0);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(want, At(dest, 1, x)[0]);
}

TEST(PixelNoise, SeedsRepeatAndTheVariationSeedWaitsForVariation) {
    const PixWorld source = Filled(10, 5, {kFull, 90, 90, 90});
    auto render = [&](float variation, UInt32 variationSeed) {
        PixWorld dest(10, 5);
        PixelNoise n(source, dest, 0.5f, 70, 70, 70, false, true, 42, 5, 10, nullptr, 0,
                     kNoiseChooserBoth, variation, variationSeed);
        n.RenderRGB();
        return ChannelGrid(dest, 2);
    };
    // Same seeds give the same picture; with variation 0 a different variation seed changes
    // nothing, and only with variation above 0 does it count.
    EXPECT_EQ(render(0, 1), render(0, 1));
    EXPECT_EQ(render(0, 1), render(0, 2));
    EXPECT_NE(render(0.5f, 1), render(0.5f, 2));
}

// Ink at a constant full opacity in the normal mode: the ink colour with
// the source's alpha where flagged, the source elsewhere.
TEST(PixelNoise, InkReplacesTheFlaggedPixels) {
    const int W = 9, H = 3;
    const PixWorld source = Filled(W, H, {kFull, 10 * kFull / 255, 0, 0});
    PixWorld dest(W, H);
    // The components are alpha, red, green, blue in 8-bit units, so this is opaque blue, expected
    // at the channel's full value in either build.
    const Pix32 ink(255, 0, 0, 255);
    // Equal opacity limits of 256 fix the opacity at full, whatever the second draw of each pixel
    // is. Only the flag draw then decides between ink and source.
    PixelNoise n(source, dest, 0.5f, ink, false, source, 256, 256, ePixelApplyNormal, 17, H, W,
                 nullptr, 0, kNoiseChooserBoth, 0, 0);
    n.RenderInk();
    const auto seeds = RowSeeds(17, H, 2);
    for (int y = 0; y < H; ++y) {
        const auto flags = Draws(seeds[0][y], W, 1);
        for (int x = 0; x < W; ++x) {
            const Argb want =
                flags[x] >= 16384 ? Argb{kFull, 0, 0, kFull} : Argb{kFull, 10 * kFull / 255, 0, 0};
            EXPECT_EQ(want, At(dest, y, x)) << y << "," << x;
        }
    }
}

// A chooser fully on over the first columns and off beyond: with every
// option the chosen columns get the noise of a render without choosers and
// the others stay as they were (amounts scaled to 0, or never flagged); a
// choose-all chooser counts as none.
TEST(PixelNoise, ChoosersLimitTheNoiseToWhatTheyChoose) {
    constexpr SInt32 W = 9, H = 6, kLast = 4;
    PixWorld source(W, H);
    choosertest::Scramble(source, 3, true);
    PixWorld plain(W, H);
    // The reference render without choosers. It shares seed 12 and the amounts with the limited
    // renders, since the chosen columns are compared pixel by pixel.
    PixelNoise free(source, plain, 1.0f, 90, 60, 30, false, true, 12, H, W, nullptr, 0,
                    kNoiseChooserBoth, 0, 0);
    free.RenderRGB();
    PixelChooser region(0, choosertest::FirstColumns(kLast, H), source, nullptr, 100.0f, nullptr);
    // Default parameters choose everything. Placed first in the list, this chooser must not hide
    // the effect of the region behind it.
    PixelChooser all(0, PcParms(), source, nullptr, 100.0f, nullptr);
    for (NoisePixelChooserOption option :
         {kNoiseChooserBoth, kNoiseChooserAmount, kNoiseChooserDensity}) {
        PixWorld got(W, H);
        PixelChooser* list[] = {&all, &region};
        PixelNoise n(source, got, 1.0f, 90, 60, 30, false, true, 12, H, W, list, 2, option, 0, 0);
        n.RenderRGB();
        choosertest::ExpectSplit(got, plain, source, kLast);
    }
}

// Opacities from 0 to full: white ink over black moves each pixel by its
// opacity draw, v x 256 >> 15 in 1/256 steps (v x 256 >> 8 on the 16-bit
// weight scale), of the way to white.
TEST(PixelNoise, InkOpacitiesSpanTheirRange) {
    const int W = 10, H = 2;
    const PixWorld source = Filled(W, H, {kFull, 0, 0, 0});
    PixWorld dest(W, H);
    PixelNoise n(source, dest, 1.0f, Pix32(255, 255, 255, 255), false, source, 0, 256,
                 ePixelApplyNormal, 23, H, W, nullptr, 0, kNoiseChooserBoth, 0, 0);
    n.RenderInk();
    // At density 1 every pixel is inked, so the flag set is skipped and set 1 supplies the opacity
    // draws.
    const auto seeds = RowSeeds(23, H, 2);
    for (int y = 0; y < H; ++y) {
        const auto v = Draws(seeds[1][y], W, 1);
        for (int x = 0; x < W; ++x) {
            // A draw of 16384 gives 16384 x 256 >> 15 = 128, a weight of one half. The largest
            // draw, 32767, gives 255, so the ink stops just short of full cover.
            const double weight = double((v[x] * 256) >> 15) / 256.0;
            // The tolerance is one 8-bit step of the channel plus one unit, which covers the
            // model's coarser 1/256 weights on the deeper scale and the rounding of the blend.
            EXPECT_NEAR(weight * kFull, At(dest, y, x)[1], 1.0 + kFull / 255.0) << y << "," << x;
            EXPECT_EQ(kFull, At(dest, y, x)[0]);
        }
    }
}
