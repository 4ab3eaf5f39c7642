/*
 * Builds the lookup tables of PixelFilter and holds them against double-precision models, then
 * runs the table filters on small images and checks the pixels they write. The table tests
 * construct an image set, a chooser and a filter, call a Make function and read the tables; the
 * tables belong to the filter and are rebuilt by the next Make call, so that call must come before
 * a read or a pass. The later tests call the free filter functions, which take a host (null for a
 * plain run) and write into a destination image prefilled with known values. Expected values are
 * derived from the channel maximum, so the same cases serve the 8-bit and the 16-bit build.
 */
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/PixelFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
// Full scale of a channel: 255 in the 8-bit build, 32768 in the 16-bit one. Comparing it with 255
// is how the tests tell the builds apart.
constexpr long F = kEngineChannelMax;
// 256 entries in the 8-bit build, one per channel value, and 4097 in the 16-bit build, one per
// eight values, so that entry 4096 stands for 32768.
constexpr int N = PixelFilter::kTableSize;

// Components run alpha, red, green, blue. The casts narrow from long without clamping, so callers
// must pass values within 0..F.
EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
// Widens to long so that tests can subtract channels and get negative results without wrapping.
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// The value on 0..255 that entry i stands for.
double EntryValue(int i) {
    // A 16-bit entry stands for the channel value 8i, brought back to 0..255: entry 2048 is 16384,
    // which is 127.5 here and so lies below a threshold at 128.
    return F == 255 ? i : i * 8.0 * 255.0 / 32768.0;
}
// A value on 0..255 on the build's scale.
double Scaled(double v) {
    return v * F / 255.0;
}

// How a model value becomes an entry.
enum class Store { Round, Trunc };

// Both clamps come before the cast, so the conversion to long sees a value strictly between 0 and
// F and simply drops the fraction. In the 8-bit build 77.7 gives 77 with Trunc and 78 with Round.
long Expected(double v, Store how) {
    const double w = Scaled(v) + (how == Store::Round ? 0.5 : 0.0);
    if (w <= 0)
        return 0;
    if (w >= F)
        return F;
    return long(w);
}

// Each entry against the model (given the 0..255 value of the entry). The
// filter computes in float: a model value within a hair of a rounding step
// may land on either side.
struct ModelValue {
    // On the 0..255 scale whatever the build, and not yet clamped: models may return values such
    // as -50 or 400.
    double v;
    // Carried per entry because one table can mix both ways, as the levels table does: its flat
    // ends truncate and its curve rounds.
    Store how;
};

// Uses EXPECT rather than ASSERT, so one run reports all the entries that differ, each with its
// index.
void CheckTable(const PixelFilter::TableEntry* t, const std::function<ModelValue(double)>& model) {
    for (int i = 0; i < N; ++i) {
        const ModelValue mv = model(EntryValue(i));
        const double v = mv.v;
        const Store how = mv.how;
        // The same sum as in Expected, before the cast. Its distance from a whole number is
        // therefore the distance from the point where the stored value changes: 77.9995 is close
        // enough that float may store 77 or 78, while 77.7 must match exactly in the 8-bit build.
        const double w = Scaled(v) + (how == Store::Round ? 0.5 : 0.0);
        // The 16-bit entries carry float's error at their larger scale.
        const bool nearStep = F != 255 || std::fabs(w - std::round(w)) < 1e-3;
        if (nearStep)
            EXPECT_NEAR(double(Expected(v, how)), double(t[i]), 1.0) << i;
        else
            EXPECT_EQ(Expected(v, how), long(t[i])) << i << " model " << v;
    }
}

// For models that store the whole table in one way. The wrapper refers to the caller's model by
// reference, which is enough because the table is checked before this call returns.
void CheckTable(const PixelFilter::TableEntry* t, const std::function<double(double)>& model,
                Store how) {
    CheckTable(t, [&](double x) { return ModelValue{model(x), how}; });
}

// Source, destination and mask of one size, the shape the filters expect; a destination of another
// size is tested separately.
struct Images {
    PixWorld src, dst, mask;
    Images(SInt32 w, SInt32 h) : src(w, h), dst(w, h), mask(w, h) {}
};

// The default parameters choose the whole image. Tests that expect an effect on every pixel depend
// on that default, which the line flag test at the end confirms.
PcParms ChooseAll() {
    return PcParms();
}

