/*
 * Checks the precomputed inverse trigonometry and integer-to-float tables, then the functions
 * ArcTan2 and FixedDivide. The tables are globals that must be filled by Initialize before they
 * are read, which the fixture does once for the whole suite. The tests look at single entries
 * first, then at interpolation between them and at the behaviour outside the domain. Expected
 * values are mostly raw fixed-point integers, compared exactly, so a change in how a table rounds
 * shows up here.
 */
#include "foundation/LookupTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace zkt;

namespace {

struct Entry {
    int index;
    SInt32 value;
};

class LookupTables : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one. The tables are shared by
    // all tests, so a test that changes an entry has to put it back.
    static void SetUpTestSuite() {
        gArcCos.Initialize();
        gArcSin.Initialize();
        gArcTan.Initialize();
        gFix24ArcTanDegrees.Initialize();
        gFixedArcTanDegrees.Initialize();
        gFixedArcCosDegrees.Initialize();
        gFixedArcSinRadians.Initialize();
        gIntToFloat.Initialize();
    }
};

TEST_F(LookupTables, Constants) {
    const float pi = 3.1415927f;
    // The comparison is exact, so the constants must equal what single-precision arithmetic gives,
    // not the closest float to the true value.
    EXPECT_EQ(pi * 2, kTwoPi);
    EXPECT_EQ(pi / 180, kPi180);
    EXPECT_EQ(pi / 2, kPi2);
    EXPECT_EQ(180 / pi, k180Pi);
}

// Values from the full-precision functions, rounded as each table rounds.
TEST_F(LookupTables, FloatDomainEntries) {
    // Index i stands for i / 200 - 1, so entry 0 is acos(-1), or pi * 65536 rounded to 205887.
    // Entry 401 repeats the end value, so interpolation at the last index has a right neighbour.
    for (Entry e :
         {Entry{0, 205887}, {100, 137258}, {200, 102944}, {201, 102616}, {400, 0}, {401, 0}})
        EXPECT_EQ(e.value, gArcCos.entries[e.index]) << "acos " << e.index;
    // Adding a half and truncating toward zero makes the ends uneven: pi / 2 * 65536 is about
    // 102943.7, which gives 102944 at the top but -102943 at the bottom.
    for (Entry e : {Entry{0, -102943}, {100, -34314}, {200, 0}, {400, 102944}, {401, 102944}})
        EXPECT_EQ(e.value, gArcSin.entries[e.index]) << "asin " << e.index;
    for (Entry e : {Entry{0, 0}, {1, 164}, {200, 30386}, {400, 51472}, {401, 51472}})
        EXPECT_EQ(e.value, gArcTan.entries[e.index]) << "atan " << e.index;

    // An argument becomes an index as (x + offset) * reciprocal. Step and reciprocal describe the
    // same spacing and have to change together.
    EXPECT_EQ(0.005f, gArcCos.step);
    EXPECT_EQ(200.0f, gArcCos.reciprocal);
    EXPECT_EQ(1.0f, gArcCos.offset);
    EXPECT_EQ(1.0f, gArcSin.offset);
    EXPECT_EQ(0.0025f, gArcTan.step);
    EXPECT_EQ(400.0f, gArcTan.reciprocal);
    EXPECT_EQ(0.0f, gArcTan.offset);
    EXPECT_TRUE(gArcTan.filled);
    // Six table slots, three float slots and the flag: nothing in between.
    EXPECT_EQ(403 * 4u, offsetof(FloatDomainLookup, step));
    EXPECT_EQ(406 * 4u, offsetof(FloatDomainLookup, filled));
}

