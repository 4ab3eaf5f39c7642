/*
 * Checks the integer arithmetic of a map of 32-bit values: adding, subtracting, mixing, shifting,
 * format conversion, a levels table and statistics. Row builds a one-row map from a list and RowOf
 * reads a row back, so the operations can be compared as lists. The numbers sit on the edges where
 * results could differ: limits in the wrong order, negative values that round down, sums that
 * wrap, and rectangles that are empty or too large.
 */
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using Values = std::vector<SInt32>;

// A one-row map holding the values.
ProcessMap Row(const Values& values) {
    ProcessMap m(1, SInt32(values.size()), kProcessMapLevels);
    for (size_t i = 0; i < values.size(); ++i)
        m.SetMapValue(0, SInt32(i), values[i]);
    return m;
}

Values RowOf(const ProcessMap& m, SInt32 row = 0) {
    return Values(m.MapLineStart(row), m.MapLineStart(row) + m.Width());
}

} // namespace

// The rectangle is top, left, bottom, right with the last two exclusive, so it holds the first two
// values of row 0. There 95 + 10 is cut to 100 and -20 + 10 is raised to 0, while 40 and the whole
// second row stay.
TEST(ProcessMapArithmetic, ConstantAddClampsInsideTheRectangleOnly) {
    ProcessMap m(2, 3, kProcessMapLevels);
    const Values row = {95, -20, 40};
    for (SInt32 r = 0; r < 2; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            m.SetMapValue(r, c, row[c]);
    ShortRect rect(0, 0, 1, 2);
    m.Add(10, 0, 100, rect);
    EXPECT_EQ((Values{100, 0, 40}), RowOf(m, 0));
    EXPECT_EQ(row, RowOf(m, 1));

    // min above max: the low test comes first for a constant.
    ProcessMap n = Row({39, 40, 41});
    ShortRect all = n.Box();
    // The sums are 49, 50 and 51. A sum equal to the minimum already counts as low and gives 50;
    // only 51 gets to the high test and becomes 40.
    n.Add(10, 50, 40, all);
    EXPECT_EQ((Values{50, 50, 40}), RowOf(n));

    // A rectangle reaching past the map is cut to it.
    ProcessMap p = Row({1, 2});
    ShortRect wide(-3, -3, 10, 10);
    p.Add(5, 0, 100, wide);
    EXPECT_EQ((Values{6, 7}), RowOf(p));

    ProcessMap w = Row({INT_MAX, -1});
    // Without limits the sum wraps around at the end of 32 bits.
    w.Add(1);
    EXPECT_EQ((Values{INT_MIN, 0}), RowOf(w));
}

// With another map as operand the high test comes first. A sum of 50 is above the maximum 40 and
// becomes 40; a sum of exactly 40 is not above it, falls below the minimum 50 and becomes 50.
TEST(ProcessMapArithmetic, MapAddAndSubtractClampHighFirst) {
    struct Case {
        const char* what;
        SInt32 v, other, min, max;
        bool subtract;
        SInt32 expected;
    } cases[] = {
        {"sum above max", 30, 20, 50, 40, false, 40},
        {"sum at max", 20, 20, 50, 40, false, 50}, // min above max: high test first
        {"sum inside", 10, 5, 0, 100, false, 15},
        {"sum at min", 0, 0, 0, 100, false, 0},
        {"difference above max", 100, 1, 0, 50, true, 50},
        {"difference below min", 1, 100, -5, 50, true, -5},
        {"difference inside", 10, 4, 0, 50, true, 6},
    };
    for (const Case& c : cases) {
        ProcessMap m = Row({c.v}), o = Row({c.other});
        ShortRect rect = m.Box();
        if (c.subtract)
            m.Subtract(&o, c.min, c.max, rect);
        else
            m.Add(&o, c.min, c.max, rect);
        EXPECT_EQ(c.expected, m.MapValue(0, 0)) << c.what;
    }
    ProcessMap m = Row({10, 3, -4}), o = Row({4, 8, -9});
    ShortRect rect = m.Box();
    // Without given limits the difference still stops at 0: 3 - 8 gives 0.
    m.Subtract(&o, rect);
    EXPECT_EQ((Values{6, 0, 5}), RowOf(m));
}

TEST(ProcessMapArithmetic, MixesAndShifts) {
    ProcessMap a = Row({0, 256, -100}), b = Row({256, 0, 100});
    // The weight belongs to the other map and is out of 256: (64 * 256 + 192 * 0) >> 8 = 64.
    a.Mix(&b, 64);
    EXPECT_EQ((Values{64, 192, -50}), RowOf(a));

    ProcessMap s = Row({8, -7, 1000}), o = Row({0, 0, 0});
    // A weight of 0 leaves just the shift, which rounds down: -7 becomes -2.
    s.MixAndShift(&o, 0, 2);
    EXPECT_EQ((Values{2, -2, 250}), RowOf(s));
    ProcessMap t = Row({100, -100}), u = Row({300, 100});
    t.MixAndShift(&u, 128, 1); // (128 * other + 128 * v) >> 9
    EXPECT_EQ((Values{100, 0}), RowOf(t));

    ProcessMap c = Row({20, 0, 12}), ref = Row({10, 10, 10});
    // 20 and 0 are 10 away from the reference, more than the threshold of 5, and end midway at 15
    // and 5. 12 is only 2 away and stays.
    c.MixWithThreshold(ref, 5);
    EXPECT_EQ((Values{15, 5, 12}), RowOf(c));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*op)(ProcessMap&);
        Values in, expected;
    } cases[] = {
        {"right 2", [](ProcessMap& m) { m.ShiftRight(2); }, {-8, 9}, {-2, 2}},
        {"right 33 is right 1", [](ProcessMap& m) { m.ShiftRight(33); }, {-8, 9}, {-4, 4}},
        {"left 4", [](ProcessMap& m) { m.ShiftLeft(4); }, {-1, 3}, {-16, 48}},
        {"left wraps", [](ProcessMap& m) { m.ShiftLeft(1); }, {0x40000000}, {INT_MIN}},
        {"shift and clip",
         [](ProcessMap& m) { m.ShiftAndClip(2, 100); },
         {20, 30, -5},
         {80, 100, -20}},
        {"scale and clip",
         [](ProcessMap& m) { m.ScaleAndClip(3, 100); },
         {20, 40, -5},
         {60, 100, -15}},
        {"scale", [](ProcessMap& m) { m.Scale(128); }, {100, -3}, {50, -2}},
        {"fixed multiply",
         [](ProcessMap& m) { m.MultiplyFixedValue(0x8000); },
         {0x10000, 1, -0x10000},
         {0x8000, 1, -0x8000}},
    };
    // Shift counts repeat after 32. The clipping operations have an upper limit only, so -5
    // becomes -20 or -15 uncut. Scale divides by 256 rounding down (-3 * 128 >> 8 = -2), whereas
    // the fixed multiply rounds to nearest: half of 1 gives 1.
    for (const Case& k : cases) {
        ProcessMap m = Row(k.in);
        k.op(m);
        EXPECT_EQ(k.expected, RowOf(m)) << k.what;
    }

    ProcessMap src = Row({3, 60, -1}), dst = Row({0, 0, 0});
    dst.CopyAndShiftLeft(&src, 1);
    EXPECT_EQ((Values{6, 120, -2}), RowOf(dst));
    dst.CopyShiftLeftAndClip(&src, 1, 100);
    EXPECT_EQ((Values{6, 100, -2}), RowOf(dst));
}

