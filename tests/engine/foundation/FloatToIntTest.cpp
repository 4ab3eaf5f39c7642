/*
 * Runs tables of inputs through the float-to-integer conversions and compares exact results. The
 * cases sit at the places where the conversions differ: the direction of rounding, NaN, and values
 * beyond 32 bits. Each failure prints the input that caused it.
 */
#include "foundation/FloatToInt.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

// The factor is 2.565, not 2.56: 100 gives 256.5, cut to 256, but 200 gives 513 rather than 512.
// Truncation is toward zero on both sides, so -0.39 gives -1.
TEST(PercentToFixed256, TruncatesPercentTimesTwoPointFiveSixFive) {
    const struct {
        float percent;
        SInt32 weight;
    } cases[] = {
        {0.0f, 0},  {100.0f, 256}, {50.0f, 128},  {-100.0f, -256}, {-50.0f, -128},
        {1.0f, 2},  {99.8f, 255},  {99.81f, 256}, {200.0f, 513},   {0.38f, 0},
        {0.39f, 1}, {-0.39f, -1},  {150.0f, 384}, {12.5f, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.weight, PercentToFixed256(c.percent)) << c.percent;
}

// The fraction is dropped before the range counts, so 2147483647.9 still fits. INT32_MIN is also a
// valid result, so a caller can't tell it from a failure.
TEST(TruncToSInt32OrMin, TruncatesAndSendsNaNAndOutOfRangeToTheMinimum) {
    const long double nan = std::nanl("");
    const struct {
        long double v;
        SInt32 expected;
    } cases[] = {
        {0.0L, 0},
        {2.9L, 2},
        {-2.9L, -2},
        {2147483647.0L, INT32_MAX},
        {2147483647.9L, INT32_MAX},
        {2147483648.0L, INT32_MIN},
        {-2147483648.0L, INT32_MIN},
        {-2147483648.9L, INT32_MIN},
        {-2147483649.0L, INT32_MIN},
        {1e30L, INT32_MIN},
        {-1e30L, INT32_MIN},
        {nan, INT32_MIN},
        {HUGE_VALL, INT32_MIN},
        {-HUGE_VALL, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, TruncToSInt32OrMin(c.v)) << double(c.v);
    // The NaN rule of the saturating conversion stays as it was.
    EXPECT_EQ(0, TruncToSInt32(nan));
}

// Saturates at the 32-bit maximum even where long is wider.
TEST(FloatToInt, RoundFloatToLongHalvesAwayFromZero) {
    const struct {
        float v;
        long expected;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {0.0f, 0}, {2.49f, 2}, {-0.4f, 0}, {1e12f, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RoundFloatToLong(c.v)) << c.v;
}

} // namespace
