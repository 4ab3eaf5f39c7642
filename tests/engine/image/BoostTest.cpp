#include "image/Boost.h"

#include "TestHost.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;

#if ZKT_IS_16BIT
constexpr long F = 0x8000;
#else
constexpr long F = 255;
#endif

// An 8-bit value at the build's depth.
long At(long v8) {
    return ZKT_IS_16BIT ? long(Channel8To16(UInt8(v8))) : v8;
}
Argb At(const Argb& p) {
    return {At(p[0]), At(p[1]), At(p[2]), At(p[3])};
}

// The curves from their definitions, at the build's scale.
long EqualPowerPositive(long a, long b) {
    return a == b ? a : long(std::floor(std::sqrt((long double)((a * a + b * b) >> 1))));
}
long EqualPowerNegative(long a, long b) {
    return a == b ? a : F - EqualPowerPositive(F - a, F - b);
}
long Bias(long a, long b, long c, long w) {
    if (a == b)
        return a;
    const long e = std::labs(a - c) + w, f = std::labs(b - c) + w;
    return (a * e + b * f) / (e + f);
}
long ScreenAlpha(long q, long p) {
#if ZKT_IS_16BIT
    return F - (((F - q) * (F - p)) >> 15);
#else
    return 255 - ((((255 - q) * (255 - p)) * 32897) >> 23);
#endif
}
long HalfWay(long p, long q) {
    return p + (((q - p) * 128) >> 8);
}

EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// A one-row image per pixel list.
std::unique_ptr<PixWorld> Row(const std::vector<Argb>& px) {
    auto w = std::make_unique<PixWorld>(SInt32(px.size()), 1);
    for (size_t i = 0; i < px.size(); ++i)
        w->LineStart(0)[i] = Px(px[i]);
    return w;
}
std::vector<Argb> Pixels(const PixWorld& w, SInt32 row = 0) {
    std::vector<Argb> out;
    for (SInt32 x = 0; x < w.Width(); ++x)
        out.push_back(Ch(w.LineStart(row)[x]));
    return out;
}

// The curve line rule of one pixel: first p, second q.
template <class Curve> Argb CurvePixel(const Argb& p, const Argb& q, Curve curve) {
    if (q[0] == 0)
        return p;
    if (p[0] == 0)
        return q;
    return {ScreenAlpha(q[0], p[0]), curve(q[1], p[1]), curve(q[2], p[2]), curve(q[3], p[3])};
}
Argb HalfPixel(const Argb& p, const Argb& q) {
    return {ScreenAlpha(q[0], p[0]), HalfWay(p[1], q[1]), HalfWay(p[2], q[2]), HalfWay(p[3], q[3])};
}

// Mixed pairs, transparent pixels on either side and both.
const std::vector<Argb> kFirst = {At({255, 0, 100, 255}), At({200, 10, 250, 30}), At({0, 9, 8, 7}),
                                  At({255, 40, 40, 40}),  At({100, 60, 0, 200}),  At({0, 1, 2, 3})};
const std::vector<Argb> kSecond = {At({255, 255, 200, 0}),  At({128, 90, 20, 30}),
                                   At({77, 200, 100, 50}),  At({0, 1, 2, 3}),
                                   At({255, 61, 255, 100}), At({0, 50, 60, 70})};

std::vector<Argb> RenderPair(Boost& boost) {
    auto a = Row(kFirst), b = Row(kSecond), t = Row(std::vector<Argb>(kFirst.size()));
    EXPECT_FALSE(boost.Render(*a, *b, *t));
    return Pixels(*t);
}

} // namespace

// The numbers of the curves' definitions at 8 bits; the 16-bit build
// computes the same curves at full scale on the values scaled up.
TEST(Boost, ExponentialCurve) {
    const BoostExponential expo1(ePixelApplyBoostExponential1), expo2(ePixelApplyBoostExponential2);
    ASSERT_TRUE(expo1.HasExpLookupTable());
    struct Case {
        const Boost& boost;
        long a, b, expected8;
    };
    const Case cases[] = {
        {expo1, 0, 255, 254}, // 51 / 0.2f is 254.9999962
        {expo1, 255, 0, 254}, {expo1, 100, 200, 199},
        {expo1, 77, 77, 77},  {expo2, 100, 200, 201}, // (6 + ln(1 + e^-3)) / 0.03
        {expo2, 0, 255, 255},                         // 255.016, kept at full scale
    };
    for (const Case& c : cases) {
        const long got = c.boost.BoostChannelExponential(CV(At(c.a)), CV(At(c.b)));
        if (ZKT_IS_16BIT) {
            // Within one 8-bit step of the 8-bit result, scaled.
            EXPECT_GE(got, At(c.expected8) - 1) << c.a << " " << c.b;
            EXPECT_LE(got, At(c.expected8) + 129) << c.a << " " << c.b;
        } else {
            EXPECT_EQ(got, c.expected8) << c.a << " " << c.b;
        }
    }
    // A soft maximum: at most one step below the exact curve, never above.
    for (long a = 0; a <= F; a += F / 17)
        for (long b = 0; b <= F; b += F / 23) {
            const long double k = (long double)(0.2f) * 255.0L / (long double)F;
            const long double exact =
                std::log(std::exp((long double)a * k) + std::exp((long double)b * k)) / k;
            const long got = expo1.BoostChannelExponential(CV(a), CV(b));
            if (a == b) {
                EXPECT_EQ(got, a);
                continue;
            }
            EXPECT_LE(got, std::min<long double>(std::floor(exact), F)) << a << " " << b;
            EXPECT_GE(got, std::min<long double>(std::floor(exact), F) - 1) << a << " " << b;
        }
}

