// 16.16 and 2.30 arithmetic: rounding, saturation and the 64-bit helpers.
#include "foundation/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;

namespace {

// The first square whose root, 2^31, is too large for 0x7FFFFFFF; the root table uses it and the
// value below it to straddle the limit.
constexpr SInt64 k2to62 = SInt64(1) << 62;

// Both products add half a unit and then floor, so ties go up for either sign: -1.5 units become
// -1, not -2. Overflow does not saturate here, unlike in the divisions below.
TEST(FixedMath, ProductsRoundHalfUpAndWrap) {
    struct Case {
        SInt32 a, b, fixed, fract;
    };
    const Case cases[] = {
        {0x18000, 0x10000, 0x18000, 6},        // 1.5 x 1.0
        {1, 0x8000, 1, 0},                     // half a unit rounds up
        {-1, 0x8000, 0, 0},                    // -0.5 unit rounds up to 0
        {3, 0x8000, 2, 0},                     // 1.5 units
        {-3, 0x8000, -1, 0},                   // -1.5 units
        {0x40000000, 12345, 0xC0E4000, 12345}, // 2.30 one
        {0x20000000, 3, 0x6000, 2},            // 1.5 units of 2.30
        {0x7FFFFFFF, 0x7FFFFFFF, -65536, -4},  // low 32 bits kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        EXPECT_EQ(c.fixed, FixedMultiply(c.a, c.b));
        EXPECT_EQ(c.fract, FractMultiply(c.a, c.b));
    }
}

TEST(FixedMath, QuotientsRoundHalfAwayFromZeroAndSaturate) {
    struct Case {
        SInt32 a, b, fixed;
    };
    const Case fixed[] = {
        {1, 0x20000, 1},
        {-1, 0x20000, -1},
        {3, 0x20000, 2},
        {-3, 0x20000, -2},
        {0x10000, 0x30000, 0x5555},
        {0x20000, 0x30000, 0xAAAB},
        {0x40000000, 0x8000, 0x7FFFFFFF},
        {-0x40000000, 0x8000, INT32_MIN},
        {5, 0, 0x7FFFFFFF},
        {0, 0, 0x7FFFFFFF},
        {-5, 0, INT32_MIN},
        {0x10000, INT32_MIN, -2}, // |d| = 2^31
        {-0x30000, -0x10000, 0x30000},
    };
    for (const Case& c : fixed) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(c.fixed, FixedDiv(c.a, c.b));
    }
    EXPECT_EQ(0x7FFFFFFF, FractDiv(1, 0));
    EXPECT_EQ(0x20000000, FractDiv(1, 2)); // 0.5 in 2.30
    EXPECT_EQ(-0x10000000, FractDiv(-0x4000, 0x10000));
    EXPECT_EQ(0x7FFFFFFF, Divide64By32(SInt64(0x7FFFFFFF) * 2 + 1, 2)); // 2^31 - 0.5 rounds out
    // One less in the dividend divides exactly to 2^31 - 1, so this limit is reached without
    // saturating.
    EXPECT_EQ(0x7FFFFFFF, Divide64By32(SInt64(0x7FFFFFFF) * 2, 2));
}

// Saturation depends on how far apart the highest set bits of the two magnitudes are, not on the
// quotient: 31 or more positions saturate. Below that the quotient is cut toward zero, so -100 / 7
// = -14.28 gives -14.
TEST(FixedMath, SixtyFourBitDivisionTruncatesAndSaturates) {
    struct Case {
        SInt64 n, d;
        SInt32 q;
    };
    const Case cases[] = {
        {3, 1, 3},
        {7, 2, 3},
        {-100, 7, -14},
        {100, -7, -14},
        {6, 7, 0},
        {0x7FFFFFFF, 1, 0x7FFFFFFF},      // 30 bit positions apart
        {SInt64(1) << 31, 1, 0x7FFFFFFF}, // 31 apart
        {-(SInt64(1) << 31), 1, INT32_MIN},
        {(SInt64(1) << 32) - 1, 2, 0x7FFFFFFF}, // 30 apart: 2^31 - 1 exactly
        {SInt64(1) << 32, 3, 0x7FFFFFFF},       // 31 apart, though 1431655765 fits
        {5, 0, 0x7FFFFFFF},                     // never passed; saturates
        {-5, 0, INT32_MIN},
        {INT64_MIN, INT64_MIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " / " << c.d);
        EXPECT_EQ(c.q, Divide64By64(c.n, c.d));
    }
}