TEST_F(LookupTables, FloatDomainLookupInterpolates) {
    // (0 + 1) * 200 lands exactly on entry 200, so nothing is interpolated and the entry comes
    // back scaled by 65536.
    EXPECT_EQ(102944 / 65536.0f, gArcCos.Lookup(0.0f));
    EXPECT_EQ(0.0f, gArcCos.Lookup(1.0f));
    EXPECT_EQ(205887 / 65536.0f, gArcCos.Lookup(-1.0f));
    // Half way between entries 200 and 201.
    EXPECT_EQ(((102944 + 102616) * 128 >> 8) / 65536.0f, gArcCos.Lookup(0.0025f));
    EXPECT_EQ(51472 / 65536.0f, gArcTan.Lookup(1.0f));
    // Outside the domain the nearest end is read, never memory beyond it.
    EXPECT_EQ(0.0f, gArcCos.Lookup(3.0f));
    EXPECT_EQ(205887 / 65536.0f, gArcCos.Lookup(-7.0f));
    // NaN must also end in a valid index; the arc tangent table answers 0 for it.
    EXPECT_EQ(0.0f, gArcTan.Lookup(NAN));
}

TEST_F(LookupTables, FixedEntries) {
    // These entries are cut, not rounded: at index 128, atan(0.5) is 26.565 degrees, or about
    // 6800.6 with 8 fraction bits, stored as 6800. The entry for 45 degrees is 11519, one below 45
    // * 256.
    for (Entry e : {Entry{0, 0}, {1, 57}, {128, 6800}, {256, 11519}, {257, 11519}})
        EXPECT_EQ(e.value, gFix24ArcTanDegrees.entries[e.index]) << "24.8 atan " << e.index;
    // The same angles with 16 fraction bits are rounded: entry 1 is about 14667.7 and is stored as
    // 14668.
    for (Entry e : {Entry{0, 0}, {1, 14668}, {128, 1740967}, {256, 2949120}, {257, 2949120}})
        EXPECT_EQ(e.value, gFixedArcTanDegrees.entries[e.index]) << "16.16 atan " << e.index;
    // Index i stands for i / 256 - 1, so entry 128 is acos(-0.5) = 120 degrees, or 120 * 65536 =
    // 7864320. Entry 0 is one step below 180 degrees.
    for (Entry e :
         {Entry{0, 11796479}, {128, 7864320}, {256, 5898240}, {512, 0}, {513, 0}, {514, 0}})
        EXPECT_EQ(e.value, gFixedArcCosDegrees.entries[e.index]) << "acos " << e.index;
    for (Entry e : {Entry{0, -102943},
                    {1, -97148},
                    {256, 0},
                    {400, 39152},
                    {512, 102944},
                    {513, 102944},
                    {514, 102944}})
        EXPECT_EQ(e.value, gFixedArcSinRadians.entries[e.index]) << "asin " << e.index;
}

// Capacity is two more than count because entries past the last index are stored too. The last
// check compares addresses: entries must point into the table's own storage.
template <int Count> void ExpectHeader(const FixedLookupTable<Count>& t, SInt32 unit, bool filled) {
    EXPECT_EQ(Count, t.count);
    EXPECT_EQ(Count + 2, t.capacity);
    EXPECT_EQ(unit, t.unit);
    EXPECT_EQ(filled, t.filled);
    EXPECT_EQ(t.storage, t.entries);
}

TEST_F(LookupTables, FixedHeaders) {
    ExpectHeader(gFix24ArcTanDegrees, 0, true);
    ExpectHeader(gFixedArcTanDegrees, 0, true);
    ExpectHeader(gFixedArcCosDegrees, 65536, true);
    ExpectHeader(gFixedArcSinRadians, 65536, true);
    // Reserved storage keeps the headers the library load gave it.
    ExpectHeader(gFixedArcSinDegrees, 0, false);
    ExpectHeader(gArcSinDegrees, 0, false);
}

TEST_F(LookupTables, InitializeKeepsAFilledTable) {
    const SInt32 saved = gFixedArcTanDegrees.entries[10];
    // The value -1 can't come from this table's computation, so finding it after the second call
    // proves that a filled table isn't computed again.
    gFixedArcTanDegrees.entries[10] = -1;
    gFixedArcTanDegrees.Initialize();
    EXPECT_EQ(-1, gFixedArcTanDegrees.entries[10]);
    // Later tests read the same global table.
    gFixedArcTanDegrees.entries[10] = saved;
}