TEST(PixelFilter, LevelsAndGammaTables) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 14, chooser, 0);
    ASSERT_TRUE(filter.IsValid());
    // Covers the neutral setting, gamma above and below 1, a reversed output, a narrow output and
    // an output range beyond 0..255. In the last case x = 10 models as -50 + 450 x 0.1 = -5 and
    // must be stored as 0.
    const struct {
        float inB, inW, gamma, outB, outW;
    } cases[] = {
        {0, 255, 1, 0, 255}, {20, 200, 2.0f, 10, 240}, {30, 220, 0.45f, 0, 255},
        {0, 255, 1, 255, 0}, {10, 250, 1.5f, 40, 60},  {0, 100, 1, -50, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gamma);
        filter.MakeLGLookup(c.inB, c.inW, c.gamma, c.outB, c.outW);
        CheckTable(filter.RedTable(), [&](double x) {
            // The ends are taken before the power, which also keeps its base between 0 and 1. A
            // negative base with a fractional exponent would give NaN.
            if (x <= c.inB)
                return ModelValue{c.outB, Store::Trunc};
            if (x >= c.inW)
                return ModelValue{c.outW, Store::Trunc};
            // With input 20 to 200, gamma 2 and output 10 to 240, x = 65 lies a quarter of the way
            // in; its square root is 0.5, so the model gives 10 + 230 x 0.5 = 125.
            return ModelValue{c.outB + (c.outW - c.outB) *
                                           std::pow((x - c.inB) / (c.inW - c.inB), 1.0 / c.gamma),
                              Store::Round};
        });
    }
    // No output range: every entry is trunc(outBlack).
    filter.MakeLGLookup(0, 255, 1, 77.7f, 77.7f);
    // In the 8-bit build this is 77 where rounding would give 78, so the case tells the two ways
    // of storing apart.
    CheckTable(
        filter.RedTable(), [](double) { return 77.7; }, Store::Trunc);
}

TEST(PixelFilter, BrightnessAndContrastTables) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 10, chooser, 0);
    // Contrast -100 makes the table flat and 99 is the steepest setting the formula is used for
    // here; 100 would divide by zero and is checked apart as a threshold.
    const float cases[][2] = {{0, 0}, {30, 50}, {-50, -40}, {10, -100}, {-20, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        filter.MakeBCLookup(c[0], c[1]);
        // Contrast turns the line about 128 first and brightness then scales the result, the pivot
        // included. Brightness 30 and contrast 50 give f = 131 / 71 and g = 2, so x = 100 becomes
        // 1.845 x (128 - 56) = 132.8, stored as 133.
        const double f = (c[0] + 101.0) / (101.0 - c[0]);
        const double g = c[1] <= 0 ? (c[1] + 100.0) / 100.0 : 100.0 / (100.0 - c[1]);
        CheckTable(
            filter.RedTable(), [&](double x) { return f * (128 + g * (x - 128)); }, Store::Round);
    }
    // Contrast 100 thresholds at 128 whatever the brightness.
    for (float brightness : {-80.0f, 0.0f, 60.0f}) {
        filter.MakeBCLookup(brightness, 100);
        CheckTable(filter.RedTable(), [](double x) {
            // Both values lie outside 0..255 on purpose: the clamps in Expected turn them into
            // exactly 0 and F.
            return ModelValue{x < 128 ? -1.0 : 300.0, Store::Round};
        });
    }
}

// The brightness, contrast and output-levels table works on the build's
// own scale: mid 128 or 16384 and full 255 or 32768, both halves from one
// formula, so the neutral table is the identity up to full scale.
TEST(PixelFilter, BrightnessContrastLevelsTables) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 0.0f, 8, chooser, 0);
    ASSERT_TRUE(filter.IsValid());
    const double mid = F == 255 ? 128.0 : 16384.0;
    // Input in channel units, unlike EntryValue, because this table is modelled on the build's own
    // scale. Entry 2048 of the 16-bit table is then exactly mid, not just below it.
    auto input = [](int i) { return F == 255 ? double(i) : 8.0 * i; };

    // The neutral table is compared exactly, without the tolerance of one used for the other
    // settings.
    filter.MakeBCLevelsLookup(0, 0, 0, float(F));
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(long(input(i)), long(filter.RedTable()[i])) << i;

    const struct {
        float brightness, contrast, black, white;
    } cases[] = {{30, 50, 0, 255},  {-50, -40, 10, 240}, {100, 0, 0, 255}, {-100, 0, 0, 255},
                 {0, -100, 0, 255}, {20, 30, 230, 20},   {0, 99, 40, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        SCOPED_TRACE(c.contrast);
        // MakeBCLevelsLookup takes its output levels in channel units, while MakeLGLookup takes
        // 0..255, so the case values are scaled first.
        const double b = Scaled(c.black), w = Scaled(c.white);
        filter.MakeBCLevelsLookup(c.brightness, c.contrast, float(b), float(w));
        const double k1 = (101.0 + c.brightness) / (101.0 - c.brightness);
        const double k2 =
            c.contrast <= 0 ? (c.contrast + 100.0) / 100.0 : 100.0 / (100.0 - c.contrast);
        for (int i = 0; i < N; ++i) {
            // The output levels shift and scale the line but do not limit it; the clamp is to
            // 0..F. With contrast 99 and output 40 to 200, input 200 in the 8-bit build gives 40 +
            // 160 x 7328 / 255, far above 200, and is stored as 255.
            const double v = b + (w - b) * k1 * (mid + (input(i) - mid) * k2) / F + 0.5;
            const long want = v <= 0 ? 0 : v >= F ? F : long(v);
            ASSERT_NEAR(double(want), double(filter.RedTable()[i]), 1.0) << i;
        }
    }
    // Contrast 100: a threshold at mid scale between black and white,
    // whatever the brightness.
    for (float brightness : {-80.0f, 0.0f, 60.0f}) {
        // Compared exactly: the threshold stores the output level with its fraction dropped, so 40
        // in the 16-bit build, 5140.08 on its scale, becomes 5140.
        filter.MakeBCLevelsLookup(brightness, 100, float(Scaled(40)), float(Scaled(200)));
        for (int i = 0; i < N; ++i)
            ASSERT_EQ(input(i) < mid ? long(Scaled(40)) : long(Scaled(200)),
                      long(filter.RedTable()[i]))
                << i;
    }
}

