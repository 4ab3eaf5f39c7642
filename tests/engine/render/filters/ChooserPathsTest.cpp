// The filters under real choosers: a rectangle over the first columns
// (fully chosen there, not at all beyond) and a luma ramp. Chosen pixels
// give the result without choosers, unchosen ones the source.
#include "PixelGrids.h"
#include "RealChoosers.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/ChannelMixer.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/PixelFilter.h"
#include "render/filters/SpreadBlur.h"
#include "render/filters/UnSharpMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace zkt;
using choosertest::ExpectSplit;
using choosertest::FirstColumns;
using choosertest::LumaLevels;
using choosertest::Scramble;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;

namespace {

constexpr SInt32 kW = 24, kH = 16, kLast = 10;

struct Frames {
    PixWorld source{kW, kH};
    PixWorld blurred{kW, kH};
    Frames() {
        Scramble(source, 3, true);
        Scramble(blurred, 8, true);
    }
};

TEST(PixMapApplyUnderChoosers, UnsharpLeavesUnchosenPixelsAsTheSource) {
    Frames f;
    PixelChooser region(0, FirstColumns(kLast, kH), f.source, nullptr, 100.0f, nullptr);
    PixelChooser* list[] = {&region};
    for (auto option : {eUnSharpChoosersScaleBoth, eUnSharpChoosersScaleAmount}) {
        SCOPED_TRACE(int(option));
        PixWorld plain(kW, kH), chosen(kW, kH);
        f.blurred.CopyTo(plain, nullptr);
        f.blurred.CopyTo(chosen, nullptr);
        PixMapApply(f.source, plain, kFull / 3, kFull / 2, option, nullptr, 0).ApplyUnSharpMask();
        PixMapApply apply(f.source, chosen, kFull / 3, kFull / 2, option, list, 1);
        EXPECT_EQ(1, apply.GetNumActiveChoosers());
        apply.ApplyUnSharpMask();
        if (option == eUnSharpChoosersScaleBoth) {
            ExpectSplit(chosen, plain, f.source, kLast);
        } else {
            // Only the amount follows the map: the unchosen pixels keep
            // the plain threshold on an unsharpened source.
            for (SInt32 y = 0; y < kH; ++y)
                for (SInt32 x = 0; x < kLast; ++x)
                    ASSERT_EQ(At(plain, y, x), At(chosen, y, x));
        }
    }
}

TEST(UnSharpMaskUnderChoosers, TwoChoosersMultiply) {
    // The region and a luma chooser of everything (every luma above white
    // 0) act as the region alone.
    Frames f;
    TestHost host;
    PixelChooser region(0, FirstColumns(kLast, kH), f.source, nullptr, 100.0f, nullptr);
    PcParms every = LumaLevels(-2.0f, -1.0f);
    PixelChooser luma(0, every, f.source, nullptr, 100.0f, nullptr);
    ASSERT_FALSE(luma.GetChooseAll());
    PixelChooser* list[] = {&region, &luma};
    PixWorld plain(kW, kH), chosen(kW, kH);
    UnSharpMask(&host, f.source, plain, 2.0f, 2.0f, false, f.source.Box(), 20, 150,
                eUnSharpChoosersScaleBoth, nullptr, 0)
        .Render();
    UnSharpMask(&host, f.source, chosen, 2.0f, 2.0f, false, f.source.Box(), 20, 150,
                eUnSharpChoosersScaleBoth, list, 2)
        .Render();
    ExpectSplit(chosen, plain, f.source, kLast);
}

TEST(SpreadBlurUnderChoosers, TheChoosersMapLimitsTheBlur) {
    Frames f;
    PixelChooser region(0, FirstColumns(kLast, kH), f.source, nullptr, 100.0f, nullptr);
    ChannelProcessMap map(kH, kW, false, true);
    region.MakeProcessMap(false, &map);
    PixWorld plain(kW, kH), limited(kW, kH);
    SpreadBlur(nullptr, f.source, plain, 3.0f, 3.0f, f.source.Box(), BlurQuality(2), 0.0f,
               eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
               eAlphaWeighted)
        .Render();
    SpreadBlur blur(nullptr, f.source, limited, 3.0f, 3.0f, f.source.Box(), BlurQuality(2), 0.0f,
                    eWeightedSumOrdinary, BlurPixelChooserOption(2), &map, nullptr, &region,
                    eAlphaWeighted);
    EXPECT_TRUE(blur.ChooserMapInForce());
    blur.Render();
    ExpectSplit(limited, plain, f.source, kLast);
}

TEST(ChannelMixerUnderChoosers, DifferenceOnlyWhereChosen) {
    Frames f;
    PixWorld mask(kW, kH), plain(kW, kH), chosen(kW, kH);
    f.blurred.CopyTo(plain, nullptr);
    f.blurred.CopyTo(chosen, nullptr);
    PixelChooser all(0, PcParms(), f.source, nullptr, 100.0f, nullptr);
    PixelChooser region(0, FirstColumns(kLast, kH), f.source, nullptr, 100.0f, nullptr);
    ChannelMixer(f.source, plain, mask, eOutputDifference).CopySource(all);
    ChannelMixer(f.source, chosen, mask, eOutputDifference).CopySource(region);
    ExpectSplit(chosen, plain, f.source, kLast);
}

TEST(ChannelMixerUnderChoosers, LumaRampMixesBack) {
    // Grey 150 lies half way up the luma ramp from 100 to 200 (lowI 1600,
    // lowInnerI 3200): the difference is mixed half way back.
    PixWorld src(4, 2), mask(4, 2), dst(4, 2);
#if ZKT_IS_16BIT
    const int g = (150 * 257) >> 1, e = (50 * 257) >> 1;
    // Luma on the colour scale of 16 to an 8-bit level: shifted right by 3.
    const int w = ((g >> 3) - 1600) * 1024 / 1600;
#else
    const int g = 150, e = 50;
    const int w = 512;
#endif
    FillWorld(src, Pixel({kFull, g, g, g}));
    FillWorld(dst, Pixel({kFull, e, e, e}));
    PixelChooser luma(0, LumaLevels(100.0f, 200.0f), src, nullptr, 100.0f, nullptr);
    ChannelMixer(src, dst, mask, eOutputDifference).CopySource(luma);
    const int diff = g - e;
    const int mixed = g + int(std::floor((diff - g) * w / 1024.0));
    EXPECT_EQ((pixtest::Argb{kFull, mixed, mixed, mixed}), At(dst, 1, 2));
}

TEST(BrightnessContrastUnderChoosers, AlphaFollowsTheMasksLuma) {
    // The alpha output takes its flags from the mask: where the mask's luma
    // is chosen at all (above 100) the alpha is mapped as under choose-all,
    // elsewhere the source stays.
    PixWorld src(4, 2), mask(4, 2);
    Scramble(src, 5, false);
    const int greys[4] = {50, 150, 90, 250};
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
#if ZKT_IS_16BIT
            const int g = greys[x] == 255 ? kFull : (greys[x] * 257) >> 1;
#else
            const int g = greys[x];
#endif
            pixtest::Put(mask, y, x, Pixel({kFull, g, g, g}));
        }
    const auto run = [&](const PcParms& parms) {
        auto dst = std::make_unique<PixWorld>(4, 2);
        FillWorld(*dst, Pixel({1, 2, 3, 4}));
        BrightnessContrast(nullptr, src, *dst, mask, parms, 100.0f, -60.0f, 20.0f, eOutputAlpha, 0);
        return dst;
    };
    const auto all = run(PcParms());
    const auto luma = run(LumaLevels(100.0f, 200.0f));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const bool flagged = greys[x] > 100;
            EXPECT_EQ(At(flagged ? *all : src, y, x), At(*luma, y, x)) << y << "," << x;
        }
    EXPECT_NE(At(src, 0, 1)[0], At(*all, 0, 1)[0]);
}

