#include "render/lighting/SpotLight.h"

#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/edges/LightDataBlocks.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(SpotLight, LightLimitsPerLine) {
    // A light-map light takes its limits from the map's row bounds.
    PixWorld src(9, 5), dst(9, 5);
    LightApplyDataBlock apply;
    ProcessMap map(5, 9, kProcessMapLevels);
    for (SInt32 i = 0; i < 5; ++i) {
        map.SetLineUsed(i, i == 2);
        map.SetLineStart(i, i == 2 ? 3 : 9);
        map.SetLineEnd(i, i == 2 ? 6 : 0);
    }
    SpotLight light(nullptr, src, dst, apply, &map);
    ASSERT_EQ(light.LineCount(), 5);
    for (SInt32 i = 0; i < 5; ++i) {
        EXPECT_EQ(light.LineLit(i), i == 2);
        EXPECT_EQ(light.LineLeft(i), i == 2 ? 3 : 9);
    }
    EXPECT_EQ(light.LineRight(2), 6);
    struct Case {
        SInt32 left, right;
        bool lit;
    };
    const Case cases[] = {{2, 7, true}, {0, 1, true}, {4, 4, false}, {6, 3, false}};
    for (const Case& c : cases) {
        light.SetLightLimit(1, 0, 9);
        light.SetLightLimit(1, c.left, c.right);
        EXPECT_EQ(light.LineLit(1), c.lit) << c.left << " " << c.right;
        EXPECT_EQ(light.LineLeft(1), c.lit ? c.left : 9);
        if (c.lit) {
            EXPECT_EQ(light.LineRight(1), c.right);
        }
    }

    // The copy goes from the caller into the light, for its lines only.
    const bool used[6] = {true, false, true, true, false, true};
    const SInt32 start[6] = {0, 9, 3, 1, 9, 2}, end[6] = {9, 0, 5, 8, 0, 6};
    light.CopyLightLimits(used, start, end);
    for (SInt32 i = 0; i < 5; ++i) {
        EXPECT_EQ(light.LineLit(i), used[i]) << i;
        EXPECT_EQ(light.LineLeft(i), start[i]) << i;
        EXPECT_EQ(light.LineRight(i), end[i]) << i;
    }
    EXPECT_EQ(light.GetEdgeIntensity(), 0.0f);
}

} // namespace