// Positive counts shift right and negative ones left. Below 32 the last bit shifted out is added
// back: -5 >> 1 floors to -3, the lost bit is 1, and the result is -2. From 32 on nothing is
// added, so -1 by 40 stays -1.
TEST(FixedMath, ShiftsRoundByTheLastBitOut) {
    struct Case {
        SInt64 v;
        SInt32 count;
        SInt64 result;
    };
    const Case cases[] = {
        {5, 1, 3},                                 // 2.5 rounds up
        {4, 1, 2},         {-5, 1, -2},            // -2.5 rounds up
        {-3, 1, -1},       {0x30000, 17, 2},       // 1.5
        {0x2FFFF, 17, 1},  {0x180000000LL, 32, 1}, // high word only, no rounding
        {-1, 40, -1},      {SInt64(0x7FFFFFFF) << 32, 62, 1},
        {1, -16, 0x10000}, {-3, -30, -3 * (SInt64(1) << 30)},
        {12345, 0, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " by " << c.count);
        // Shift64 changes its argument in place, so it needs a copy of the const case.
        SInt64 v = c.v;
        Shift64(v, c.count);
        EXPECT_EQ(c.result, v);
    }
}

// Roots are floored, negative input gives 0, and SquareRoot64 stops at 0x7FFFFFFF from 2^62
// upwards.
TEST(FixedMath, SquareRootsAndHighestBits) {
    struct Root {
        SInt64 v;
        UInt32 root;
    };
    const Root roots[] = {
        {0, 0},
        {1, 1},
        {10, 3},
        {-5, 0},
        {SInt64(1) << 60, 1u << 30},
        {(SInt64(1) << 60) + (SInt64(1) << 31), 1u << 30}, // (2^30 + 1)^2 - 1
        {k2to62 - 1, 0x7FFFFFFF},
        {k2to62, 0x7FFFFFFF},
        {INT64_MAX, 0x7FFFFFFF},
    };
    for (const Root& r : roots) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(r.root, SquareRoot64(r.v));
    }
    // Next to the squares of large roots, where a double's root rounds.
    for (const UInt64 r : {UInt64(3), UInt64(94906265), UInt64(94906267), UInt64(1518500249),
                           UInt64(2147483646), UInt64(2147483647)}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(r, SquareRoot64(SInt64(r * r)));
        // For r = 94906265 the true root lies about 5e-9 below r, less than half the spacing of
        // doubles there (about 7.5e-9). A plain double root would round up to r, so the result
        // needs an integer correction.
        EXPECT_EQ(r - 1, SquareRoot64(SInt64(r * r - 1)));
        EXPECT_EQ(r, SquareRoot64(SInt64(r * r + 2 * r))); // (r + 1)^2 - 1
    }
    // The unsigned root reaches the top of the 64-bit range without overflow.
    for (const UInt64 r : {UInt64(1), UInt64(3037000499), UInt64(4294967294), UInt64(4294967295)}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(r, FloorSquareRoot64(r * r));
        EXPECT_EQ(r - 1, FloorSquareRoot64(r * r - 1));
    }
    EXPECT_EQ(0u, FloorSquareRoot64(0));
    // UINT64_MAX is 4294967295^2 + 2 * 4294967295, the last value before the square 2^64, so a
    // check that squares root + 1 in 64 bits would wrap.
    EXPECT_EQ(4294967295u, FloorSquareRoot64(UINT64_MAX));
    EXPECT_EQ(-1, HighestBit64(0));
    EXPECT_EQ(0, HighestBit64(1));
    // The bit is taken from the magnitude: -1 counts as 1, not as 64 set bits.
    EXPECT_EQ(0, HighestBit64(-1));
    EXPECT_EQ(31, HighestBit64(0x80000000LL));
    EXPECT_EQ(63, HighestBit64(INT64_MIN));

    SInt64 v = 0xFFFFFFFFLL;
    Add64(v, 1);
    EXPECT_EQ(0x100000000LL, v); // carry into the high word
    Subtract64(v, 1);
    EXPECT_EQ(0xFFFFFFFFLL, v);
    v = INT64_MAX;
    Add64(v, 1);
    EXPECT_EQ(INT64_MIN, v); // wraps
    // 2^63 has no positive SInt64, so negating INT64_MIN gives it back.
    Negate64(v);
    EXPECT_EQ(INT64_MIN, v);
    v = 5;
    Negate64(v);
    EXPECT_EQ(-5, v);
    EXPECT_EQ(-1, Compare64(-1, 0));
    // The difference of these two overflows, so a comparison by the sign of a subtraction would
    // fail here.
    EXPECT_EQ(1, Compare64(INT64_MAX, INT64_MIN));
    EXPECT_EQ(0, Compare64(7, 7));
    EXPECT_EQ(SInt64(-0x40000000) * 0x7FFFFFFF, Multiply32To64(-0x40000000, 0x7FFFFFFF));
}

