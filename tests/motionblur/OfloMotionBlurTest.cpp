// The Motion Blur smear object in the build's depth: its pyramid depth and
// estimation settings, the main and foreground estimates of a shifted
// textured pair, the estimate kept once made, and its set-up and clean-up.
#include "MotionBlurFilter.h"
#include "OfloMotionBlur.h"

#include "../engine/render/flow/FlowFrames.h"
#include "../wipes/WipeShell.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "RefusedAllocations.h"
#include "TestHost.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using MotionBlurFilterNS::MotionBlurFilter;

namespace {

using flowtest::FieldError;
using flowtest::GreyFrame;

bool AllZero(const ProcessMap& m) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            if (m.MapValue(r, c) != 0)
                return false;
    return true;
}

// The smear object estimating through a host of the test's own.
class ProbeSmear : public OfloMotionBlur {
public:
    using OfloMotionBlur::OfloMotionBlur;
    // Replaces the inherited host pointer, so the test's host answers and records the progress
    // reports of an estimate. It has to be called before ComputeFlow, and the host must outlive
    // the smear.
    void UseHost(Host* h) { host = h; }
};

class Smear : public ::testing::Test, public WipeShell<MotionBlurFilter> {
protected:
    static constexpr SInt32 kH = 96, kW = 128;
    // The second frame is the first one's texture moved by (dx, dy), so a forward estimate should
    // find that vector.
    void Frames(double dx, double dy) {
        first = GreyFrame(kH, kW, 0, 0);
        second = GreyFrame(kH, kW, dx, dy);
        output = std::make_unique<PixWorld>(kW, kH);
    }
    // The foreground's settings come first: false is its smear flag and true the main one, then
    // 0.5 is its falloff and 0.25 the main one.
    std::unique_ptr<ProbeSmear> Make(ProcessMap* mask1 = nullptr, ProcessMap* mask2 = nullptr) {
        auto s = std::make_unique<ProbeSmear>(fEffect.get(), first.get(), second.get(),
                                              output.get(), mask1, mask2, false, true, 0.5f, 0.25f);
        s->UseHost(&host);
        return s;
    }

    TestHost host;
    std::unique_ptr<PixWorld> first, second, output;
};

TEST_F(Smear, DepthAndFinestLevelFollowTheOutput) {
    // The depth grows near 16 x 2^(n + 1/2), between 22 and 23 and between 90 and 91. The finest
    // level fits the depth less 3, kept within 0 to 3: 5 levels give 2, 7 levels give 3 and not 4,
    // and 3 or fewer give 0.
    const struct {
        SInt32 width, height;
        SInt16 levels, finest;
    } cases[] = {{640, 480, 6, 3}, {320, 240, 5, 2}, {100, 100, 4, 1}, {1920, 1080, 7, 3},
                 {64, 64, 3, 0},   {22, 200, 1, 0},  {23, 23, 2, 0},   {46, 46, 3, 0},
                 {90, 90, 3, 0},   {91, 91, 4, 1},   {182, 182, 5, 2}, {0, 0, 1, 0}};
    // The input frames stay at 8 x 8 while the output changes, which shows that the output's size
    // decides.
    first = GreyFrame(8, 8, 0, 0);
    second = GreyFrame(8, 8, 0, 0);
    for (const auto& c : cases) {
        output = std::make_unique<PixWorld>(c.width, c.height);
        const OfloMotionBlur::FlowSettings s = Make()->GetFlowSettings();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.levels, s.levelCount);
        EXPECT_EQ(c.finest, s.finestLevel);
    }
    // "Velocity Limit" 100 (its default) is a limit of 4 pixels.
    output = std::make_unique<PixWorld>(8, 8);
    // Parameter 830 reaches the foreground's limit; the main limit keeps its default.
    Key().SetParamValue(830, ParameterValue(0.0f));
    const OfloMotionBlur::FlowSettings s = Make()->GetFlowSettings();
    EXPECT_FLOAT_EQ(4.0f, s.velocityLimit);
    EXPECT_FLOAT_EQ(0.0f, s.fgVelocityLimit);
}

