/*
 * Checks the integer arithmetic that turns weighted sums of pixels into channels, one stage at a
 * time. A kernel's taps give a sum, which serves as the divisor; the divisor becomes a factor, a
 * rounding term and a shift; accumulators build the totals, and mixers divide them back into a
 * pixel. Expected values are worked out separately, largely in 64 bits, and compared exactly. The
 * constants and the channel conversion differ between the 8-bit and 16-bit builds, so the tests
 * state values on the sums' scale and convert them at the end.
 */
#include "render/filters/Convolution.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr int kBits = 10;
// Sums count full scale as 1024 while a stored channel counts it as 0x8000, so one step of a sum
// is 32 in the channel.
constexpr int64_t kSumFull = 1024;
constexpr int64_t kChannelFull = 0x8000;
int64_t ToChannel(int64_t v) {
    return (v < 0 ? 0 : v > kSumFull ? kSumFull : v) * 32;
}
#else
constexpr int kBits = 8;
constexpr int64_t kSumFull = 255;
constexpr int64_t kChannelFull = 255;
// Keeps the low byte without clamping, so 256 would give 0. One partial-alpha case relies on this:
// 20000000 / 70000 = 285 is expected as 29.
int64_t ToChannel(int64_t v) {
    return v & 0xFF;
}
#endif
using CV = EngineChannel;
using Argb = std::array<int64_t, 4>;
// Widens the channels to plain integers so that a whole pixel is compared at once and prints as
// numbers.
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// Sets the taps and length alone; sum, centre and the sign flag stay stale until
// ComputeDerivedValues is called.
void SetTaps(ConvolutionKernel& k, const std::vector<SInt32>& taps) {
    for (size_t i = 0; i < taps.size(); ++i)
        k.elements[i] = taps[i];
    k.length = SInt32(taps.size());
}

// Reaches the normalisation and the mixers.
class Probe : public Convolution {
public:
    // The divisor and the wide flag must be set before ComputeInsideFactor, which derives the
    // factor, rounding term and shift from them.
    Probe(UInt32 divisor, bool wide, int bits = kBits) {
        fDivisor = divisor;
        fWide = wide;
        ComputeInsideFactor(0, bits);
    }
    using Convolution::MixBetterAlpha;
    using Convolution::MixColorsBetterAlpha;
    using Convolution::MixColorsOpaque;
    using Convolution::MixPositiveEdgePixelBetterAlpha;
    using Convolution::MixPositivePixel;
    using Convolution::MixPositivePixelBetterAlpha;
    using Convolution::MixSignedPixel;
    UInt32 Factor() const { return fFactor; }
    SInt32 Rounding() const { return fRounding; }
    SInt32 Shift() const { return fShift; }
    bool UseFactor() const { return fUseFactor != 0; }
};

// The normalisation as the formulas give it, in 64 bits.
struct Norm {
    int64_t factor, rounding, shift;
    bool use;
};
// For a sum of v x divisor, the truncated factor loses v x remainder, and a rounding term of
// remainder x 2^bits covers that for every v up to 2^bits. The factor is usable while the term
// stays below 2^shift; otherwise it would add a whole unit by itself. Divisor 7 at 8 bits: factor
// 1198372, remainder 4, term 1024, usable. Divisor 50000: factor 167, remainder 38608, and the
// term passes 2^23.
Norm Expected(int64_t divisor, bool wide, int bits) {
    Norm n;
    n.shift = wide ? 31 - bits : 16;
    const int64_t p = int64_t(1) << n.shift;
    n.factor = p / divisor;
    n.rounding = (p - n.factor * divisor) * (n.shift == 8 ? 255 : (int64_t(1) << bits));
    n.use = n.rounding <= p - 1;
    return n;
}

} // namespace

