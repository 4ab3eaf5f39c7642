// The Motion Blur smear kernel, its passes and the render's own arithmetic
// in the build's depth: steps, offsets and weights, the premultiply and its
// table, copies below the threshold, clamping, aborts, motion lengths, the
// sample plan, the sharpening strength and the foreground blend.
#include "MotionBlurFilter.h"
#include "OfloMotionBlur.h"

#include "../engine/render/flow/FlowFrames.h"
#include "../wipes/WipeShell.h"
#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/FilterUtil.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace zkt;
using MotionBlurFilterNS::MotionBlurFilter;

namespace {

#if ZKT_IS_16BIT
// Full scale is 0x8000, not 0xFFFF, so kFull + 1 still fits a channel and can stand for an invalid
// alpha below.
constexpr UInt32 kFull = 0x8000;
#else
constexpr UInt32 kFull = 255;
#endif

EnginePixel Px(UInt32 a, UInt32 r, UInt32 g, UInt32 b) {
    return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Exact in 16 bits; the 8-bit premultiply may lose one level.
bool KernelSame(const EnginePixel& a, const EnginePixel& b) {
#if ZKT_IS_16BIT
    return Same(a, b);
#else
    auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
    // Alpha has to match exactly; the tolerance of one level is for the colours, which go through
    // the premultiply and back.
    return a.alpha == b.alpha && near(a.red, b.red) && near(a.green, b.green) &&
           near(a.blue, b.blue);
#endif
}

void Fill(ProcessMap& m, SInt32 v) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, v);
}

// Stripes of red and green so that every smear changes something.
void Stripes(PixWorld& w) {
    // Red repeats after 4 columns and green after 3, so a row repeats after 12, more than the 8
    // columns of the fixture's frames. Alpha is full throughout, which keeps the premultiply from
    // changing the colours.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) =
                Px(kFull, (x % 4) * kFull / 4, ((y + x) % 3) * kFull / 3, kFull / 2);
}

int gReports = 0;
// A negative value lets the callback run without end. With n >= 0, the first n reports pass and
// report n + 1 and those after it answer 517.
int gStopAfter = -1;
// A plain function pointer carries no state of its own, so the counters are globals and the
// fixture's constructor resets them for each test.
PF_Err CountingProgress(PF_ProgPtr, int32_t, int32_t) {
    ++gReports;
    return gStopAfter >= 0 && gReports > gStopAfter ? 517 : 0;
}

class Kernel : public ::testing::Test, public WipeShell<MotionBlurFilter> {
protected:
    static constexpr SInt32 kH = 6, kW = 8;
    Kernel() {
        gReports = 0;
        gStopAfter = -1;
        fIn.inter.progress = CountingProgress;
        first = std::make_unique<PixWorld>(kW, kH);
        second = std::make_unique<PixWorld>(kW, kH);
        output = std::make_unique<PixWorld>(kW, kH);
        Stripes(*first);
        Stripes(*second);
    }
    // The smear gets raw pointers to the fixture's frames, and to the masks where a test has them,
    // so those must outlive it. Without masks it is built with null mask pointers.
    std::unique_ptr<OfloMotionBlur> Make(ProcessMap* m1 = nullptr, ProcessMap* m2 = nullptr) {
        return std::make_unique<OfloMotionBlur>(fEffect.get(), first.get(), second.get(),
                                                output.get(), m1, m2, true, true, 0.5f, 0.5f);
    }
    std::unique_ptr<PixWorld> first, second, output;
};

TEST(MotionSmearArithmetic, PassStepsShrinkAcrossTapCounts) {
    // The index is the number of taps and the value the number of passes with it. Each pass
    // divides the step left by the one before: 65536 / 3 = 21845, 21845 / 4 = 5461, 5461 / 5 =
    // 1092, with fractions dropped.
    const OfloMotionBlur::PassCounts passes = {0, 0, 0, 1, 1, 1};
    const auto plan = OfloMotionBlur::PlanPasses(0x10000, passes);
    ASSERT_EQ(3u, plan.size());
    EXPECT_EQ(3, plan[0].taps);
    EXPECT_EQ(21845, plan[0].step);
    EXPECT_EQ(4, plan[1].taps);
    EXPECT_EQ(5461, plan[1].step);
    EXPECT_EQ(5, plan[2].taps);
    EXPECT_EQ(1092, plan[2].step);
    // Two-tap passes come last, after those of five: 6000 / 5 = 1200, then 1200 / 2 = 600.
    const OfloMotionBlur::PassCounts withTwo = {0, 0, 1, 0, 0, 1};
    const auto order = OfloMotionBlur::PlanPasses(6000, withTwo);
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(5, order[0].taps);
    EXPECT_EQ(2, order[1].taps);
    EXPECT_EQ(600, order[1].step);
    EXPECT_TRUE(OfloMotionBlur::PlanPasses(0x10000, {0, 0, 0, 0, 0, 0}).empty());
}

