// One message drawn by both engine builds: the 16-bit frame matches the
// 8-bit one within the depth conversion.
#include "DepthCompare.h"
#include "DepthDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace depthtest;

TEST(DrawTextMessageDepths, TheSixteenBitFrameMatchesTheEightBitOne) {
    const Message cases[] = {
        {320, 120, "Depth 16", 40, 0, 0, {255, 255, 255, 255}, {255, 40, 60, 80}},
        {320, 160, "Shadow\nAg", 36, 0x10, 4, {192, 255, 200, 100}, {255, 120, 120, 120}},
        {200, 100, "Clear", 30, 0x11, 0, {128, 10, 250, 90}, {0, 0, 0, 0}},
    };
    for (const Message& m : cases) {
        const Pixels p8 = DrawIn8Bits(m), p16 = DrawIn16Bits(m);
        ASSERT_EQ(p8.size(), p16.size());
        int changed = 0;
        const double worst = WorstDifference(p8, p16, changed);
        EXPECT_GT(changed, 100) << m.text;
        // Each of the two blends (shadow, glyph) rounds to half an 8-bit step,
        // and each channel is stored to one.
        EXPECT_LE(worst, 2.0) << m.text;
    }
}

TEST(ShadowDepths, TheSixteenBitShadowMatchesTheEightBitOne) {
    const Shadow cases[] = {
        {3.0f, 4.0f, 100.0f, 0.0f, 1.0f, true},
        {2.0f, -3.0f, 60.0f, 0.05f, 1.8f, true}, // soft, through a gamma curve
        {0.0f, 0.0f, 100.0f, 0.0f, 1.0f, false},
        {0.0f, 0.0f, 40.0f, 0.0f, 1.0f, false}, // scaled alpha
    };
    for (const Shadow& s : cases) {
        const Pixels p8 = ShadowIn8Bits(s), p16 = ShadowIn16Bits(s);
        ASSERT_EQ(p8.size(), p16.size());
        int changed = 0;
        const double worst = WorstDifference(p8, p16, changed);
        EXPECT_GT(changed, 100) << s.right;
        // The map level, the shadow's alpha and the layer over it each round
        // to half an 8-bit step, and each channel is stored to one; a gamma
        // curve steeper than 1 widens the map's half step.
        EXPECT_LE(worst, s.gamma > 1.0f ? 3.0 : 2.5) << s.right << " " << s.gamma;
    }
}

} // namespace