// The paired halves: entry i from 8i - 16384, entry 4096 - i from
// 16383 - 8i, the upper one last, so 16384 and up lose a unit (32768 gives
// 32767); the 8-bit pair (i - 128, 127 - i) is the centred table itself.
TEST(PixelFilter, BrightnessContrastLevelsPairedHalves) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 0.0f, 8, chooser, 0);
    ASSERT_TRUE(filter.IsValid());
    auto upper = [](int i) { return F == 255 ? double(i) : 8.0 * i - 1; };
    auto lower = [](int i) { return F == 255 ? double(i) : 8.0 * i; };
    // The entry where the upper half takes over. In the 16-bit build entry 2048 is its own partner
    // (4096 - 2048) and belongs to the upper half, which is written last, so it holds 8 x 2048 - 1
    // = 16383.
    const int half = F == 255 ? 128 : 2048;
    // The final argument asks for the paired construction; left out, as in the test above, it
    // gives the single formula with an exact identity.
    filter.MakeBCLevelsLookup(0, 0, 0, float(F), true);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(long(i < half ? lower(i) : upper(i)), long(filter.RedTable()[i])) << i;
    if (F != 255) {
        EXPECT_EQ(16383, long(filter.RedTable()[2048]));
        EXPECT_EQ(32767, long(filter.RedTable()[4096]));
    }
    // Contrast 60 (K2 = 2.5): 16415 reads entry 2051, 16384 + 23 x 2.5 + 0.5.
    filter.MakeBCLevelsLookup(0, 60, 0, float(F), true);
    const double mid = F == 255 ? 128.0 : 16384.0;
    for (int i = 0; i < N; ++i) {
        const double x = i < half ? lower(i) : upper(i);
        const double v = (mid + (x - mid) * 2.5) + 0.5;
        const long want = v <= 0 ? 0 : v >= F ? F : long(v);
        ASSERT_NEAR(double(want), double(filter.RedTable()[i]), 1.0) << i;
    }
    if (F != 255) {
        // The division drops 16415 to entry 2051, which stands for 8 x 2051 - 1 = 16407. That is
        // 23 above mid, and 16384 + 57.5 + 0.5 gives 16442.
        EXPECT_EQ(16442, long(filter.RedTable()[16415 / 8]));
    }
}

// Output White 255 scaled to the build (by the single-precision 32768 / 255
// in the 16-bit build) is full scale: the neutral table is recognised.
TEST(PixelFilter, NeutralBrightnessContrastOutput) {
    // Computed in float rather than written as F, because the rounded quotient need not multiply
    // back to exactly full scale. The allowance for that must stay small: one unit less is already
    // not neutral.
    const float white = 255.0f * (float(F) / 255.0f);
    EXPECT_TRUE(BrightnessContrastOutputIsNeutral(0, 0, 0, white));
    EXPECT_FALSE(BrightnessContrastOutputIsNeutral(0, 0, 0, white - 1));
    EXPECT_FALSE(BrightnessContrastOutputIsNeutral(0, 0, 1, white));
    EXPECT_FALSE(BrightnessContrastOutputIsNeutral(1, 0, 0, white));
    EXPECT_FALSE(BrightnessContrastOutputIsNeutral(0, -1, 0, white));
}

