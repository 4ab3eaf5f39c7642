// The ray and star gradient records: stop positions in 2.30, stop colours,
// the split radial bands, respacing, ray colour intensity, colour orders
// and the trace text.
#include "render/lightrays/GradientTextures.h"

#include "PixelGrids.h"
#include "jobs/LensFlareTestParms.h"
#include "render/paths/TextureUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

namespace {

using Channel = EngineChannel;
// One in 2.30 is 1 << 30. The signed format reaches just below 2, so positions past the radius,
// such as the middle 0x60000000 (1.5) expected below, still fit.
constexpr Fract kOne = 0x40000000;

// Texture owns its record and frees it through DisposeTexture instead of delete, also when a
// failed ASSERT leaves a test early.
struct Disposer {
    void operator()(TFixedTexture* t) const { DisposeTexture(t); }
};
using Texture = std::unique_ptr<TFixedTexture, Disposer>;

// Alpha comes first. Taking ints lets callers pass expressions such as kFull / 2, which are cast
// to the channel type of the build.
EnginePixel Rgb(int a, int r, int g, int b) {
    return EnginePixel(Channel(a), Channel(r), Channel(g), Channel(b));
}

struct Stop {
    Fract ramp, middle;
    Argb color;
};
// Returns copies, so a list taken before a record is changed keeps the old positions for
// comparison.
std::vector<Stop> Stops(const TFixedTexture* t) {
    std::vector<Stop> out;
    const TGradientStop* s = TextureStops(t);
    for (SInt32 i = 0; i < *TextureStopCount(t); ++i) {
        const TGradientStop stop = s[i];
        out.push_back({stop.position, stop.middle, Channels(UnpackStopColor(stop.color))});
    }
    return out;
}

// x in 2.30: plus a half, truncated toward zero.
Fract Fr(double x) {
    // Rounds to nearest only for x >= 0. The negative p of -0.5 used below is -536870912 units,
    // and adding the half before truncation gives -536870911, one unit higher.
    return Fract(std::trunc(x * 1073741824.0 + 0.5));
}
Argb Clear(Argb c) {
    c[0] = 0;
    return c;
}
// 180 / 256 is about 0.7. An alpha of 255 becomes 45900 >> 8 = 179, and 0x8000 becomes 23040.
Argb Seventy(Argb c) {
    c[0] = (c[0] * 180) >> 8;
    return c;
}

// The two colours differ in red, green and blue, with one channel falling and one rising from
// inside to outside, so swapped colours or a wrong rounding direction show up.
const EnginePixel kInside = Rgb(kFull, kFull, kFull / 2, 0);
const EnginePixel kOutside = Rgb(kFull, 0, kFull / 4, kFull);

TEST(GradientTextures, EvenlySpacedStops) {
    const FixedPoint centre{3 << 16, 5 << 16};
    const EnginePixel c[4] = {Rgb(kFull, 1, 2, 3), Rgb(kFull, 4, 5, 6), Rgb(0, 7, 8, 9),
                              Rgb(kFull / 2, 10, 11, 12)};
    // Ramps are multiples of 1 / (count - 1) and each middle lies half a step further on, even
    // after the last stop. The step is truncated before it is multiplied: for four stops it is
    // 0x15555555, so the last ramp is 0x3FFFFFFF, one unit short of kOne.
    struct Case {
        int count;
        std::vector<Fract> ramps, middles;
    } const cases[] = {
        {2, {0, kOne}, {0x20000000, 0x60000000}},
        {3, {0, 0x20000000, kOne}, {0x10000000, 0x30000000, 0x50000000}},
        {4,
         {0, 0x15555555, 0x2AAAAAAA, 0x3FFFFFFF},
         {0x0AAAAAAA, 0x1FFFFFFF, 0x35555554, 0x4AAAAAA9}},
        {1, {0}, {0}}, // one stop, no division by zero
        {0, {}, {}},
    };
    for (const Case& k : cases) {
        Texture radial(CreateRadialGradient(&centre, 7 << 16, k.count, c));
        Texture pen(CreatePenGradient(k.count, c));
        ASSERT_EQ(kRadialTexture, radial->kind);
        ASSERT_EQ(kPenTexture, pen->kind);
        // Both kinds go through the same checks, since they must hold equal stops although their
        // headers differ.
        for (const TFixedTexture* t : {radial.get(), pen.get()}) {
            const auto stops = Stops(t);
            // Has to be an ASSERT: the loop below indexes the list and would run past its end if
            // stops were missing.
            ASSERT_EQ(size_t(k.count), stops.size());
            for (int i = 0; i < k.count; ++i) {
                EXPECT_EQ(k.ramps[i], stops[i].ramp) << k.count << " stop " << i;
                EXPECT_EQ(k.middles[i], stops[i].middle) << k.count << " stop " << i;
                EXPECT_EQ(Channels(c[i]), stops[i].color);
            }
        }
    }
    // The colours can also be passed one by one instead of as an array.
    Texture t(CreateRadialGradient(&centre, 7 << 16, 2, c[0], c[3]));
    EXPECT_EQ(3 << 16, t->radial.centerX);
    // No highlight is passed, so it must coincide with the centre.
    EXPECT_EQ(5 << 16, t->radial.highlightY);
    EXPECT_EQ(7 << 16, t->radial.radius);
    // The identity matrix mixes formats: this diagonal entry is one in 16.16, while the last one
    // is one in 2.30.
    EXPECT_EQ(0x10000, t->radial.matrix.matrix[1][1]);
    EXPECT_EQ(kOne, t->radial.matrix.matrix[2][2]);
    EXPECT_EQ(0, t->radial.matrix.matrix[2][0]);
    EXPECT_EQ(Channels(c[3]), Stops(t.get())[1].color);
    // A count beyond the colours given is held to them.
    Texture held(CreatePenGradient(5, c[1], c[2]));
    EXPECT_EQ(2, held->pen.stopCount);
}

TEST(GradientTextures, FadedGradientFadesToClear) {
    const EnginePixel colour = Rgb(kFull, 200, 10, 30);
    // The expected second position is 0.75 - fade / 2 with the fade held to 0..1: 0.5 gives 0.5,
    // 1.7 counts as 1 and gives 0.25, and -3 counts as 0 and gives 0.75. Its alpha is full alpha
    // times (1 - fade).
    struct Case {
        float fade;
        Fract second;
        int alpha;
    } const cases[] = {
        {0.5f, 0x20000000, kFull / 2},
        {1.7f, 0x10000000, 0}, // held to 1
        {-3.0f, 0x30000000, kFull},
    };
    for (const Case& c : cases) {
        Texture t(CreateFadedGradient(nullptr, 1 << 16, c.fade, colour));
        const auto s = Stops(t.get());
        ASSERT_EQ(3u, s.size());
        EXPECT_EQ(0, s[0].ramp);
        // The factor is 0.667 and not 2 / 3, and the product is truncated. The comparison is
        // exact, so another constant or rounding would fail.
        EXPECT_EQ(Fract(c.second * 0.667), s[0].middle) << c.fade;
        EXPECT_EQ(c.second, s[1].ramp) << c.fade;
        EXPECT_EQ(c.second + (kOne - c.second) / 2, s[1].middle) << c.fade;
        EXPECT_EQ(kOne, s[2].ramp);
        EXPECT_EQ(kOne, s[2].middle);
        EXPECT_EQ(Channels(colour), s[0].color);
        // Fading touches alpha alone; red, green and blue stay the same in all three stops, so the
        // edge does not shift in hue.
        EXPECT_EQ((Argb{c.alpha, 200, 10, 30}), s[1].color) << c.fade;
        EXPECT_EQ((Argb{0, 200, 10, 30}), s[2].color);
    }
}

// a + ((b - a) * t >> 8) with t the fraction in 256ths, floor division.
Argb BlendByHand(const EnginePixel& a, const EnginePixel& b, int t) {
    const Argb x = Channels(a), y = Channels(b);
    Argb out;
    // Floor matters for falling channels: from 255 to 0 at t = 76 the change is -75.7, which
    // floors to -76 and gives 179, where truncation would give 180.
    for (int i = 0; i < 4; ++i)
        out[i] = x[i] + int(std::floor((y[i] - x[i]) * t / 256.0));
    return out;
}

TEST(GradientTextures, SuperimposedGradientBlendsAndEndsClear) {
    const FixedPoint centre{1 << 16, 2 << 16};
    struct Case {
        float extent, core;
        int t1, t2; // blend fractions in 256ths: trunc(p * 256), trunc(extent * 256)
    } const cases[] = {
        {0.6f, 0.5f, 76, 153},
        {0.8f, 1.0f, 204, 204},  // the second stop meets the third
        {0.5f, -1.0f, 256, 128}, // a negative fraction blends all the way
    };
    for (const Case& c : cases) {
        // The core is a fraction of the extent, not of the radius: 0.5 of an extent of 0.6 puts
        // the second stop at 0.3, and 0.3 * 256 = 76.8 gives the blend fraction 76.
        const float p = c.core * c.extent;
        Texture t(CreateSuperimposed2ColorGradient(&centre, 9 << 16, kInside, kOutside, c.extent,
                                                   c.core));
        const auto s = Stops(t.get());
        ASSERT_EQ(4u, s.size());
        EXPECT_EQ(Channels(kInside), s[0].color);
        // The product is formed in float before Fr widens it. These checks are exact to one 2.30
        // unit, so working in double here could change the expected value.
        EXPECT_EQ(Fr(0.2f * p), s[0].middle);
        EXPECT_EQ(Fr(p), s[1].ramp);
        EXPECT_EQ(Fr((c.extent + p) / 2), s[1].middle);
        EXPECT_EQ(BlendByHand(kInside, kOutside, c.t1), s[1].color) << c.extent << " " << c.core;
        EXPECT_EQ(Fr(c.extent), s[2].ramp);
        EXPECT_EQ(Clear(BlendByHand(kInside, kOutside, c.t2)), s[2].color);
        // From the extent out to the radius both end stops have the same colour with alpha 0.
        EXPECT_EQ(s[2].color, s[3].color);
        EXPECT_EQ(kOne, s[3].ramp);
        EXPECT_EQ(kOne, s[3].middle);
    }
}

TEST(GradientTextures, CentreAndPenGradientsShareTheirPositions) {
    const FixedPoint centre{4 << 16, 6 << 16};
    const float w = 0.4f, f = 0.25f;
    // Positions worked out by hand: 0.2 w; w; w + q; + f q; + f q; + (1 - f) q.
    const double q = (1 - 0.4) / 3;
    // With q = 0.2 the ramps are 0.08, 0.6 and 0.7, and the middles 0.4, 0.65 and 0.85.
    const double ramps[3] = {0.08, 0.4 + q, 0.4 + q + 2 * 0.25 * q};
    const double middles[3] = {0.4, 0.4 + q + 0.25 * q, 0.4 + 2 * q + 0.25 * q};
    const Argb in = Channels(kInside), out = Channels(kOutside);
    // Hollow reverses the order of the colours, and the pen kind reads the flag the opposite way
    // round from the centre kind: a solid centre gradient has the colours of a hollow pen
    // gradient.
    struct Case {
        bool center, hollow;
        Argb colors[3];
    } const cases[] = {
        {true, false, {in, out, Clear(out)}},
        {true, true, {Clear(out), out, in}},
        {false, false, {Clear(out), out, in}},
        {false, true, {in, out, Clear(out)}},
    };
    // Carries the same colours and width as the separate arguments, to compare the two forms of
    // each creator.
    SingleRay ray;
    ray.insideColor = kInside;
    ray.outsideColor = kOutside;
    ray.centerWidth = w;
    for (const Case& c : cases) {
        Texture t(c.center ? CreateCenterGradient(&centre, kInside, kOutside, w, c.hollow, f)
                           : CreatePenGradient(kInside, kOutside, w, c.hollow, f));
        Texture fromRay(c.center ? CreateCenterGradient(&centre, ray, c.hollow, f)
                                 : CreatePenGradient(ray, c.hollow, f));
        ASSERT_EQ(c.center ? kCenterTexture : kPenTexture, t->kind);
        const size_t size = TextureSize(t.get());
        // The sizes must agree before memcmp, which would otherwise read past the shorter record.
        // The comparison covers the whole record, header included.
        ASSERT_EQ(size, TextureSize(fromRay.get()));
        EXPECT_EQ(0, std::memcmp(t.get(), fromRay.get(), size));
        if (c.center) {
            EXPECT_EQ(4 << 16, t->center.centerX);
            EXPECT_EQ(6 << 16, t->center.centerY);
        }
        const auto s = Stops(t.get());
        ASSERT_EQ(3u, s.size());
        for (int i = 0; i < 3; ++i) {
            // The hand values are doubles while the code is given floats, and 0.4f is already off
            // by about 6e-9, so these positions are compared with a tolerance.
            EXPECT_NEAR(ramps[i], s[i].ramp / 1073741824.0, 1e-6) << i;
            EXPECT_NEAR(middles[i], s[i].middle / 1073741824.0, 1e-6) << i;
            EXPECT_EQ(c.colors[i], s[i].color) << c.center << c.hollow << " stop " << i;
        }
    }
}

Texture Split(float width, float bands, float splitWidth, float hardness, SplitGradientType type,
              float fadeSwitch = 1, float fade = 0.5f) {
    return Texture(CreateSplitRadialGradient(nullptr, 1 << 16, kInside, kOutside, width, bands,
                                             splitWidth, hardness, type, fadeSwitch, fade));
}

TEST(GradientTextures, SplitBandsCycleTheirColoursByType) {
    // A band and a half without gaps: S = 1 / 1.5; the seventh stop opens
    // the second band and the eighth would pass the radius.
    const Argb in = Channels(kInside), out = Channels(kOutside);
    // A band takes six stops, so the seventh shows how each type colours the start of the next
    // band. The value 4 yields all-zero colours, yet its positions must match those of the other
    // types.
    struct Case {
        SplitGradientType type;
        std::vector<Argb> colors;
    } const cases[] = {
        {eSplitLoop, {in, out, Seventy(out), Clear(out), Clear(in), Seventy(in), in}},
        {eSplitLoopBackAndForth,
         {in, out, Seventy(out), Clear(out), Clear(out), Seventy(out), out}},
        {eSplitLoopBFOpaque, {in, out, out, out, out, out, Clear(out)}},
        {SplitGradientType(4), std::vector<Argb>(7, Argb{0, 0, 0, 0})},
    };
    // s is the length of one band, 0.667, and q a third of its half, 0.111. The ramps are thus
    // 0.067, 0.444, 0.556, three times 0.667, and 0.733; without a gap, stops four to six
    // coincide.
    const double s = 1 / 1.5, q = s * 0.5 / 3;
    const double ramps[7] = {0.1 * s, 0.5 * s + q, 0.5 * s + 2 * q, s, s, s, s + 0.1 * s};
    for (const Case& c : cases) {
        Texture t = Split(0.5f, 1.5f, 0, 1, c.type);
        const auto stops = Stops(t.get());
        ASSERT_EQ(7u, stops.size()) << int(c.type);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(c.colors[i], stops[i].color) << int(c.type) << " stop " << i;
            EXPECT_NEAR(ramps[i], stops[i].ramp / 1073741824.0, 1e-6) << i;
        }
    }
    // Faded: each stop blends by the position it starts from.
    Texture faded = Split(0.5f, 1.5f, 0, 1, eSplitFaded);
    const auto f = Stops(faded.get());
    EXPECT_EQ(in, f[0].color);
    // Stop 3 starts where stop 2's middle lies: 0.5 S + 2.5 q = 0.611, 156 / 256.
    EXPECT_EQ(Clear(BlendByHand(kInside, kOutside, 156)), f[3].color);
}

