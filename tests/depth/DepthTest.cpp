// One message drawn by both engine builds: the 16-bit frame matches the
// 8-bit one within the depth conversion.
#include "DepthDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace depthtest;

// Channels as 8-bit amounts of colour: alpha, and the colours weighted by
// it, since a colour under a small alpha holds few of the 8-bit steps.
std::array<double, 4> Amounts(const std::array<int, 4>& p) {
    const double a = p[0] / 32768.0;
    return {255 * a, 255 * a * p[1] / 32768.0, 255 * a * p[2] / 32768.0, 255 * a * p[3] / 32768.0};
}

// The largest difference of any channel amount; changed counts the pixels
// of the 8-bit frame unlike its first.
double WorstDifference(const Pixels& p8, const Pixels& p16, int& changed) {
    double worst = 0;
    for (size_t i = 0; i < p8.size(); ++i) {
        changed += p8[i] != p8[0];
        const auto a8 = Amounts(p8[i]), a16 = Amounts(p16[i]);
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(a8[c] - a16[c]));
    }
    return worst;
}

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
