#include "PixelGrids.h"
#include "image/PixelMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace zkt;
using namespace pixtest;

namespace {

// Cases are written in 8-bit values; the 16-bit build converts them and
// must agree within the depth conversion.
EnginePixelBase Px(const Argb& c) {
#if ZKT_IS_16BIT
    return {Channel8To16(UInt8(c[0])), Channel8To16(UInt8(c[1])), Channel8To16(UInt8(c[2])),
            Channel8To16(UInt8(c[3]))};
#else
    return {UInt8(c[0]), UInt8(c[1]), UInt8(c[2]), UInt8(c[3])};
#endif
}
Argb To8(const EnginePixelBase& p) {
    auto c = [](int v) { return ZKT_IS_16BIT ? int(Channel16To8(UInt16(v))) : v; };
    return {c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
void ExpectNear(const Argb& expect, const EnginePixelBase& got, const std::string& what) {
    const Argb g = To8(got);
    const int tolerance = ZKT_IS_16BIT ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::abs(expect[k] - g[k]), tolerance)
            << what << " channel " << k << ": " << g[k] << " for " << expect[k];
}

Argb Mix(PixelMixer& mixer, const Argb& b, const Argb& f) {
    const EnginePixelBase bp = Px(b), fp = Px(f);
    EnginePixelBase r = Px({1, 2, 3, 4});
    mixer.MixPixel(bp, fp, r);
    return Channels(r);
}

long Weight(long w256) {
    return BlendWeightFrom256(w256);
}

TEST(PixelMixer, NumbersOfTheLayeredPaintRule) {
    struct Case {
        const char* name;
        PixelApplyMode mode;
        long mix;
        Argb background, foreground, expected;
    };
    const Case cases[] = {
        {"lighten",
         ePixelApplyLighten,
         256,
         {255, 100, 100, 100},
         {255, 50, 200, 50},
         {255, 100, 200, 100}},
        // 50 + ((100 - 50) * 128 >> 8).
        {"lighten mixed",
         ePixelApplyLighten,
         128,
         {255, 100, 100, 100},
         {255, 50, 200, 50},
         {255, 75, 200, 75}},
        // X is M, Y is F, w = 127 * 256 / 255 = 127: 100 + floor(-50 * 127 / 256).
        {"translucent background",
         ePixelApplyLighten,
         256,
         {128, 100, 100, 100},
         {255, 50, 200, 50},
         {255, 75, 200, 75}},
        // M = (100, 200, 100) in front with alpha 100: k = 155 * 200 >> 8 = 121,
        // A = 221, q = 65536 / 221 = 296; alpha 255 - (55 * 155 * 32897 >> 23).
        {"both translucent",
         ePixelApplyLighten,
         256,
         {200, 100, 100, 100},
         {100, 50, 200, 50},
         {222, 99, 144, 99}},
        // f > a: X = M (alpha 200) over B (alpha 100): k = 55 * 100 >> 8 = 21,
        // A = 221, q = 296, X = (99, 190, 99); Y = F over B: (54, 190, 54);
        // w = 100 * 256 / 200 = 128, so 99 + floor(-45 * 128 / 256); alpha
        // 255 - (155 * 55 * 32897 >> 23) = 222.
        {"foreground more opaque",
         ePixelApplyLighten,
         256,
         {100, 100, 100, 100},
         {200, 50, 200, 50},
         {222, 76, 190, 76}},
        // Opaque background: B + ((M - B) * f >> 8) with M = (100, 200, 100).
        {"opaque background",
         ePixelApplyLighten,
         256,
         {255, 100, 100, 100},
         {100, 50, 200, 50},
         {255, 100, 139, 100}},
        {"difference x 4",
         ePixelApplyExpandDifference2,
         256,
         {255, 100, 100, 100},
         {255, 30, 90, 100},
         {255, 255, 40, 0}},
        // Normal is the plain composite and ignores the mix.
        {"normal",
         ePixelApplyNormal,
         0,
         {255, 0, 0, 0},
         {128, 255, 255, 255},
         {255, 127, 127, 127}},
        // Lighter takes the whole background, alpha included, when it is lighter.
        {"lighter",
         ePixelApplyLighter,
         256,
         {255, 200, 200, 200},
         {255, 10, 10, 10},
         {255, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        auto mixer = NewPaintPixelMixer(c.mode, Weight(c.mix));
        const EnginePixelBase b = Px(c.background), f = Px(c.foreground);
        EnginePixelBase r;
        mixer->MixPixel(b, f, r);
        ExpectNear(c.expected, r, c.name);
        // The paint layer passes the pixel itself as the result.
        EnginePixelBase inPlace = b;
        mixer->MixPixel(EnginePixelBase(inPlace), f, inPlace);
        EXPECT_EQ(Channels(r), Channels(inPlace)) << c.name;
    }
}

TEST(PixelMixer, EveryModeKeepsTheCoverageRules) {
    const Argb b = {255, 90, 160, 30}, f = {255, 200, 40, 120};
    for (int m = 0; m <= 20; ++m) {
        const auto mode = PixelApplyMode(m);
        auto mixer = NewPaintPixelMixer(mode, Weight(256));
        const std::string name = "mode " + std::to_string(m);
        // A transparent background gives the foreground, a transparent
        // foreground the background.
        EXPECT_EQ(Channels(Px(f)), Mix(*mixer, {0, 9, 8, 7}, f)) << name;
        EXPECT_EQ(Channels(Px(b)), Mix(*mixer, b, {0, 9, 8, 7})) << name;
        // Both opaque: the blend of the mode unmixed.
        EnginePixelBase blended = Px(f);
        const EnginePixelBase base = Px(b);
        ApplyPixelMode(&blended, &base, mode);
        EXPECT_EQ(Channels(blended), Mix(*mixer, b, f)) << name;
        // Mix 0 is the plain foreground colour.
        if (m != 0) {
            auto none = NewPaintPixelMixer(mode, 0);
            EXPECT_EQ(Channels(Px(f)), Mix(*none, b, f)) << name;
        }
    }
    // The boost modes and 50 50 Mix are laid on plainly by a paint layer.
    for (PixelApplyMode mode : {ePixelApplyBoostExponential1, ePixelApplyBoostEqualPowerBias1,
                                ePixelApply5050Mix, ePixelApplyTransparency}) {
        auto mixer = NewPaintPixelMixer(mode, Weight(256));
        EXPECT_NE(nullptr, dynamic_cast<PixelMixerNormal*>(mixer.get())) << mode;
    }
}

TEST(PixelMixer, BoostMixersLeaveTheResult) {
    PixelMixerBoostExpo1 e1(Weight(256));
    PixelMixerBoostExpo2 e2(Weight(256));
    PixelMixerBoostEQPowerPlus p(Weight(256));
    PixelMixerBoostEQPowerMinus n(Weight(256));
    PixelMixerBoostBias bias(Weight(128));
    PixelMixer base(Weight(256));
    for (PixelMixer* mixer : {static_cast<PixelMixer*>(&e1), static_cast<PixelMixer*>(&e2),
                              static_cast<PixelMixer*>(&p), static_cast<PixelMixer*>(&n),
                              static_cast<PixelMixer*>(&bias), &base})
        EXPECT_EQ(Channels(Px({1, 2, 3, 4})), Mix(*mixer, {255, 9, 9, 9}, {255, 200, 0, 0}));
    // Copies keep the mix.
    PixelMixerMultiply multiply(Weight(100));
    PixelMixerMultiply copy(multiply);
    EXPECT_EQ(multiply.Mix(), copy.Mix());
}

TEST(LerpPixelRGB, ColourMovesAlphaStays) {
    EnginePixelBase out = Px({77, 0, 0, 0});
    // 100 + ((50 - 100) * 128 >> 8) and 10 + ((250 - 10) * 128 >> 8).
    LerpPixelRGB(Px({255, 100, 10, 0}), Px({0, 50, 250, 255}), out, Weight(128));
    ExpectNear({77, 75, 130, 127}, out, "half way");
}

} // namespace