TEST(GradientTextures, SplitWidthsAreHeldAndTheSixthStopIsTestedFirst) {
    // Sizes are compared first so that memcmp never reads beyond the smaller record.
    auto same = [](const Texture& a, const Texture& b) {
        const size_t size = TextureSize(a.get());
        return size == TextureSize(b.get()) && std::memcmp(a.get(), b.get(), size) == 0;
    };
    // A width of 0 is raised to 0.001, so both calls must build identical records.
    EXPECT_TRUE(
        same(Split(0, 2.5f, 0.3f, 0.5f, eSplitLoop), Split(0.001f, 2.5f, 0.3f, 0.5f, eSplitLoop)));
    // Switch 0 with a fade of 0.9 must give the very record that switch 1 gives with a fade of
    // 0.4.
    EXPECT_TRUE(same(Split(0.4f, 2.5f, 0.3f, 0.5f, eSplitLoop, 0, 0.9f),
                     Split(0.4f, 2.5f, 0.3f, 0.5f, eSplitLoop, 1, 0.4f)));
    // Band counts that are tiny or negative still return a record, one with no stops. The
    // temporary Texture lives until the end of the statement, so reading through it is valid.
    EXPECT_EQ(0, Split(0.5f, 0.0001f, 0, 1, eSplitLoop)->radial.stopCount);
    EXPECT_EQ(0, Split(0.5f, -0.5f, 0, 1, eSplitLoop)->radial.stopCount);

    // Bands 1.2, gap 1, hardness 0: S = 1 / 1.4. Before the sixth stop x
    // is S + S / 4 (below 1); its ramp lands at S + S / 2, past the radius,
    // and still counts. The next group's first stop does not.
    Texture t = Split(0.5f, 1.2f, 1, 0, eSplitLoop);
    // In numbers, S is 0.714, the position tested is 0.893, and the sixth ramp ends up at 1.071.
    const auto s = Stops(t.get());
    ASSERT_EQ(6u, s.size());
    EXPECT_NEAR(1.5 / 1.4, s[5].ramp / 1073741824.0, 1e-6);
    EXPECT_GT(s[5].ramp, kOne);
}

