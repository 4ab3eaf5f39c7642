/*
 * Builds variance maps from a data block, a size and a centre, then checks their cells, their
 * effect on a target map and the grey picture drawn from them. ComputeMap runs before MapValue,
 * ApplyVariance and ViewMap, which are checked on its results. Values are fixed point with 65536
 * for 1.0. Cells are given as row, then column, but the centre has the column in x and the row in
 * y.
 */
#include "render/noise/AngularVarianceMap.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zkt;

namespace {

AngularVarianceDataBlock Block(VarianceType type, float amplitude) {
    AngularVarianceDataBlock b;
    b.type = type;
    b.amplitude = amplitude;
    return b;
}

} // namespace

TEST(AngularVarianceMap, AConstantVarianceScalesTheTarget) {
    // Values are trunc(amplitude x 65536 + 0.5).
    const struct {
        float amplitude;
        // The target starts at 4096 and is scaled by 1 + value / 65536, so 16384 gives 4096 x 1.25
        // = 5120. At -1.0 the sum -65535.5 is cut towards zero to -65535, and the tiny factor left
        // gives 0. At -2.0 the factor is negative and the result is held at 0.
        SInt32 value, target;
    } cases[] = {{0.25f, 16384, 5120}, {0.0f, 0, 4096}, {-1.0f, -65535, 0}, {-2.0f, -131071, 0}};
    for (const auto& c : cases) {
        AngularVarianceMap map(6, 9, Block(kVarianceConstant, c.amplitude), Vector2(4.0f, 2.0f),
                               nullptr, 0);
        map.ComputeMap();
        ProcessMap target(6, 9, kProcessMapLevels);
        for (SInt32 r = 0; r < 6; ++r)
            for (SInt32 col = 0; col < 9; ++col) {
                ASSERT_EQ(c.value, map.MapValue(r, col)) << c.amplitude;
                target.SetMapValue(r, col, 4096);
            }
        map.ApplyVariance(&target);
        for (SInt32 r = 0; r < 6; ++r)
            for (SInt32 col = 0; col < 9; ++col)
                ASSERT_EQ(c.target, target.MapValue(r, col)) << c.amplitude;
    }
    // A smaller target is scaled where both lie.
    AngularVarianceMap map(6, 9, Block(kVarianceConstant, 0.25f), Vector2(0, 0), nullptr, 0);
    map.ComputeMap();
    ProcessMap small(2, 3, kProcessMapLevels);
    small.SetMapValue(1, 2, 4096);
    map.ApplyVariance(&small);
    EXPECT_EQ(5120, small.MapValue(1, 2));
    map.ApplyVariance(nullptr);
}

TEST(AngularVarianceMap, DirectionsFromTheCentre) {
    // Centre row 10.5, column 6: rows 10 and 11 both have row offset 0.
    AngularVarianceMap map(21, 13, Block(kVarianceSine, 1.0f), Vector2(6.0f, 10.5f), nullptr, 0);
    map.ComputeMap();
    const SInt32* t = map.GetTable();
    // Offsets are cut towards zero: 10 - 10.5 and 11 - 10.5 both become 0, so the two rows must
    // agree in each column.
    for (SInt32 c = 0; c < 13; ++c)
        EXPECT_EQ(map.MapValue(10, c), map.MapValue(11, c)) << c;
    // Straight right: half a turn, entry 1440; straight left: entry 2880 = 0.
    for (SInt32 c = 7; c < 13; ++c)
        EXPECT_NEAR(t[1440], map.MapValue(10, c), 1) << c;
    for (SInt32 c = 0; c < 6; ++c)
        EXPECT_NEAR(t[0], map.MapValue(10, c), 1) << c;
    // Straight down (row offset positive): atan2 = pi/2, entry 2160.
    EXPECT_NEAR(t[2160], map.MapValue(20, 6), 2);
    // Straight up is atan2 = -pi/2, and (-pi/2 + pi) / 2pi x 2880 is entry 720.
    EXPECT_NEAR(t[720], map.MapValue(0, 6), 2);
}

TEST(AngularVarianceMap, ViewMapShowsGreyLevelsWithinTheMap) {
    const struct {
        float amplitude;
        // The grey is (value + 0x10000) >> 9 for 8 bits and >> 2 for 16 bits. Amplitude 0.5 gives
        // 98304, hence 192 and 24576. Amplitude 1.0 gives 256 in 8 bits, held to 255.
        int grey8, grey16;
    } cases[] = {{0.0f, 128, 16384}, {1.0f, 255, 32768}, {-1.0f, 0, 0}, {0.5f, 192, 24576}};
    for (const auto& c : cases) {
        AngularVarianceMap map(5, 7, Block(kVarianceConstant, c.amplitude), Vector2(3, 2), nullptr,
                               0);
        map.ComputeMap();
        // A world of the map's size and one larger: the rows and columns
        // past the map read its last ones.
        for (SInt16 extra : {0, 3}) {
            PixWorld world(ShortRect(0, 0, SInt16(5 + extra), SInt16(7 + extra)));
            map.ViewMap(world);
            for (SInt32 r = 0; r < world.Height(); ++r)
                for (SInt32 col = 0; col < world.Width(); ++col) {
                    const EnginePixel p = world.Line(r)[col];
#if ZKT_IS_16BIT
                    ASSERT_EQ(c.grey16, p.red) << c.amplitude;
                    ASSERT_EQ(0x8000, p.alpha);
#else
                    ASSERT_EQ(c.grey8, p.red) << c.amplitude;
                    ASSERT_EQ(255, p.alpha);
#endif
                    ASSERT_EQ(p.red, p.green);
                    ASSERT_EQ(p.red, p.blue);
                }
        }
    }
    // The last row and column average what lies inside the map.
    AngularVarianceMap map(5, 7, Block(kVarianceSine, 1.0f), Vector2(3, 2), nullptr, 0);
    map.ComputeMap();
    PixWorld world(ShortRect(0, 0, 5, 7));
    map.ViewMap(world);
    // This pixel averages a 2 x 2 block that would reach into row 5. Row 4 stands in for it, so
    // cells (4, 5) and (4, 6) count twice each and the shift by 2 divides by 4.
    const SInt64 average = (2 * SInt64(map.MapValue(4, 5)) + 2 * SInt64(map.MapValue(4, 6))) >> 2;
#if ZKT_IS_16BIT
    EXPECT_EQ(std::clamp<SInt64>((average + 0x10000) >> 2, 0, 0x8000), world.Line(4)[5].red);
#else
    EXPECT_EQ(std::clamp<SInt64>((average + 0x10000) >> 9, 0, 255), world.Line(4)[5].red);
#endif
    const SInt64 corner = SInt64(map.MapValue(4, 6));
#if ZKT_IS_16BIT
    EXPECT_EQ(std::clamp<SInt64>((corner + 0x10000) >> 2, 0, 0x8000), world.Line(4)[6].red);
#else
    EXPECT_EQ(std::clamp<SInt64>((corner + 0x10000) >> 9, 0, 255), world.Line(4)[6].red);
#endif
}
