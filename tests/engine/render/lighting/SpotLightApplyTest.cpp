/*
 * Checks the light kernels and run functions of SpotLightApply against a second, plainer
 * calculation of the same pixels. Expected works out a pixel from light, source, partner and
 * level, RunKernel passes the same inputs to the matching kernel template, and the grid test
 * compares the two results as text. The later tests pin single cases with known numbers: edge
 * values, ambient mixing and whole runs of pixels. Colours are written on the 8-bit scale and
 * converted by C or Px, and ZKT_IS_16BIT picks the constants, so the shared tests serve both
 * channel depths.
 */
#include "render/lighting/SpotLightApply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// In this build a full channel and a full level are the same number, so a product shifted right by
// kSh is exact when either factor is full.
constexpr long long kFull = 0x8000, kHalf = 0x4000, kLevel = 0x8000;
constexpr int kSh = 15;
#else
// Here a full channel is 255 but a full level is 256. Shifting by 8 is therefore exact for a full
// level, yet loses a little for a full channel, which is why some blends below treat 255 specially
// or divide by 255.
constexpr long long kFull = 255, kHalf = 128, kLevel = 256;
constexpr int kSh = 8;
#endif

using P = EnginePixel;

// A channel given on the 8-bit scale, in the build's scale.
long long C(int v8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(v8)) : v8;
}
P Px(int a, int r, int g, int b) {
    return P(EngineChannel(C(a)), EngineChannel(C(r)), EngineChannel(C(g)), EngineChannel(C(b)));
}
// The weights add up to 256, so the result is 256 times the channel scale. Comparisons use it as
// it is; a caller that wants a channel value must shift it right by 8.
long long Luma(const P& p) {
    return 77LL * p.red + 150LL * p.green + 29LL * p.blue;
}
long long Cap(long long v) {
    return std::min(std::max(v, 0LL), kFull);
}

// The blend of one channel, as the modes are defined (l the light, b the
// pixel it is blended with).
long long Blend(int mode, long long l, long long b) {
    switch (mode) {
    case 1:
        return std::max(l, b);
    case 2:
        return std::min(l, b);
    case 3:
        // The full light is a separate case because the shift would darken it: 255 * 200 >> 8 is
        // 199, not 200. Only l gets this treatment, so the blend is not symmetric.
        return l == kFull ? b : (l * b) >> kSh;
    case 4:
        // Multiplying by 32897 and shifting by 23 divides by 255. With l and b both 0 the product
        // is 65025, the quotient 255 and the result 0, so black over black stays black.
        return ZKT_IS_16BIT ? kFull - (((kFull - l) * (kFull - b)) >> 15)
                            : 255 - (((255 - l) * (255 - b) * 32897) >> 23);
    case 5:
        return std::llabs(b - l);
    case 8:
        // Shifting by two bits fewer gives four times the product, which soon passes full: 128 *
        // 128 >> 6 is 256, capped to 255.
        return std::min((l * b) >> (kSh - 2), kFull);
    case 9: {
        // One bit less of shift doubles the product of the two complements. For l = b = 128 that
        // is 127 * 127 * 2 / 255 = 126, and the result is 129.
        const long long x = ZKT_IS_16BIT ? ((kFull - l) * (kFull - b)) >> 14
                                         : ((255 - l) * (255 - b) * 32897) >> 22;
        // The doubled product can exceed full, and subtracting it would then give a negative
        // channel, so such values become 0.
        return x < kFull ? kFull - x : 0;
    }
    case 10:
        return std::min(std::llabs(2 * (b - l)), kFull);
    case 11:
        return std::min(std::llabs(4 * (b - l)), kFull);
    case 13: {
        // Wraps over the channel's values: 256 of them, or 0x8001.
        const long long d = l - b;
        return d < 0 ? d + kFull + 1 : d;
    }
    case 14:
        // The partner b, not the light, picks the branch. With l = 100 on the 8-bit scale, b = 127
        // gives 12700 >> 7 = 99 and b = 128 gives 255 - (19685 >> 7) = 102.
        return b >= kHalf ? kFull - (((kFull - l) * (kFull - b)) >> (kSh - 1))
                          : (l * b) >> (kSh - 1);
    case 15:
        // A light at kHalf leaves b unchanged; a darker one makes the product negative and lowers
        // b. For b = 100 and l = 228 the added term is 155 * 100 * 100 >> 15 = 47, giving 147.
        return ZKT_IS_16BIT ? b + (((((kFull - b) * (l - kHalf)) >> 15) * b) >> 14)
                            : b + (((255 - b) * (l - 128) * b) >> 15);
    case 16: {
        // Fades from black at l = 0 to b itself at kHalf, by way of the product. For l = 64 and b
        // = 200 the product is 50, and half of the -150 difference brings 200 down to 125.
        if (l <= kHalf)
            return b + (((b * l) >> kSh) - b) * (kHalf - l) / kHalf;
        // Above kHalf, b moves toward the result of mode 4. The divisor kHalf - 1 is 127 on the
        // 8-bit scale, exactly the distance to full, but one short of it on the 16-bit scale, so
        // the last step can overshoot and needs the cap.
        const long long s = Blend(4, l, b);
        return std::min(b + (s - b) * (l - kHalf) / (kHalf - 1), kFull);
    }
    default:
        return l;
    }
}

