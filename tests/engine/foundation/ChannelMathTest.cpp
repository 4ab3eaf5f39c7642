/*
 * Checks that UniteShadowAmounts joins two amounts from 0 to 255 as 255 - trunc((255 - u) * (255 -
 * v) / 255), which is at least the larger of the two.
 */
#include "foundation/ChannelMath.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(ChannelMath, ShadowAmountsUnite) {
    struct Case {
        UInt32 u, v;
        int united;
    } cases[] = {
        {0, 0, 0},       {0, 200, 200}, // nothing added
        {128, 128, 192},                // 255 - trunc(127 * 127 / 255)
        {100, 50, 131},                 // 255 - trunc(155 * 205 / 255)
        {254, 254, 255},                // 1 * 1 / 255 truncates to 0
        {255, 0, 255},                  // a full shadow ends the combination
        {3, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.united, UniteShadowAmounts(c.u, c.v)) << c.u << " " << c.v;
        // The swapped call must agree, because an early exit could look at one argument only.
        EXPECT_EQ(c.united, UniteShadowAmounts(c.v, c.u)) << c.u << " " << c.v;
    }
}

} // namespace