TEST(ConvolutionKernel, DerivedValuesMakeTheSumNonNegative) {
    struct Case {
        std::vector<SInt32> taps, after;
        SInt32 sum, absolute, centre;
        UInt8 positive;
    };
    // A negative sum flips every tap: 1, -5, 1, 1 adds up to -2, so it becomes -1, 5, -1, -1 with
    // sum 2. The absolute sum is unaffected, the sign flag describes the taps after the flip, and
    // an even length takes the lower middle, (4 - 1) / 2 = 1.
    const Case cases[] = {
        {{-1, -2, -1}, {1, 2, 1}, 4, 4, 1, 1},
        {{3, -1, 3}, {3, -1, 3}, 5, 7, 1, 0},
        {{1, -5, 1, 1}, {-1, 5, -1, -1}, 2, 8, 1, 0},
        {{7}, {7}, 7, 7, 0, 1},
    };
    for (const Case& c : cases) {
        ConvolutionKernel k;
        SetTaps(k, c.taps);
        k.ComputeDerivedValues();
        EXPECT_EQ(c.after, std::vector<SInt32>(k.elements, k.elements + k.length));
        EXPECT_EQ(c.sum, k.sum);
        EXPECT_EQ(c.absolute, k.absoluteSum);
        EXPECT_EQ(c.centre, k.centre);
        EXPECT_EQ(c.positive, k.allPositive);
    }
    // A kernel without taps must give zero for its sum and for any lookup, rather than read an
    // element.
    ConvolutionKernel empty;
    empty.ComputeDerivedValues();
    EXPECT_EQ(0, empty.sum);
    EXPECT_EQ(0, empty.InterpolatedElement(0.0f));
}

TEST(ConvolutionKernel, InterpolatedElementIsAPolylineThatFallsToZero) {
    ConvolutionKernel k;
    SetTaps(k, {10, 20, 30});
    // Outside the taps the curve falls to zero over one step: -0.5 is halfway from 0 to 10, and
    // 2.5 halfway from 30 to 0. Position 1.25 gives 22.5, truncated to 22.
    const std::pair<float, SInt32> cases[] = {{-1.5f, 0}, {-1.0f, 0},  {-0.5f, 5}, {0.0f, 10},
                                              {0.5f, 15}, {1.25f, 22}, {2.0f, 30}, {2.5f, 15},
                                              {3.0f, 0},  {3.5f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, k.InterpolatedElement(c.first)) << c.first;
}

TEST(Convolution, InsideFactorFollowsTheDivisorAndTheWideFlag) {
    struct Case {
        UInt32 divisor;
        bool wide;
        int bits;
    };
    const Case cases[] = {{1, true, 8},      {3, true, 8},     {7, true, 8},      {255, true, 8},
                          {1000, true, 8},   {50000, true, 8}, {3, false, 8},     {9, false, 8},
                          {3, true, 10},     {7, true, 10},    {40000, true, 10}, {5, true, 16},
                          {399900, true, 8}, {9, true, 23}};
    for (const Case& c : cases) {
        const Probe p(c.divisor, c.wide, c.bits);
        const Norm n = Expected(c.divisor, c.wide, c.bits);
        EXPECT_EQ(n.shift, p.Shift()) << c.divisor;
        EXPECT_EQ(n.factor, p.Factor()) << c.divisor;
        EXPECT_EQ(n.use, p.UseFactor()) << c.divisor << " " << c.bits;
        // When the factor is rejected, the mixers divide directly, so the rounding term has no
        // part in the result and is not compared.
        if (n.use) {
            EXPECT_EQ(n.rounding, p.Rounding()) << c.divisor;
        }
    }
    // The figures of the examples.
    EXPECT_EQ(8388608 / 3, Probe(3, true, 8).Factor());
    EXPECT_EQ(512, Probe(3, true, 8).Rounding());
    EXPECT_EQ(1024, Probe(7, true, 8).Rounding());
    EXPECT_TRUE(Probe(7, true, 8).UseFactor());
    EXPECT_FALSE(Probe(50000, true, 8).UseFactor());
}

TEST(Convolution, HelpersOfThePasses) {
    SInt32 v = 0;
    // Zero is replaced by 1 in place. A negative divisor keeps its sign in the variable, but its
    // magnitude is returned.
    MakeDivisorNonZero(&v);
    EXPECT_EQ(1, v);
    v = -3;
    EXPECT_EQ(3, MakeDivisorNonZero(&v));
    EXPECT_EQ(-3, v);

    Pix128 sums[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}};
    // A count of 0 must touch nothing, and a count of 2 must stop before the third entry.
    ClearPix128Array(sums, 0);
    EXPECT_EQ(1, sums[0].alpha);
    ClearPix128Array(sums, 2);
    EXPECT_EQ(0, sums[1].blue);
    EXPECT_EQ(9, sums[2].alpha);

    SInt32 table[257];
    // An entry is 256 + d + d cubed, where d is the amount times the distance from the middle
    // index, held between 1 and 512. Amount 0 makes a flat 256.
    MakeCubicCurveTable(0.0f, 128, 257, table);
    EXPECT_EQ(256, table[0]);
    EXPECT_EQ(256, table[256]);
    MakeCubicCurveTable(1.0f, 10, 257, table);
    EXPECT_EQ(1, table[0]);   // 256 - 10 - 1000
    EXPECT_EQ(254, table[9]); // 256 - 1 - 1
    EXPECT_EQ(256, table[10]);
    EXPECT_EQ(266, table[12]); // 256 + 2 + 8
    EXPECT_EQ(512, table[256]);
    // With amount 0.5, entry 1 has d = 0.5, adding 0.5 + 0.125; entry 2 has d = 1, adding 1 + 1.
    MakeCubicCurveTable(0.5f, 0, 4, table);
    EXPECT_EQ(256, table[1]); // 256.625 truncated
    EXPECT_EQ(258, table[2]);
}