// f(L, B) of the whole pixel; x starts as L.
P BlendPixel(int mode, P x, const P& b) {
    switch (mode) {
    case 6:
        // The comparison is strict, so on equal luminance x, the light, stays. The whole pixel is
        // chosen, alpha included; the callers set the final alpha themselves.
        return Luma(x) < Luma(b) ? b : x;
    case 7:
        return Luma(b) < Luma(x) ? b : x;
    case 17:
        MixPixelHue(&x, &b);
        return x;
    case 18:
        MixPixelSaturation(&x, &b);
        return x;
    case 19:
        MixPixelLightness(&x, &b);
        return x;
    // This is mode 19 with the roles swapped: the partner is changed using the light. Alpha still
    // has to come from x, so it is put back afterwards.
    case 20: {
        P y = b;
        MixPixelLightness(&y, &x);
        y.alpha = x.alpha;
        return y;
    }
    default:
        x.red = EngineChannel(Blend(mode, x.red, b.red));
        x.green = EngineChannel(Blend(mode, x.green, b.green));
        x.blue = EngineChannel(Blend(mode, x.blue, b.blue));
        return x;
    }
}

// One set of inputs, used both to build the object under test and to compute the expected pixel,
// so the two cannot drift apart.
struct LightSetup {
    P light;
    float applyMix;
    std::vector<SInt32> ambient; // per level 0..256
};

// The table has 257 entries in both builds, so a 16-bit level is shifted down first: 0x8000 >> 7
// is 256. The level must already be limited to 0..kLevel, or the index runs past the end.
long long AmbientOf(const LightSetup& s, long long w) {
    return s.ambient[size_t(ZKT_IS_16BIT ? w >> 7 : w)];
}

// Alpha is copied from alphaFrom and f supplies the colours. The results are narrowed to
// EngineChannel without a clamp, so f must return values in range.
template <class F> P PerChannel(const P& alphaFrom, F f) {
    P out = alphaFrom;
    out.red = EngineChannel(f(0));
    out.green = EngineChannel(f(1));
    out.blue = EngineChannel(f(2));
    return out;
}
long long Ch(const P& p, int i) {
    return i == 0 ? p.red : i == 1 ? p.green : p.blue;
}