TEST(Boost, EqualPowerAndBiasCurves) {
    const BoostEqualPowerPositive positive;
    const BoostEqualPowerNegative negative;
    const BoostBias bias;
    EXPECT_EQ(positive.BoostChannelEqualPowerPositive(At(0), At(255)), ZKT_IS_16BIT ? 23170 : 180);
    EXPECT_EQ(negative.BoostChannelEqualPowerNegative(At(0), At(255)), ZKT_IS_16BIT ? 9598 : 75);
    EXPECT_EQ(bias.BoostChannelBias(100, 200), 166);
    for (long a = 0; a <= F; a += F / 51)
        for (long b = 0; b <= F; b += F / 37) {
            EXPECT_EQ(positive.BoostChannelEqualPowerPositive(a, b), EqualPowerPositive(a, b));
            EXPECT_EQ(negative.BoostChannelEqualPowerNegative(a, b), EqualPowerNegative(a, b));
            EXPECT_EQ(bias.BoostChannelBias(a, b), Bias(a, b, 0, 0));
        }
#if ZKT_IS_16BIT
    // On 8-bit values scaled up, within one 8-bit step of the 8-bit table.
    for (long a = 0; a < 256; a += 3)
        for (long b = 0; b < 256; b += 5) {
            const long got = positive.BoostChannelEqualPowerPositive(At(a), At(b));
            const long table = long(std::floor(std::sqrt(double((a * a + b * b) >> 1))));
            EXPECT_GE(got, At(table) - 1);
            EXPECT_LE(got, At(table) + 129);
        }
#endif
}

// Every curve's line rule, the 50/50 line, and what the mode constructor
// mixes back toward the second image.
TEST(Boost, RenderModesAndAmount) {
    struct Case {
        PixelApplyMode mode;
        long (*curve)(long, long);
    };
    const Case cases[] = {
        {ePixelApplyBoostEqualPowerPositive, EqualPowerPositive},
        {ePixelApplyBoostEqualPowerNegative, EqualPowerNegative},
        {ePixelApplyBoostEqualPowerBias1, [](long a, long b) { return Bias(a, b, 0, 0); }},
    };
    for (const Case& k : cases)
        for (float amount : {256.0f, 0.0f, 100.7f}) {
            Boost boost(k.mode, amount);
            EXPECT_FALSE(boost.GetMixBackAlpha());
            const long m = long(256.0f - amount); // truncated: 155
            const auto got = RenderPair(boost);
            for (size_t i = 0; i < kFirst.size(); ++i) {
                Argb e = CurvePixel(kFirst[i], kSecond[i], k.curve);
                for (int ch = 1; ch < 4; ++ch) // colour only toward the second image
                    e[ch] = e[ch] + (((kSecond[i][ch] - e[ch]) * m) >> 8);
                EXPECT_EQ(got[i], e) << k.mode << " " << amount << " pixel " << i;
            }
        }
    // Exponential with amount 0: the second image's colours, screened alpha.
    Boost expo(ePixelApplyBoostExponential2, 0.0f);
    const auto got = RenderPair(expo);
    for (size_t i = 0; i < kFirst.size(); ++i) {
        const Argb screened = CurvePixel(kFirst[i], kSecond[i], [](long, long) { return 0L; });
        EXPECT_EQ(got[i][0], screened[0]);
        for (int ch = 1; ch < 4; ++ch)
            EXPECT_EQ(got[i][ch], kSecond[i][ch]) << i;
    }
}