TEST(GradientTextures, SpectrumStopsSpreadOverTheOuterRadius) {
    const EnginePixel c[3] = {kInside, kOutside, kInside};
    // The first ramp moves to 1 - spread, and ramps and middles then alternate at equal steps.
    // Three stops make the step spread / 5, truncated: 0x0CCCCCCC is 0.2. The last ramp is four
    // steps on, at 0.8 for a spread of 1.
    struct Case {
        float spread;
        Fract first, step;
    } const cases[] = {{1, 0, 0x0CCCCCCC}, {0.5f, 0x20000000, 0x06666666}};
    for (const Case& k : cases) {
        Texture t(CreateRadialGradient(nullptr, 1 << 16, 3, c));
        // Must be read before the respacing, which leaves the last middle as it was.
        const Fract lastMiddle = Stops(t.get())[2].middle;
        DistributeSpectrumStops(t.get(), k.spread);
        const auto s = Stops(t.get());
        EXPECT_EQ(k.first, s[0].ramp);
        EXPECT_EQ(k.first + k.step, s[0].middle);
        EXPECT_EQ(k.first + 2 * k.step, s[1].ramp);
        EXPECT_EQ(k.first + 3 * k.step, s[1].middle);
        EXPECT_EQ(k.first + 4 * k.step, s[2].ramp);
        EXPECT_EQ(lastMiddle, s[2].middle);
        EXPECT_EQ(Channels(kOutside), s[1].color);
    }
    Texture pen(CreatePenGradient(3, c)); // not radial: left alone
    const auto before = Stops(pen.get());
    DistributeSpectrumStops(pen.get(), 1);
    EXPECT_EQ(before[1].ramp, Stops(pen.get())[1].ramp);
}