// The conversion shifts by 8 bits, so the low byte is lost: 0x180 becomes 1 and comes back as
// 0x100. A target of another size is left untouched.
TEST(ProcessMapArithmetic, FixedFormatConversionsNeedEqualSizes) {
    ProcessMap fixed = Row({0x10000, -0x100, 0x180}), f24 = Row({7, 7, 7});
    fixed.ConvertFromFixedToFixed24(&f24);
    EXPECT_EQ((Values{0x100, -1, 1}), RowOf(f24));
    f24.ConvertFromFixed24ToFixed(&fixed);
    EXPECT_EQ((Values{0x10000, -0x100, 0x100}), RowOf(fixed));
    ProcessMap other(1, 2, kProcessMapLevels);
    fixed.ConvertFromFixedToFixed24(&other);
    EXPECT_EQ((Values{0, 0}), RowOf(other));
}

TEST(ProcessMapArithmetic, LevelsGammaMapsLevelsThroughItsTable) {
    // 257 columns because the levels run from 0 to 256 inclusive.
    ProcessMap m(1, 257, kProcessMapLevels);
    for (SInt32 v = 0; v <= 256; ++v)
        m.SetMapValue(0, v, v);
    ShortRect rect = m.Box();
    m.LevelsGamma(0.0f, 255.0f, 1.0f, rect);
    for (SInt32 v = 0; v <= 256; ++v)
        EXPECT_EQ(v, m.MapValue(0, v));

    // Levels outside the table take its nearest end instead of reading past it.
    ProcessMap k = Row({-5, 5, 15, 20, 256, 300, INT_MAX});
    ShortRect all = k.Box();
    // Between 10 and 20 the result rises linearly: 15 gives 0.5 * 255 = 127.5, rounded to 128.
    // Level 256 stays 256 although 20 already gives 255.
    k.LevelsGamma(10.0f, 20.0f, 1.0f, all);
    EXPECT_EQ((Values{0, 0, 128, 255, 256, 256, 256}), RowOf(k));
}

