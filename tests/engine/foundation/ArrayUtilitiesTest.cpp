#include "foundation/ArrayUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace zkt;
using Longs = std::vector<SInt32>;

TEST(SmoothArray, ThreeTaps) {
    Longs v = {7, -3, 12, 5, 9};
    SmoothArray(v.data(), 0.0f, 4, false); // centre weight 1
    EXPECT_EQ((Longs{7, -3, 12, 5, 9}), v);

    v = {0, 0, 3, 0, 0};
    SmoothArray(v.data(), 1.0f, 4, false);
    EXPECT_EQ((Longs{0, 1, 1, 1, 0}), v);

    // Ends without wrap: (c f0 + s f1) truncated, then times 1 / (c + s).
    // amount 1: thirds; (9 + 0) / 3 = 3, times 1.5 = 4.5 -> 4.
    v = {9, 0, 0, 0, 0};
    SmoothArray(v.data(), 1.0f, 4, false);
    EXPECT_EQ((Longs{4, 3, 0, 0, 0}), v);

    // amount 0.5: c = 2/3, s = 1/6; middle (10 * 2/3 + 40 / 6) = 13.33 -> 13.
    v = {0, 10, 40, 0};
    SmoothArray(v.data(), 0.5f, 3, false);
    EXPECT_EQ(13, v[1]);
    EXPECT_EQ(28, v[2]); // 40 * 2/3 + 10 / 6 = 28.33
}

TEST(SmoothArray, WrapRepeatsWithPeriodCount) {
    Longs v = {9, 0, 0, 3, 9}; // entry 4 is entry 0 again
    SmoothArray(v.data(), 1.0f, 4, true);
    EXPECT_EQ(4, v[0]); // (9 + 0 + 3) / 3
    EXPECT_EQ(3, v[1]);
    EXPECT_EQ(1, v[2]);
    EXPECT_EQ(4, v[3]);
    EXPECT_EQ(v[0], v[4]);
}

TEST(SmoothArray, FiveTapsOnlyWithWrap) {
    const Longs input = {50, 0, 0, 0, 0, 0, 50};
    Longs v = input;
    SmoothArray(v.data(), 1.5f, 6, false);
    EXPECT_EQ(input, v);

    // amount 2: five equal weights of 0.2 over the period 6 (52 * 0.2 = 10.4).
    v = {52, 0, 0, 0, 0, 0, 52};
    SmoothArray(v.data(), 2.0f, 6, true);
    EXPECT_EQ((Longs{10, 10, 10, 0, 10, 10, 10}), v);

    // amount 1.5: k = 0.1, the three middle taps (1 - 0.2) / 3 each.
    v = {66, 0, 0, 0, 0, 0, 66};
    SmoothArray(v.data(), 1.5f, 6, true);
    EXPECT_EQ(17, v[0]); // 66 * 0.8 / 3 = 17.6
    EXPECT_EQ(17, v[1]);
    EXPECT_EQ(6, v[2]); // 66 * 0.1
    EXPECT_EQ(0, v[3]);
    EXPECT_EQ(v[0], v[6]);

    v = {66, 0, 0, 0, 0, 0, 66};
    SmoothArray(v.data(), 7.0f, 6, true); // clamped to 2
    EXPECT_EQ(13, v[0]);
}

TEST(SmoothUnwrappedArray, FractionalRadiusRenormalisesAtTheEnds) {
    std::vector<float> v = {0, 0, 4, 0, 0};
    SmoothUnwrappedArray(v.data(), 1.5f, 5);
    EXPECT_EQ((std::vector<float>{0, 1, 2, 1, 0}), v);

    v = {0, 0, 4, 0, 0};
    SmoothUnwrappedArray(v.data(), 1.0f, 5); // the outer taps weigh 0
    EXPECT_EQ((std::vector<float>{0, 0, 4, 0, 0}), v);

    // Radius 9 is cut to 6 / 2 = 3: weights 1 for |d| < 3, none beyond.
    v = {6, 0, 0, 0, 0, 0};
    SmoothUnwrappedArray(v.data(), 9.0f, 6);
    EXPECT_FLOAT_EQ(2.0f, v[0]); // 6 / 3 (inputs 0..2)
    EXPECT_FLOAT_EQ(1.5f, v[1]); // 6 / 4
    EXPECT_FLOAT_EQ(1.2f, v[2]); // 6 / 5
    EXPECT_FLOAT_EQ(0.0f, v[3]);

    // Radius 2.5 over a ramp: output 0 takes j = 0, 1 at 1 and j = 2 at 0.5.
    v = {0, 1, 2, 3, 4, 5, 6};
    SmoothUnwrappedArray(v.data(), 2.5f, 7);
    EXPECT_FLOAT_EQ((0 + 1 + 0.5f * 2) / 2.5f, v[0]);
    EXPECT_FLOAT_EQ(3.0f, v[3]);
    EXPECT_FLOAT_EQ((6 + 5 + 0.5f * 4) / 2.5f, v[6]);
}