// Restores the test switches a test sets.
struct ScopedTuning {
    ScopedTuning(SInt32 test, float tuning) {
        gLensFlareTestParms[0] = test;
        gLensFlareTuningParms[0] = tuning;
    }
    // Writes 0 back and not the values found on entry, so nesting two of these would lose the
    // outer setting.
    ~ScopedTuning() {
        gLensFlareTestParms[0] = 0;
        gLensFlareTuningParms[0] = 0;
    }
};

TEST(GradientTextures, ScaleColorScalesAlphaThenBrightens) {
#if ZKT_IS_16BIT
    const int bright = 20000; // doubled and lifted past full scale
    // Twice full alpha lifts by 80 8-bit steps in either build.
    const int lift = 10280; // 80 x 32768 / 255, truncated
#else
    const int bright = 100;
    // At 200 percent the channel 100 becomes 200 + 80 = 280 and is held to 255, 50 becomes 180,
    // and 0 becomes 80.
    const int lift = 80;
#endif
    // Colours change only once the scaled alpha passes full. Half alpha at 150 percent ends at
    // three quarters with its colours untouched, and a negative percentage gives alpha 0.
    struct Case {
        Argb in;
        float percent;
        Argb want;
    } const cases[] = {
        {{kFull, 100, 50, 0}, 100, {kFull, 100, 50, 0}},
        {{kFull, 100, 50, 0}, 50, {kFull / 2, 100, 50, 0}},
        {{kFull, bright, 50, 0},
         200,
         {kFull, std::min(2 * bright + lift, kFull), 100 + lift, lift}},
        {{kFull / 2, 10, 20, 30}, 150, {kFull / 2 * 3 / 2, 10, 20, 30}},
        {{kFull, 10, 20, 30}, -20, {0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        EnginePixel p = pixtest::Pixel(c.in);
        ScaleColor(p, c.percent, false);
        EXPECT_EQ(c.want, Channels(p)) << c.percent;
    }
    {
        ScopedTuning tuning(1, 0.5f); // the brightening weight becomes 50 8-bit steps
        EnginePixel p = Rgb(kFull, 100, 50, 0);
        ScaleColor(p, 200, false);
        // 80 * 5 / 8 = 50, or 10280 * 5 / 8 = 6425 in the 16-bit build. Red then ends below full
        // scale, so the clamp cannot hide a wrong weight.
        const int half = lift * 5 / 8; // 50 steps
        EXPECT_EQ((Argb{kFull, 200 + half, 100 + half, half}), Channels(p));
    }
    // Normalised: a half-bright red becomes full red at about half alpha.
    EnginePixel dark = Rgb(kFull, kFull / 2 + 1, 0, 0);
    ScaleColor(dark, 100, true);
    const Argb got = Channels(dark);
    // Alpha is compared with itself here, so only the colour is checked exactly; the next line
    // allows alpha a rounding error of one.
    EXPECT_EQ((Argb{got[0], kFull, 0, 0}), got);
    EXPECT_NEAR(kFull / 2 + 1, got[0], 1);
}

TEST(GradientTextures, HsvColorRoundTrips) {
    // The greys and black have no hue of their own but must still yield one within 0..6, with 6
    // excluded.
    const Argb colours[] = {{kFull, kFull, 0, 0},
                            {kFull, 0, kFull, kFull / 2},
                            {7, kFull / 3, kFull / 5, kFull},
                            {kFull, 40, 40, 40},
                            {kFull, 0, 0, 0}};
    for (const Argb& c : colours) {
        EnginePixel p = pixtest::Pixel(c);
        const HSVColor hsv(p);
        EXPECT_GE(hsv.hue, 0);
        EXPECT_LT(hsv.hue, 6);
        // Starts with values unlike the expected ones: ToPix32 has to write the three colours and
        // leave the alpha of 3 alone.
        EnginePixel back = Rgb(3, 1, 1, 1);
        hsv.ToPix32(back);
        const Argb b = Channels(back);
        EXPECT_EQ(3, b[0]); // alpha kept
        for (int i = 1; i < 4; ++i)
            EXPECT_NEAR(c[i], b[i], 1) << i;
    }
    // Hue 6 is just outside the valid range and the value 9 far outside; the pixel must then stay
    // unwritten.
    HSVColor outOfRange;
    outOfRange.hue = 6;
    outOfRange.value = 9;
    EnginePixel kept = Rgb(1, 2, 3, 4);
    outOfRange.ToPix32(kept);
    EXPECT_EQ((Argb{1, 2, 3, 4}), Channels(kept));
}

TEST(GradientTextures, ColourOrders) {
    // Roles outside 0..2 give index 0, as 3 and -1 show here. Some orders give -1 for a role, so
    // the result needs a check before it is used as an index.
    struct Case {
        int role;
        int order;
        int want;
    } const cases[] = {{0, 0, 0},  {2, 0, 2},   {1, 40, 1}, {3, 0, 0},   {-1, 5, 0}, {0, 5, 2},
                       {1, 17, 0}, {0, 17, -1}, {2, 29, 1}, {1, 21, -1}, {2, 24, 0}, {0, 27, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.want, GetColorIndex(c.role, ThreeColorOrder(c.order)))
            << c.role << " " << c.order;
}

TEST(GradientTextures, EachKindTracesItsOwnHeader) {
    // 3 << 15 is 1.5 in 16.16, printed as 1.50 in the headers below.
    const FixedPoint centre{3 << 15, 2 << 16};
    const EnginePixel c[2] = {kInside, kOutside};
    Texture radial(CreateRadialGradient(&centre, 10 << 16, 2, c));
    Texture pen(CreatePenGradient(2, c));
    Texture centreKind(CreateCenterGradient(&centre, kInside, kOutside, 0.5f, false, 0.5f));
    const std::string r = GradientTraceText(radial.get());
    EXPECT_EQ(0u,
              r.find("\nGradient   center  1.50  2.00 highlight  1.50  2.00  length 10.00  \n"));
    EXPECT_NE(std::string::npos, r.find("ramp  0.000   middle  0.500\n"));
    EXPECT_NE(std::string::npos, r.find("ramp  1.000   middle  1.500\n"));
    EXPECT_EQ(0u, GradientTraceText(pen.get()).find("\nPen gradient"));
    const std::string k = GradientTraceText(centreKind.get());
    EXPECT_EQ(0u, k.find("\nCenter gradient   center  1.50  2.00"));
    // The text opens with a newline and its header ends with another, then each stop adds one:
    // four for two stops, five for the three of the centre gradient.
    for (const std::string& text : {r, GradientTraceText(pen.get()), k}) {
        size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        EXPECT_EQ((text == k ? 3u : 2u) + 2u, lines) << text;
    }
    TRACEGradient(radial.get(), true);
    // A null texture must be accepted; these two calls only have to return.
    TRACEGradient(nullptr, true);
}

} // namespace
