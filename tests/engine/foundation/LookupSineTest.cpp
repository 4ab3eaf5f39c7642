#include "foundation/LookupSine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

// Entries of the sine table.
constexpr SInt32 k38 = 40348, k39 = 41243, k45 = 46341, k46 = 47143, k270 = -65535;

float Fixed(SInt32 v) {
    return v / 65536.0f;
}

TEST(LookupSine, ReadsAndInterpolatesTheTable) {
    MakeWavetable(gSineWaveTable, kSineWave, false);
    struct Case {
        float angle, expected;
    };
    const Case cases[] = {
        {0, 0},
        {90, 1},
        {360, 0},
        {720, 0},
        {45, Fixed(k45)},
        {45.5f, Fixed((128 * k45 + 128 * k46) >> 8)},
        // -90 * 65536 + 0.5 truncates toward zero to one step above 270.
        {-90, Fixed(k270)},
        {-315, Fixed(k45)},
        {405, Fixed(k45)},
        // Beyond 32000 degrees the angle is reduced first: 32001 is 321.
        {32001, Fixed(-41242)},
        // A negative one to 360 - 321 - 0.01 = 38.99 (253 / 256 past 38).
        {-32001, Fixed((3 * k38 + 253 * k39) >> 8)},
        {NAN, 0},
        {INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LookupSine(c.angle, gSineWaveTable)) << c.angle;
}

TEST(LookupSine, CloseToTheLibrarySineEverywhere) {
    MakeWavetable(gSineWaveTable, kSineWave, false);
    for (float a = -720; a <= 720; a += 7.3f)
        EXPECT_NEAR(std::sin(a * M_PI / 180), LookupSine(a, gSineWaveTable), 1e-4) << a;
}

} // namespace
