/*
 * Runs the flow estimator on synthetic frame pairs whose true motion is known and compares the
 * resulting field with it. One helper applies the same settings in each case before calling
 * Estimate, whose false result means success here. The flow maps are read from the estimator
 * afterwards, so it must stay alive until the checks are done.
 */
#include "FlowFrames.h"
#include "OpticalFlowEstimator.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;
using flowtest::FlatMap;
using flowtest::ProbeEstimator;
using flowtest::TexturedMap;

namespace {

struct Shift {
    double dx, dy;
};

// Estimates frame A towards frame B as the effects set an estimator up.
bool EstimatePair(TestHost& host, Float32Map& a, Float32Map& b, OpticalFlowEstimator& e,
                  SInt16 startLevel, float stepLimit) {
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
    for (SInt16 startLevel : {0, 1}) {
        // A new estimator for each start level keeps one run's field from helping the next.
        OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
        ASSERT_FALSE(EstimatePair(host, *a, *b, e, startLevel, 2.0f));
        const double error =
            flowtest::MedianEndpointError(*e.GetFlowX(), *e.GetFlowY(), s.dx, s.dy, 16);
        EXPECT_LT(error, 0.25) << "start level " << startLevel;
    }
}

// Covers whole, fractional and larger shifts. The fractional one is about 0.56 pixels long, so a
// field left at zero would miss the 0.25 limit.
INSTANTIATE_TEST_SUITE_P(Shifts, ShiftedPairs,
                         ::testing::Values(Shift{2, 1}, Shift{0.5, -0.25}, Shift{7, 3}));

// Checks every pixel, borders included, for exactly zero, so neither noise nor edge handling may
// invent motion.
TEST(OpticalFlowEstimator, IdenticalFramesGiveAZeroField) {
    TestHost host;
    auto a = TexturedMap(96, 128);
    auto b = TexturedMap(96, 128);
    OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    ASSERT_FALSE(EstimatePair(host, *a, *b, e, 0, 2.0f));
    for (SInt32 r = 0; r < 96; ++r)
        for (SInt32 c = 0; c < 128; ++c) {
            ASSERT_EQ(0.0f, e.GetFlowX()->MapValue(r, c)) << r << "," << c;
            ASSERT_EQ(0.0f, e.GetFlowY()->MapValue(r, c)) << r << "," << c;
        }
}

} // namespace