TEST(SmoothUnwrappedColorArray, ClampsAndTruncates) {
    ColorArrayValue v[5] = {0, 0, 200, 0, 0};
    SmoothUnwrappedColorArray(v, 1.5f, 5);
    EXPECT_EQ(0, v[0]);
    EXPECT_EQ(50, v[1]); // 200 * 0.5 / 2
    EXPECT_EQ(100, v[2]);
    EXPECT_EQ(50, v[3]);

    ColorArrayValue w[5] = {12, 0, 0, 0, 7};
    SmoothUnwrappedColorArray(w, 1.5f, 5);
    EXPECT_EQ(8, w[0]); // 12 / 1.5
    EXPECT_EQ(3, w[1]); // 0.5 * 12 / 2
    EXPECT_EQ(4, w[4]); // 7 / 1.5 = 4.67

    ColorArrayValue x[3] = {10, 11, 10};
    SmoothUnwrappedColorArray(x, 1.5f, 3); // radius cut to 3 / 2 = 1: unchanged
    EXPECT_EQ(11, x[1]);
}

TEST(QuantizeArray, RoundsHalvesAwayFromZero) {
    Longs v = {15, -15, 14, -14, 25, 0, 4};
    QuantizeArray(v.data(), 7, 10);
    EXPECT_EQ((Longs{20, -20, 10, -10, 30, 0, 0}), v);
    QuantizeArray(v.data(), 7, 0); // no step: nothing to do
    EXPECT_EQ(20, v[0]);
}

TEST(ResampleArray, FallingProfileToLevels) {
    // step 25: k = 4 levels 100, 75 (between 80 and 70), 50, 25 (between 30
    // and 20), 0; midpoints 87, 62, 37, 12.
    Longs v = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    ResampleArray(v.data(), 10, 25);
    EXPECT_EQ((Longs{100, 100, 75, 75, 50, 50, 50, 25, 25, 0}), v);

    Longs few = {100, 60, 30, 0};
    ResampleArray(few.data(), 4, 25); // count not above 100 / step
    EXPECT_EQ((Longs{100, 60, 30, 0}), few);
}

TEST(NormalizeArrayToMaximum, ScalesToTarget) {
    Longs v = {0, 5, 10};
    NormalizeArrayToMaximum(v.data(), 3, 100);
    EXPECT_EQ((Longs{0, 50, 100}), v);
    v = {0, 0};
    NormalizeArrayToMaximum(v.data(), 2, 100);
    EXPECT_EQ((Longs{100, 100}), v);
    v = {-4, -1};
    NormalizeArrayToMaximum(v.data(), 2, 7);
    EXPECT_EQ((Longs{7, 7}), v);
    v = {1, 3};
    NormalizeArrayToMaximum(v.data(), 2, 100);
    EXPECT_EQ((Longs{33, 100}), v);
    // Products beyond 32 bits stay right.
    v = {2000000000, 1000000000};
    NormalizeArrayToMaximum(v.data(), 2, 1000);
    EXPECT_EQ((Longs{1000, 500}), v);
}

TEST(ArrayHelpers, ScaleInterpolateThin) {
    Longs v = {100, 100, -100};
    const Longs factors = {256, 128, 128};
    ScaleArray(v.data(), factors.data(), 3);
    EXPECT_EQ((Longs{100, 50, -50}), v);

    const Longs ramp = {10, 20, 40};
    EXPECT_EQ(20, InterpolateArrayValue(ramp.data(), 1.0f, 3));
    EXPECT_EQ(15, InterpolateArrayValue(ramp.data(), 0.5f, 3));
    EXPECT_EQ(35, InterpolateArrayValue(ramp.data(), -1.75f, 3)); // |p|: 20 + 20 * 0.75
    EXPECT_EQ(10, InterpolateArrayValue(ramp.data(), 0.01f, 3));  // 10 + 0.1 truncated
    // Falling pairs: the interpolated value is truncated once.
    const Longs falling = {50, 48, 46, 1, -1, -10, -20};
    EXPECT_EQ(47, InterpolateArrayValue(falling.data(), 1.3f, 7));  // 47.4
    EXPECT_EQ(0, InterpolateArrayValue(falling.data(), 3.25f, 7));  // 0.5
    EXPECT_EQ(-15, InterpolateArrayValue(falling.data(), 5.5f, 7)); // -15
    EXPECT_EQ(-2, InterpolateArrayValue(falling.data(), 4.2f, 7));  // -2.8

    Longs t = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ThinArray(t.data(), 10, 4);
    EXPECT_EQ((Longs{1, 0, 0, 0, 1, 0, 0, 0, 1, 1}), t);

    t = {1, 1, 1, 1, 1, 1, 1};
    ThinArrayWithOffset(t.data(), 7, 3, 5);
    EXPECT_EQ((Longs{0, 0, 1, 0, 0, 1, 0}), t);
    t = {1, 1, 1, 1};
    ThinArray(t.data(), 4, 0); // no spacing: nothing to thin
    EXPECT_EQ((Longs{1, 1, 1, 1}), t);
}

