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
    // Luma on the colour scale of 16 to an 8-bit level.
    const int w = (((g * 4080 + 16384) >> 15) - 1600) * 1024 / 1600;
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

} // namespace
