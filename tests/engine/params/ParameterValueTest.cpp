#include "params/ParameterValue.h"

#include <gtest/gtest.h>

using zkt::ParameterValue;

TEST(ParameterValue, OneCellReadThreeWays) {
    // 1.0f is 0x3F800000; integers keep their bits; the default is 0.0.
    EXPECT_EQ(0x3F800000, ParameterValue(1.0f).GetLong());
    EXPECT_EQ(0, ParameterValue().GetLong());
    EXPECT_EQ(-1, ParameterValue(-1).GetLong());
    EXPECT_EQ(0xBA5EBA11u, ParameterValue(0xBA5EBA11u).GetUInt32());
    // The integer 1 read as a float is not the number 1.
    EXPECT_NE(1.0f, ParameterValue(1u).GetFloat());

    ParameterValue v;
    v.SetUInt32(0x04030201u);
    const uint8_t* b = v.Bytes();
    EXPECT_EQ(1, b[0]); // little-endian cell: lowest byte first
    EXPECT_EQ(4, b[3]);
}

TEST(ParameterValue, ColourBytesAndTheBuildsColour) {
    ParameterValue v(zkt::Pix32(255, 10, 128, 0));
    // Alpha is the least significant byte of the cell read as an integer.
    EXPECT_EQ(0x00800AFFu, v.GetUInt32());
    zkt::Pix32 p = v.GetPix32();
    EXPECT_EQ(255, p.alpha);
    EXPECT_EQ(10, p.red);
    EXPECT_EQ(128, p.green);
    EXPECT_EQ(0, p.blue);
    auto c = v.GetColor();
#if ZKT_IS_16BIT
    // 255 becomes full scale; other channels v * 257 >> 1.
    EXPECT_EQ(0x8000, c.alpha);
    EXPECT_EQ(1285, c.red);
    EXPECT_EQ(16448, c.green);
#else
    EXPECT_EQ(255, c.alpha);
    EXPECT_EQ(10, c.red);
    EXPECT_EQ(128, c.green);
#endif
    EXPECT_EQ(0, c.blue);
}