// The pass writes every pixel through the table and keeps alpha.
TEST(PixelFilter, BrightnessContrastOutputKeepsAlpha) {
    Images im(3, 1);
    // The green of the first pixel is F / 2: 127 in the 8-bit build, just below mid, but 16384 in
    // the 16-bit build, exactly mid. It must therefore go to F in one build and to 0 in the other.
    const EnginePixel in[3] = {Px({F, 0, F / 2, F}), Px({0, F / 4, F, 10}), Px({F / 3, F, 0, 0})};
    for (int x = 0; x < 3; ++x)
        im.src.LineStart(0)[x] = in[x];
    TestHost host;
    // Contrast 100 with black above white: everything below mid goes up.
    BrightnessContrastOutput(&host, im.src, im.dst, im.src, ChooseAll(), 0.0f, 0, 100, float(F), 0,
                             0);
    const long mid = F == 255 ? 128 : 16384;
    for (int x = 0; x < 3; ++x) {
        const Argb s = Ch(in[x]), d = Ch(im.dst.LineStart(0)[x]);
        EXPECT_EQ(s[0], d[0]) << x;
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(s[c] < mid ? F : 0, d[c]) << x << " " << c;
    }
}

TEST(PixelFilter, ColourCorrectionTables) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 11, chooser, 0);
    // The values give factors of 2, 0.5 and about 1.41, one per channel, so a table built from the
    // wrong channel's value would show.
    const float values[3] = {85.0f, -85.0f, 42.5f};
    for (ColorCorrectionMode mode : {eCorrectGain, eCorrectInverseGain}) {
        SCOPED_TRACE(int(mode));
        filter.MakeCCLookup(values[0], values[1], values[2], mode);
        const PixelFilter::TableEntry* tables[3] = {filter.RedTable(), filter.GreenTable(),
                                                    filter.BlueTable()};
        for (int c = 0; c < 3; ++c) {
            const double factor = std::pow(2.0, values[c] / 85.0);
            if (mode == eCorrectGain) {
                CheckTable(tables[c], [&](double x) {
                    return ModelValue{factor * x, Store::Round};
                });
            } else {
                // 255 - round((255 - x) / factor): mirrored through the model.
                for (int i = 0; i < N; ++i) {
                    // The rounding happens on the mirrored value before it is taken from full
                    // scale, which is why CheckTable, rounding the final value, is not used. With
                    // factor 2, x = 155 gives 100 / 2 = 50 and an entry of 205. With factor 0.5,
                    // small x overshoot F, are clamped and give 0.
                    const double inner = Scaled((255.0 - EntryValue(i)) / factor) + 0.5;
                    const long want = F - (inner >= F ? F : long(inner));
                    if (F != 255 || std::fabs(inner - std::round(inner)) < 1e-3)
                        EXPECT_NEAR(want, long(tables[c][i]), 1) << i;
                    else
                        EXPECT_EQ(want, long(tables[c][i])) << i;
                }
            }
        }
    }
    // Zero values give the identity; so do modes without a table.
    for (ColorCorrectionMode mode : {eCorrectGain, ColorCorrectionMode(7)}) {
        // Mode 7 receives 50 for red, so an identity table there shows that the value was ignored;
        // the gain mode gets zeros.
        filter.MakeCCLookup(mode == eCorrectGain ? 0.0f : 50.0f, 0, 0, mode);
        for (const PixelFilter::TableEntry* t :
             {filter.RedTable(), filter.GreenTable(), filter.BlueTable()})
            for (int i = 0; i < N; ++i)
                ASSERT_EQ(std::min<long>(F == 255 ? i : 8 * i, F), long(t[i])) << i;
    }
}

TEST(PixelFilter, TintTablesFoldTheScaledIndex) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 12, chooser, 0, eInputLuma);
    // Red rises from dark to light while green and blue fall, so both signs of the difference go
    // through the shift.
    const Argb dark = {F, F / 10, F / 2, F}, light = {F, F, F / 5, 0};
    // The entry that amount 2 carries to exactly one full period: 128 becomes 256, and 2048,
    // standing for 16384, becomes 32768.
    const long last = N - 1, mid = F == 255 ? 128 : 2048;
    auto entry = [&](int c, long i) {
        const PixelFilter::TableEntry* t[3] = {filter.RedTable(), filter.GreenTable(),
                                               filter.BlueTable()};
        return long(t[c][i]);
    };
    filter.MakeTintLookup(Px(dark), Px(light), 1.0f, eLoopBackAndForth);
    // The last entry is the light colour in the 16-bit build (its index
    // reaches full scale); the 8-bit one stops a 256th short of it.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(dark[c + 1], entry(c, 0));
        // The shift rounds towards minus infinity, so rising and falling channels end differently.
        // In the 8-bit build red goes from 25 to 254, one short of 255, but green goes from 127 by
        // -19380 >> 8 = -76 to exactly 51. A division would give -75.
        const long step =
            F == 255 ? ((light[c + 1] - dark[c + 1]) * 255) >> 8 : light[c + 1] - dark[c + 1];
        EXPECT_EQ(dark[c + 1] + step, entry(c, last));
    }
    // Amount 2 in a forward loop brings 128 back to the dark colour; back
    // and forth turns there and reaches 255's colour less one step.
    filter.MakeTintLookup(Px(dark), Px(light), 2.0f, eLoopForward);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(dark[c + 1], entry(c, mid));
    filter.MakeTintLookup(Px(dark), Px(light), 2.0f, eLoopBackAndForth);
    for (int c = 0; c < 3; ++c) {
        // The doubled index, one past the end of the first run, mirrors to the last position of
        // that run: 511 - 256 = 255 in the 8-bit build and 32767 in the 16-bit one.
        const long d = F == 255 ? 255 : 0x7FFF, sh = F == 255 ? 8 : 15;
        EXPECT_EQ(dark[c + 1] + (((light[c + 1] - dark[c + 1]) * d) >> sh), entry(c, mid));
    }