// The source is first darkened by the ambient, then moved toward x by the level. For source 100,
// ambient 128, x 200 and level 128: 50 + (150 * 128 >> 8) = 125. An ambient of 256 or more leaves
// the source as it is.
P AmbientMix(const LightSetup& s, const P& x, const P& src, long long w) {
    const long long a = AmbientOf(s, w);
    return PerChannel(src, [&](int i) {
        const long long sc = a < 256 ? (Ch(src, i) * a) >> 8 : Ch(src, i);
        return sc + (((Ch(x, i) - sc) * w) >> kSh);
    });
}

// Goes from k at mix 0 to x at mix 256 and keeps the alpha of k. The fraction of the mix is
// dropped, so 200.7 counts as 200. The shift is 8 in both builds because the mix is not on the
// channel scale.
P MixToward(const LightSetup& s, const P& x, const P& k) {
    const long long m = (long long)s.applyMix;
    return PerChannel(k, [&](int i) {
        return m <= 255 ? Ch(k, i) + (((Ch(x, i) - Ch(k, i)) * m) >> 8) : Ch(x, i);
    });
}

// The grid test loops over these as integers from kDefault to kVariableSecond, so the values must
// stay contiguous with those two at the ends.
enum Variant { kDefault, kGeneral, kSecond, kVariable, kVariableSecond };

// The expected kernel result, written from the definitions with 64-bit
// arithmetic.
P Expected(Variant v, int mode, const LightSetup& s, const P& second, const P& src,
           unsigned long long level, P light) {
    // The variable variants use the colour passed in and turn a level above full into brightness:
    // at level 512 a channel of 90 becomes 180 and one of 180 is capped at 255. The other variants
    // use the fixed light.
    if (v == kVariable || v == kVariableSecond) {
        if (level > (unsigned long long)kLevel) {
            light = PerChannel(light, [&](int i) {
                return std::min((Ch(light, i) * (long long)level) >> kSh, kFull);
            });
            level = kLevel;
        }
    } else {
        light = s.light;
    }
    // For the fixed-light variants any excess over full is simply dropped here. The limit also
    // keeps the ambient lookup inside its table.
    const long long w = std::min<long long>((long long)level, kLevel);
    const P& b = (v == kSecond || v == kVariableSecond) ? second : src;
    if (v == kDefault) {
        // The source is kept whole and the light is added in proportion to the level, so only the
        // upper cap is needed: 100 with light 200 at level 128 gives 200.
        if (mode == 12)
            return PerChannel(src, [&](int i) {
                return std::min(Ch(src, i) + ((w * Ch(light, i)) >> kSh), kFull);
            });
        P x = light;
        x.alpha = src.alpha;
        x = BlendPixel(mode, x, src);
        // Default moves from the untouched source toward the blend; neither the ambient table nor
        // the apply mix takes part.
        if (w < kLevel)
            x = PerChannel(
                x, [&](int i) { return Ch(src, i) + (((Ch(x, i) - Ch(src, i)) * w) >> kSh); });
        x.alpha = src.alpha;
        return x;
    }
    if (mode == 12) {
        // Partner plus light minus source can be negative, hence a clamp at both ends. At full
        // level and ambient 256 the source cancels out, leaving partner plus light.
        const long long a = AmbientOf(s, w);
        P d = PerChannel(src, [&](int i) {
            return Cap(((Ch(src, i) * a) >> 8) +
                       (((Ch(b, i) + Ch(light, i) - Ch(src, i)) * w) >> kSh));
        });
        if (s.applyMix != 256.0f)
            d = MixToward(s, d, AmbientMix(s, light, src, w));
        return d;
    }
    P x = light;
    // Here the apply mix acts before the ambient step, while mode 12 applies it afterwards. Mode 0
    // is the light itself, so there is nothing to mix.
    if (mode != 0 && mode <= 20)
        x = MixToward(s, BlendPixel(mode, x, b), light);
    return AmbientMix(s, x, src, w);
}