TEST(ConvolutionMixers, AccumulationRules) {
    const CV full = CV(kChannelFull);
    // An opaque pixel adds w x channel exactly.
    const EnginePixel opaque(full, CV(ToChannel(200)), CV(ToChannel(17)), 0);
    Pix128 s{};
    AccumulateAlphaWeighted(s, opaque, 3);
    EXPECT_EQ(3 * kSumFull, s.alpha);
    EXPECT_EQ(3 * 200, s.red);
    EXPECT_EQ(3 * 17, s.green);
    UPix96 u;
    AccumulateOpaque(u, opaque, 5);
    EXPECT_EQ(1000u, u.red);
    EXPECT_EQ(0u, u.blue);
    // Alpha 0 adds nothing to the colours in either rule.
    const EnginePixel clear(0, full, full, full);
    Pix128 z{};
    AccumulateAlphaWeighted(z, clear, 7);
    EXPECT_EQ(0, z.alpha + z.red + z.green + z.blue);
    const convolution::Totals t = AlphaWeightedValue(clear);
    EXPECT_EQ(0, t.alpha + t.red + t.green + t.blue);
    // A half-covered pixel: premultiplied by alpha over full scale.
    const EnginePixel half(CV(ToChannel(100)), CV(ToChannel(200)), 0, 0);
    const convolution::Totals h = AlphaWeightedValue(half);
    EXPECT_EQ(100, h.alpha);
#if ZKT_IS_16BIT
    EXPECT_EQ((200 * 100) >> 10, h.red);
#else
    // Multiplying by 32897 and shifting by 23 divides by 255: 20000 / 255 is 78 after truncation.
    EXPECT_EQ((200 * 100 * 32897) >> 23, h.red);
#endif
    Pix128 w{};
    // The weight goes in before the truncation. In 16 bits, 200 x 200 >> 10 is 39, while doubling
    // the single value of 19 would give 38.
    AccumulateAlphaWeighted(w, half, 2);
    EXPECT_EQ(200, w.alpha);
#if ZKT_IS_16BIT
    EXPECT_EQ((200 * 200) >> 10, w.red);
#else
    EXPECT_EQ((200 * 257 * 200) >> 16, w.red);
#endif
}

