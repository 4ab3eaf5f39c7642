// The light colour combined with a source pixel under every apply mode and
// laid onto the source with its coverage.
#include "render/edges/ProcessMapCompositor.h"
#include "render/lightrays/ParametricGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace zkt;

namespace {

// Checks how a gradient combines one light pixel with one source pixel. ApplyLightMode rewrites
// the light pixel in place; BlendLight starts from the same mode result, can pull it back toward
// the plain light, and then lays it onto the source by coverage. The Gradient fixture calls
// PrepareLightMix first, because the gradient keeps the light opacity that AlphaFromIntensity uses
// later, while the mix weight and the partial flag come back to the caller, who passes them on to
// BlendLight. The same cases serve both channel depths, with full at 255 or 0x8000.
constexpr SInt32 F = kEngineChannelMax;
constexpr int kShift = ZKT_IS_16BIT ? 15 : 8;

// Test levels are written on the 0 to 255 scale and widened in a 16-bit build, so one literal such
// as C8(100) serves both depths.
SInt32 C8(int v) {
    return ZKT_IS_16BIT ? SInt32(Channel8To16(UInt8(v))) : v;
}

EnginePixel Px(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}

// The four channels, for comparisons and messages.
std::array<int, 4> V(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

struct Gradient {
    ParametricGradient g{eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0};
    SInt32 weight = 0;
    bool partial = false;
    explicit Gradient(float applyMix = 1.0f, float lightOpacity = 1.0f, bool opaque = false) {
        // The levels hold apply mix, light opacity and source opacity, in that order. The last
        // stays at 1 because these tests look at single pixels and leave source scaling to the
        // frame renderers.
        LightMixDataBlock block;
        block.flag = opaque;
        block.levels[0] = applyMix;
        block.levels[1] = lightOpacity;
        block.levels[2] = 1.0f;
        g.PrepareLightMix(block, weight, partial);
    }
};

// The channel-wise modes as the mode table writes them, in the build's units.
SInt32 Expected(int mode, SInt32 L, SInt32 S) {
    const bool b16 = ZKT_IS_16BIT;
    switch (mode) {
    case 1:
        return std::max(L, S);
    case 2:
        return std::min(L, S);
    case 3:
        // Full light is a case of its own because the shift divides by 256, not 255: 255 * 17 >> 8
        // would give 16 where 17 is wanted. Full source has no such case, so light 100 on source
        // 255 gives 99.
        return L == F ? S : (L * S) >> kShift;
    case 4:
        // Multiplying by 32897 and shifting by 23 divides by 255 without a division. The largest
        // product, 255 * 255 * 32897 = 2139127425, still fits 32 bits and yields 255, so black on
        // black stays 0.
        return b16 ? 0x8000 - (((0x8000 - S) * (0x8000 - L)) >> 15)
                   : 255 - SInt32((UInt32(255 - L) * (UInt32(255 - S) * 32897u)) >> 23);
    case 5:
        return std::abs(L - S);
    case 8:
        return std::min((L * S) >> (b16 ? 13 : 6), F);
    case 9:
        // One bit less of shift than mode 4 doubles the inverted product, which can then reach
        // 510; the clamp to full keeps the result from going below 0.
        return b16 ? 0x8000 - std::min(((0x8000 - S) * (0x8000 - L)) >> 14, 0x8000)
                   : 255 - std::min(SInt32((UInt32(255 - L) * (UInt32(255 - S) * 32897u)) >> 22),
                                    255);
    case 10:
        return std::min(2 * std::abs(S - L), F);
    case 11:
        return std::min(4 * std::abs(S - L), F);
    case 12:
        return std::min(L + S, F);
    case 13:
        // The difference wraps instead of stopping at 0: in 8 bits 10 - 20 becomes 246, and in 16
        // bits 0x8000 is added when the light is the smaller.
        return b16 ? (L < S ? L - S + 0x8000 : L - S) : (L - S) & 0xFF;
    case 14:
        if (b16)
            return S < 0x4000 ? (L * S) >> 14 : 0x8000 - (((0x8000 - L) * (0x8000 - S)) >> 14);
        // The source, not the light, picks the branch, so swapping the two pixels can change the
        // result. Light 200 gives 93 on source 60 and 201 on source 128.
        return S < 128 ? (L * S) >> 7 : 255 - (((255 - L) * (255 - S)) >> 7);
    case 15:
        // The 16-bit form shifts in two steps, because the full product of three 15-bit factors
        // would overflow 32 bits.
        if (b16)
            return S + (((((0x8000 - S) * (L - 0x4000)) >> 15) * S) >> 14);
        // Light 128 leaves the source as it is, brighter light raises it and darker light lowers
        // it: source 128 under light 255 gives 128 + (127 * 127 * 128 >> 15) = 191.
        return S + (((255 - S) * (L - 128) * S) >> 15);
    case 34:
        return (L + S) >> 1;
    default:
        return L;
    }
}

std::vector<SInt32> Levels() {
    // The values crowd around zero, the midpoint and full, where the table changes branch, clamps
    // or wraps.
    return ZKT_IS_16BIT
               ? std::vector<SInt32>{0, 1, 0x1000, 0x3FFF, 0x4000, 0x4001, 0x6000, 0x7FFF, 0x8000}
               : std::vector<SInt32>{0, 1, 60, 127, 128, 129, 200, 254, 255};
}

TEST(LightApplyModes, ChannelModesFollowTheTable) {
    Gradient g;
    for (int mode : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 34})
        for (SInt32 L : Levels())
            for (SInt32 S : Levels()) {
                // Red and green carry the pair in opposite orders, so one call checks both operand
                // orders. The two alphas differ, which shows that the light's own alpha is the one
                // kept.
                EnginePixel l = Px(F / 3, L, S, L);
                const EnginePixel s = Px(F / 2, S, L, S);
                g.g.ApplyLightMode(l, s, PixelApplyMode(mode));
                ASSERT_EQ(l.red, Expected(mode, L, S)) << mode << " " << L << " " << S;
                ASSERT_EQ(l.green, Expected(mode, S, L)) << mode;
                ASSERT_EQ(l.alpha, F / 3) << mode;
            }
}

TEST(LightApplyModes, NamedCases) {
    Gradient g;
    EnginePixel l = Px(F, F, F, F);
    g.g.ApplyLightMode(l, Px(F, 17, C8(99), F / 3), ePixelApplyMultiply);
    EXPECT_EQ(l.red, 17); // white light gives the source exactly
    EXPECT_EQ(l.green, C8(99));
    EXPECT_EQ(l.blue, F / 3);

    l = Px(F, C8(10), 0, 0);
    g.g.ApplyLightMode(l, Px(F, C8(20), 0, 0), ePixelApplySubtract);
    EXPECT_EQ(l.red, ZKT_IS_16BIT ? 0x8000 - (C8(20) - C8(10)) : 246);
}

TEST(LightApplyModes, ModesWithoutALightFormLeaveTheLight) {
    Gradient g;
    // These modes fall through without touching the pixel, and so do numbers such as 99 and -1.
    for (int mode : {0, 21, 22, 23, 24, 25, 26, 27, 28, 35, 99, -1}) {
        EnginePixel l = Px(C8(90), C8(10), C8(200), C8(77));
        const EnginePixel before = l;
        g.g.ApplyLightMode(l, Px(F, C8(128), C8(30), C8(250)), PixelApplyMode(mode));
        EXPECT_EQ(V(l), V(before)) << mode;
    }
}

TEST(LightApplyModes, LighterAndDarkerTakeWholePixels) {
    Gradient g;
    const EnginePixel bright = Px(C8(77), C8(250), C8(250), C8(250));
    const EnginePixel dark = Px(F, C8(20), C8(20), C8(20));
    EnginePixel l = dark;
    g.g.ApplyLightMode(l, bright, ePixelApplyLighter);
    EXPECT_EQ(V(l), V(bright)); // the source's alpha comes along
    // ... and reaches the destination under full coverage.
    EXPECT_EQ(V(g.g.BlendLight(dark, bright, F, ePixelApplyLighter, g.weight, false)), V(bright));
    l = dark;
    g.g.ApplyLightMode(l, bright, ePixelApplyDarker);
    EXPECT_EQ(V(l), V(dark));
    // The order is now reversed, so the darker pixel must come from the source and bring its alpha
    // of full in place of 77.
    l = bright;
    g.g.ApplyLightMode(l, dark, ePixelApplyDarker);
    EXPECT_EQ(V(l), V(dark));
}

TEST(LightApplyModes, HueAndLightnessModes) {
    Gradient g;
    // A grey light under Hue takes the source's luma in every channel.
    const EnginePixel s = Px(F, C8(200), C8(50), C8(50));
    // The weights add up to 256, so the shift gives a weighted mean. In 8 bits, (77 * 200 + 150 *
    // 50 + 29 * 50) >> 8 = 95.
    const SInt32 luma = (77 * s.red + 150 * s.green + 29 * s.blue) >> 8;
    EnginePixel l = Px(C8(60), C8(100), C8(100), C8(100));
    g.g.ApplyLightMode(l, s, ePixelApplyHue);
    EXPECT_EQ(l.red, luma);
    EXPECT_EQ(l.green, luma);
    EXPECT_EQ(l.blue, luma);
    // Lightness keeps the light's alpha, not the source's.
    l = Px(C8(60), C8(100), C8(100), C8(100));
    g.g.ApplyLightMode(l, s, ePixelApplyLightness);
    EXPECT_EQ(l.alpha, C8(60));
}

TEST(LightApplyModes, BoostModes) {
    Gradient g;
    ASSERT_TRUE(g.g.HasBoosts());
    // The source level comes before the light level here, the reverse of Expected.
    auto one = [&](int mode, SInt32 S, SInt32 L) {
        EnginePixel l = Px(F, L, L, L);
        g.g.ApplyLightMode(l, Px(F, S, S, S), PixelApplyMode(mode));
        return SInt32(l.red);
    };
    for (int mode = 29; mode <= 33; ++mode) {
        EXPECT_EQ(one(mode, C8(100), C8(100)), C8(100)) << mode; // equal inputs give the source
        EXPECT_EQ(one(mode, F, F), F) << mode;
    }
    // Equal power: the root of the mean square, and its inverse.
    const double plus = std::sqrt(double(F) * F / 2);
    // In 8 bits the root is 180.3 and must come out as exactly 180; 16 bits allow one step of
    // rounding.
    EXPECT_NEAR(one(31, 0, F), std::floor(plus), ZKT_IS_16BIT ? 1 : 0);
    if (ZKT_IS_16BIT) {
        // The inverse form takes the root over the distances from full, here 0 and 0x6000, and
        // subtracts it from full.
        EXPECT_EQ(one(32, 0x8000, 0x2000), 0x8000 - SInt32(std::sqrt((0x6000LL * 0x6000) >> 1)));
        // The weights cut by 16, at least 1: the dark side keeps a weight.
        EXPECT_EQ(one(33, 0, 0x8000), SInt32((0x8000LL * 0x800) / (1 + 0x800)));
    } else {
        EXPECT_EQ(one(31, 0, 200), 141);        // sqrt(20000)
        EXPECT_EQ(one(32, 255, 55), 255 - 141); // 255 - sqrt(200^2 / 2)
        EXPECT_EQ(one(33, 0, 255), 255);        // weights 0 and 255 around bias 0
        // Each level is its own weight, so the brighter one dominates: 42500 / 250 = 170, against
        // a plain mean of 125.
        EXPECT_EQ(one(33, 50, 200), (50 * 50 + 200 * 200) / 250);
    }
}

TEST(LightApplyModes, ApplyMixPullsBackTowardThePlainLight) {
    Gradient half(0.5f);
    EXPECT_TRUE(half.partial);
    EXPECT_EQ(half.weight, kBlendWeightFull / 2);
    const SInt32 L0 = C8(100), S = C8(200);
    const EnginePixel out = half.g.BlendLight(Px(F, L0, L0, L0), Px(F, S, S, S), F,
                                              ePixelApplyLighten, half.weight, half.partial);
    // Full coverage takes the source blend out of the sum, leaving only the mix. Lighten gives
    // 200, and half the way from 100 is 150 in 8 bits.
    EXPECT_EQ(out.red, L0 + (((S - L0) * half.weight) >> kShift));
    if (!ZKT_IS_16BIT) {
        EXPECT_EQ(out.red, 150);
    }
    // No partial flag: the mode's full result.
    const EnginePixel full = half.g.BlendLight(Px(F, L0, L0, L0), Px(F, S, S, S), F,
                                               ePixelApplyLighten, half.weight, false);
    EXPECT_EQ(full.red, S);
}

TEST(LightApplyModes, MixWeightAndCoverageFromTheBlock) {
    // Coverage is the light value times an opacity on a 0 to 256 scale, shifted by 10 or 3 bits.
    // Half opacity thus turns 1000 into 125 in 8 bits. The opaque flag gives full coverage
    // whatever the value, and a NaN mix counts as weight 0.
    struct {
        float mix, opacity;
        bool opaque;
        bool partial;
        SInt32 weight;
        UInt32 coverageOf1000;
    } cases[] = {
        {1.0f, 1.0f, false, false, kBlendWeightFull, ZKT_IS_16BIT ? 32000u : 250u},
        {0.999f, 0.999f, false, true, ZKT_IS_16BIT ? 32735 : 255,
         ZKT_IS_16BIT ? (1000u * 255) >> 3 : (1000u * 255) >> 10},
        {0.5f, 0.5f, false, true, kBlendWeightFull / 2,
         ZKT_IS_16BIT ? (1000u * 128) >> 3 : (1000u * 128) >> 10},
        {1.0f, 1.0f, true, false, kBlendWeightFull, UInt32(F)},
        {std::nanf(""), 0.0f, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        Gradient g(c.mix, c.opacity, c.opaque);
        EXPECT_EQ(g.partial, c.partial) << c.mix;
        EXPECT_EQ(g.weight, c.weight) << c.mix;
        EXPECT_EQ(g.g.AlphaFromIntensity(1000), c.coverageOf1000) << c.opacity;
    }
    // Half opacity: the value before the table's clamp sets the coverage.
    Gradient g(1.0f, 0.5f);
    // Clamping 2040 to the last table index 1023 first would give only 127 in 8 bits, not 255.
    EXPECT_EQ(g.g.AlphaFromIntensity(2040), ZKT_IS_16BIT ? (2040u * 128) >> 3 : 255u);
    EXPECT_EQ(g.g.AlphaFromIntensity(1000), ZKT_IS_16BIT ? 16000u : 125u);
}

TEST(LightApplyModes, CoverageLaysTheLightOntoTheSource) {
    Gradient g;
    const EnginePixel L = Px(C8(240), C8(200), C8(200), C8(200));
    auto blend = [&](const EnginePixel& s, UInt32 a) {
        return g.g.BlendLight(L, s, a, ePixelApplyNormal, g.weight, g.partial);
    };
    const EnginePixel S = Px(C8(128), C8(100), C8(30), C8(0));
    EXPECT_EQ(V(blend(S, 0)), V(S));
    EXPECT_EQ(V(blend(S, F)), V(L));
    // Coverage above full counts as full.
    EXPECT_EQ(V(blend(Px(F, 5, 5, 5), F + 7)), V(L));

    // A transparent source takes the light with the coverage as alpha.
    const UInt32 a100 = UInt32(C8(100));
    EnginePixel expect = L;
    expect.alpha = EngineChannel(a100);
    EXPECT_EQ(V(blend(Px(0, 9, 9, 9), a100)), V(expect));

    // An opaque source: S + ((L - S) * a >> shift).
    const UInt32 half = ZKT_IS_16BIT ? 0x4000 : 128;
    const EnginePixel opaque = Px(F, C8(100), C8(100), C8(100));
    const EnginePixel o = blend(opaque, half);
    EXPECT_EQ(o.alpha, F);
    EXPECT_EQ(o.red, C8(100) + (((C8(200) - C8(100)) * SInt32(half)) >> kShift));
    if (!ZKT_IS_16BIT) {
        EXPECT_EQ(o.red, 150);
    }

    // A translucent source: t = ((F - a) * A) >> shift, alpha t + a.
    const SInt32 A = ZKT_IS_16BIT ? 0x4000 : 128;
    const EnginePixel p = blend(Px(A, C8(100), C8(30), 0), half);
    // The source keeps only the share of its alpha that the light leaves open: 127 * 128 >> 8 =
    // 63, and 63 + 128 gives the alpha 191.
    const UInt32 t = ((UInt32(F) - half) * UInt32(A)) >> kShift;
    const UInt32 sum = t + half;
    EXPECT_EQ(p.alpha, sum);
    if (!ZKT_IS_16BIT) {
        EXPECT_EQ(p.alpha, 191);
    }
    auto channel = [&](UInt32 l, UInt32 s) {
        const UInt32 x = l * half + s * t;
        if (ZKT_IS_16BIT)
            return x / sum;
        const UInt32 r = (1u << 23) / sum;
        // The reciprocal is rounded down, so its lost remainder is added back 255 times. Two full
        // channels then give exactly 255 rather than 254. For red, x = 200 * 128 + 100 * 63 =
        // 31900, and over 191 that is 167.
        const UInt32 e = ((1u << 23) - r * sum) * 255;
        return (x * r + e) >> 23;
    };
    EXPECT_EQ(p.red, channel(C8(200), C8(100)));
    EXPECT_EQ(p.green, channel(C8(200), C8(30)));
    EXPECT_EQ(p.blue, channel(C8(200), 0));
}

} // namespace
