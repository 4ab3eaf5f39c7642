/*
 * Checks a coarse-to-fine flow estimator and its base class on synthetic frame pairs whose shift
 * or mean brightness is known. An estimator gets the host and both frames at construction, is
 * tuned through setters, and then Estimate() fills the X and Y flow maps that the tests read back.
 * Levels run from the coarsest down to the start level. Estimate() returns true when it is
 * cancelled, so a completed run is asserted as false. The host records the progress reports and
 * can answer one with a cancel, while LimitRecorder captures the limits each level is given.
 */
#include "FlowFrames.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "TestHost.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;
using flowtest::FlatMap;
using flowtest::ProbeEstimator;
using flowtest::TexturedMap;

namespace {

// The displacement built into frame B and also the flow expected back, so its signs must suit both
// uses.
struct Shift {
    double dx, dy;
};

// Estimates frame A towards frame B as the effects set an estimator up.
bool EstimatePair(TestHost& host, Float32Map& a, Float32Map& b, OpticalFlowEstimator& e,
                  SInt16 startLevel, float stepLimit) {
    // Zero does not remove the term: the setter adds 0.005 to what it is given, so 0.005 remains.
    e.SetNoiseTerm(0);
    e.SetStartLevel(startLevel);
    e.SetStepLimit(stepLimit);
    e.SetContrastScale(0.99f);
    (void)host;
    (void)a;
    (void)b;
    return e.Estimate();
}

class ShiftedPairs : public ::testing::TestWithParam<Shift> {};

TEST_P(ShiftedPairs, TexturedFramesGiveTheShiftWithinAQuarterPixel) {
    const Shift s = GetParam();
    TestHost host;
    auto a = TexturedMap(120, 160);
    auto b = TexturedMap(120, 160, s.dx, s.dy);
    // The start level is the last and finest one worked. With 1 the estimate stops before level 0,
    // yet the field is still compared with the same full-size shift.
    for (SInt16 startLevel : {0, 1}) {
        OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
        ASSERT_FALSE(EstimatePair(host, *a, *b, e, startLevel, 2.0f));
        const double error =
            flowtest::MedianEndpointError(*e.GetFlowX(), *e.GetFlowY(), s.dx, s.dy, 16);
        EXPECT_LT(error, 0.25) << "start level " << startLevel;
    }
}

// The pairs cover a whole-pixel shift, a subpixel one with a negative part, and one whose 7 pixels
// exceed the step limit of 2 used above.
INSTANTIATE_TEST_SUITE_P(Shifts, ShiftedPairs,
                         ::testing::Values(Shift{2, 1}, Shift{0.5, -0.25}, Shift{7, 3}));

TEST(OpticalFlowEstimator, IdenticalFramesGiveAZeroField) {
    TestHost host;
    auto a = TexturedMap(96, 128);
    auto b = TexturedMap(96, 128);
    OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    ASSERT_FALSE(EstimatePair(host, *a, *b, e, 0, 2.0f));
    for (SInt32 r = 0; r < 96; ++r)
        for (SInt32 c = 0; c < 128; ++c) {
            // The comparison is exact: with no difference between the frames, not even rounding
            // noise may reach the field.
            ASSERT_EQ(0.0f, e.GetFlowX()->MapValue(r, c)) << r << "," << c;
            ASSERT_EQ(0.0f, e.GetFlowY()->MapValue(r, c)) << r << "," << c;
        }
}

TEST(MotionEstimator, StartsAtTheIdentityAndAnswersTheBaseValues) {
    TestHost host;
    auto a = FlatMap(40, 60, 100.0f);
    auto b = FlatMap(40, 60, 100.5f);
    MotionEstimator base(&host, a.get(), b.get(), nullptr, 0, 2);
    // The matrix is fixed point: 0x10000 is 1.0 with 16 fraction bits, while the corner entry
    // 0x40000000 is 1.0 with 30.
    EXPECT_EQ(0x10000, base.Matrix().first[0][0]);
    EXPECT_EQ(0x10000, base.Matrix().second[1][1]);
    EXPECT_EQ(0x40000000, base.Matrix().first[2][2]);
    EXPECT_EQ(0, base.Matrix().first[0][1]);
    EXPECT_EQ(0, base.Matrix().values[2]);
    // Zero although the means differ by 0.5: the base class answers a constant and measures
    // nothing here.
    EXPECT_EQ(0.0f, base.MatchError());
    EXPECT_EQ(0.0f, base.GetShift().x);
    EXPECT_EQ(0.0f, base.GetShift().y);
    // True is what a cancelled flow estimate returns too, so a subclass has to override this to
    // report a completed run.
    EXPECT_TRUE(base.Estimate());
    EXPECT_TRUE(base.RunPass());
    // Origins at (0, 0): column 1 and column width - 1 are outside.
    EXPECT_FALSE(base.IsInsideA(1.0f, -5.0f));
    EXPECT_FALSE(base.IsInsideA(59.0f, -5.0f));
    EXPECT_TRUE(base.IsInsideA(2.0f, -5.0f));
    // Only the sign differs from the line above: -5 is inside and 5 is not, so the frame's rows
    // lie at negative vertical values.
    EXPECT_FALSE(base.IsInsideA(2.0f, 5.0f));
    // Means within 1.0 of each other count as 0.001 apart.
    EXPECT_FLOAT_EQ(0.001f, base.MeanDifference());
    auto c = FlatMap(40, 60, 101.5f);
    // 1.5 is above the 1.0 threshold, so the difference comes back unchanged.
    EXPECT_FLOAT_EQ(1.5f, MotionEstimator(&host, a.get(), c.get(), nullptr, 0, 2).MeanDifference());
}

TEST(MotionEstimator, AMaskPyramidOnlyWithAMaskMode) {
    TestHost host;
    auto a = TexturedMap(64, 64);
    ProcessMap mask(64, 64, kProcessMapLevels);
    // Mode 0 ignores the mask even though one is passed.
    EXPECT_EQ(nullptr, MotionEstimator(&host, a.get(), a.get(), &mask, 0, 2).MaskPyramid());
    MotionEstimator masked(&host, a.get(), a.get(), &mask, 4, 2);
    ASSERT_NE(nullptr, masked.MaskPyramid());
    // Equal level counts let one level index address both the frame and the mask pyramids.
    EXPECT_EQ(masked.LevelCount(), masked.MaskPyramid()->LevelCount());
}

TEST(OpticalFlowEstimator, BrightnessRatioOfThePairsMeans) {
    // The fractional ratios fit difference / (min(mean, 256 - mean) + 1), with mean the average of
    // both frames. For 100 and 120 that is 20 / (110 + 1); for 200 and 202 it is 2 / (55 + 1). The
    // very dark pair and the pair far above 256 get 1.0 instead. The changed flag is set at
    // 20/111, about 0.18, but not at 5/103.5, about 0.05.
    struct Case {
        float meanA, meanB, ratio;
        bool changed;
    };
    TestHost host;
    for (const Case& c :
         {Case{5, 7, 1.0f, true}, Case{100, 120, 20.0f / 111.0f, true},
          Case{100, 105, 5.0f / 103.5f, false}, Case{3000, 3010, 1.0f, true},
          Case{200, 202, 2.0f / 56.0f, false}, Case{100, 100.5f, 0.001f / 101.25f, false}}) {
        auto a = FlatMap(32, 32, c.meanA);
        auto b = FlatMap(32, 32, c.meanB);
        OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
        EXPECT_NEAR(c.ratio, e.BrightnessRatio(), 1e-6) << c.meanA << "/" << c.meanB;
        EXPECT_EQ(c.changed, e.BrightnessChanged()) << c.meanA << "/" << c.meanB;
    }
}

TEST(OpticalFlowEstimator, WindowWeightsAreANormalisedGaussian) {
    TestHost host;
    auto a = TexturedMap(32, 32);
    OpticalFlowEstimator three(&host, a.get(), a.get(), 3, 3, nullptr, 0);
    // Weights are stored row by row, so in the 3 x 3 window index 4 is the centre and 0 and 8 are
    // opposite corners.
    const float* w = three.WindowWeights();
    EXPECT_NEAR(0.08236f, w[0], 1e-5);
    EXPECT_NEAR(0.12226f, w[1], 1e-5);
    EXPECT_NEAR(0.1815f, w[4], 1e-4);
    EXPECT_NEAR(0.08236f, w[8], 1e-5);
    ProbeEstimator five(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    // Both windows fit a Gaussian whose sigma is 0.375 times the side: 1.125 for 3 and 1.875 for
    // 5. One step from the centre gives 0.06687 * exp(-1 / (2 * 1.875^2)) = 0.058.
    const float middle[5] = {0.03786f, 0.058f, 0.06687f, 0.058f, 0.03786f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(middle[k], five.WindowWeights()[10 + k], 1e-5) << k;
    float sum = 0;
    for (int k = 0; k < 25; ++k)
        sum += five.WindowWeights()[k];
    EXPECT_NEAR(1.0f, sum, 1e-6);
    // The 5 x 5 window's geometry.
    EXPECT_EQ(2, five.GetFlowPad());
    EXPECT_EQ(2, five.PyramidA()->Pad());
    EXPECT_EQ(2, five.Before().v);
    EXPECT_EQ(2, five.Before().h);
    // The extents are half open: 2 before and 3 after make 5, with the centre counted in the
    // second part.
    EXPECT_EQ(3, five.After().v);
    EXPECT_EQ(3, five.After().h);
    EXPECT_EQ(25, five.Area());
    EXPECT_FLOAT_EQ(0.005f, five.GetNoiseTerm());
    // Even sizes are raised to the next odd one.
    OpticalFlowEstimator even(&host, a.get(), a.get(), 4, 2, nullptr, 0);
    EXPECT_EQ(5, even.WindowWidth());
    EXPECT_EQ(3, even.WindowHeight());
}

TEST(OpticalFlowEstimator, Setters) {
    TestHost host;
    auto a = TexturedMap(32, 32);
    OpticalFlowEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    e.SetNoiseTerm(20);
    EXPECT_FLOAT_EQ(20.005f, e.GetNoiseTerm());
    e.SetContrastScale(0.991f);
    EXPECT_FLOAT_EQ(0.991f, e.ContrastScale());
    // The limit itself, zero and a negative value are all replaced by 16384, not raised to the
    // nearest allowed scale.
    for (float s : {0.0f, 1.0f / 16384.0f, -3.0f}) {
        e.SetContrastScale(s);
        EXPECT_FLOAT_EQ(16384.0f, e.ContrastScale()) << s;
    }
    // The flow maps exist at the frame's width before any estimate has run.
    EXPECT_NE(nullptr, e.GetFlowX());
    EXPECT_EQ(a->Width(), e.GetFlowX()->Width());
}

// Records each level's limits as PrepareLevel leaves them.
class LimitRecorder : public OpticalFlowEstimator {
public:
    using OpticalFlowEstimator::OpticalFlowEstimator;
    struct Limits {
        SInt16 level, passLimit, window;
        float stepLimit, velocityLimit, noiseBefore, minDeterminant;
        ShortRect rect;
    };
    std::vector<Limits> fLimits;
    bool PrepareLevel() override {
        // Read before the base call, so the record holds the noise term the level started from.
        // The other limits are read afterwards, once the level is set up.
        const float noise = GetNoiseTerm();
        const bool ready = OpticalFlowEstimator::PrepareLevel();
        fLimits.push_back({level, PassLimit(), WindowWidth(), StepLimit(), VelocityLimit(), noise,
                           MinDeterminant(), ProcessRect()});
        return ready;
    }
};

TEST(OpticalFlowEstimator, PerLevelLimitsOfAFourLevelEstimate) {
    TestHost host;
    auto a = TexturedMap(128, 128);
    auto b = TexturedMap(128, 128, 1, 0);
    LimitRecorder e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    ASSERT_EQ(4, e.LevelCount());
    const float S = 1.2f;
    e.SetNoiseTerm(20);
    e.SetStepLimit(S);
    e.SetContrastScale(0.99f);
    ASSERT_FALSE(e.Estimate());
    ASSERT_EQ(4u, e.fLimits.size());
    struct Want {
        SInt16 level, passLimit, window;
        float velocityLimit, stepLimit;
        SInt32 factor;
    };
    // Coarsest level first. Pass limit and step divisor are both max(level, 1), and the velocity
    // limit doubles with each finer level. With n = 4 - level, the factor is n * (4^n - 1): 3, 30,
    // 189, 1020.
    const Want want[4] = {{3, 3, 5, S, S / 3, 3},
                          {2, 2, 5, 2 * S, S / 2, 30},
                          {1, 1, 3, 4 * S, S, 189},
                          {0, 1, 3, 8 * S, S, 1020}};
    for (int i = 0; i < 4; ++i) {
        const auto& got = e.fLimits[size_t(i)];
        EXPECT_EQ(want[i].level, got.level);
        EXPECT_EQ(want[i].passLimit, got.passLimit) << i;
        EXPECT_EQ(want[i].window, got.window) << i;
        EXPECT_FLOAT_EQ(want[i].velocityLimit, got.velocityLimit) << i;
        EXPECT_FLOAT_EQ(want[i].stepLimit, got.stepLimit) << i;
        EXPECT_FLOAT_EQ(got.noiseBefore * float(want[i].factor), got.minDeterminant) << i;
    }
    // Pins the absolute value as well: (20 + 0.005) * 3.
    EXPECT_FLOAT_EQ(60.015f, e.fLimits[0].minDeterminant);
}

TEST(OpticalFlowEstimator, ProcessRectIsTheLevelInsetByTheWindow) {
    // Level 2 of a 384 x 304 frame is 100 x 80.
    TestHost host;
    auto a = TexturedMap(384, 304);
    LimitRecorder e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    e.SetStartLevel(2);
    ASSERT_FALSE(e.Estimate());
    const auto& last = e.fLimits.back();
    ASSERT_EQ(2, last.level);
    // The inset is 2 at the near edges and 3 at the far ones, matching the window's extents: 100 -
    // 3 = 97 and 80 - 3 = 77.
    EXPECT_EQ(ShortRect(2, 2, 97, 77), last.rect);
}

TEST(OpticalFlowEstimator, LevelProtocolAnswers) {
    TestHost host;
    auto a = TexturedMap(64, 64);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    EXPECT_TRUE(e.FinishLevel(0));
    // LevelCount() is one past the last level index, so this asks about a level that does not
    // exist.
    EXPECT_TRUE(e.FinishLevel(e.LevelCount()));
    e.SetUpLevel(0);
    // Identical frames with a zero field match exactly.
    EXPECT_EQ(0.0f, e.MatchError());
    e.SetPassLimit(2);
    e.SetPassCount(2);
    EXPECT_TRUE(e.IsLevelDone());
    e.SetPassCount(1);
    // One pass of two is not enough, even though the match error is already zero.
    EXPECT_FALSE(e.IsLevelDone());
}

TEST(OpticalFlowEstimator, ProgressTotalAndCancel) {
    auto a = TexturedMap(480, 64);
    {
        TestHost host;
        OpticalFlowEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
        e.SetStartLevel(2);
        EXPECT_FALSE(e.Estimate());
        EXPECT_EQ(600, e.ProgressTotal());
        ASSERT_FALSE(host.fProgressCalls.empty());
        EXPECT_EQ(600, host.fProgressCalls.front().second);
        // One report per row, counting on.
        EXPECT_EQ(SInt32(host.fProgressCalls.size()), host.fProgressCalls.back().first);
    }
    for (size_t answersBefore : {size_t(0), size_t(60)}) {
        TestHost host;
        // False lets the estimate go on and true cancels it, so the runs stop at report 1 and
        // report 61.
        host.fProgressAnswers.assign(answersBefore, false);
        host.fProgressAnswers.push_back(true);
        OpticalFlowEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
        EXPECT_TRUE(e.Estimate()) << answersBefore;
        // The estimate ends at the cancel.
        EXPECT_EQ(answersBefore + 1, host.fProgressCalls.size());
    }
    // Frame a was shared with the cancelled runs, so this also shows that a cancel leaves it
    // usable.
    TestHost host;
    OpticalFlowEstimator later(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    EXPECT_FALSE(later.Estimate());
}

TEST(OpticalFlowEstimator, SmallFramesEstimateAFiniteField) {
    TestHost host;
    // Height, then width. Most sizes have a side shorter than the 5-pixel window, and the last two
    // pair such a side with a long one.
    const SInt32 sizes[][2] = {{1, 1}, {2, 2}, {3, 7}, {9, 9}, {17, 5}, {5, 300}, {300, 5}};
    for (const auto& size : sizes)
        for (SInt16 startLevel : {0, 1}) {
            auto a = TexturedMap(size[0], size[1]);
            auto b = TexturedMap(size[0], size[1], 0.5, 0.25);
            OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
            ASSERT_FALSE(EstimatePair(host, *a, *b, e, startLevel, 2.0f));
            for (SInt32 r = 0; r < size[0]; ++r)
                for (SInt32 c = 0; c < size[1]; ++c) {
                    // Guards against NaN and infinity from windows with too little image to solve;
                    // accuracy is not checked at these sizes.
                    ASSERT_TRUE(std::isfinite(e.GetFlowX()->MapValue(r, c)));
                    ASSERT_TRUE(std::isfinite(e.GetFlowY()->MapValue(r, c)));
                }
        }
}

TEST(OpticalFlowEstimator, StartLevelBeyondTheLevelsLeavesAZeroField) {
    TestHost host;
    auto a = TexturedMap(64, 64);
    auto b = TexturedMap(64, 64, 1, 1);
    OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    e.SetStartLevel(e.LevelCount());
    EXPECT_FALSE(e.Estimate());
    for (SInt32 r = 0; r < 64; ++r)
        for (SInt32 c = 0; c < 64; ++c)
            ASSERT_EQ(0.0f, e.GetFlowX()->MapValue(r, c));
    // No level is worked, so no row is reported, and the run still counts as completed.
    EXPECT_TRUE(host.fProgressCalls.empty());
}

TEST(OpticalFlowEstimator, MemoryBoundOfOneEstimate) {
    EXPECT_TRUE(OpticalFlowEstimator::EstimateFits(2160, 3840, 5, 5));
    EXPECT_FALSE(OpticalFlowEstimator::EstimateFits(8000, 8000, 5, 5));
    // Only 40000 pixels, so the side length is refused here, not the memory needed.
    EXPECT_FALSE(OpticalFlowEstimator::EstimateFits(1, 40000, 5, 5));
    const SInt64 uhd = OpticalFlowEstimator::EstimateBytes(2160, 3840, 5, 5);
    // The bounds are 400 and 700 MiB, roughly 51 to 88 bytes for each of the 8,294,400 pixels.
    EXPECT_GT(uhd, SInt64(400) << 20);
    EXPECT_LT(uhd, SInt64(700) << 20);
    // A frame beyond the estimate's sizes is refused before anything is made.
    TestHost host;
    auto wide = FlatMap(1, 40000, 10.0f);
    try {
        OpticalFlowEstimator e(&host, wide.get(), wide.get(), 5, 5, nullptr, 0);
        // Reached only if the constructor accepts the frame. The map itself is built outside the
        // try block, so a refusal caught here comes from the estimator.
        FAIL() << "no refusal";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
}

} // namespace