TEST(ConvolutionMixers, BetterAlphaMixers) {
    // Divisor 1 makes the normalisation exact, so these checks show the alpha rules alone.
    const Probe one(1, true);
    const CV full = CV(kChannelFull);
    EnginePixel out(1, 2, 3, 4);
    // No alpha: transparent whatever the colours.
    one.MixPositivePixelBetterAlpha(Pix128{0, 500, 600, 700}, out);
    EXPECT_EQ(Ch(EnginePixel(0, 0, 0, 0)), Ch(out));
    out = EnginePixel(1, 2, 3, 4);
    one.MixPositiveEdgePixelBetterAlpha(Pix128{0, 5, 6, 7}, out, 1, 0);
    EXPECT_EQ(Ch(EnginePixel(0, 0, 0, 0)), Ch(out));
    // A weight-1 kernel gives an opaque pixel back.
    one.MixPositivePixelBetterAlpha(Pix128{SInt32(kSumFull), 12, 200, 0}, out);
    EXPECT_EQ(Ch(EnginePixel(full, CV(ToChannel(12)), CV(ToChannel(200)), 0)), Ch(out));
    out = EnginePixel();
    // These sums carry no alpha, so the mixer must write full alpha itself.
    UPix96 u;
    u.red = 9;
    u.green = 99;
    u.blue = SInt32(kSumFull);
    one.MixPositivePixel(u, out);
    EXPECT_EQ(Ch(EnginePixel(full, CV(ToChannel(9)), CV(ToChannel(99)), full)), Ch(out));

    // Partial alpha: alpha by the factor, colour out of the premultiplied
    // sums; past 2^24 the sums lose their low 8 bits first.
    struct Case {
        UInt32 divisor;
        int64_t a, r, g, b;
    };
    const Case cases[] = {{4, 300, 100, 50, 0},
                          {7, 5 * kSumFull, 4 * kSumFull, 0, 999},
                          {70000, 20000000, 19999999, 123456, 16777215},
                          {100000, int64_t(kSumFull) * 99000, int64_t(kSumFull) * 50000, 300, 0}};
    for (const Case& c : cases) {
        const Probe p(c.divisor, true);
        const Norm n = Expected(c.divisor, true, kBits);
        const Pix128 s{SInt32(c.a), SInt32(c.r), SInt32(c.g), SInt32(c.b)};
        p.MixPositivePixelBetterAlpha(s, out);
        // Alpha is the total over the divisor, through the factor where it is usable: 300 / 4 =
        // 75.
        const int64_t alpha = n.use ? (c.a * n.factor + n.rounding) >> n.shift : c.a / c.divisor;
        EXPECT_EQ(ToChannel(alpha), out.alpha) << c.divisor;
        // Confirms that the case really is partial alpha, which is what the colour formulas below
        // describe.
        ASSERT_NE(kChannelFull, ToChannel(alpha));
        // The colour and alpha totals carry the same kernel weight, so their ratio needs no
        // divisor: 100 x 255 / 300 = 85. Shifting both by 8 keeps that ratio nearly unchanged
        // while making the product smaller.
        const int sh = c.a >= (1 << 24) ? 8 : 0;
        EXPECT_EQ(ToChannel((c.r >> sh) * kSumFull / (c.a >> sh)), out.red) << c.divisor;
        EXPECT_EQ(ToChannel((c.g >> sh) * kSumFull / (c.a >> sh)), out.green) << c.divisor;
        EXPECT_EQ(ToChannel((c.b >> sh) * kSumFull / (c.a >> sh)), out.blue) << c.divisor;
        EXPECT_LE(int64_t(out.red), kChannelFull);
        // The colours-only form must give the same colours and leave the existing alpha, here 7,
        // alone.
        EnginePixel colours(7, 0, 0, 0);
        p.MixColorsBetterAlpha(s, colours);
        EXPECT_EQ(7, colours.alpha);
        EXPECT_EQ(out.green, colours.green);
    }
    // The edge form takes its own factor and rounding term.
    const Probe seven(7, true);
    // Stands for an edge where taps worth 5 of the kernel's 7 lie inside. In 8 bits, 1275 x
    // 1677721 + 768 just reaches 255 x 2^23; without the rounding term alpha would be 254, and
    // with the kernel's own divisor 182.
    const Norm five = Expected(5, true, kBits);
    seven.MixPositiveEdgePixelBetterAlpha(Pix128{SInt32(5 * kSumFull), SInt32(5 * 3), 0, 0}, out,
                                          SInt32(five.factor), SInt32(five.rounding));
    EXPECT_EQ(Ch(EnginePixel(full, CV(ToChannel(3)), 0, 0)), Ch(out));
}