TEST(MotionSmearArithmetic, OffsetsCentredInBlurAndOneSidedInSmear) {
    SInt32 o[5];
    OfloMotionBlur::TapOffsets(2, false, o);
    EXPECT_EQ(0x8000, o[0]);
    EXPECT_EQ(-0x8000, o[1]);
    // Offsets are 16.16 multiples of the step and run from high to low around zero. Four taps sit
    // at 1.5, 0.5, -0.5 and -1.5, so an even count has no tap on the pixel itself, while five taps
    // have o[2] = 0.
    OfloMotionBlur::TapOffsets(4, false, o);
    EXPECT_EQ(0x18000, o[0]);
    EXPECT_EQ(-0x18000, o[3]);
    OfloMotionBlur::TapOffsets(5, false, o);
    EXPECT_EQ(0x20000, o[0]);
    EXPECT_EQ(0, o[2]);
    EXPECT_EQ(-0x20000, o[4]);
    // One-sided taps start on the pixel and go 0, 1, 2 steps along the motion.
    OfloMotionBlur::TapOffsets(3, true, o);
    EXPECT_EQ(0, o[0]);
    EXPECT_EQ(0x10000, o[1]);
    EXPECT_EQ(0x20000, o[2]);
}

TEST(MotionSmearArithmetic, WeightsFallWithTheFalloffAndAddUpToOne) {
    float w[5];
    // The weights form a geometric row with a ratio of about 0.63: 0.4934 x 0.63 = 0.3108 and
    // 0.3108 x 0.63 = 0.1958. Together they make 1, so the smear neither brightens nor darkens.
    OfloMotionBlur::TapWeights(3, 21845, 0.5f, w);
    EXPECT_NEAR(0.4934, w[0], 1e-4);
    EXPECT_NEAR(0.3108, w[1], 1e-4);
    EXPECT_NEAR(0.1958, w[2], 1e-4);
    // Zero and negative falloffs both give equal weights, here 1 / 4 for each of the four taps.
    for (float falloff : {0.0f, -1.0f}) {
        OfloMotionBlur::TapWeights(4, 5461, falloff, w);
        EXPECT_NEAR(0.25f, w[1], 1e-6);
        EXPECT_FLOAT_EQ(w[1], w[3]);
        EXPECT_NEAR(1.0f, w[0] + w[1] + w[2] + w[3], 1e-6);
    }
}

TEST(MotionSmearArithmetic, FixedProducts) {
    EXPECT_EQ(0, FixedMulTo24(0, 21845));
    // The product of two 16.16 values is brought down to 24.8 by dropping 24 bits: 16383 x 65536 /
    // 2^24 = 63.99 gives 63, and 65536 x 21845 / 2^24 = 85.3 gives 85. The negative product is cut
    // toward zero, to -85 and not -86.
    EXPECT_EQ(63, FixedMulTo24(16383, 0x10000));
    EXPECT_EQ(85, FixedMulTo24(0x10000, 21845));
    EXPECT_EQ(-85, FixedMulTo24(-0x10000, 21845));
    EXPECT_EQ(65536, FloatToFixed(1.0f));
    // The results fit adding a half for either sign and then truncating: -65536 + 0.5 = -65535.5
    // ends at -65535, while 65536.5 ends at 65536.
    EXPECT_EQ(-65535, FloatToFixed(-1.0f));
    EXPECT_EQ(1, FloatToFixed(0.5f / 65536.0f));
    // Converting NaN to an integer is undefined in C++, so the zero has to come from a check
    // before the conversion.
    EXPECT_EQ(0, FloatToFixed(std::nanf("")));
}

