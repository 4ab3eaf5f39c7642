// The motion-blur snapshot rules the DVE effects share: the level a "Blur
// Quality" choice gives, and the adaptive count by how far the corners
// travel against 50 pixels at full resolution.
#include "distortion/common/DVELayerEffect.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt::dvelayer;

TEST(DVELayerEffect, TheBlurQualityChoiceGivesLevelsOneToFour) {
    const struct {
        SInt32 choice, level;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {255, 4}, {-1, 1}, {-300, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.level, SnapshotLevel(c.choice)) << c.choice;
}

TEST(DVELayerEffect, TheAdaptiveRuleLowersTheCountBelowTheThreshold) {
    const struct {
        SInt32 full;
        float movement, pixelWidth, fullWidth;
        bool adaptive;
        SInt32 count;
        bool adaptiveOut;
    } cases[] = {
        {16, 10.0f, 1920, 1920, false, 16, false}, // not asked: all of them
        {16, 10.0f, 1920, 1920, true, 3, true},    // 16 x 10 / 50
        {16, 10.0f, 960, 1920, true, 6, true},     // half resolution: 25 pixels
        {16, 25.0f, 1920, 1920, true, 8, true},
        {16, 50.0f, 1920, 1920, true, 16, false}, // at the threshold
        {16, 80.0f, 1920, 1920, true, 16, false},
        {2, 1.0f, 1920, 1920, true, 2, false}, // never fewer than 2
        {16, 1.0f, 1920, 1920, true, 2, true},
        {16, 10.0f, 3840, 1920, true, 3, true}, // the ratio is held to 1
        {8, 10.0f, 640, 0, true, 2, true},      // no full width: full resolution
    };
    for (const auto& c : cases) {
        const SnapshotPlan plan =
            PlanSnapshots(c.full, c.movement, c.pixelWidth, c.fullWidth, c.adaptive);
        EXPECT_EQ(c.count, plan.count) << c.full << " " << c.movement << " " << c.pixelWidth;
        EXPECT_EQ(c.adaptiveOut, plan.adaptive) << c.full << " " << c.movement;
    }
}

} // namespace