TEST_F(LookupTables, IntToFloat) {
    EXPECT_EQ(5000, gIntToFloat.count);
    EXPECT_EQ(5002, gIntToFloat.capacity);
    EXPECT_EQ(gIntToFloat.storage, gIntToFloat.entries);
    EXPECT_EQ(0.0f, gIntToFloat.entries[0]);
    EXPECT_EQ(1234.0f, gIntToFloat.entries[1234]);
    // Entries are filled up to the capacity, past the count of 5000.
    EXPECT_EQ(5001.0f, gIntToFloat.entries[5001]);

    // Each entry holds its index plus one half, in a table separate from gIntToFloat's whole
    // numbers.
    const IntToFloatConverter& centres = InitPixelCenterTable();
    EXPECT_TRUE(centres.filled);
    EXPECT_EQ(5000, centres.count);
    EXPECT_EQ(5002, centres.capacity);
    EXPECT_EQ(0.5f, centres.entries[0]);
    EXPECT_EQ(5001.5f, centres.entries[5001]);
}

TEST_F(LookupTables, ArcTan2) {
    const float quarter = 51472 / 65536.0f; // the table's value at 1
    const float pi = 3.1415927f;
    struct Case {
        float y, x, expected;
    };
    // The quadrants are built from the value at a ratio of 1: a negative x gives pi minus it, and
    // a negative y flips the sign. On the axes the results are the exact constants, and (0, 0)
    // answers 0 instead of dividing by zero.
    for (Case c : {Case{0, 0, 0},
                   {1, 1, quarter},
                   {1, -1, pi - quarter},
                   {-1, -1, -(pi - quarter)},
                   {-1, 1, -quarter},
                   {1, 0, kPi2},
                   {-1, 0, -kPi2},
                   {0, -1, pi},
                   {0, 5, 0}})
        EXPECT_EQ(c.expected, ArcTan2(c.y, c.x)) << c.y << ", " << c.x;

    // Everywhere else within the table's precision of the library function.
    for (int a = -179; a <= 179; a += 2) {
        // The odd degrees skip the axes, which are checked exactly above.
        const double r = a * M_PI / 180;
        const float y = float(3 * std::sin(r)), x = float(3 * std::cos(r));
        EXPECT_NEAR(std::atan2(y, x), ArcTan2(y, x), 5e-5) << a;
    }
}

TEST_F(LookupTables, FixedDivide) {
    struct Case {
        SInt32 a, b, expected;
    };
    // Operands and results are raw 16.16 values, so the expected number is a * 65536 / b. 1 / 2
    // gives 32768, which is one half, and 3 / 0x40000 gives 0.75, cut to 0.
    const Case cases[] = {
        {1, 2, 32768},
        {-3, 2, -98304},
        {1, 0x4000, 4},
        // Divisor rounded to a quarter: 16384000 / 4097.
        {1000, 0x4001, 3999},
        {0x10000, 0x20000, 32768},
        {1, 0x10000, 1},
        {3, 0x40000, 0},
        {0x100000, 0x400000, 16384},
        {1, -2, -32768},
        {-5, -0x4000, 20},
        // The small-divisor path shifts in 32 bits.
        {0x10000, 1, 0},
        {0x8000, 1, INT32_MIN},
        // A zero divisor saturates toward the sign of the dividend.
        {7, 0, INT32_MAX},
        {-7, 0, INT32_MIN},
        {0, 0, 0},
        // Negative divisors take the float path; quotients beyond 32 bits saturate.
        {INT32_MAX, -0x40000, -536870912},
        {INT32_MAX, -2, INT32_MIN},
        {INT32_MIN, -1, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FixedDivide(c.a, c.b)) << c.a << " / " << c.b;
}

} // namespace