#if !ZKT_IS_16BIT
    // Every entry of the 8-bit table, the index scaled by 1.5 and folded.
    for (ColorLoopMode loop : {eLoopBackAndForth, eLoopForward, eLoopOff}) {
        filter.MakeTintLookup(Px(dark), Px(light), 1.5f, loop);
        for (long i = 0; i < 256; ++i) {
            // Entry 200 becomes 300. Back and forth mirrors it to 211, forward wraps it to 44, and
            // with the loop off it stays 300 and runs past the light colour.
            long d = long(1.5 * i);
            if (loop == eLoopBackAndForth)
                d = d % 512 >= 256 ? 511 - d % 512 : d % 512;
            else if (loop == eLoopForward)
                d %= 256;
            for (int c = 0; c < 3; ++c) {
                // The shift floors: the product over 256, rounded down.
                const double exact = dark[c + 1] + (light[c + 1] - dark[c + 1]) * d / 256.0;
                // With the loop off the result can leave the byte, and it wraps rather than
                // clamps. Red at index 300 is 25 + 230 x 300 / 256 = 294.5, which is stored as 294
                // & 255 = 38.
                EXPECT_EQ(long(std::floor(exact)) & 255, entry(c, i)) << i;
            }
        }
    }
#endif
}

TEST(PixelFilter, TritoneTablesRunDarkMidLight) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 13, chooser, 0, eInputLuma);
    const Argb dark = {F, 0, F / 4, F / 2}, mid = {F, F / 2, F / 2, F / 2}, light = {F, F, F, 0};
    const PixelFilter::TableEntry* t[3] = {filter.RedTable(), filter.GreenTable(),
                                           filter.BlueTable()};
    for (float midpoint : {0.0f, 100.0f, 128.0f, 300.0f}) {
        SCOPED_TRACE(midpoint);
        filter.MakeTritoneLookup(Px(dark), Px(mid), Px(light), midpoint, 1.0f, eLoopOff);
        // Keeping the midpoint within 0.1..255.9 keeps both divisors, m and the span, above zero.
        // It also means that entry 0 is the dark colour even for midpoint 0, and that for midpoint
        // 300 no entry reaches the light half.
        const double m = std::min(std::max(double(midpoint), 0.1), 255.9), span = 256 - m;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(dark[c + 1], long(t[c][0]));
            CheckTable(t[c], [&](double a) {
                // Two straight runs that meet in the mid colour at m. For red in the 8-bit build
                // with m = 128, a = 64 gives 127 x 64 / 128 = 63.5, stored as 63, and a = 192
                // gives (127 x 64 + 255 x 64) / 128 = 191.
                const double v =
                    a > m ? (mid[c + 1] * (span - (a - m)) + light[c + 1] * (a - m)) / span
                          : (dark[c + 1] * (m - a) + mid[c + 1] * a) / m;
                // The colours are already in channel units, so this factor cancels the scaling
                // that CheckTable applies.
                return ModelValue{v * 255.0 / F, Store::Trunc}; // in channel units
            });
        }
    }
    // Amount 3 back and forth: 200 becomes 600, which turns back to 424
    // and folds to 88.
    filter.MakeTritoneLookup(Px(dark), Px(mid), Px(light), 128.0f, 3.0f, eLoopBackAndForth);
#if !ZKT_IS_16BIT
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(long((dark[c + 1] * (128 - 88.0) + mid[c + 1] * 88.0) / 128), long(t[c][200]));
#endif
}

