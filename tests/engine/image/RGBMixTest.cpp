#include "image/RGBMix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

using namespace zkt;

namespace {

using CV = decltype(EnginePixelBase::alpha);
using Argb = std::array<int, 4>;

// Pixels are written in 8-bit values; the 16-bit build runs the same cases
// on the converted values and must agree within the depth conversion.
EnginePixelBase Px(const Argb& p) {
    EnginePixelBase out;
    out.alpha = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[0])) : p[0]);
    out.red = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[1])) : p[1]);
    out.green = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[2])) : p[2]);
    out.blue = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[3])) : p[3]);
    return out;
}
Argb To8(const EnginePixelBase& p) {
    auto c = [](int v) { return ZKT_IS_16BIT ? int(Channel16To8(UInt16(v))) : v; };
    return {c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
void ExpectNear(const Argb& expect, const EnginePixelBase& got, const char* what) {
    const Argb g = To8(got);
    const int tolerance = ZKT_IS_16BIT ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::abs(expect[k] - g[k]), tolerance)
            << what << " channel " << k << ": " << g[k] << " for " << expect[k];
}
Argb Exact(const EnginePixelBase& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

CompositeDataBlock Block(PixelApplyMode a, PixelApplyMode b = ePixelApplyNormal,
                         UInt32 applyMix = 256) {
    CompositeDataBlock d;
    d.fMixApplyMode = a;
    d.fMixToApplyMode = b;
    d.fApplyMix = applyMix;
    return d;
}

Argb Composite(const RGBMix& mix, const Argb& f, const Argb& b) {
    EnginePixelBase out;
    const EnginePixelBase fp = Px(f), bp = Px(b);
    mix.CompositePixel(out, fp, bp);
    return Exact(out);
}

Argb WithAlpha(Argb p, int a) {
    p[0] = a;
    return p;
}

EnginePixelBase Mixback(const RGBMix& mix, const Argb& fg, const Argb& bg) {
    EnginePixelBase f = Px(fg);
    mix.CompositePixelMixbackFromAlpha(f, Px(bg));
    return f;
}

const Argb kFg = {0, 200, 100, 50};
const Argb kOpaqueBg = {255, 20, 40, 60};

TEST(RGBMix, DerivedFlags) {
    RGBMix plain(Block(ePixelApplyNormal));
    EXPECT_TRUE(plain.IsSingleApply());
    EXPECT_TRUE(plain.NeedsNoApplyMix());
    EXPECT_FALSE(plain.UsesLookupArrays());
    EXPECT_EQ(nullptr, plain.RedLookup());
    EXPECT_EQ(0u, plain.GetMixBack());

    CompositeDataBlock d = Block(ePixelApplyScreen, ePixelApplyMultiply, 64);
    d.fMixWithOriginal = -100;
    RGBMix two(d);
    EXPECT_FALSE(two.IsSingleApply());
    EXPECT_FALSE(two.NeedsNoApplyMix());
    EXPECT_EQ(100u, two.GetMixBack());
    EXPECT_TRUE(two.MixBackBottom());
    // A mix back set elsewhere turns the fade off.
    d.fMixBackType = eMixBackFromAlpha;
    RGBMix chooser(d);
    EXPECT_EQ(0u, chooser.GetMixBack());
}

TEST(RGBMix, CompositeInNormalMode) {
    RGBMix mix(Block(ePixelApplyNormal));
    // Over an opaque background: b + ((f - b) * f.alpha >> 8), alpha 255.
    ExpectNear(
        {255, 100, 100, 125},
        [&] {
            EnginePixelBase o;
            mix.CompositePixel(o, Px({128, 200, 100, 50}), Px({255, 0, 100, 200}));
            return o;
        }(),
        "opaque background");
    EXPECT_EQ(Exact(Px({255, 1, 2, 3})), Composite(mix, {0, 9, 9, 9}, {255, 1, 2, 3}));
    EXPECT_EQ(Exact(Px({90, 9, 8, 7})), Composite(mix, {90, 9, 8, 7}, {0, 1, 2, 3}));
    // A translucent background under a denser foreground: the over of the
    // two with the screened alpha.
    EnginePixelBase o;
    mix.CompositePixel(o, Px({200, 200, 0, 0}), Px({100, 0, 0, 0}));
    ExpectNear({222, 180, 0, 0}, o, "translucent background");
}

TEST(RGBMix, SingleApplyPixelModes) {
    RGBMix mix(Block(ePixelApplyNormal));
    struct Case {
        PixelApplyMode mode;
        Argb fg, bg, expect;
        bool in16;
    };
    const std::vector<Case> cases = {
        {ePixelApplyMultiply, {255, 255, 10, 0}, {255, 77, 100, 200}, {255, 77, 3, 0}, true},
        {ePixelApplyScreen, {255, 0, 255, 0}, {255, 0, 7, 0}, {255, 0, 255, 0}, true},
        {ePixelApplyHardLight, {255, 128, 0, 255}, {255, 60, 60, 60}, {255, 60, 0, 255}, true},
        {ePixelApplySubtract, {255, 10, 30, 0}, {255, 20, 20, 0}, {255, 246, 10, 0}, false},
        {ePixelApplyAdd, {255, 200, 1, 0}, {255, 100, 1, 0}, {255, 255, 2, 0}, true},
        {ePixelApplyDifference, {255, 10, 200, 0}, {255, 30, 50, 0}, {255, 20, 150, 0}, true},
        {ePixelApply5050Mix, {255, 10, 201, 0}, {255, 30, 50, 0}, {255, 20, 125, 0}, true},
        // Equal lumas keep the foreground, alpha included; a brighter base wins whole.
        {ePixelApplyLighter, {100, 10, 20, 30}, {255, 10, 20, 30}, {100, 10, 20, 30}, true},
        {ePixelApplyLighter, {100, 10, 20, 30}, {250, 10, 21, 30}, {250, 10, 21, 30}, true},
        {ePixelApplyDarker, {100, 10, 20, 30}, {250, 10, 19, 30}, {250, 10, 19, 30}, true},
        // Hue with a grey top: grey at the base's luma (77*0+150*100+29*0 >> 8 = 58).
        {ePixelApplyHue, {255, 90, 90, 90}, {255, 0, 100, 0}, {255, 58, 58, 58}, true},
        // Saturation with a grey base returns the base, alpha included.
        {ePixelApplySaturation, {255, 0, 200, 0}, {40, 70, 70, 70}, {40, 70, 70, 70}, true},
        // Modes without a per-pixel blend pass the foreground, as do the
        // boost modes of a mixer whose settings name none.
        {ePixelApplyTransparency, {9, 1, 2, 3}, {255, 7, 7, 7}, {9, 1, 2, 3}, true},
        {ePixelApplyMostGray, {9, 1, 2, 3}, {255, 7, 7, 7}, {9, 1, 2, 3}, true},
        {ePixelApplyBoostEqualPowerBias1, {9, 1, 2, 3}, {255, 7, 7, 7}, {9, 1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        if (ZKT_IS_16BIT && !c.in16)
            continue;
        SCOPED_TRACE(c.mode);
        EnginePixelBase out;
        mix.SingleApplyPixel(out, Px(c.fg), Px(c.bg), c.mode, true, 0);
        ExpectNear(c.expect, out, "mode");
    }
    // Not full: pulled from the foreground toward the blend by opacity / 256.
    EnginePixelBase out;
    mix.SingleApplyPixel(out, Px({255, 200, 0, 0}), Px({255, 100, 0, 0}), ePixelApplyDarken, false,
                         64);
    ExpectNear({255, 175, 0, 0}, out, "opacity 64");
#if ZKT_IS_16BIT
    // The wrapping subtraction wraps within the 0x8001 channel values.
    mix.SingleApplyPixel(out, Px({255, 10, 0, 0}), Px({255, 20, 0, 0}), ePixelApplySubtract, true,
                         0);
    EXPECT_EQ(CV(Channel8To16(10) - Channel8To16(20) + 0x8001), out.red);
#endif
}

TEST(RGBMix, TwoModesAreCrossFaded) {
    // Lighten and Darken at 64: Darken + (Lighten - Darken) * 64 >> 8.
    RGBMix two(Block(ePixelApplyLighten, ePixelApplyDarken, 64));
    EnginePixelBase o;
    two.CompositePixel(o, Px({255, 200, 100, 0}), Px({255, 100, 100, 100}));
    ExpectNear({255, 125, 100, 25}, o, "mix 64");
    // Mix 0 is the second mode alone.
    RGBMix none(Block(ePixelApplyMultiply, ePixelApplyScreen, 0));
    RGBMix screen(Block(ePixelApplyScreen));
    for (const Argb& f : {Argb{255, 30, 60, 90}, Argb{120, 250, 3, 128}})
        EXPECT_EQ(Composite(screen, f, {200, 90, 60, 30}), Composite(none, f, {200, 90, 60, 30}));
}

// The boost modes through the mixer's boost objects, the background as
// the curves' first value; the output keeps the foreground's alpha.
TEST(RGBMix, BoostModesPerPixel) {
    struct Case {
        PixelApplyMode mode;
        Argb expect;
    };
    // Red 0 under 255, green equal, blue 200 under 100.
    const Argb fg = {99, 255, 0, 100}, bg = {255, 0, 0, 200};
    const Case cases[] = {
        {ePixelApplyBoostExponential1, {99, 254, 0, 199}},
        {ePixelApplyBoostExponential2, {99, 255, 0, 201}},
        {ePixelApplyBoostEqualPowerPositive, {99, 180, 0, 158}}, // sqrt 32512, sqrt 25000
        {ePixelApplyBoostEqualPowerNegative, {99, 75, 0, 139}},  // 255 - sqrt 13525
        {ePixelApplyBoostEqualPowerBias1, {99, 255, 0, 166}},    // 50000 / 300
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RGBMix mix(Block(c.mode));
        ASSERT_NE(nullptr, mix.GetBoost(c.mode));
        EnginePixelBase out;
        mix.SingleApplyPixel(out, Px(fg), Px(bg), c.mode, true, 0);
        ExpectNear(c.expect, out, "boost");
        // As a mode of a cross-fade the other boost object is made too.
        RGBMix as2(Block(ePixelApplyNormal, c.mode, 128));
        EXPECT_NE(nullptr, as2.GetBoost(c.mode));
    }
    // Two boost modes at 128 over an opaque background: the cross-fade
    // itself, eq power + 180 and 158 toward expo 254 and 199.
    RGBMix two(Block(ePixelApplyBoostExponential1, ePixelApplyBoostEqualPowerPositive, 128));
    EnginePixelBase o;
    two.CompositePixel(o, Px({255, 255, 0, 100}), Px(bg));
    ExpectNear({255, 217, 0, 178}, o, "two boosts");
    // A mode with no apply mix and no second mode needs no object and
    // passes the foreground: the plain composite.
    RGBMix idle(Block(ePixelApplyBoostExponential1, ePixelApplyNormal, 0));
    EXPECT_EQ(nullptr, idle.GetBoost(ePixelApplyBoostExponential1));
    RGBMix normal(Block(ePixelApplyNormal));
    EXPECT_EQ(Composite(normal, fg, bg), Composite(idle, fg, bg));
}

TEST(RGBMix, FadeTowardBackgroundOrPlainComposite) {
    CompositeDataBlock d = Block(ePixelApplyDifference);
    d.fMixWithOriginal = -256;
    RGBMix back(d);
    const Argb f = {180, 250, 10, 99}, b = {255, 40, 50, 60};
    EXPECT_EQ(Exact(Px(b)), Composite(back, f, b));
    d.fMixWithOriginal = 256;
    RGBMix plain(d);
    EnginePixelBase expect;
    const EnginePixelBase fp = Px(f), bp = Px(b);
    CompositePixelInFront(&bp, &fp, &expect);
    EXPECT_EQ(Exact(expect), Composite(plain, f, b));
}

TEST(RGBMix, BrightnessAndContrastTables) {
    UInt32* t = nullptr;
    RGBMix::MakeBCLookup(0.0f, 0.0f, t);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 128, 249, 255, 255}),
              (std::vector<UInt32>{t[0], t[4], t[512], t[1000], t[1023], t[1024]}));
    delete[] t;
    RGBMix::MakeBCLookup(100.0f, 0.0f, t); // gain 201
    EXPECT_EQ((std::vector<UInt32>{0, 200, 255}), (std::vector<UInt32>{t[0], t[4], t[8]}));
    delete[] t;
    RGBMix::MakeBCLookup(0.0f, -100.0f, t);
    EXPECT_EQ((std::vector<UInt32>{128, 112, 128, 143, 128}),
              (std::vector<UInt32>{t[0], t[256], t[512], t[768], t[1024]}));
    delete[] t;
    RGBMix::MakeBCLookup(-20.0f, 100.0f, t); // a hard threshold
    EXPECT_EQ((std::vector<UInt32>{0, 0, 255, 255, 255}),
              (std::vector<UInt32>{t[0], t[511], t[512], t[513], t[1024]}));
    delete[] t;

    CompositeDataBlock d;
    d.fRedBrightness = 50;
    d.fBlueBrightness = 50;
    d.fGreenContrast = 10;
    RGBMix mix(d);
    EXPECT_TRUE(mix.UsesLookupArrays());
    EXPECT_EQ(mix.RedLookup(), mix.BlueLookup());
    EXPECT_NE(mix.RedLookup(), mix.GreenLookup());

    // Levels replace the curves: output white 128 halves the range.
    CompositeDataBlock l;
    l.fUsesLevelsGamma = true;
    l.fInputWhite = 255.0f;
    l.fOutputWhite = 128.0f;
    RGBMix levels(l);
    ASSERT_TRUE(levels.UsesLookupArrays());
    EXPECT_EQ(levels.RedLookup(), levels.GreenLookup());
    EXPECT_EQ(64u, levels.RedLookup()[512]);
    EXPECT_EQ(128u, levels.RedLookup()[1024]);
    EXPECT_EQ(0u, levels.RedLookup()[0]);
    // Neutral levels build nothing.
    CompositeDataBlock n;
    n.fUsesLevelsGamma = true;
    n.fInputWhite = 255.0f;
    n.fOutputWhite = 255.0f;
    EXPECT_FALSE(RGBMix(n).UsesLookupArrays());
}

TEST(RGBMix, LookupInFrontFadesTheTableInBelowHalfCoverage) {
    CompositeDataBlock d;
    d.fRedBrightness = d.fGreenBrightness = d.fBlueBrightness = 50;
    RGBMix mix(d);
    // Over an opaque background at coverage 64: the table entry
    // T[4 * 50 + 50] = 184, the plain mix 62, and half of the difference.
    EnginePixelBase out;
    const EnginePixelBase applied = Px({64, 100, 0, 0});
    mix.MixPixelInFrontVKFLookup(out, applied, applied, Px({255, 50, 0, 0}));
#if ZKT_IS_16BIT
    EXPECT_NEAR(123, To8(out)[1], 2);
#else
    EXPECT_EQ((Argb{255, 123, 0, 0}), Exact(out));
#endif
    // Full coverage reads the table at the mixed index: T[399] = 255.
    const EnginePixelBase full = Px({255, 100, 0, 0});
    mix.MixPixelInFrontVKFLookup(out, full, full, Px({255, 50, 0, 0}));
    ExpectNear({255, 255, 0, 0}, out, "full coverage");
    // A transparent background takes the source without a table.
    mix.MixPixelInFrontVKFLookup(out, full, Px({77, 100, 0, 0}), Px({0, 50, 0, 0}));
    EXPECT_EQ(Exact(Px({77, 100, 0, 0})), Exact(out));
}

#if ZKT_IS_16BIT
TEST(RGBMix, ChannelsAboveFullScaleReadTheLastTableEntry) {
    // A 16-bit host may hand over channels above 0x8000: the tables are
    // read at their last entry, as for full scale, never past their end.
    CompositeDataBlock d;
    d.fBlueContrast = -99.99998f;
    RGBMix mix(d);
    EnginePixelBase over, full;
    EnginePixelBase top = Px({255, 0, 0, 0}), bottom = Px({255, 0, 0, 0});
    top.blue = CV(0xFFFF);
    bottom.blue = CV(0xF000);
    mix.MixIndependentOverOpaqueLookup(bottom, top, over, 255, 255, 255);
    top.blue = CV(0x8000);
    mix.MixIndependentOverOpaqueLookup(bottom, top, full, 255, 255, 255);
    EXPECT_EQ(full.blue, over.blue);
    mix.MixRGBOverOpaqueLookup(bottom, top, over, 128);
    top.blue = bottom.blue = CV(0x8000);
    mix.MixRGBOverOpaqueLookup(bottom, top, full, 128);
    EXPECT_EQ(full.blue, over.blue);
}
#endif

TEST(RGBMixMixback, NormalModeRunsFromBackgroundToForeground) {
    RGBMix mix(Block(ePixelApplyNormal));
    struct Case {
        int alpha;
        Argb bg, expected;
    };
    const Case cases[] = {
        {0, kOpaqueBg, kOpaqueBg},
        {255, kOpaqueBg, {255, 200, 100, 50}},
        // Normal leaves the blend the opaque foreground; half is the blend.
        {128, kOpaqueBg, {255, 200, 100, 50}},
        {192, kOpaqueBg, {255, 200, 100, 50}},
        // Below half toward the background by (256 - 2a) / 256.
        {64, kOpaqueBg, {255, 110, 70, 55}},
        // A transparent background: the opaque foreground from half on,
        // fading toward transparency below.
        {128, {0, 20, 40, 60}, {255, 200, 100, 50}},
        {200, {0, 20, 40, 60}, {255, 200, 100, 50}},
        {64, {0, 20, 40, 60}, {127, 110, 70, 55}},
    };
    for (const Case& c : cases)
        ExpectNear(c.expected, Mixback(mix, WithAlpha(kFg, c.alpha), c.bg),
                   std::to_string(c.alpha).c_str());
}

TEST(RGBMixMixback, HalfAlphaShowsTheBlendOfTheModes) {
    const EnginePixelBase opaqueFg = Px(WithAlpha(kFg, 255)), bg = Px(kOpaqueBg);
    // One mode.
    {
        RGBMix mix(Block(ePixelApplyMultiply));
        EnginePixelBase blend;
        mix.SingleApplyPixel(blend, opaqueFg, bg, ePixelApplyMultiply, true, 0);
        const Argb b = To8(blend);
        ExpectNear({255, b[1], b[2], b[3]}, Mixback(mix, WithAlpha(kFg, 128), kOpaqueBg),
                   "multiply");
        // A quarter: halfway from the blend to the background.
        const Argb quarter = {255, b[1] + (((20 - b[1]) * 128) >> 8),
                              b[2] + (((40 - b[2]) * 128) >> 8), b[3] + (((60 - b[3]) * 128) >> 8)};
        ExpectNear(quarter, Mixback(mix, WithAlpha(kFg, 64), kOpaqueBg), "multiply quarter");
    }
    // Two modes cross-faded by the mix amount.
    {
        RGBMix mix(Block(ePixelApplyScreen, ePixelApplyMultiply, 64));
        EnginePixelBase first, second;
        mix.SingleApplyPixel(first, opaqueFg, bg, ePixelApplyScreen, true, 0);
        mix.SingleApplyPixel(second, opaqueFg, bg, ePixelApplyMultiply, true, 0);
        const Argb s = To8(first), m = To8(second);
        Argb expected = {255, 0, 0, 0};
        for (int k = 1; k < 4; ++k)
            expected[k] = m[k] + (((s[k] - m[k]) * 64) >> 8);
        ExpectNear(expected, Mixback(mix, WithAlpha(kFg, 128), kOpaqueBg), "two modes");
        ExpectNear({255, 200, 100, 50}, Mixback(mix, WithAlpha(kFg, 255), kOpaqueBg),
                   "two modes full");
        ExpectNear(kOpaqueBg, Mixback(mix, WithAlpha(kFg, 0), kOpaqueBg), "two modes none");
    }
}

} // namespace