// Turns the run-time mode into a template argument. The second pixel is used only by the two
// second-layer variants and lc only by the two variable ones.
void RunKernel(const SpotLightApply& k, Variant v, int mode, P& dst, const P& second, const P& src,
               UInt32 level, const P& lc) {
    spotapply::DispatchLightMode(mode, [&](auto m) {
        // The value is read from the type of m, since a function parameter is not itself a
        // constant expression and could not serve as a template argument.
        constexpr int M = decltype(m)::value;
        switch (v) {
        case kDefault:
            k.Default<M>(dst, src, level);
            break;
        case kGeneral:
            k.General<M>(dst, src, level);
            break;
        case kSecond:
            k.SecondLayer<M>(second, dst, src, level);
            break;
        case kVariable:
            k.Variable<M>(dst, src, level, lc);
            break;
        case kVariableSecond:
            k.VariableSecondLayer<M>(second, dst, src, level, lc);
            break;
        }
    });
}

// Builds a straight ramp with both ends exact: from 200 to 40, entry 128 is 200 - 160 * 128 / 256
// = 120.
std::vector<SInt32> Ambient(int at0, int at256) {
    std::vector<SInt32> a(257);
    for (int i = 0; i <= 256; ++i)
        a[size_t(i)] = at0 + (at256 - at0) * i / 256;
    return a;
}

std::string Show(const P& p) {
    return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
           "," + std::to_string(p.blue);
}

TEST(SpotLightApply, EveryModeAndVariantAgainstItsDefinition) {
    const LightSetup setups[] = {
        {Px(255, 250, 120, 10), 256.0f, Ambient(256, 256)},
        {Px(255, 255, 255, 255), 128.0f, Ambient(128, 0)},
        {Px(255, 128, 128, 128), 200.7f, Ambient(200, 40)},
        {Px(255, 0, 64, 255), 0.0f, Ambient(0, 256)},
    };
    const P pixels[] = {Px(255, 20, 200, 128), Px(128, 255, 0, 77), Px(0, 10, 10, 10),
                        Px(255, 255, 255, 255), Px(200, 0, 0, 0)};
    const P lightColors[] = {Px(255, 90, 180, 255), Px(100, 255, 255, 0)};
    // The last three levels lie above full, to separate the variants that brighten from those that
    // clamp.
    const unsigned long long levels256[] = {0, 1, 77, 128, 255, 256, 300, 512, 900};
    for (const LightSetup& s : setups) {
        const SpotLightApply k(s.light, s.applyMix, s.ambient.data());
        // Modes 21 to 23 lie past the last one Expected knows; the comparison below requires them
        // to behave as mode 0.
        for (int mode = 0; mode <= 23; ++mode)
            for (int v = kDefault; v <= kVariableSecond; ++v)
                for (const P& src : pixels)
                    for (const P& second : {pixels[0], pixels[4]})
                        for (const P& lc : lightColors)
                            for (unsigned long long l256 : levels256) {
                                const UInt32 level = UInt32(l256 * (kLevel / 256));
                                // The destination starts with odd values so that a channel the
                                // kernel fails to write shows up as a mismatch.
                                P dst(1, 2, 3, 4);
                                RunKernel(k, Variant(v), mode, dst, second, src, level, lc);
                                const P want = Expected(Variant(v), mode > 20 ? 0 : mode, s, second,
                                                        src, level, lc);
                                ASSERT_EQ(Show(dst), Show(want))
                                    << "mode " << mode << " variant " << v << " level " << level
                                    << " src " << Show(src) << " second " << Show(second)
                                    << " light " << Show(s.light) << " lc " << Show(lc);
                            }
    }
}