TEST(MotionSmearArithmetic, PremultiplyAndItsReciprocalTable) {
    // Alpha 0 has no reciprocal; the entry of 0 turns such a pixel's colours to 0 with no
    // division.
    EXPECT_EQ(0u, UnpremultiplyReciprocal(0));
#if ZKT_IS_16BIT
    // In 16 bits the entry is 2^31 / alpha, that is full scale in 16.16 over alpha: 2^31 / 0x4000
    // = 131072, a factor of 2. Alpha 1 gives 2^31, which needs the unsigned type.
    EXPECT_EQ(2147483648u, UnpremultiplyReciprocal(1));
    EXPECT_EQ(131072u, UnpremultiplyReciprocal(0x4000));
    EXPECT_EQ(65538u, UnpremultiplyReciprocal(32767));
#else
    // In 8 bits the entry is 255 x 65536 / alpha, so 255 gives exactly 65536, a factor of 1, and
    // 128 gives 130560.
    EXPECT_EQ(16711680u, UnpremultiplyReciprocal(1));
    EXPECT_EQ(65536u, UnpremultiplyReciprocal(255));
    EXPECT_EQ(130560u, UnpremultiplyReciprocal(128));
#endif
    PixWorld w(4, 1);
    *w.PixelPtr(0, 0) = Px(kFull, kFull, kFull / 2, 1);
    *w.PixelPtr(0, 1) = Px(kFull / 2, kFull, kFull / 2, 0);
    *w.PixelPtr(0, 2) = Px(0, kFull, kFull, kFull);
    // Pixel 2 has full colours under alpha 0. The premultiply removes them, and the way back
    // cannot restore them, hence the zero red in both checks.
    PremultiplyWorld(w);
    EXPECT_EQ(0u, w.PixelPtr(0, 2)->red);
#if ZKT_IS_16BIT
    EXPECT_TRUE(Same(Px(kFull, kFull, kFull / 2, 1), *w.PixelPtr(0, 0)));
#endif
    // Half a level under half an alpha leaves a quarter; in 8 bits 127 x 127 / 255 = 63.25 gives
    // 63, equal to 255 / 4 in integers.
    EXPECT_EQ(kFull / 4, w.PixelPtr(0, 1)->green);
#if ZKT_IS_16BIT
    // Outside the pixel model: left alone by the un-premultiply.
    *w.PixelPtr(0, 3) = Px(kFull + 1, 7, 7, 7);
#endif
    UnpremultiplyWorld(w);
    EXPECT_EQ(kFull, w.PixelPtr(0, 1)->red);
    // Green may come back one level off, since the premultiply has already rounded away part of
    // it.
    EXPECT_NEAR(double(kFull / 2), double(w.PixelPtr(0, 1)->green), 1.0);
    EXPECT_EQ(0u, w.PixelPtr(0, 2)->red);
#if ZKT_IS_16BIT
    EXPECT_TRUE(Same(Px(kFull + 1, 7, 7, 7), *w.PixelPtr(0, 3)));
#endif
    // Opaque colours keep every level, those past half too.
    PixWorld o(2, 1);
    *o.PixelPtr(0, 0) = Px(kFull, kFull - 55, kFull / 2, kFull / 2 + 1);
    PremultiplyWorld(o);
    UnpremultiplyWorld(o);
    EXPECT_TRUE(Same(Px(kFull, kFull - 55, kFull / 2, kFull / 2 + 1), *o.PixelPtr(0, 0)));
}

TEST(MotionSmearArithmetic, MotionLengthsInSixteenthsOfAPixel) {
    // The length is cut to whole sixteenths of a pixel and stored in 24.8. For (1, 1), 1.4142 x 16
    // = 22.6 becomes 22, and 22 x 16 = 352; for (1/32, 0) half a sixteenth becomes 0.
    const struct {
        double dx, dy;
        SInt32 magnitude;
    } cases[] = {{3, 4, 1280},    {1, 1, 352},       {0, 0, 0},       {-3, 4, 1280},
                 {200, 0, 51200}, {150, 150, 54304}, {1.0 / 32, 0, 0}};
    for (const auto& c : cases) {
        ProcessMap x(2, 3, kProcessMapFixed), y(2, 3, kProcessMapFixed), m(2, 3, kProcessMapFixed);
        Fill(x, 0);
        Fill(y, 0);
        // One cell of the map moves, so its length must also be the largest, and cell (0, 0) must
        // stay 0.
        x.SetMapValue(1, 2, SInt32(c.dx * 65536));
        y.SetMapValue(1, 2, SInt32(c.dy * 65536));
        // Starts at -1 so that the still case shows the call writing a largest length of 0.
        SInt32 largest = -1;
        OfloMotionBlur::BuildMagnitudeMap(&x, &y, &m, &largest);
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(c.magnitude, m.MapValue(1, 2));
        EXPECT_EQ(0, m.MapValue(0, 0));
        EXPECT_EQ(c.magnitude, largest);
    }
}

TEST(MotionSmearArithmetic, SampleCountsRoundToPassesOfThreeFourAndFive) {
    // The rows fit a count of motion x amount / 4, raised to at least factor, held to cap unless
    // high is set, then rounded as RoundToRadixSize does. A motion of 100 gives 25: capped it is
    // 16 = 4 x 4, with high it becomes 27 = 3^3. For 160 with amount 5, 200 becomes 192 = 3 x 4^3.
    const struct {
        double motion;
        float amount, factor;
        SInt32 cap;
        bool high;
        SInt32 threes, fours, fives;
    } cases[] = {{10, 1, 8, 16, false, 2, 0, 0},  {10, 1, 8, 16, true, 2, 0, 0},
                 {100, 1, 8, 16, false, 0, 2, 0}, {100, 1, 8, 16, true, 3, 0, 0},
                 {160, 5, 8, 16, true, 1, 3, 0},  {10, 1, 1, 12, false, 1, 0, 0},
                 {100, 1, 1, 12, false, 1, 1, 0}, {100, 1, 1, 12, true, 3, 0, 0},
                 {0, 0.5f, 1, 12, false, 1, 0, 0}};
    for (const auto& c : cases) {
        OfloMotionBlur::PassCounts p;
        // The motion goes in as 24.8, the format in which BuildMagnitudeMap returns its largest
        // length.
        OfloMotionBlur::PlanSamples(SInt32(c.motion * 256), c.amount, c.factor, c.cap, c.high, p);
        SCOPED_TRACE(c.motion);
        SCOPED_TRACE(c.high);
        EXPECT_EQ(0, p[0] + p[1] + p[2]);
        EXPECT_EQ(c.threes, p[3]);
        EXPECT_EQ(c.fours, p[4]);
        EXPECT_EQ(c.fives, p[5]);
    }
}

