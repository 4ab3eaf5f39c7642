#include "image/PixWorldAccessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

TEST(PixWorldAccessor, AddressesImageRowsInBothStorageOrders) {
    PixWorld bottomUp(3, 4);
    PixWorldAccessor a(bottomUp, 7);
    EXPECT_EQ(3, a.width);
    EXPECT_EQ(4, a.height);
    EXPECT_EQ(3, a.lastRow);
    EXPECT_EQ(7, a.value);
    EXPECT_EQ(-bottomUp.RowBytes(), a.rowBytes);
    for (SInt32 y = 0; y < 4; ++y)
        EXPECT_EQ(bottomUp.LineStart(y), a.Row(y));

    std::vector<EnginePixel> memory(2 * 5);
    PixWorld topDown(2, 5, SInt32(2 * sizeof(EnginePixel)), memory.data());
    PixWorldAccessor b(topDown, 0);
    EXPECT_EQ(SInt32(2 * sizeof(EnginePixel)), b.rowBytes);
    EXPECT_EQ(memory.data() + 2 * 3, b.Row(3));

    PixWorld none;
    PixWorldAccessor c(none, 0);
    EXPECT_EQ(nullptr, c.base);
    EXPECT_EQ(0, c.height);
    EXPECT_EQ(-1, c.lastRow);
}