// The cases the definitions single out, with their own numbers.
TEST(SpotLightApply, NamedCases) {
    const std::vector<SInt32> none = Ambient(256, 256);
    const P src = Px(255, 200, 100, 20);

    // Level 0: Default keeps the source, General darkens it by the ambient.
    const std::vector<SInt32> half = Ambient(128, 128);
    SpotLightApply k(Px(255, 255, 0, 0), 256.0f, half.data());
    P d;
    k.Default<ePixelApplyScreen>(d, src, 0);
    EXPECT_EQ(Show(d), Show(src));
    k.General<ePixelApplyScreen>(d, src, 0);
    EXPECT_EQ(Show(d), Show(P(src.alpha, EngineChannel(src.red / 2), EngineChannel(src.green / 2),
                              EngineChannel(src.blue / 2))));

    // A full light channel multiplies without loss.
    k = SpotLightApply(Px(255, 255, 255, 255), 256.0f, none.data());
    k.Default<ePixelApplyMultiply>(d, src, UInt32(kLevel));
    EXPECT_EQ(Show(d), Show(src));

    // Lighter with equal luminance keeps the light.
    k = SpotLightApply(Px(255, 20, 200, 100), 256.0f, none.data());
    k.General<ePixelApplyLighter>(d, Px(255, 20, 200, 100), UInt32(kLevel));
    EXPECT_EQ(Show(d), Show(Px(255, 20, 200, 100)));

    // Normal ignores the apply mix and the second layer.
    k = SpotLightApply(Px(255, 10, 20, 30), 0.0f, none.data());
    k.SecondLayer<ePixelApplyNormal>(Px(255, 250, 250, 250), d, src, UInt32(kLevel));
    EXPECT_EQ(Show(d), Show(Px(255, 10, 20, 30)));

    // Apply mix 128 lands halfway between the light and the blend.
    k = SpotLightApply(Px(255, 200, 200, 200), 128.0f, none.data());
    // On the 8-bit scale the blend gives 100, 200 and 0; halfway to the light's 200 that becomes
    // 150, 200 and 100.
    k.General<ePixelApplyDifference>(d, Px(255, 100, 0, 200), UInt32(kLevel));
    EXPECT_EQ(Show(d), Show(P(EngineChannel(kFull), EngineChannel((C(200) + C(100)) / 2),
                              EngineChannel(C(200)), EngineChannel(C(100)))));

    // A grey light in Hue gives grey at the partner's luminance.
    k = SpotLightApply(Px(255, 90, 90, 90), 256.0f, none.data());
    k.General<ePixelApplyHue>(d, src, UInt32(kLevel));
    // The weighted sum for 200, 100, 20 is 30980, which shifted by 8 gives 121 in the 8-bit build.
    const EngineChannel grey = EngineChannel(Luma(src) >> 8);
    EXPECT_EQ(Show(d), Show(P(EngineChannel(kFull), grey, grey, grey)));
}

TEST(SpotLightApply, VariableLightBrightensAboveFull) {
    const std::vector<SInt32> none = Ambient(256, 256);
    const SpotLightApply k(Px(255, 0, 0, 0), 256.0f, none.data());
    P d;
    // Twice full doubles the light colour, capped.
    k.Variable<ePixelApplyNormal>(d, Px(255, 1, 2, 3), UInt32(2 * kLevel), Px(255, 100, 200, 30));
    EXPECT_EQ(Show(d), Show(P(EngineChannel(kFull), EngineChannel(Cap(2 * C(100))),
                              EngineChannel(kFull), EngineChannel(2 * C(30)))));
#if ZKT_IS_16BIT
    // A full channel times a level of four times full passes 2^32: kept
    // whole, not wrapped.
    k.Variable<ePixelApplyNormal>(d, Px(255, 1, 2, 3), 0x20000, P(0x8000, 0x8000, 0x4000, 0x100));
    // Red is the critical channel: 0x8000 * 0x20000 is exactly 2^32, which would be 0 in 32 bits.
    // Blue stays below the cap, 0x100 times four being 0x400.
    EXPECT_EQ(Show(d), Show(P(0x8000, 0x8000, 0x8000, 0x400)));
    k.VariableSecondLayer<ePixelApplyScreen>(P(0x8000, 0, 0, 0), d, P(0x8000, 0, 0, 0), 0x30000,
                                             P(0x8000, 0x8000, 0x100, 0));
    // The level is six times full, so green grows from 0x100 to 0x600. Over a black partner the
    // Screen blend returns the light unchanged, which leaves the scaled colour visible.
    EXPECT_EQ(Show(d), Show(P(0x8000, 0x8000, 0x600, 0)));
#endif
}