TEST(MotionSmearArithmetic, SharpeningStrength) {
    // The amount's size is rounded to a whole number, halves away from zero, and multiplied by 64:
    // 0.3 gives 0, 0.5 and 1.4 give 1 x 64, and 2.5 gives 3 x 64 = 192.
    EXPECT_EQ(0, OfloMotionBlur::SharpenStrength(-0.3f));
    EXPECT_EQ(64, OfloMotionBlur::SharpenStrength(-0.5f));
    EXPECT_EQ(64, OfloMotionBlur::SharpenStrength(-1.4f));
    EXPECT_EQ(192, OfloMotionBlur::SharpenStrength(-2.5f));
}

TEST(MotionBlurRenderArithmetic, FramesOfTheRender) {
    // The current frame is time / step without its fraction, raised to 1 and then held to total /
    // step: 150 gives 1 and 1500 gives 10. The upper limit wins, so a total of 0 gives frame 0 and
    // a previous frame of -1, whatever the time.
    const struct {
        SInt32 time, step, total, current, previous;
    } cases[] = {{0, 100, 1000, 1, 0},   {100, 100, 1000, 1, 0},   {150, 100, 1000, 1, 0},
                 {500, 100, 1000, 5, 4}, {1000, 100, 1000, 10, 9}, {1500, 100, 1000, 10, 9},
                 {0, 100, 0, 0, -1},     {300, 100, 0, 0, -1}};
    for (const auto& c : cases) {
        const auto f = MotionBlurFilterNS::FramesAt(c.time, c.step, c.total);
        SCOPED_TRACE(c.time);
        EXPECT_EQ(c.current, f.current);
        EXPECT_EQ(c.previous, f.previous);
    }
}

TEST(MotionBlurRenderArithmetic, FalloffOpacityAndMaskChannel) {
    // The falloff drops steeply as the setting rises, from millions at 0 to nearly nothing at 100,
    // and the tolerances follow the size of each value.
    EXPECT_NEAR(0.7095115, MotionBlurFilterNS::SmearFalloff(50), 1e-6);
    EXPECT_NEAR(2.106284, MotionBlurFilterNS::SmearFalloff(25), 1e-5);
    EXPECT_FLOAT_EQ(5814539.0f, MotionBlurFilterNS::SmearFalloff(0));
    EXPECT_NEAR(1.16e-7, MotionBlurFilterNS::SmearFalloff(100), 1e-8);
#if ZKT_IS_16BIT
    // 33.3 % of 32768 would be 10911. The expected 10880 is 85 x 128, so the opacity is first cut
    // to 256ths, as in the 8-bit build, and then scaled to 16 bits.
    EXPECT_EQ(10880, MotionBlurFilterNS::ApplyOpacity(33.3f));
    EXPECT_EQ(32768, MotionBlurFilterNS::ApplyOpacity(100));
#else
    EXPECT_EQ(85, MotionBlurFilterNS::ApplyOpacity(33.3f));
    EXPECT_EQ(256, MotionBlurFilterNS::ApplyOpacity(100));
#endif
    // The position in this list is the zero-based menu item, so its order is part of what is
    // tested: luminance comes before alpha.
    const ProcessMapChannel expected[] = {kMapChannelRed, kMapChannelGreen, kMapChannelBlue,
                                          kMapChannelLuminance, kMapChannelAlpha};
    for (SInt32 i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], MotionBlurFilterNS::MaskChannelOfItem(i)) << i;
}