// Settings no slider gives (poles, endless and undefined values) still
// build tables of channel values.
TEST(PixelFilter, WildSettingsStillBuildChannelTables) {
    Images im(2, 2);
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 13, chooser, 0, eInputRed);
    const float inf = INFINITY, nan = NAN;
    // Looks at the tables as the latest Make call left them. A failing ASSERT leaves the lambda,
    // not the test, so the remaining settings still run.
    auto check = [&] {
        for (const PixelFilter::TableEntry* t :
             {filter.RedTable(), filter.GreenTable(), filter.BlueTable()})
            for (int i = 0; i < N; ++i)
                ASSERT_LE(long(t[i]), F) << i;
    };
    const EnginePixel a = Px({F, 0, F / 3, F}), b = Px({F, F, 0, F / 2});
    // Zero is a pole of 1 / gamma and 101 is the pole of the brightness factor. The huge, infinite
    // and NaN values must not reach a table as anything above full scale.
    for (float v : {0.0f, -1.0f, 101.0f, 1e30f, -1e30f, inf, -inf, nan}) {
        SCOPED_TRACE(v);
        filter.MakeLGLookup(v, 200, v, 0, 255);
        filter.MakeLGLookup(10, v, 1, v, 255);
        filter.MakeBCLookup(v, 50);
        filter.MakeBCLookup(20, v);
        filter.MakeCCLookup(v, v, 0, eCorrectGain);
        filter.MakeCCLookup(v, 0, v, eCorrectInverseGain);
        check();
        for (ColorLoopMode loop : {eLoopBackAndForth, eLoopForward, eLoopOff}) {
            filter.MakeTintLookup(a, b, v, loop);
            filter.MakeTritoneLookup(a, b, a, v, v, loop);
            check();
        }
    }
}

// A small image whose pixels differ everywhere.
void FillPattern(const PixWorld& w) {
    // Red repeats every seven columns, green depends on the row, and alpha falls by 3 per column.
    // Alpha must not drop below zero, which limits the width to 86 in the 8-bit build; the widest
    // image here is 37.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] =
                Px({F - 3 * x, (F / 7) * (x % 7), (y * 37) % (F + 1), F / 3 + (x * y) % 50});
}
// Gives the destination a known content, so that a test can tell a pixel that was written from one
// that was left alone.
void FillWith(const PixWorld& w, const Argb& c) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Px(c);
}

TEST(ColourFilters, BrightnessContrastAppliesToTheOutputChannels) {
    const SInt32 w = 9, h = 5;
    Images im(w, h);
    FillPattern(im.src);
    // Contrast 100: a threshold at 128 on the chosen channels.
    const struct {
        OutputChannelChoice out;
        std::array<bool, 4> mapped; // alpha, red, green, blue
    } cases[] = {
        {eOutputRGB, {0, 1, 1, 1}},
        {eOutputRed, {0, 1, 0, 0}},
        {eOutputGreenBlue, {0, 0, 1, 1}},
        {eOutputAlpha, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.out));
        // The fill differs from the source, so a channel outside the output choice must have been
        // copied from the source and not merely left in place.
        FillWith(im.dst, {1, 2, 3, 4});
        BrightnessContrast(nullptr, im.src, im.dst, im.mask, ChooseAll(), 100.0f, 20.0f, 100.0f,
                           c.out, 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
                for (int k = 0; k < 4; ++k) {
                    const double x8 = double(s[k]) * 255.0 / F;
                    // Brightness 20 has no part in the expected value, since contrast 100
                    // thresholds at 128 regardless of it.
                    const long want = c.mapped[k] ? (x8 < 128 ? 0 : F) : s[k];
                    EXPECT_EQ(want, d[k]) << x << "," << y << " c" << k;
                }
            }
    }
}

TEST(ColourFilters, AbortAtRow64LeavesTheRestUnwritten) {
    const SInt32 w = 3, h = 130;
    Images im(w, h);
    FillPattern(im.src);
    FillWith(im.dst, {7, 7, 7, 7});
    // On one thread the rows are polled (banded rows on the queue are not).
    TestHost host;
    host.fCanMP = false;
    // The first poll lets the run go on and the second stops it. That second poll must report row
    // 64 of 130, before the row is written.
    host.fProgressAnswers = {false, true};
    // The levels in the build's pixel range.
    LevelsGamma(&host, im.src, im.dst, im.mask, ChooseAll(), 100.0f, 0, F, 1, F, 0, eOutputRGB, 0);
    ASSERT_EQ(2u, host.fProgressCalls.size());
    EXPECT_EQ(std::make_pair(SInt32(64), h), host.fProgressCalls[1]);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            if (y < 64) {
                // Inverted levels, alpha kept.
                EXPECT_EQ(s[0], d[0]);
                // The 16-bit table has one entry per eight values, so a source value first drops
                // to a multiple of 8: 4681 is read as 4680 and its inverse is off by one. The
                // 8-bit table has to be exact.
                for (int k = 1; k < 4; ++k)
                    EXPECT_NEAR(double(F - s[k]), double(d[k]), F == 255 ? 0 : 8);
            } else {
                EXPECT_EQ((Argb{7, 7, 7, 7}), d) << y;
            }
        }
}