TEST(ConvolutionMixers, PlainAndSignedMixers) {
    const Probe p(9, true);
    const Norm n = Expected(9, true, kBits);
    EnginePixel out(5, 0, 0, 0);
    // Red is 1808, one short of 9 x 201, so it must truncate to 200; the rounding term may not
    // lift it to the next value.
    const Pix128 s{SInt32(9 * 100), SInt32(9 * 200 + 8), 17, 0};
    p.MixPositivePixel(s, out);
    auto f = [&](int64_t v) { return ToChannel((v * n.factor + n.rounding) >> n.shift); };
    EXPECT_EQ(Ch(EnginePixel(CV(f(900)), CV(f(1808)), CV(f(17)), 0)), Ch(out));
    out.alpha = 5;
    p.MixColorsOpaque(s, out);
    EXPECT_EQ(5, out.alpha);
    EXPECT_EQ(f(1808), out.red);

    // Negative taps: clamped, never wrapped; alpha full.
    const Probe sharp(1, false);
    ASSERT_EQ(16, sharp.Shift());
    sharp.MixSignedPixel(Pix128{0, -40, SInt32(kSumFull + 1), 77}, out);
    EXPECT_EQ(Ch(EnginePixel(CV(kChannelFull), 0, CV(kChannelFull), CV(ToChannel(77)))), Ch(out));
    // A thousand times full scale, multiplied by the factor 65536, exceeds 32 bits, so this shows
    // that the clamp holds even there.
    sharp.MixSignedPixel(Pix128{0, SInt32(1000 * kSumFull), SInt32(kSumFull), 0}, out);
    EXPECT_EQ(kChannelFull, out.red);
    EXPECT_EQ(kChannelFull, out.green);
}

// The translucent mix's colours are each total times full scale over the
// alpha total (a 32-bit product for totals below 2^22), truncated, whatever
// the size of the totals; totals of 2^24 and up lose eight bits first.
TEST(Convolution, BetterAlphaColoursAreTruncatedQuotients) {
    // The fixed seed repeats the same totals on every run. Drawing the bit count first spreads
    // them over every size, so totals on both sides of 2^22 and 2^24 occur.
    std::mt19937 gen(6566);
    std::uniform_int_distribution<int> bits(0, 26);
    auto value = [&](int top) {
        return int64_t(std::uniform_int_distribution<int64_t>(0, (int64_t(1) << top) - 1)(gen));
    };
    // A divisor that keeps every alpha below full scale.
    const convolution::Scale scale{0, 0, UInt32(1) << 30, false, 0};
    for (int i = 0; i < 20000; ++i) {
        convolution::Totals t;
        // A draw of 0 bits gives 0, and alpha is the divisor of the colours, so it is raised to 1.
        t.alpha = std::max<int64_t>(value(bits(gen)), 1);
        const int top = std::min(bits(gen), 30);
        t.red = value(top);
        // Every seventh total equals alpha, where the quotient must be exactly full scale; every
        // fifth blue is zero.
        t.green = i % 7 == 0 ? t.alpha : value(top);
        t.blue = i % 5 == 0 ? 0 : value(top);
        EnginePixel out;
        Probe::MixBetterAlpha(t, scale, out);
        convolution::Totals u = t;
        if (u.alpha >= (int64_t(1) << 24)) {
            u.alpha >>= 8;
            u.red >>= 8;
            u.green >>= 8;
            u.blue >>= 8;
        }
        auto want = [&](int64_t c) {
            // Below 2^22 a product with a full scale of up to 1024 fits in 32 unsigned bits;
            // larger totals take the 64-bit form. Both give the same truncated quotient.
            if (c < (int64_t(1) << 22))
                return convolution::Channel((UInt32(c) * UInt32(convolution::kFull)) /
                                            UInt32(u.alpha));
            return convolution::Channel(c * convolution::kFull / u.alpha);
        };
        ASSERT_EQ(want(u.red), out.red) << t.red << " / " << t.alpha;
        ASSERT_EQ(want(u.green), out.green) << t.green << " / " << t.alpha;
        ASSERT_EQ(want(u.blue), out.blue) << t.blue << " / " << t.alpha;
    }
}