TEST(SpotLightApply, AddAndSubtractEdges) {
    const std::vector<SInt32> none = Ambient(256, 256);
    SpotLightApply k(Px(255, 0, 0, 0), 256.0f, none.data());
    P d;
    // A second layer darker than the source: the signed sum is clamped at 0.
    k.SecondLayer<ePixelApplyAdd>(Px(255, 0, 0, 0), d, Px(255, 200, 200, 200), UInt32(kLevel));
    EXPECT_EQ(Show(d), Show(Px(255, 0, 0, 0)));
    k.VariableSecondLayer<ePixelApplyAdd>(Px(255, 0, 50, 0), d, Px(255, 200, 10, 0), UInt32(kLevel),
                                          Px(255, 0, 250, 0));
    // Red is 200 + (0 + 0 - 200) = 0 and green is 10 + (50 + 250 - 10) = 300, capped at full.
    EXPECT_EQ(Show(d), Show(P(EngineChannel(kFull), 0, EngineChannel(Cap(C(50) + C(250))), 0)));
#if !ZKT_IS_16BIT
    // Light 10 over 20 wraps to 246.
    k = SpotLightApply(Pix32(255, 10, 10, 10), 256.0f, none.data());
    k.Default<ePixelApplySubtract>(d, Pix32(255, 20, 20, 20), 256);
    EXPECT_EQ(Show(d), Show(Pix32(255, 246, 246, 246)));
#endif
    // General Add at a mix of exactly 256 is the sum alone; just below,
    // the mix toward the Normal result changes it.
    k = SpotLightApply(Px(255, 100, 100, 100), 256.0f, none.data());
    k.General<ePixelApplyAdd>(d, Px(255, 100, 100, 100), UInt32(kLevel));
    EXPECT_EQ(d.red, EngineChannel(2 * C(100)));
    k.SetApplyMix(128.0f);
    k.General<ePixelApplyAdd>(d, Px(255, 100, 100, 100), UInt32(kLevel));
    // The sum is 200 and the Normal result is the light's 100, so a mix of 128 lands on 150.
    EXPECT_EQ(d.red, EngineChannel(C(100) + C(100) / 2));
}

TEST(SpotLightApply, MixChannelAmbient) {
    const std::vector<SInt32> a = Ambient(128, 128);
    const SpotLightApply k(Px(255, 0, 0, 0), 256.0f, a.data());
    // b darkened by the ambient plus (a - b) by the level, capped at full.
    EXPECT_EQ(k.MixChannelAmbient(UInt32(C(200)), UInt32(C(100)), long(kLevel / 2)),
              UInt32((C(100) * 128 >> 8) + ((C(200) - C(100)) * (kLevel / 2) >> kSh)));
    // A weight past full mixes as full, a negative one as none.
    P x = Px(255, 200, 100, 0), y = x;
    k.MixPixelsRGBAmbient(&x, Px(128, 0, 0, 0), long(kLevel) * 40);
    // The colours come from the first pixel but the alpha, 128, from the second, even at full
    // weight.
    EXPECT_EQ(Show(x), Show(Px(128, 200, 100, 0)));
    k.MixPixelsRGBAmbient(&y, Px(128, 0, 0, 0), -5);
    EXPECT_EQ(Show(y), Show(Px(128, 0, 0, 0)));
    // An ambient above 256 brightens up to full and no further.
    const std::vector<SInt32> bright = Ambient(512, 512);
    const SpotLightApply up(Px(255, 0, 0, 0), 256.0f, bright.data());
    // At weight 0 only the ambient part remains: 200 * 512 >> 8 is 400, capped at full.
    EXPECT_EQ(up.MixChannelAmbient(UInt32(C(200)), UInt32(C(200)), 0), UInt32(kFull));
}

} // namespace