TEST(MotionBlurRenderArithmetic, TheTemporalBlendOfFourOpaqueFrames) {
    // Levels are written on the 0 to 255 scale and converted to the build's depth. The checks
    // convert back and allow 1.5 levels for the rounding of blends made from blends.
    const double reds[4] = {0, 80, 160, 240};
    PixWorld frames[4] = {PixWorld(3, 2), PixWorld(3, 2), PixWorld(3, 2), PixWorld(3, 2)};
    const PixWorld* images[4];
    for (int i = 0; i < 4; ++i) {
        frames[i].Fill(Px(kFull, UInt32(reds[i] * kFull / 255), 0, 0));
        images[i] = &frames[i];
    }
    // With past set the targets are 0 + 40 + 40 = 80 and 30 + 80 + 30 = 140. Without it they equal
    // the means of neighbouring frames: (0 + 80) / 2 = 40 and (80 + 160) / 2 = 120, and the last
    // frame has no share.
    const struct {
        bool past;
        double first, second;
    } cases[] = {{true, 0.25 * 0 + 0.5 * 80 + 0.25 * 160, 0.375 * 80 + 0.5 * 160 + 0.125 * 240},
                 {false, 40, 120}};
    for (const auto& c : cases) {
        PixWorld first(3, 2), second(3, 2), b1(3, 2), b2(3, 2);
        MotionBlurFilterNS::BlendFramePair(images, c.past, first, second, b1, b2);
        SCOPED_TRACE(c.past);
        EXPECT_NEAR(c.first, first.PixelPtr(1, 2)->red * 255.0 / kFull, 1.5);
        EXPECT_NEAR(c.second, second.PixelPtr(1, 2)->red * 255.0 / kFull, 1.5);
        EXPECT_EQ(kFull, first.PixelPtr(0, 0)->alpha);
    }
    // A frame without pixels changes nothing: blend 2 stays frame 1.
    const PixWorld* missing[4] = {images[0], images[1], images[2], nullptr};
    PixWorld first(3, 2), second(3, 2), b1(3, 2), b2(3, 2);
    MotionBlurFilterNS::BlendFramePair(missing, true, first, second, b1, b2);
    // Without the fourth frame the second result is 40 + 80 = 120 instead of 140, so its share
    // goes to the frames that are there.
    EXPECT_NEAR(0.5 * 80 + 0.5 * 160, second.PixelPtr(0, 0)->red * 255.0 / kFull, 1.5);
}

TEST_F(Kernel, BelowThresholdPixelsAreCopiedAndLengthZeroKeepsTheFrame) {
    auto s = Make();
    ProcessMap x(kH, kW, kProcessMapFixed), y(kH, kW, kProcessMapFixed),
        m(kH, kW, kProcessMapFixed);
    Fill(x, 3 * 0x10000);
    Fill(y, 0);
    SInt32 largest = 0;
    OfloMotionBlur::BuildMagnitudeMap(&x, &y, &m, &largest);
    PixWorld source(kW, kH), dst(kW, kH), expected(kW, kH);
    Stripes(source);
    // The comparison uses a copy taken before the smear, and the source is filled again from it
    // before the second run, so neither depends on what a run leaves in the source.
    expected.Duplicate(source);
    const OfloMotionBlur::PassCounts passes = {0, 0, 0, 1, 1, 1};
    // Every pixel below the threshold: a copy through every pass.
    s->Smear(source, dst, &x, &y, &m, 0x10000, passes, largest + 1, 0.5f, true);
    for (SInt32 r = 0; r < kH; ++r)
        for (SInt32 c = 0; c < kW; ++c)
            ASSERT_TRUE(KernelSame(*expected.PixelPtr(r, c), *dst.PixelPtr(r, c))) << r << "," << c;
    // 12 samples a row over three passes.
    EXPECT_EQ(1 + 12 * kH, s->GetProgressCount());
    // There is one report per row and pass, 3 x 6 = 18. The progress count starts at 1 and moves
    // by the taps of the pass, 3 + 4 + 5 = 12 a row, which gives 73.
    EXPECT_EQ(3 * kH, gReports);
    // Length 0: every tap reads the pixel itself.
    source.Duplicate(expected);
    // A threshold of 0 sends the pixels through the taps this time, so the weighted sum itself
    // must give the source back, not the copy path.
    s->Smear(source, dst, &x, &y, &m, 0, passes, 0, 0.0f, false);
    for (SInt32 r = 0; r < kH; ++r)
        for (SInt32 c = 0; c < kW; ++c)
            ASSERT_TRUE(KernelSame(*expected.PixelPtr(r, c), *dst.PixelPtr(r, c))) << r << "," << c;
}

TEST_F(Kernel, NoPassLeavesTheDestinationAndReportsNothing) {
    auto s = Make();
    ProcessMap x(kH, kW, kProcessMapFixed), y(kH, kW, kProcessMapFixed),
        m(kH, kW, kProcessMapFixed);
    Fill(x, 0x10000);
    Fill(y, 0);
    Fill(m, 256);
    PixWorld source(kW, kH), dst(kW, kH);
    Stripes(source);
    // A colour that the stripes do not contain marks pixels the smear has not written.
    dst.Fill(Px(kFull, 9, 9, 9));
    s->Smear(source, dst, &x, &y, &m, 0x10000, {0, 0, 0, 0, 0, 0}, 0, 0.0f, false);
    EXPECT_TRUE(Same(Px(kFull, 9, 9, 9), *dst.PixelPtr(2, 3)));
    EXPECT_EQ(0, gReports);
    EXPECT_EQ(1, s->GetProgressCount());
}

