/*
 * Checks how a pair of 24.8 fixed-point coordinates is split into a cell, its following neighbours
 * and four bilinear weights that sum to 256.
 */
#include "image/BilinearFactors.h"

#include <gtest/gtest.h>

using namespace zkt;

TEST(BilinearFactors, CellAndWeightsOfA24Point8Position) {
    struct Case {
        // For 0x380 and 0x540 the cells are 3 and 5 with fractions 128 and 64, so w11 is 128 * 64
        // / 256 = 32.
        SInt32 first, second;
        SInt32 cellFirst, cellSecond, w00, w01, w10, w11;
    } cases[] = {
        {0, 0, 0, 0, 256, 0, 0, 0},
        {0x380, 0x540, 3, 5, 256 - 128 - 64 + 32, 64 - 32, 128 - 32, 32},
        {0x180, 0x080, 1, 0, 256 - 128 - 128 + 64, 64, 64, 64},
        {-128, 0, -1, 0, 128, 0, 128, 0}, // below zero the cell is the floor
    };
    for (const Case& c : cases) {
        BilinearFactors f;
        f.SetFixed(c.first, c.second);
        EXPECT_EQ(c.cellFirst, f.first);
        EXPECT_EQ(c.cellSecond, f.second);
        EXPECT_EQ(c.cellFirst + 1, f.firstNext);
        EXPECT_EQ(c.cellSecond + 1, f.secondNext);
        EXPECT_EQ(c.w00, f.w00);
        EXPECT_EQ(c.w01, f.w01);
        EXPECT_EQ(c.w10, f.w10);
        EXPECT_EQ(c.w11, f.w11);
        EXPECT_EQ(256, f.w00 + f.w01 + f.w10 + f.w11);
    }
}