// The table filters in bands on a four-worker queue write the bytes of the
// run on the calling thread, the alpha output (the chooser's pass) included.
TEST(ColourFilters, BandsOnTheQueueEqualTheSerialRun) {
    // 211 rows do not divide evenly among four workers, so the bands cannot all have the same
    // height.
    const SInt32 w = 37, h = 211;
    Images serial(w, h), banded(w, h);
    FillPattern(serial.src);
    FillPattern(banded.src);
    // Set before the queue is asked for. The ASSERT below stops the test if the host offers no
    // queue, because the comparison is about work done on one.
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    const EnginePixel dark = Px({F, 0, F / 5, F / 3}), mid = Px({F, F / 2, F / 4, F / 8}),
                      light = Px({F, F, F - 9, F / 2});
    // The host is a parameter so that the same call, with the same settings, can run once with
    // null and once with the queue.
    const std::function<void(Host*, const Images&)> filters[] = {
        [](Host* at, const Images& im) {
            BrightnessContrast(at, im.src, im.dst, im.mask, ChooseAll(), 100, 20, 40, eOutputRGB,
                               0);
        },
        [](Host* at, const Images& im) {
            BrightnessContrast(at, im.src, im.dst, im.mask, ChooseAll(), 100, -10, 60, eOutputAlpha,
                               0);
        },
        [](Host* at, const Images& im) {
            BrightnessContrastOutput(at, im.src, im.dst, im.mask, ChooseAll(), 100, 15, 30, F / 9,
                                     F - F / 7, 0);
        },
        [](Host* at, const Images& im) {
            LevelsGamma(at, im.src, im.dst, im.mask, ChooseAll(), 100, F / 10, F - F / 5, 1.7f, 0,
                        F, eOutputRGB, 0);
        },
        [](Host* at, const Images& im) {
            ColorCorrect(at, im.src, im.dst, im.mask, ChooseAll(), 100, 30, -20, 10, eCorrectGain,
                         0);
        },
        [](Host* at, const Images& im) {
            ColorCorrect(at, im.src, im.dst, im.mask, ChooseAll(), 100, 30, -20, 10, eCorrectOffset,
                         0);
        },
        [&](Host* at, const Images& im) {
            Tint(at, im.src, im.dst, im.mask, ChooseAll(), 100, dark, light, 1, eLoopBackAndForth,
                 eInputLuma, eOutputRGB, 0);
        },
        [&](Host* at, const Images& im) {
            Tritone(at, im.src, im.dst, im.mask, ChooseAll(), 100, dark, mid, light, 0.4f, 1,
                    eLoopForward, eInputRed, eOutputRGB, 0);
        },
    };
    int i = 0;
    for (const auto& filter : filters) {
        SCOPED_TRACE(i++);
        // Both destinations restart from the same content for each filter, so results of the
        // previous filter cannot hide a row that was skipped.
        FillWith(serial.dst, {1, 2, 3, 4});
        FillWith(banded.dst, {1, 2, 3, 4});
        filter(nullptr, serial);
        filter(&host, banded);
        for (SInt32 y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(serial.dst.LineStart(y), banded.dst.LineStart(y),
                                     size_t(w) * sizeof(EnginePixel)))
                << "row " << y;
    }
}

TEST(ColourFilters, NothingIsWrittenIntoAMismatchedOrEmptyImage) {
    Images im(4, 3);
    FillPattern(im.src);
    PixWorld other(5, 3), empty(0, 0);
    // The first run uses a destination one column wider than the source and the second an empty
    // one. With the empty image the pixel loops have nothing to visit, so that run checks that the
    // calls return.
    for (int run = 0; run < 2; ++run) {
        const PixWorld& dst = run == 0 ? other : empty;
        FillWith(dst, {9, 9, 9, 9});
        const PcParms parms = ChooseAll();
        BrightnessContrast(nullptr, im.src, dst, im.mask, parms, 100, 50, 50, eOutputRed, 0);
        LevelsGamma(nullptr, im.src, dst, im.mask, parms, 100, 0, 255, 2, 0, 255, eOutputRGB, 0);
        ColorCorrect(nullptr, im.src, dst, im.mask, parms, 100, 50, 0, 0, eCorrectGain, 0);
        Tint(nullptr, im.src, dst, im.mask, parms, 100, Px({F, 0, 0, 0}), Px({F, F, F, F}), 1,
             eLoopOff, eInputLuma, eOutputDifference, 0);
        Tritone(nullptr, im.src, dst, im.mask, parms, 100, Px({F, 0, 0, 0}), Px({F, 1, 1, 1}),
                Px({F, F, F, F}), 128, 1, eLoopOff, eInputRed, eOutputRGB, 0);
        for (SInt32 y = 0; y < dst.Height(); ++y)
            for (SInt32 x = 0; x < dst.Width(); ++x)
                ASSERT_EQ((Argb{9, 9, 9, 9}), Ch(dst.LineStart(y)[x])) << run;
    }
}