// A grey of an 8-bit level on the build's scale.
int Grey(int v8) {
#if ZKT_IS_16BIT
    return v8 == 255 ? kFull : (v8 * 257) >> 1;
#else
    return v8;
#endif
}

// Columns of greys far from the luma chooser's edge at 100: flagged where
// above it.
constexpr int kGreys[6] = {50, 150, 90, 250, 20, 180};

void FillGreyColumns(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const int g = Grey(kGreys[x % 6]);
            pixtest::Put(w, y, x, Pixel({kFull, g, g, g}));
        }
}

TEST(PixelFilterUnderChoosers, ChooserPassesMapFlaggedPixelsAndCopyTheRest) {
    // The source's columns are grey levels (for the pass that flags from the
    // source), the mask's the same levels in reverse order (for the passes
    // that flag from the mask), so the two flag rows differ.
    enum Pass { kLG, kAlpha, kRGB3 };
    struct Case {
        const char* what;
        Pass pass;
        bool flagsFromSource;
    } cases[] = {{"levels", kLG, true}, {"alpha", kAlpha, false}, {"three tables", kRGB3, false}};
    const SInt32 w = 12, h = 3;
    PixWorld src(w, h), mask(w, h);
    FillGreyColumns(src);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            pixtest::Put(mask, y, x, src.LineStart(y)[w - 1 - x]);
    // Vary the source's alphas and colours a little so every channel shows
    // where it came from.
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const pixtest::Argb p = At(src, y, x);
            pixtest::Put(src, y, x, Pixel({kFull - 3 * x - y, p[1], p[2], p[3] / 2}));
        }
    auto run = [&](const PcParms& parms, Pass pass) {
        auto dst = std::make_unique<PixWorld>(w, h);
        FillWorld(*dst, Pixel({1, 2, 3, 4}));
        PixelChooser chooser(0, parms, src, nullptr, 100.0f, nullptr);
        PixelFilter filter(src, *dst, mask, 100.0f, 11, chooser, 0);
        if (pass == kRGB3)
            filter.MakeCCLookup(40, -60, 90, eCorrectGain);
        else
            filter.MakeLGLookup(0, 255, 1, 255, 0); // the single table inverts
        EXPECT_FALSE(pass == kLG      ? filter.DoLG(nullptr)
                     : pass == kAlpha ? filter.DoAlphaLookup(nullptr)
                                      : filter.DoRGBLookup3(nullptr));
        return dst;
    };
    PcParms none;
    none.mode = PcParms::kChooseNone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto all = run(PcParms(), c.pass);
        // By place: every pixel is mapped, the rectangle notwithstanding.
        const auto place = run(FirstColumns(4, h), c.pass);
        // By colour: the flagged pixels mapped, the others the source's.
        const auto luma = run(LumaLevels(100.0f, 200.0f), c.pass);
        // None (a colour chooser whose flags are all clear): the source.
        const auto nothing = run(none, c.pass);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const int level = kGreys[(c.flagsFromSource ? x : w - 1 - x) % 6];
                EXPECT_EQ(At(*all, y, x), At(*place, y, x)) << y << "," << x;
                EXPECT_EQ(At(level > 100 ? *all : src, y, x), At(*luma, y, x)) << y << "," << x;
                EXPECT_EQ(At(src, y, x), At(*nothing, y, x)) << y << "," << x;
            }
        // The mapped pixels do differ from the source.
        EXPECT_NE(At(src, 0, 1), At(*all, 0, 1));
    }
}