TEST(ArrayHelpers, MixAndClamp) {
    const Longs a = {0, 100, -100};
    const Longs b = {100, 0, 100};
    Longs out(3);
    InterpolateArrays(a.data(), b.data(), out.data(), 3, 0.25f);
    EXPECT_EQ((Longs{25, 75, -50}), out);
    InterpolateArrays(a.data(), b.data(), out.data(), 3, 0.0f);
    EXPECT_EQ(a, out);

    Longs x = {0, 256, -256};
    InterpolateArraysFixed(x.data(), b.data(), x.data(), 3, 64); // out is a
    EXPECT_EQ((Longs{25, 192, -167}), x); // (192 * -256 + 6400) >> 8 = -167 (floor)

    Longs v = {20, 0, 12, 8};
    const Longs ref = {10, 10, 10, 10};
    ClampArrayToReference(v.data(), ref.data(), 5, 4);
    EXPECT_EQ((Longs{15, 5, 12, 8}), v);

    float low = 5, high = 6;
    ExtendRange(low, high, 2.0f, 9.0f);
    EXPECT_EQ(2.0f, low);
    EXPECT_EQ(9.0f, high);
    ExtendRange(low, high, 20.0f, -20.0f); // not ordered: no change
    EXPECT_EQ(2.0f, low);
    EXPECT_EQ(9.0f, high);
}

TEST(ArrayHelpers, SeparateEqualValues) {
    float a = 1, b = 1;
    SeparateEqualValues(&a, &b, 0.5f);
    EXPECT_EQ(1.5f, a);
    EXPECT_EQ(0.5f, b);
    // A step too small to show at 1e8 doubles until it does: 4, 8, 16, 32...
    a = b = 1e8f;
    SeparateEqualValues(&a, &b, 1.0f);
    EXPECT_NE(a, b);
    a = b = 3;
    SeparateEqualValues(&a, &b, 0.0f); // cannot separate: must not hang
    EXPECT_EQ(3.0f, a);
}

TEST(ArrayHelpers, TakeSmallestUnmarkedYieldsAscendingOrder) {
    const float v[] = {3, 1, 2e20f, 1, -4};
    unsigned char marks[5] = {};
    EXPECT_EQ(-4.0f, TakeSmallestUnmarked(v, marks, 5));
    EXPECT_EQ(1.0f, TakeSmallestUnmarked(v, marks, 5));
    EXPECT_EQ(1, marks[1]); // the lower index of the tie first
    EXPECT_EQ(0, marks[3]);
    EXPECT_EQ(1.0f, TakeSmallestUnmarked(v, marks, 5));
    EXPECT_EQ(3.0f, TakeSmallestUnmarked(v, marks, 5));
    EXPECT_EQ(1e20f, TakeSmallestUnmarked(v, marks, 5)); // only 2e20 is left
    EXPECT_EQ(0, marks[2]);
}

TEST(LevelsGammaTable, IdentityAndInverted) {
    SInt32 t[256];
    MakeLevelsGammaTable(1, 0, 255, t, false);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(200, t[200]);
    MakeLevelsGammaTable(1, 0, 255, t, true);
    EXPECT_EQ(128, t[0]);
    EXPECT_EQ(-127, t[255]);
}

TEST(LevelsGammaTable, LevelsAndCurve) {
    SInt32 t[256];
    MakeLevelsGammaTable(1, 10, 20, t, false);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(0, t[i]) << i;
    EXPECT_EQ(128, t[15]);
    for (int i = 20; i < 256; ++i)
        EXPECT_EQ(255, t[i]) << i;

    // Gamma 2 over the full range: ((i / 255) ^ 0.5) * 255 + 0.5.
    MakeLevelsGammaTable(2, 0, 255, t, false);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(16, t[1]);   // sqrt(1/255) * 255 = 15.97
    EXPECT_EQ(128, t[64]); // sqrt(64/255) * 255 = 127.75
    EXPECT_EQ(255, t[255]);

    // Gamma below 0.01 counts as 0.01: (i / 255) ^ 100.
    MakeLevelsGammaTable(0, 0, 255, t, true);
    EXPECT_EQ(128, t[200]);       // (200/255)^100 * 255 < 0.5
    EXPECT_EQ(128 - 116, t[253]); // (253/255)^100 * 255 = 116.03
}

