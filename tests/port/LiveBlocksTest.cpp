// The process's table of live sequence blocks.
#include "zktport/LiveBlocks.h"

#include <gtest/gtest.h>

TEST(LiveBlocks, KnownFromAddUntilRemove) {
    int a = 0, b = 0;
    EXPECT_EQ(0, zkt_live_block_known(&a));
    EXPECT_EQ(0, zkt_live_block_known(nullptr));
    zkt_live_block_add(&a);
    zkt_live_block_add(nullptr); // ignored
    EXPECT_EQ(1, zkt_live_block_known(&a));
    EXPECT_EQ(0, zkt_live_block_known(&b));
    EXPECT_EQ(0, zkt_live_block_known(nullptr));
    zkt_live_block_remove(&b); // unknown: nothing
    EXPECT_EQ(1, zkt_live_block_known(&a));
    zkt_live_block_remove(&a);
    EXPECT_EQ(0, zkt_live_block_known(&a));
}