// The difference output of the free functions: |filtered - source| where
// chosen, the source where not, and in between by the chooser's blend.
TEST(ColourFiltersUnderChoosers, DifferenceOutputFollowsTheChooser) {
    const EnginePixel dark = Pixel({kFull, kFull / 8, 0, kFull / 3});
    const EnginePixel mid = Pixel({kFull, kFull / 2, kFull / 4, kFull / 5});
    const EnginePixel light = Pixel({kFull, kFull, kFull * 3 / 4, kFull / 2});
    using Run = std::function<void(const PixWorld&, const PixWorld&, const PixWorld&, PcParms)>;
    struct Case {
        const char* what;
        Run run;
    } cases[] = {
        {"levels and gamma",
         [](const PixWorld& s, const PixWorld& d, const PixWorld& m, PcParms p) {
             LevelsGamma(nullptr, s, d, m, p, 100.0f, 20, 230, 1.7f, 10, 240, eOutputDifference, 0);
         }},
        {"brightness and contrast",
         [](const PixWorld& s, const PixWorld& d, const PixWorld& m, PcParms p) {
             BrightnessContrast(nullptr, s, d, m, p, 100.0f, 30, 40, eOutputDifference, 0);
         }},
        {"tint",
         [&](const PixWorld& s, const PixWorld& d, const PixWorld& m, PcParms p) {
             Tint(nullptr, s, d, m, p, 100.0f, dark, light, 1.3f, eLoopBackAndForth, eInputRed,
                  eOutputDifference, 0);
         }},
        {"tritone",
         [&](const PixWorld& s, const PixWorld& d, const PixWorld& m, PcParms p) {
             Tritone(nullptr, s, d, m, p, 100.0f, dark, mid, light, 100.0f, 1.0f, eLoopOff,
                     eInputLuma, eOutputDifference, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frames f;
        PixWorld mask(kW, kH), all(kW, kH), region(kW, kH);
        c.run(f.source, all, mask, PcParms());
        c.run(f.source, region, mask, FirstColumns(kLast, kH));
        ExpectSplit(region, all, f.source, kLast);

        // Grey 150 half way up the luma ramp from 100 to 200.
        PixWorld grey(4, 2), greyAll(4, 2), greyHalf(4, 2), greyMask(4, 2);
        const int g = Grey(150);
        FillWorld(grey, Pixel({kFull, g, g, g}));
        c.run(grey, greyAll, greyMask, PcParms());
        c.run(grey, greyHalf, greyMask, LumaLevels(100.0f, 200.0f));
#if ZKT_IS_16BIT
        const int weight = ((g >> 3) - 1600) * 1024 / 1600;
#else
        const int weight = 512;
#endif
        const pixtest::Argb s = At(grey, 1, 2), d = At(greyAll, 1, 2);
        pixtest::Argb expect;
        for (int k = 0; k < 4; ++k)
            expect[size_t(k)] =
                s[size_t(k)] + int(std::floor((d[size_t(k)] - s[size_t(k)]) * weight / 1024.0));
        EXPECT_EQ(expect, At(greyHalf, 1, 2));
        EXPECT_NE(s, d);
    }
}

} // namespace
