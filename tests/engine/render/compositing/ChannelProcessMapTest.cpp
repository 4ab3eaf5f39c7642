/*
 * Checks a map of per-pixel weights from 0 to 1024 that also converts between those weights and
 * the build's channel values. The conversion tests are picked by ZKT_IS_16BIT: one set expects a
 * plain shift by five bits, the other tables rounded to the nearest value. Both also pass
 * arguments beyond the range and expect the end values back.
 */
#include "ChannelProcessMap.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

TEST(ChannelProcessMap, IsAWeightMapOfTheChannelType) {
    ChannelProcessMap m(3, 4, true, false);
    EXPECT_EQ(kProcessMapChannel, m.GetDataType());
    EXPECT_EQ(ShortRect(0, 0, 3, 4), m.Box());
    EXPECT_FALSE(m.IsLineUsed(0));
    ChannelProcessMap whole(2, 2, false, true);
    EXPECT_TRUE(whole.IsLineUsed(1));
    EXPECT_EQ(2, whole.GetLineEnd(1));
}

#if ZKT_IS_16BIT
TEST(ChannelProcessMap, SixteenBitConversionsShiftAndScaleBy32) {
    ChannelProcessMap m(1, 1, false, true);
    EXPECT_EQ(0, m.ChannelToMap(0));
    EXPECT_EQ(512, m.ChannelToMap(0x4000));
    EXPECT_EQ(1024, m.ChannelToMap(0x8000));
    EXPECT_EQ(1024, m.ChannelX256ToMap(0x8000u << 8));
    EXPECT_EQ(3, m.ChannelX256ToMap(100u << 8)); // 100 >> 5
    for (int v = 0; v <= 1024; ++v)
        EXPECT_EQ(v * 32, m.MapToChannel(v));
    EXPECT_EQ(0x8000, m.MapToChannel(1024));
    // Out-of-range arguments stay inside the table.
    EXPECT_EQ(0x8000, m.MapToChannel(5000));
    EXPECT_EQ(0, m.MapToChannel(-3));
    // 0xFFFF lies above the full channel value 0x8000, and a bare shift would give 2047; the
    // result has to stop at 1024.
    EXPECT_EQ(1024, m.ChannelToMap(0xFFFF));
}
#else
TEST(ChannelProcessMap, TablesHoldTheNearestValues) {
    ChannelProcessMap m(1, 1, false, true);
    EXPECT_EQ(0, m.ChannelToMap(0));
    EXPECT_EQ(514, m.ChannelToMap(128));
    EXPECT_EQ(1024, m.ChannelToMap(255));
    EXPECT_EQ(128, m.MapToChannel(512)); // 127.5 rounds away from zero
    EXPECT_EQ(255, m.MapToChannel(1024));
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(SInt32(std::floor(i * 1024.0 / 255.0 + 0.5)), m.ChannelToMap(i)) << i;
        // The low byte is a fraction and is dropped, not rounded: 1 * 256 + 255 still reads the
        // entry of 1, not that of 2.
        EXPECT_EQ(m.ChannelToMap(i), m.ChannelX256ToMap(i * 256 + 255)) << i;
    }
    for (int v = 0; v <= 1024; ++v)
        EXPECT_EQ(SInt32(std::floor(v * 255.0 / 1024.0 + 0.5)), m.MapToChannel(v)) << v;
    // Out-of-range arguments stay inside the tables.
    EXPECT_EQ(255, m.MapToChannel(5000));
    EXPECT_EQ(0, m.MapToChannel(-3));
    EXPECT_EQ(1024, m.ChannelToMap(300));
    EXPECT_EQ(1024, m.ChannelX256ToMap(300 * 256));
}
#endif

TEST(ChannelProcessMap, CopiesOwnTheirBlocksAndKeepTheTables) {
    ChannelProcessMap a(2, 2, false, true);
    a.SetMapValue(1, 1, 700);
    // Starts as 5 by 1, where cell (1, 1) does not exist, so the assignment has to take over the
    // size as well as the cells.
    ChannelProcessMap b(5, 1, false, false);
    b = a;
    EXPECT_EQ(700, b.MapValue(1, 1));
    b.SetMapValue(1, 1, 3);
    EXPECT_EQ(700, a.MapValue(1, 1));
    ChannelProcessMap c(b);
    c.SetMapValue(0, 0, 9);
    EXPECT_EQ(0, b.MapValue(0, 0));
    EXPECT_EQ(a.MapToChannel(512), c.MapToChannel(512));
    EXPECT_EQ(a.ChannelToMap(77), c.ChannelToMap(77));
}