TEST_F(Smear, StartsWithItsSettingsAndEmptyMaps) {
    Frames(0, 0);
    auto s = Make();
    ASSERT_NE(nullptr, s->GetMagnitudeMap());
    ASSERT_NE(nullptr, s->GetFGMagnitudeMap());
    EXPECT_EQ(kW, s->GetMagnitudeMap()->Width());
    EXPECT_EQ(kH, s->GetFGMagnitudeMap()->Height());
    // The magnitude maps are made for both layers in any case, but without masks there is no
    // foreground field, so callers must check for null.
    EXPECT_EQ(nullptr, s->GetForegroundFlowX());
    EXPECT_TRUE(s->GetSmear());
    EXPECT_FALSE(s->GetFGSmear());
    EXPECT_EQ(0.25f, s->GetFalloff());
    EXPECT_EQ(0.5f, s->GetFGFalloff());
    EXPECT_EQ(0, s->GetThreshold());
    EXPECT_EQ(0, s->GetFGThreshold());
    EXPECT_EQ(0, s->GetForegroundMinWeight());
    EXPECT_EQ(1000, s->GetProgressTotal());
    // The count starts at 1, not 0, which the totals expected after a smear include.
    EXPECT_EQ(1, s->GetProgressCount());
    // The render's defaults: 5 / 50 of the full weight.
    EXPECT_EQ(25, s->SetForegroundMinWeight(5.0f / 50.0f));
    EXPECT_EQ(25, s->SetBackgroundMinWeight(5.0f / 50.0f));
    EXPECT_EQ(25, s->GetBackgroundMinWeight());
    s->SetThreshold(0.1f);
    s->SetFGThreshold(-0.1f);
    EXPECT_EQ(25, s->GetThreshold());
    // 0.1 x 256 = 25.6 is cut toward zero for both signs, so the negative threshold is -25.
    EXPECT_EQ(-25, s->GetFGThreshold());
    s->ReleaseMaps();
    EXPECT_EQ(nullptr, s->GetMagnitudeMap());
}

TEST_F(Smear, EstimatesTheShiftOnceAndBackwardsUnderReverse) {
    Frames(2, 1);
    auto s = Make();
    // False means that the host did not stop the estimate, not that it failed.
    ASSERT_FALSE(s->ComputeFlow(false));
    EXPECT_FALSE(s->FlowNeedsUpdate());
    EXPECT_LT(FieldError(*s->GetFlowX(), *s->GetFlowY(), 2, 1, 16), 0.25);
    // A second estimate does nothing: the kept field stays as it is.
    const size_t reports = host.fProgressCalls.size();
    // A planted value that a new estimate would overwrite. Together with the unchanged number of
    // reports it shows that the second call returns early.
    s->GetFlowX()->SetMapValue(40, 40, 12345);
    EXPECT_FALSE(s->ComputeFlow(false));
    EXPECT_EQ(12345, s->GetFlowX()->MapValue(40, 40));
    EXPECT_EQ(reports, host.fProgressCalls.size());

    auto back = Make();
    ASSERT_FALSE(back->ComputeFlow(true));
    EXPECT_LT(FieldError(*back->GetFlowX(), *back->GetFlowY(), -2, -1, 16), 0.25);
}

TEST_F(Smear, WithoutMasksTheMainEstimateReadsNoMask) {
    Frames(1.5, -0.5);
    auto s = Make();
    ASSERT_FALSE(s->ComputeFlow(false));
    // The same estimate unmasked, with the effect's fixed settings.
    const float scale = OpticalFlowWarper::kEightBitScale;
    Float32Map a(*first, kFloat32MapLumaTimesAlpha, 0, nullptr, scale),
        b(*second, kFloat32MapLumaTimesAlpha, 0, nullptr, scale);
    TestHost other;
    OpticalFlowEstimator e(&other, &a, &b, 5, 5, nullptr, 0);
    EXPECT_EQ(nullptr, e.MaskPyramid());
    // The brightness test picks the noise term, so it has to be asked first. The getter reads
    // 0.005 more than was set.
    e.SetNoiseTerm(e.BrightnessChanged() ? 20.0f : 40.0f);
    EXPECT_FLOAT_EQ(40.005f, e.GetNoiseTerm()); // a steady pair
    // For 96 rows the depth is 4, so the finest level is 4 - 3 = 1, and 4.0 below is the default
    // velocity limit. If the smear's fixed settings change, these calls must change with them,
    // since the fields are compared for equality.
    e.SetStartLevel(1);
    e.SetStepLimit(4.0f);
    e.SetContrastScale(0.991f);
    e.SetPassLimit(2);
    ASSERT_FALSE(e.Estimate());
    ProcessMap x(kH, kW, kProcessMapFixed), y(kH, kW, kProcessMapFixed);
    e.GetFlowX()->ConvertToProcessMap(x);
    e.GetFlowY()->ConvertToProcessMap(y);
    for (SInt32 r = 0; r < kH; ++r)
        for (SInt32 c = 0; c < kW; ++c) {
            ASSERT_EQ(x.MapValue(r, c), s->GetFlowX()->MapValue(r, c)) << r << "," << c;
            ASSERT_EQ(y.MapValue(r, c), s->GetFlowY()->MapValue(r, c)) << r << "," << c;
        }
}