TEST(Records, RampAndLineEnds) {
    UnitRamp ramp;
    ramp.FillUnitRamp(5);
    EXPECT_EQ(5, ramp.count);
    EXPECT_EQ(0.0f, ramp.values[0]);
    EXPECT_EQ(0.25f, ramp.values[1]);
    EXPECT_EQ(1.0f, ramp.values[4]);
    ramp.FillUnitRamp(40);
    EXPECT_EQ(16, ramp.count);
    EXPECT_EQ(1.0f, ramp.values[15]);

    LineEndValues line;
    line.SetLineEndValues(1, -2, 3, -4);
    EXPECT_EQ((Longs{1, -2, 3, -4}), Longs(line.values, line.values + 4));
}

TEST(ClippedSawtooth, ClampedRampIn24Dot8) {
    for (const ClippedSawtooth& s :
         {ClippedSawtooth(1, 10, 3, 30), ClippedSawtooth(3, 30, 1, 10)}) {
        EXPECT_EQ(256, s.fX0);
        EXPECT_EQ(768, s.fX1);
        EXPECT_EQ(512, s.fDeltaX);
        EXPECT_EQ(5120, s.fDeltaY);
        EXPECT_EQ(2560, s.GetValue(0));
        EXPECT_EQ(2560, s.GetValue(256));
        EXPECT_EQ(5120, s.GetValue(512));
        EXPECT_EQ(2570, s.GetValue(257)); // 2560 + 1 * 5120 / 512
        EXPECT_EQ(7680, s.GetValue(768));
        EXPECT_EQ(7680, s.GetValue(100000));
    }
    // Equal x keeps the first point first; no ramp between them.
    const ClippedSawtooth step(2, 5, 2, 1);
    EXPECT_EQ(1280, step.GetValue(512));
    EXPECT_EQ(256, step.GetValue(513));
    // Wide ramps need more than 32 bits for the product.
    const ClippedSawtooth wide(0, 0, 4000, 4000);
    EXPECT_EQ(512000, wide.GetValue(512000));
}

} // namespace

namespace {

TEST(ScaleArray, ShiftedProductsFloorAndWrap) {
    Longs values = {100, -100, 7, 0x10000};
    const Longs factors = {3, 3, -1, 0x10000};
    ScaleArray(values.data(), factors.data(), SInt32(values.size()), 2);
    // 300 >> 2, -300 >> 2 floors, -7 >> 2 floors, 2^32 wraps to 0.
    EXPECT_EQ(values, (Longs{75, -75, -2, 0}));
}

// Where the reciprocal says it is exact, the multiply and shift equals the
// true quotient for every sum up to the range.
TEST(ComputeFixedReciprocal, ExactWhereItSaysSo) {
    struct Case {
        UInt32 divisor;
        SInt32 range;
        UInt32 shift;
        bool exact;
    };
    // 255 over a range of 255 * 255: the remainder term alone stays below
    // 2^23, yet 14 / 255 would come out as 1, so it is not exact.
    const Case cases[] = {
        {1, 1024, 21, true},         {2, 1024, 21, true},      {9, 1024, 21, true},
        {25, 1024, 21, true},        {3, 255, 23, true},       {255, 255, 23, true},
        {255, 255 * 255, 23, false}, {7, 1 << 22, 21, false},  {3, 0x7FFFFFFF, 21, false},
        {1000, 255, 23, true},       {1000, 65535, 23, false}, {0, 1024, 21, false},
    };
    for (const Case& c : cases) {
        SInt32 quotient = -1;
        UInt32 remainder = 0;
        bool exact = true;
        ComputeFixedReciprocal(c.divisor, c.range, c.shift, &quotient, &remainder, &exact);
        EXPECT_EQ(exact, c.exact) << c.divisor << " " << c.range;
        if (c.divisor == 0)
            continue;
        EXPECT_EQ(quotient, SInt32((uint64_t(1) << c.shift) / c.divisor));
        if (!exact)
            continue;
        for (int64_t x = 0; x <= c.range; x += 1 + c.range / 5000)
            ASSERT_EQ((uint64_t(x) * UInt32(quotient) + remainder) >> c.shift,
                      uint64_t(x) / c.divisor)
                << c.divisor << " x=" << x;
    }
}

// Callers set the flag first; an exact case leaves it as it was.
TEST(ComputeFixedReciprocal, LeavesTheCallersFlag) {
    SInt32 quotient;
    UInt32 remainder;
    bool exact = false;
    ComputeFixedReciprocal(4, 1024, 21, &quotient, &remainder, &exact);
    EXPECT_FALSE(exact);
    EXPECT_EQ(remainder, 0u);
}

} // namespace