TEST_F(Kernel, TapsBeyondTheBorderReadTheBorder) {
    auto s = Make();
    ProcessMap x(kH, kW, kProcessMapFixed), y(kH, kW, kProcessMapFixed),
        m(kH, kW, kProcessMapFixed);
    // Far to the right and up: every one-sided tap past the first reads
    // the top-right pixel.
    Fill(x, 100 * 0x10000);
    // Positive x points right and negative y points up. At 100 pixels either way, a whole step
    // from any pixel of this 8 x 6 frame ends outside it.
    Fill(y, -100 * 0x10000);
    Fill(m, 0x7FFFFFF);
    PixWorld source(kW, kH), dst(kW, kH);
    source.Fill(Px(kFull, 0, 0, 0));
    *source.PixelPtr(0, kW - 1) = Px(kFull, kFull, kFull, kFull);
    // A length of 3.0 over three taps makes the step one whole motion, and falloff 0 gives each
    // tap a third. For pixel (3, 2), tap +1 is clamped to the white top-right corner, while tap 0
    // and tap -1, clamped to the bottom left, read black.
    s->Smear(source, dst, &x, &y, &m, 0x30000, {0, 0, 0, 1, 0, 0}, 0, 0.0f, false);
    // Centred taps +1, 0, -1 of a step of one motion: one border tap of three.
    const EnginePixel p = *dst.PixelPtr(3, 2);
    EXPECT_EQ(kFull, p.alpha);
    EXPECT_NEAR(double(kFull) / 3, double(p.red), 1.0);
    // The pixel at the border itself: its own tap and the clamped one.
    EXPECT_NEAR(2.0 * kFull / 3, double(dst.PixelPtr(0, kW - 1)->red), 1.0);
}

TEST_F(Kernel, AnAbortStopsEachPassButNotTheSmear) {
    auto s = Make();
    ProcessMap x(kH, kW, kProcessMapFixed), y(kH, kW, kProcessMapFixed),
        m(kH, kW, kProcessMapFixed);
    Fill(x, 2 * 0x10000);
    Fill(y, 0);
    Fill(m, 512);
    PixWorld source(kW, kH), dst(kW, kH);
    Stripes(source);
    dst.Fill(Px(kFull, 9, 9, 9));
    // The third report, made for row 2, gets 517 before that row reaches dst, so the marker
    // survives from there down. The second pass then reports once and stops, which makes four
    // reports.
    gStopAfter = 2;
    s->Smear(source, dst, &x, &y, &m, 0x10000, {0, 0, 0, 1, 1, 0}, 0, 0.0f, false);
    // Two rows of the first pass, then each later pass stops at its first row.
    EXPECT_EQ(4, gReports);
    // The callback's answer is kept as the effect's error status, which is how the caller learns
    // of the stop.
    EXPECT_EQ(517, fEffect->GetErrorStatus());
    EXPECT_FALSE(Same(Px(kFull, 9, 9, 9), *dst.PixelPtr(0, 3)));
    EXPECT_TRUE(Same(Px(kFull, 9, 9, 9), *dst.PixelPtr(2, 3)));
    EXPECT_TRUE(Same(Px(kFull, 9, 9, 9), *dst.PixelPtr(kH - 1, 0)));
}

TEST_F(Kernel, AFailedAllocationOfTheOffsetsOrTheTablePassesOn) {
    auto s = Make();
    Fill(*s->GetFlowX(), 3 * 0x10000);
    Fill(*s->GetFlowY(), 0);
    PixWorld source(kW, kH);
    Stripes(source);
    ProcessMap m(kH, kW, kProcessMapFixed);
    Fill(m, 768);
    PixWorld dst(kW, kH);
    {
        // The first allocation of exactly this size fails: three offsets, one for each tap. The
        // block ends the failure before the next case starts.
        ScopedThrowingNewFailure failure(1, 3 * sizeof(SInt32));
        EXPECT_THROW(s->Smear(source, dst, s->GetFlowX(), s->GetFlowY(), &m, 0x10000,
                              {0, 0, 0, 1, 0, 0}, 0, 0.0f, false),
                     std::bad_alloc);
    }
    {
        // The reciprocal table is allocated during the un-premultiply with kFull entries, so its
        // size follows the build's depth.
        ScopedThrowingNewFailure failure(1, kFull * sizeof(UInt32));
        EXPECT_THROW(UnpremultiplyWorld(dst), std::bad_alloc);
    }
}

TEST_F(Kernel, NoMotionThroughTheForegroundBlend) {
    ProcessMap m1(kH, kW, kProcessMapLevels), m2(kH, kW, kProcessMapLevels);
    Fill(m1, 1);
    Fill(m2, 1);
    auto s = Make(&m1, &m2);
    for (ProcessMap* f :
         {s->GetFlowX(), s->GetFlowY(), s->GetForegroundFlowX(), s->GetForegroundFlowY()})
        Fill(*f, 0);
    PixWorld source(kW, kH);
    source.Fill(Px(kFull, 200, 0, 1));
    // 0x1000000 is a mask weight of one, and the last value lies far above it. With no motion both
    // layers equal the source, so any mix of them has to return it.
    for (SInt32 mask : {0, 0x1000000, 0x7FFFFFF}) {
        Fill(m1, mask);
        output->Fill(Px(0, 0, 0, 0));
        // The output was cleared just before, so the source colours found in it come from this
        // run. With masks, a still frame is written out, whereas BlurFrame leaves the output as it
        // was.
        s->BlurFrameWithForeground(source, 1.0f, 1.0f);
        SCOPED_TRACE(mask);
        EXPECT_TRUE(Same(Px(kFull, 200, 0, 1), *output->PixelPtr(1, 1)));
    }
}