// The block: curve against the 50/50 average by the boost mix, the 50/50
// average alone, and a negative mix back toward the first image.
TEST(Boost, RenderBoostMixAndMixBack) {
    struct Case {
        BoostMode mode;
        SInt32 boostMix, mixBack;
    };
    const Case cases[] = {{eBoostModeEqualPowerPositve, 128, 0},
                          {eBoostModeEqualPowerPositve, 0, -64},
                          {eBoostModeBias, 200, -256},
                          {eBoostModeOff, 17, 90},
                          {eBoostModeOff, 256, 0}};
    for (const Case& k : cases) {
        BoostDataBlock data;
        data.fBoostMode = k.mode;
        data.fBoostMix = k.boostMix;
        data.fMixBack = k.mixBack;
        data.fOffset = 0;
        data.fBiasMinWeight = 0;
        Boost boost(&data);
        const auto got = RenderPair(boost);
        for (size_t i = 0; i < kFirst.size(); ++i) {
            const Argb &p = kFirst[i], &q = kSecond[i];
            Argb e;
            if (k.mode == eBoostModeOff) {
                e = HalfPixel(p, q);
            } else {
                e = CurvePixel(p, q,
                               k.mode == eBoostModeBias
                                   ? +[](long a, long b) { return Bias(a, b, 0, 0); }
                                   : EqualPowerPositive);
                const Argb half = HalfPixel(p, q);
                for (int ch = 1; ch < 4; ++ch)
                    e[ch] = half[ch] + (((e[ch] - half[ch]) * k.boostMix) >> 8);
            }
            const Argb& toward = k.mixBack > 0 ? q : p;
            const long m = std::labs(k.mixBack);
            for (int ch = 1; ch < 4; ++ch)
                e[ch] = e[ch] + (((toward[ch] - e[ch]) * m) >> 8);
            EXPECT_EQ(got[i], e) << k.mode << " " << k.boostMix << " " << k.mixBack << " " << i;
        }
    }
}

// The host form mixes back all four channels and clamps beyond 256; a
// stop asked between rows ends the render.
TEST(Boost, HostFormMixBackAlphaAndAbort) {
    BoostDataBlock data;
    data.fBoostMode = eBoostModeEqualPowerNegative;
    data.fMixBack = -300;
    TestHost host;
    Boost boost(&host, data, nullptr, 0);
    EXPECT_TRUE(boost.GetMixBackAlpha());
    const auto got = RenderPair(boost);
    for (size_t i = 0; i < kFirst.size(); ++i) {
        const Argb &p = kFirst[i], &q = kSecond[i];
        Argb e = CurvePixel(p, q, EqualPowerNegative);
        for (int ch = 0; ch < 4; ++ch)
            e[ch] = std::min(F, std::max(0L, e[ch] + (((p[ch] - e[ch]) * 300) >> 8)));
        EXPECT_EQ(got[i], e) << i;
    }

    const Argb grey = At({255, 128, 128, 128}), marker = At({255, 1, 2, 3});
    PixWorld a(2, 3), b(2, 3), t(2, 3);
    a.Fill(Px(grey));
    b.Fill(Px(grey));
    t.Fill(Px(marker));
    TestHost stopper;
    stopper.fProgressAnswers = {false, true};
    Boost stopped(&stopper, data, nullptr, 0);
    EXPECT_TRUE(stopped.Render(a, b, t));
    EXPECT_EQ(stopper.fProgressCalls.size(), 2u);
    EXPECT_EQ(Pixels(t, 1)[1], grey);
    EXPECT_EQ(Pixels(t, 2)[0], marker);
}

// The output may be the second image; sizes that differ keep to the area
// all three share; a curve past the menu is refused.
TEST(Boost, RenderInPlaceSizesAndBadMode) {
    BoostDataBlock data;
    data.fBoostMode = eBoostModeBias;
    data.fBoostMix = 100;
    data.fMixBack = 50;
    Boost separate(&data);
    const auto expected = RenderPair(separate);
    auto a = Row(kFirst), b = Row(kSecond);
    Boost inPlace(&data);
    EXPECT_FALSE(inPlace.Render(*a, *b, *b));
    EXPECT_EQ(Pixels(*b), expected);

    auto narrow = Row({kFirst[0], kFirst[1]});
    auto wide = Row(std::vector<Argb>(kFirst.size(), At({255, 9, 9, 9})));
    Boost sized(&data);
    EXPECT_FALSE(sized.Render(*narrow, *Row(kSecond), *wide));
    const auto got = Pixels(*wide);
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
    EXPECT_EQ(got[2], At({255, 9, 9, 9}));

    data.fBoostMode = BoostMode(5);
    Boost bad(&data);
    try {
        bad.Render(*a, *b, *wide);
        ADD_FAILURE() << "no error";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

// Weights that a negative minimum cancels, and exponentials past the
// float range, stay within the channel.
TEST(Boost, CurvesAtTheirLimits) {
    BoostDataBlock data;
    data.fBoostMode = eBoostModeBias;
    data.fOffset = 0;
    data.fBiasMinWeight = -50;
    auto p = Row({At({255, 20, 0, 255})}), q = Row({At({255, 80, 255, 0})});
    auto t = Row({Argb{}});
    Boost bias(&data);
    EXPECT_FALSE(bias.Render(*p, *q, *t));
    const Argb got = Pixels(*t)[0];
    for (int ch = 1; ch < 4; ++ch) {
        EXPECT_GE(got[ch], 0);
        EXPECT_LE(got[ch], F);
    }
    data.fBoostMode = eBoostModeExponential;
    data.fExponent = 40.0f;
    Boost expo(&data);
    EXPECT_FALSE(expo.Render(*p, *q, *t));
    // The table's exponentials overflow to infinity: full scale.
    EXPECT_EQ(Pixels(*t)[0], (Argb{F, F, F, F}));
}