TEST_F(Smear, TheForegroundIsEstimatedAfterAStoppedMainEstimate) {
    Frames(1, 0);
    ProcessMap one(kH, kW, kProcessMapLevels), two(kH, kW, kProcessMapLevels);
    for (SInt32 r = 20; r < 70; ++r)
        for (SInt32 c = 20; c < 90; ++c) {
            one.SetMapValue(r, c, 1);
            // The second mask lies one column further right and so follows the motion of (1, 0).
            two.SetMapValue(r, c + 1, 1);
        }
    auto s = Make(&one, &two);
    ASSERT_NE(nullptr, s->GetForegroundFlowX());
    // The host stops the main estimate at its first report only.
    host.fProgressAnswers = {true};
    EXPECT_FALSE(s->ComputeFlow(false)); // the foreground's answer
    // The return value comes from the foreground, which ran last, but this flag follows the main
    // field. The two can disagree both ways: here false with an update still due, further down
    // true with none due.
    EXPECT_TRUE(s->FlowNeedsUpdate());
    EXPECT_TRUE(AllZero(*s->GetFlowX()));
    EXPECT_FALSE(AllZero(*s->GetForegroundFlowX()));
    EXPECT_LT(FieldError(*s->GetForegroundFlowX(), *s->GetForegroundFlowY(), 1, 0, 30), 0.25);

    // Stopped at the foreground estimate's last report, the answer is
    // true; the main (background) field is made and kept.
    ProcessMap three(kH, kW, kProcessMapLevels), four(kH, kW, kProcessMapLevels);
    auto masks = [&] {
        for (SInt32 r = 20; r < 70; ++r)
            for (SInt32 c = 20; c < 90; ++c) {
                three.SetMapValue(r, c, 1);
                four.SetMapValue(r, c + 1, 1);
            }
    };
    masks();
    host.fProgressCalls.clear();
    host.fProgressAnswers.clear();
    ASSERT_FALSE(Make(&three, &four)->ComputeFlow(false));
    // A full run counts the reports first. The second run then answers false to all but the last
    // one, which works because both make the same number.
    const size_t reports = host.fProgressCalls.size();
    ASSERT_GT(reports, 1u);
    // Sets the mask cells to 1 again, so the second smear starts from them whatever the first did
    // to the maps.
    masks();
    auto stopped = Make(&three, &four);
    host.fProgressAnswers.assign(reports - 1, false);
    host.fProgressAnswers.push_back(true);
    EXPECT_TRUE(stopped->ComputeFlow(false));
    EXPECT_FALSE(stopped->FlowNeedsUpdate());
    EXPECT_FALSE(AllZero(*stopped->GetFlowX()));
}

TEST_F(Smear, InvalidFramesOrNoEffectEstimateNothing) {
    Frames(1, 0);
    OfloMotionBlur orphan(nullptr, first.get(), second.get(), output.get(), nullptr, nullptr, false,
                          false, 0, 0);
    EXPECT_FALSE(orphan.ComputeFlow(false));
    // The return value is false here as well, so the flag is what tells that no field was made.
    EXPECT_TRUE(orphan.FlowNeedsUpdate());
    PixWorld none;
    auto s = std::make_unique<ProbeSmear>(fEffect.get(), &none, second.get(), output.get(), nullptr,
                                          nullptr, false, false, 0.0f, 0.0f);
    EXPECT_FALSE(s->ComputeFlow(false));
    EXPECT_TRUE(s->FlowNeedsUpdate());
}

TEST_F(Smear, AFailedMagnitudeMapReleasesWhatWasMade) {
    Frames(0, 0);
    // The maps of the warper, then the two magnitude maps: the fourth fails.
    {
        // Counts allocations of map objects by their size. The fourth is the second magnitude map,
        // at a point where three maps already exist. A constructor that throws does not get its
        // own destructor run, so it has to release them itself.
        ScopedThrowingNewFailure failure(4, sizeof(ProcessMap));
        EXPECT_THROW(Make(), std::bad_alloc);
        EXPECT_TRUE(ThrowingNewFailed());
    }
    {
        // The third is the first magnitude map, with just the warper's two maps made before it.
        ScopedThrowingNewFailure failure(3, sizeof(ProcessMap));
        EXPECT_THROW(Make(), std::bad_alloc);
        EXPECT_TRUE(ThrowingNewFailed());
    }
}

} // namespace