TEST_F(Kernel, ForegroundWeightFollowsTheMask) {
    ProcessMap m1(kH, kW, kProcessMapLevels), m2(kH, kW, kProcessMapLevels);
    Fill(m1, 1);
    Fill(m2, 1);
    auto s = Make(&m1, &m2);
    // The foreground moves by two pixels and the main field not at all, so the two layers differ
    // and the mask's share can be read from the result.
    Fill(*s->GetForegroundFlowX(), 2 * 0x10000);
    Fill(*s->GetForegroundFlowY(), 0);
    Fill(*s->GetFlowX(), 0);
    Fill(*s->GetFlowY(), 0);
    PixWorld source(kW, kH);
    Stripes(source);
    // Returns the pixel by value because the next run overwrites the same output.
    auto run = [&](SInt32 mask) {
        Fill(m1, mask);
        s->BlurFrameWithForeground(source, 1.0f, 1.0f);
        return *output->PixelPtr(2, 3);
    };
    const EnginePixel main = run(0);
    const EnginePixel fg = run(0x1000000);
    // 0x800000 is half of the full weight 0x1000000, so the result is the mean of the two layers,
    // checked in 16 bits as their sum shifted right by one.
    const EnginePixel half = run(0x800000);
    EXPECT_NE(main.red, fg.red);
#if ZKT_IS_16BIT
    EXPECT_TRUE(Same(*source.PixelPtr(2, 3), main));
    EXPECT_EQ((UInt32(fg.red) + main.red) >> 1, half.red);
    EXPECT_EQ((UInt32(fg.green) + main.green) >> 1, half.green);
#endif
    EXPECT_EQ(main.alpha, half.alpha);
    // A mask image smaller than the frame: the main result outside it.
    ProcessMap small(2, 2, kProcessMapLevels), small2(2, 2, kProcessMapLevels);
    Fill(small, 1);
    Fill(small2, 1);
    auto t = Make(&small, &small2);
    Fill(*t->GetForegroundFlowX(), 2 * 0x10000);
    Fill(*t->GetForegroundFlowY(), 0);
    Fill(*t->GetFlowX(), 0);
    Fill(*t->GetFlowY(), 0);
    // Full foreground weight, but only in the 2 x 2 corner. Pixel (2, 3) lies outside it and has
    // to equal the run with mask 0.
    Fill(small, 0x1000000);
    t->BlurFrameWithForeground(source, 1.0f, 1.0f);
    EXPECT_TRUE(Same(main, *output->PixelPtr(2, 3)));
}

TEST_F(Kernel, AStillFrameIsLeftAloneAndANegativeAmountSharpensWhereItMoves) {
    auto s = Make();
    Fill(*s->GetFlowX(), 0);
    Fill(*s->GetFlowY(), 0);
    PixWorld source(kW, kH);
    Stripes(source);
    output->Fill(Px(0, 1, 2, 3));
    s->BlurFrame(source, 1.0f);
    // Nothing moves, so BlurFrame returns without even copying the source; the caller must have
    // put the frame into the output already.
    EXPECT_TRUE(Same(Px(0, 1, 2, 3), *output->PixelPtr(2, 2)));
    // -0.3: strength 0, the target keeps the source.
    Fill(*s->GetFlowX(), 3 * 0x10000);
    // Becomes 25 in 24.8, far below the motion of 3 x 256 = 768, so the pixels count as moving in
    // the runs that follow.
    s->SetThreshold(0.1f);
    s->BlurFrame(source, -0.3f);
    EXPECT_TRUE(Same(*source.PixelPtr(2, 2), *output->PixelPtr(2, 2)));
    // An amount of 0 on a moving frame also ends with the source in the output, unlike the still
    // frame above.
    s->BlurFrame(source, 0.0f);
    EXPECT_TRUE(Same(*source.PixelPtr(2, 2), *output->PixelPtr(2, 2)));
    // Sharpening shows in either build.
    s->BlurFrame(source, -2.5f);
    bool changed = false;
    // The outer columns are left out, and one changed pixel is enough, since sharpening may leave
    // others at their old value.
    for (SInt32 c = 1; c < kW - 1; ++c)
        changed = changed || !Same(*source.PixelPtr(2, c), *output->PixelPtr(2, c));
    EXPECT_TRUE(changed);
}

} // namespace

// The smear's passes and the frame pair's composites in bands on a
// four-worker queue write the bytes of the run without one; the progress
// count moves on alike.
class SmearBands : public Kernel {};

