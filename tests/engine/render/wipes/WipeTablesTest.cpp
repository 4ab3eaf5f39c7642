// The wipes' fixed-point square root, distance tables, edge weights and the
// square-root lookup.
#include "render/wipes/DistanceTable.h"
#include "render/wipes/EdgeFraction.h"
#include "foundation/FixedSqrt.h"
#include "render/wipes/SquareRootByLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

using namespace zkt;

namespace {

// floor(sqrt(v)) x 16 from long double.
int64_t ReferenceRoot(uint64_t v) {
    auto r = uint64_t(std::floor(std::sqrt((long double)v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return int64_t(r) * 16;
}

} // namespace

TEST(FixedSqrt, ListedValuesAndReference) {
    EXPECT_EQ(0, FixedSqrt(0));
    EXPECT_EQ(256, FixedSqrt(256));
    EXPECT_EQ(65535 * 16, FixedSqrt(0xFFFFFFFFu));
    EXPECT_EQ(240, FixedSqrt(255));
    for (uint64_t v = 1; v < 0xFFFFFFFFu; v = v * 3 + 7)
        EXPECT_EQ(ReferenceRoot(v), FixedSqrt(UInt32(v))) << v;
    // Past 32 bits: 4406 pixels from the centre of a UHD frame.
    const uint64_t far = uint64_t(4406) * 4406 * 256;
    EXPECT_EQ(4406 * 256, FixedSqrt64(far));
    for (uint64_t v = 0xFFFFFFFFull; v < (uint64_t(1) << 50); v = v * 5 + 3)
        EXPECT_EQ(ReferenceRoot(v), FixedSqrt64(v)) << v;
}

TEST(DistanceTable, LookUpInterpolatesAndSingleStepTableReadsItself) {
    DistanceTable single(3, 1, 10.0f);
    single.SetInitialValues();
    single.RotateScaleAndMakeLookupTable(0, 1, false, 100, false);
    EXPECT_EQ(2560, single.LookUp(0));

    DistanceTable t(6, 4, 0.0f);
    for (int i = 0; i < 6; ++i)
        t.AddValue(i, 10.0f * float(i));
    t.SetInitialValues();
    t.RotateScaleAndMakeLookupTable(0, 1, false, 100, false);
    EXPECT_EQ(2560, t.LookUp(256));
    EXPECT_EQ(3840, t.LookUp(384));            // halfway between 10 and 20 pixels
    EXPECT_EQ(12160, t.LookUp(4 * 256 + 192)); // 3/4 of the way from 40 to 50
}

TEST(DistanceTable, BlendScaleAndSquaredSign) {
    struct Case {
        float blend;
        bool scale, squared;
        float percent;
        float expected; // the value the table ends with
    };
    // Built at 10, varied to 20.
    const Case cases[] = {
        {0.0f, false, false, 100, 10}, {1.0f, false, false, 100, 20}, {0.5f, false, false, 100, 15},
        {1.0f, true, false, 50, 10},   {1.0f, true, true, 50, 5},     {1.0f, true, true, -50, -5},
        {1.0f, true, false, -50, -10},
    };
    for (const Case& c : cases) {
        DistanceTable t(3, 1, 10.0f);
        t.SetInitialValues();
        for (int i = 0; i < 3; ++i)
            t.AddValue(i, 10.0f);
        t.RotateScaleAndMakeLookupTable(0, c.blend, c.scale, c.percent, c.squared);
        EXPECT_FLOAT_EQ(c.expected, t.Value(0)) << c.blend << " " << c.percent;
        EXPECT_EQ(SInt32(256 * c.expected), t.LookUp(0));
    }
}

TEST(DistanceTable, SquaredLimitsHoldUhdDistances) {
    DistanceTable t(6, 4, 3.0f);
    t.AddValue(2, -8.0f); // -5
    t.AddValue(4, 4403.0f);
    EXPECT_EQ(int64_t(256) * 4406 * 4406, t.ComputeLargestRSQ(false));
    EXPECT_EQ(-256 * 25, t.ComputeSmallestRSQ(false));
    // Squared mode stores squares / 256: only 256 more.
    DistanceTable s(3, 1, 9.0f);
    EXPECT_EQ(9 * 256 * 256, s.ComputeLargestRSQ(true));
    EXPECT_EQ(9 * 256 * 256, s.ComputeSmallestRSQ(true));
}

TEST(EdgeFraction, RatioAndWideEdges) {
    struct Case {
        SInt32 a, b, c, expected;
    };
    const Case cases[] = {
        {0, 0, 100, 1024},
        {100, 0, 100, 0},
        {50, 0, 100, 512},
        {25, 0, 100, 768},
        // Differences above 0x200000 drop 6 bits first: (n << 10) would
        // not fit 32 bits otherwise.
        {0x800000, 0, 0x1000000, 512},
        {0x1000, 0, 0x1000000, (0xFFF000 >> 6 << 10) / (0x1000000 >> 6)},
        // Still above after 6 bits: 4 more.
        {0x10000000, 0, 0x40000000, 768},
        {0x40000000 - 0x3FF, 0, 0x40000000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, EdgeFraction(c.a, c.b, c.c)) << c.a << " " << c.b << " " << c.c;
    // Limits 2^32 apart still give a 10-bit weight.
    EXPECT_NEAR(512, EdgeFraction(0, -0x7FFFFFFF, 0x7FFFFFFF), 1);
}

TEST(SquareRootByLookup, AgreesWithTheRootAndIsCapped) {
    SquareRootByLookup root(100.0f, 400.0f * 400.0f);
    EXPECT_EQ(100 * 256, root.Minimum());
    EXPECT_EQ(int64_t(160000) * 256, root.Maximum());
    ASSERT_TRUE(root.HasTable());
    const auto& record = root.Record();
    EXPECT_EQ(1, record.flag);
    EXPECT_EQ(((160000 * 256 - 25600) >> 14) + 1, record.count);
    EXPECT_EQ(record.count + 2, record.size);
    for (int i : {0, 1, 17, record.count + 1})
        EXPECT_EQ(FixedSqrt(UInt32(25600 + (i << 14))), record.table[i]) << i;
    for (int64_t x = root.Minimum(); x <= root.Maximum(); x += 9973) {
        ASSERT_TRUE(root.Covers(x));
        EXPECT_NEAR(std::sqrt(double(x)) * 16, root.LookUp(x), 48) << x;
    }
    EXPECT_FALSE(root.Covers(root.Minimum() - 1));
    EXPECT_FALSE(root.Covers(root.Maximum() + 1));

    // The minimum is raised to 64 square pixels; a maximum below it keeps
    // one entry and the guards.
    SquareRootByLookup small(0.0f, 10.5f);
    EXPECT_EQ(16384, small.Minimum());
    EXPECT_EQ(11 * 256, small.Maximum());
    EXPECT_EQ(1, small.Record().count);
    EXPECT_EQ(3, small.Record().size);

    // Squared distances of a huge frame would need more than 2^20 entries:
    // no table, every pixel takes the bitwise root.
    SquareRootByLookup huge(0.0f, 1.0e11f);
    EXPECT_FALSE(huge.HasTable());
    EXPECT_FALSE(huge.Covers(1 << 20));
    // Ends beyond 64 bits once in 24.8 (a centre at the end of the range):
    // no end wraps round, and a wide span takes no table.
    SquareRootByLookup same(3.0e38f, 3.0e38f);
    EXPECT_EQ(same.Minimum(), same.Maximum());
    EXPECT_GT(same.Minimum(), 0);
    for (const auto& [lo, hi] : {std::pair{0.0f, 3.0e38f}, std::pair{-3.0e38f, INFINITY}}) {
        SquareRootByLookup far(lo, hi);
        EXPECT_FALSE(far.HasTable());
        EXPECT_GT(far.Maximum(), far.Minimum());
        EXPECT_GT(far.Minimum(), 0);
    }
}