TEST(ProcessMapArithmetic, Statistics) {
    ProcessMap m = Row({0x18000, 0x28000});
    SInt32 lo = 0, hi = 0;
    m.MinMax(lo, hi);
    EXPECT_EQ(0x18000, lo);
    EXPECT_EQ(0x28000, hi);
    // The fractions are dropped before adding: (1 + 2) / 2 is 1 in integers, whereas the full
    // values would average 2.0.
    EXPECT_EQ(0x10000, m.Mean()); // integer parts 1 and 2

    ProcessMap g(2, 2, kProcessMapFixed);
    g.SetMapValue(0, 0, 0x30000);
    g.SetMapValue(0, 1, 0x50000);
    g.SetMapValue(1, 0, -0x10000);
    g.SetMapValue(1, 1, 0x7FFFF);
    ShortRect top(0, 0, 1, 2);
    EXPECT_EQ(0x40000, g.Mean(top));
    ShortRect column(0, 1, 2, 2);
    EXPECT_EQ(0x60000, g.Mean(column)); // (5 + 7) / 2
    ShortRect empty(1, 1, 1, 1);
    // An empty rectangle or map has no values to divide by and gives 0.
    EXPECT_EQ(0, g.Mean(empty));
    EXPECT_EQ(0, ProcessMap().Mean());
    EXPECT_EQ(0, ProcessMap().StdDev());

    // Deviations 0, 4, 8, 12 from the mean 1.0: sqrt(224 / 4) = 7.48.
    ProcessMap d = Row({0x10000, 0x10004, 0x10008, 0x1000C});
    EXPECT_EQ(7, d.StdDev());
    // Deviations of a whole unit, whose squares no longer fit 32 bits.
    ProcessMap u = Row({0, 0x20000});
    // Both values are 0x10000 away from the mean, and that squared is 2^32.
    EXPECT_EQ(0x10000, u.StdDev());

    // A large map does not wrap the mean: 2048 x 2048 integer parts of 600
    // add up to more than 2^31.
    ProcessMap big(2048, 2048, kProcessMapFixed);
    // 2048 * 2048 * 600 = 2516582400, while a signed 32-bit sum ends at 2147483647.
    big.Set(600 << 16);
    EXPECT_EQ(600 << 16, big.Mean());
    EXPECT_EQ(0, big.StdDev());
}