namespace {

UInt32 Lv(unsigned v256) {
    return UInt32(v256 * (kLevel / 256));
}

TEST(SpotLightApplyRuns, AlphaModesTransparentSourcesAndGelAlpha) {
    const std::vector<SInt32> none = Ambient(256, 256);
    const SpotLightApply k(Px(255, 200, 40, 0), 256.0f, none.data());
    const P src[3] = {Px(200, 10, 20, 30), Px(200, 10, 20, 30), Px(0, 10, 20, 30)};
    P dst[3];
    UInt32 levels[3] = {Lv(300), Lv(100), Lv(0)};
    // Transparency lowers alpha by the level (to 0 at most), Opacity raises
    // it (to full at most); colours stay.
    k.ApplyRunGeneral(ePixelApplyTransparency, src, src + 3, dst, levels);
    EXPECT_EQ(Show(dst[0]), Show(Px(0, 10, 20, 30)));
    // The level is subtracted from alpha directly, so 200 at level 100 leaves 100, while level 300
    // in the first pixel stops at 0.
    EXPECT_EQ(dst[1].alpha, EngineChannel(C(200) - Lv(100)));
    EXPECT_EQ(Show(dst[2]), Show(src[2]));
    k.ApplyRunGeneral(ePixelApplyOpacity, src, src + 3, dst, levels);
    EXPECT_EQ(dst[1].alpha, EngineChannel(kFull));
    EXPECT_EQ(dst[2].alpha, 0);

    // A fully transparent source takes the light colour, unless unlit.
    const P clear[2] = {Px(0, 10, 20, 30), Px(0, 10, 20, 30)};
    // The smallest test level is enough: the light colour is taken whole, not scaled by the level,
    // and alpha stays 0.
    UInt32 some[2] = {Lv(1), 0};
    k.ApplyRunDefault(ePixelApplyMultiply, clear, clear + 2, dst, some);
    EXPECT_EQ(Show(dst[0]), Show(Px(0, 200, 40, 0)));
    EXPECT_EQ(Show(dst[1]), Show(clear[1]));

    // A gel colour of half alpha halves the level before the kernel, and
    // the halved level stays in the row.
    const P gel[1] = {P(EngineChannel(kHalf), EngineChannel(kFull), 0, 0)};
    const P opaque[1] = {Px(255, 0, 0, 0)};
    UInt32 full[1] = {Lv(256)};
    k.ApplyRunFromPixels(ePixelApplyNormal, opaque, opaque + 1, dst, full, gel);
    EXPECT_EQ(full[0], Lv(128));
    // Over black, the halved level leaves half the gel's red: 255 * 128 >> 8 is 127 on the 8-bit
    // scale.
    EXPECT_EQ(dst[0].red, EngineChannel((kFull * Lv(128)) >> kSh));
}

#if !ZKT_IS_16BIT
TEST(SpotLightApplyRuns, PartlyTransparentSourcePulledTowardTheLight) {
    const std::vector<SInt32> none = Ambient(256, 256);
    const SpotLightApply k(Pix32(255, 200, 40, 0), 256.0f, none.data());
    // The plain mix gives (139, 76, 60); alpha 200 at level 100 pulls it
    // toward the light by k = 200 + (100 * 35) / 200 = 217 of 256.
    const Pix32 src[1] = {Pix32(200, 100, 100, 100)};
    Pix32 dst[1];
    const UInt32 levels[1] = {100};
    k.ApplyRunDefault(ePixelApplyNormal, src, src + 1, dst, levels);
    // Red is 200 + ((139 - 200) * 217 >> 8) = 148. The shift rounds down, so -51.7 becomes -52.
    // Alpha keeps the source's 200.
    EXPECT_EQ(Show(dst[0]), Show(Pix32(200, 148, 70, 50)));
}
#endif

} // namespace