TEST_F(SmearBands, BandsOnTheQueueEqualTheSerialRun) {
    // Fixes the worker count, so the banding does not depend on the machine that runs the test.
    ScopedProcessorCount pin(4);
    // 41 rows do not divide evenly by four workers, so the bands cannot all be the same height.
    constexpr SInt32 kRows = 41, kColumns = 13;
    ProcessMap x(kRows, kColumns, kProcessMapFixed), y(kRows, kColumns, kProcessMapFixed),
        m(kRows, kColumns, kProcessMapFixed);
    for (SInt32 r = 0; r < kRows; ++r)
        for (SInt32 c = 0; c < kColumns; ++c) {
            // Motions of up to 4 pixels across and 3 down, plus a fraction that changes by row or
            // column. The vertical part makes taps near the edge of one band read rows that belong
            // to another.
            x.SetMapValue(r, c, ((r * 7 + c * 3) % 9 - 4) * 0x10000 + r * 977);
            y.SetMapValue(r, c, ((r + c * 5) % 7 - 3) * 0x10000 - c * 611);
        }
    SInt32 largest = 0;
    OfloMotionBlur::BuildMagnitudeMap(&x, &y, &m, &largest);
    // One pass for each tap count from two to five, so a pass reads what the bands of the one
    // before have written.
    const OfloMotionBlur::PassCounts passes = {0, 0, 1, 1, 1, 1};
    PixWorld results[2] = {PixWorld(kColumns, kRows), PixWorld(kColumns, kRows)};
    SInt32 counts[2] = {};
    for (int banded = 0; banded < 2; ++banded) {
        fEffect->SetResourceOptions(banded == 1, false);
        // Confirms that the two runs really differ: a queue exists in the second and not in the
        // first.
        ASSERT_EQ(banded == 1, fHost->GetBankQueue() != nullptr);
        auto s = Make();
        PixWorld source(kColumns, kRows);
        Stripes(source);
        *source.PixelPtr(5, 5) = Px(kFull / 3, kFull / 5, kFull / 7, kFull / 9);
        // A threshold at a quarter of the largest motion mixes copied and smeared pixels. The
        // pixel at (5, 5), the one that is not opaque, takes the premultiply through the bands as
        // well.
        s->Smear(source, results[banded], &x, &y, &m, 0x28000, passes, largest / 4, 0.4f, true);
        counts[banded] = s->GetProgressCount();
    }
    fEffect->SetResourceOptions(false, false);
    EXPECT_EQ(counts[0], counts[1]);
    // Compared exactly even in 8 bits: bands change who computes a row, not how it is rounded, so
    // the tolerance of KernelSame has no place here.
    for (SInt32 r = 0; r < kRows; ++r)
        for (SInt32 c = 0; c < kColumns; ++c)
            ASSERT_TRUE(Same(*results[0].PixelPtr(r, c), *results[1].PixelPtr(r, c)))
                << r << "," << c;
}

TEST(MotionBlurBands, TheFramePairBlendsInBands) {
    ScopedProcessorCount pin(4);
    TestHost serial, banded;
    // This host may not use several processors, so its blend is the serial reference; the other
    // must have a queue or the comparison would show nothing.
    serial.fCanMP = false;
    ASSERT_NE(nullptr, banded.GetBankQueue());
    constexpr SInt32 kRows = 53, kColumns = 11;
    std::vector<PixWorld> frames;
    for (int i = 0; i < 4; ++i) {
        frames.emplace_back(kColumns, kRows);
        // Alpha varies too, so the blends run over partly transparent pixels and not just opaque
        // ones.
        for (SInt32 r = 0; r < kRows; ++r)
            for (SInt32 c = 0; c < kColumns; ++c)
                *frames.back().PixelPtr(r, c) =
                    Px((r * 13 + c * 7 + i * 50) % (kFull + 1), (r * 3 + i * 90) % (kFull + 1),
                       (c * 29 + r) % (kFull + 1), (i * 77 + r * c) % (kFull + 1));
    }
    // Addresses are taken once all four frames are in, because emplace_back can move the images
    // while the vector grows.
    const PixWorld* images[4] = {&frames[0], &frames[1], &frames[2], &frames[3]};
    for (bool past : {false, true}) {
        std::vector<PixWorld> out[2];
        for (int k = 0; k < 2; ++k) {
            // The two intermediate blends are compared along with the two results, so a difference
            // shows up where it first arises.
            for (int j = 0; j < 4; ++j)
                out[k].emplace_back(kColumns, kRows);
            MotionBlurFilterNS::BlendFramePair(images, past, out[k][0], out[k][1], out[k][2],
                                               out[k][3], k == 0 ? &serial : &banded);
        }
        for (int j = 0; j < 4; ++j)
            for (SInt32 r = 0; r < kRows; ++r)
                for (SInt32 c = 0; c < kColumns; ++c)
                    ASSERT_TRUE(Same(*out[0][j].PixelPtr(r, c), *out[1][j].PixelPtr(r, c)))
                        << past << " image " << j << " at " << r << "," << c;
    }
}