// The half is added for negative values too, and the cut is toward zero: -1.2 + 0.5 = -0.7 gives
// 0, and -2.3 + 0.5 = -1.8 gives -1. Out-of-range values saturate, and NaN gives INT32_MIN.
TEST(FixedMath, FloatConversionAddsOneHalfAndTruncates) {
    struct Case {
        double v;
        SInt32 result;
    };
    const Case cases[] = {
        {-1.2, 0},         {-2.3, -1},        {2.5, 3},
        {2.4, 2},          {-0.5, 0},         {-1.5, -1},
        {3e9, 0x7FFFFFFF}, {-3e9, INT32_MIN}, {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.result, RoundToLong(c.v));
    }
    EXPECT_EQ(0x18000, DoubleToFixed(1.5));
    EXPECT_EQ(0x20000000, DoubleToFract(0.5));
}

TEST(FixedMath, AnglesInSixteenSixteenRadians) {
    // Expected values: the angle times single-precision pi / 205888, the
    // sine or cosine rounded to single precision, times 2^30 plus 0.5,
    // truncated toward zero.
    struct Case {
        SInt32 angle;
        Fract sin, cos;
    };
    // The scaled angles fall slightly past pi/2 and pi, which leaves -57 and -115 where exact
    // arithmetic has 0. The added half also makes signs asymmetric: -759250176 + 0.5 is cut to
    // -759250175, while the positive angle gives 759250176.
    const Case cases[] = {
        {0, 0, 0x40000000},
        {102944, 0x40000000, -57},     // pi/2
        {205888, -115, -0x3FFFFFFF},   // pi: -1.0 moves toward zero
        {51472, 759250176, 759250112}, // pi/4
        {-51472, -759250175, 759250112},
        {25736, 410903232, 992008064}, // pi/8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(c.sin, FractSin(c.angle));
        EXPECT_EQ(c.cos, FractCos(c.angle));
    }
    struct Atan {
        SInt32 x, y, angle;
    };
    // The arguments are x, then y, the reverse of std::atan2. Negative angles again end one unit
    // nearer zero, as -3 * 51472 = -154416 becomes -154415, and the origin gives 0.
    const Atan atans[] = {
        {0, 1, 102944},    {-1, 0, 205888},           {1, 0, 0}, {0, -1, -102943}, {1, 1, 51472},
        {-1, -1, -154415}, {3 << 16, 4 << 16, 60771}, {0, 0, 0},
    };
    for (const Atan& a : atans) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y);
        EXPECT_EQ(a.angle, FixedAtan2(a.x, a.y));
    }
    // A polar point holds the radius in x and the angle in y; the 3-4-5 triangle makes the radius
    // exact.
    const FixedPoint polar = PolarFromPoint(FixedPoint{3 << 16, 4 << 16});
    EXPECT_EQ(5 << 16, polar.x);
    EXPECT_EQ(60771, polar.y);
    const FixedPoint p = PointFromPolar(FixedPoint{10 << 16, 102944});
    // The cosine at 102944 is -57, not 0, but 655360 * -57 / 2^30 is about -0.03 and rounds to 0.
    EXPECT_EQ(FractMultiply(10 << 16, -57), p.x);
    EXPECT_EQ(10 << 16, p.y);
    EXPECT_EQ(205888, kFixedPi);
    EXPECT_FLOAT_EQ(205888.0f, fixedPiFactor);
    EXPECT_DOUBLE_EQ(1.0 / 65536, invFixed1);
}

} // namespace
