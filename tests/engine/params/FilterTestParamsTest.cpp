// The developer test parameters of a keyframe reach the process-wide test
// switches, the test point scaled by the frame's height and width.
#include "params/FilterTestParams.h"

#include "StoredKeyFrame.h"
#include "TestSwitches.h"
#include "jobs/LensFlareTestParms.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Every test leaves the switches as it found them: all 0.
using ResetSwitches = ClearedTestSwitches;

} // namespace

TEST(FilterTestParams, KeyFrameValuesReachTheSwitches) {
    ResetSwitches reset;
    StoredKeyFrame k;
    const uint32_t ids[] = {0x4F0075, 0x4F0076, 0x4F0077, 0x4F011C, 0x4F011D, 0x4F011E};
    for (int i = 0; i < 6; ++i)
        k.fValues[ids[i]] = zkt::ParameterValue(i == 2 ? -3 : 10 + i);
    k.fValues[0x4F007E] = zkt::ParameterValue(1u);
    k.fValues[0x4F0082] = zkt::ParameterValue(150.0f);
    k.fValues[0x4F0083] = zkt::ParameterValue(-200.0f);
    k.fValues[0x4F0094] = zkt::ParameterValue(25.0f);
    k.fValues[0x4F0095] = zkt::ParameterValue(1.0f);
    InitializeFilterTestParams(k, 486, 720);

    const SInt32 want[] = {10, 11, -3, 13, 14, 15};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(want[i], gLensFlareTestParms[i].load(kRelaxed)) << i;
    EXPECT_TRUE(gLensFlareTraceOn.load(kRelaxed));
    const float tuning[] = {1.5f, -2.0f, 0.25f, 0.01f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(tuning[i], gLensFlareTuningParms[i].load(kRelaxed)) << i;

    // Every call overwrites them all: a keyframe without them clears them.
    StoredKeyFrame empty;
    InitializeFilterTestParams(empty, 486, 720);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, gLensFlareTestParms[i].load(kRelaxed)) << i;
    EXPECT_FALSE(gLensFlareTraceOn.load(kRelaxed));
    EXPECT_EQ(0.0f, gLensFlareTuningParms[0].load(kRelaxed));
}

// Height comes before width: on a 720 x 486 frame a quarter of the width
// is 180 and half the height 243, truncated.
TEST(FilterTestParams, TestPointTakesHeightThenWidth) {
    ResetSwitches reset;
    struct Case {
        float h, v;
        int height, width;
        SInt16 wantV, wantH;
    } cases[] = {
        {0.25f, 0.5f, 486, 720, 243, 180},
        {0.999f, 0.999f, 486, 720, 485, 719},
        {0.5f, 0.25f, 100, 301, 25, 150},
        {2.0f, -1.0f, 30000, 30000, -30000, 32767}, // held to 16 bits
    };
    for (const Case& c : cases) {
        StoredKeyFrame k;
        k.fValues[0x4F0078] = zkt::ParameterValue(c.h);
        k.fValues[0x4F0079] = zkt::ParameterValue(c.v);
        InitializeFilterTestParams(k, c.height, c.width);
        const ShortPoint p = gLensFlareTestPoint.load(kRelaxed);
        EXPECT_EQ(c.wantV, p.v) << c.h << " " << c.v;
        EXPECT_EQ(c.wantH, p.h) << c.h << " " << c.v;
    }
}