TEST(ColourFilters, ColourCorrectOffsetsClampEachChannel) {
    Images im(6, 2);
    FillPattern(im.src);
    ColorCorrect(nullptr, im.src, im.dst, im.mask, ChooseAll(), 100, -300, 10.9f, 0, eCorrectOffset,
                 0);
    // The offset is truncated after scaling: 10.9 gives 10 in the 8-bit build and 1400 (from
    // 1400.67) in the 16-bit one. The -300 on red is larger than full scale and must end at 0
    // instead of wrapping.
    const long up = F == 255 ? 10 : long(10.9 * F / 255);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            EXPECT_EQ((Argb{s[0], 0, std::min(F, s[2] + up), s[3]}), d);
        }
}

TEST(ColourFilters, TintByLumaAndTheDifferenceOutput) {
    Images im(5, 2);
    FillPattern(im.src);
    const Argb dark = {F, 0, 0, 0}, light = {F, F, F, F};
    // Dark black to light white by luma: a grey of the luma (255 / 256 of it
    // in the 8-bit build).
    Tint(nullptr, im.src, im.dst, im.mask, ChooseAll(), 100, Px(dark), Px(light), 1, eLoopOff,
         eInputLuma, eOutputRGB, 0);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            // The weights add up to 256, so a grey keeps its value and white gives exactly F.
            const long luma = (77 * s[1] + 150 * s[2] + 29 * s[3]) >> 8;
            // In the 8-bit build luma 100 gives 25500 >> 8 = 99. In the 16-bit build the shift
            // picks the table entry, so the low three bits are lost: 1003 becomes 1000.
            const long g = F == 255 ? (255 * luma) >> 8 : std::min(F, (luma >> 3) * 8);
            EXPECT_EQ((Argb{s[0], g, g, g}), d);
        }
    // The difference output leaves |tinted - source| on the colours.
    Tint(nullptr, im.src, im.dst, im.mask, ChooseAll(), 100, Px(dark), Px(light), 1, eLoopOff,
         eInputLuma, eOutputDifference, 0);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            const long luma = (77 * s[1] + 150 * s[2] + 29 * s[3]) >> 8;
            const long g = F == 255 ? (255 * luma) >> 8 : std::min(F, (luma >> 3) * 8);
            EXPECT_EQ((Argb{s[0], std::labs(g - s[1]), std::labs(g - s[2]), std::labs(g - s[3])}),
                      d);
        }
}

TEST(ColourFilters, ChooserPassesMapEveryPixelWhenAllIsChosen) {
    Images im(4, 3);
    FillPattern(im.src);
    FillWith(im.dst, {5, 5, 5, 5});
    PixelChooser chooser(0, ChooseAll(), im.src, nullptr, 100.0f, nullptr);
    PixelFilter filter(im.src, im.dst, im.mask, 100.0f, 14, chooser, 0);
    // The levels are on 0..255 in both builds here, whereas LevelsGamma takes them in the pixel
    // range.
    filter.MakeLGLookup(0, 255, 1, 255, 0); // inverts
    EXPECT_FALSE(filter.DoLG(nullptr));
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            EXPECT_EQ(s[0], d[0]);
            for (int k = 1; k < 4; ++k)
                EXPECT_NEAR(double(F - s[k]), double(d[k]), F == 255 ? 0 : 8);
        }
    FillWith(im.dst, {5, 5, 5, 5});
    // Uses the inverting table that is still in the filter, with no new Make call in between.
    // Alpha goes through that curve, while red must keep the fill value 5.
    EXPECT_FALSE(filter.DoAlphaLookup(nullptr));
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const Argb s = Ch(im.src.LineStart(y)[x]), d = Ch(im.dst.LineStart(y)[x]);
            EXPECT_NEAR(double(F - s[0]), double(d[0]), F == 255 ? 0 : 8);
            EXPECT_EQ(5, d[1]);
        }
}

TEST(PixelChooser, LineFlagsMarkThePixelsThatAreChosen) {
    PixWorld source(5, 1);
    std::vector<EnginePixel> line(5, Px({F, 1, 2, 3}));
    PixelChooser all(0, ChooseAll(), source, nullptr, 100.0f, nullptr);
    // The flags must be made for a line before they are read. A chosen pixel is tested as
    // non-zero, not as one particular value.
    all.MakeLineFlags(line.data());
    for (int x = 0; x < 5; ++x)
        EXPECT_NE(0, all.GetLineFlags()[x]);
    PcParms none;
    none.mode = PcParms::kChooseNone;
    PixelChooser nothing(0, none, source, nullptr, 100.0f, nullptr);
    nothing.MakeLineFlags(line.data());
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(0, nothing.GetLineFlags()[x]);
}

} // namespace
