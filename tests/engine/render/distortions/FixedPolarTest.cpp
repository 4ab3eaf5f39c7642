// The fixed-point polar helpers: arc tangent on the axes, the wave lookup at
// any sign of angle, directions and the two branches of the point at a
// radius around 512 pixels.
#include "render/distortions/FixedPolar.h"

#include "foundation/WaveTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace zkt;

namespace {

constexpr double kPi = 3.14159265358979323846;

const WaveTable* Sine() {
    MakeWavetable(gSineWaveTable, kSineWave, false);
    return &gSineWaveTable;
}

TEST(Fix24ArcTan2Degrees, AxesAndOrigin) {
    const struct {
        SInt32 y, x, want;
    } cases[] = {{0, 0, 0},
                 {0, 1000, 0},
                 {5, 0, kFix24Degrees90},
                 {0, -7, kFix24Degrees180},
                 {-3, 0, -kFix24Degrees90}};
    for (const auto& c : cases)
        EXPECT_EQ(c.want, Fix24ArcTan2Degrees(c.y, c.x)) << c.y << " " << c.x;
    // Off the axes it follows atan2 in every quadrant to a table step.
    for (int deg = -179; deg <= 179; deg += 7) {
        const double a = deg * kPi / 180;
        const SInt32 y = SInt32(std::lround(100000 * std::sin(a)));
        const SInt32 x = SInt32(std::lround(100000 * std::cos(a)));
        EXPECT_NEAR(deg * 256.0, Fix24ArcTan2Degrees(y, x), 12) << deg;
    }
}

// The largest offsets: the divisor's added 1 does not overflow, and the
// angles are those of the axes and the diagonals.
TEST(Fix24ArcTan2Degrees, LargestOffsets) {
    constexpr SInt32 kMax = INT32_MAX;
    const struct {
        SInt32 y, x;
        double degrees;
    } cases[] = {{0, kMax, 0},    {1, kMax, 0},       {-1, kMax, 0},      {kMax, kMax, 45},
                 {0, -kMax, 180}, {kMax, -kMax, 135}, {-kMax, kMax, -45}, {-kMax, -kMax, -135}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.degrees * 256.0, Fix24ArcTan2Degrees(c.y, c.x), 12) << c.y << " " << c.x;
}

TEST(Fix24WaveLookup, AnyAngleSign) {
    const WaveTable* t = Sine();
    EXPECT_EQ(Fix24WaveLookup(-90 * 256, t), Fix24WaveLookup(270 * 256, t));
    EXPECT_EQ(Fix24WaveLookup(-45 * 256 - 77, t), Fix24WaveLookup(315 * 256 - 77, t));
    EXPECT_EQ(Fix24WaveLookup(100 * 256 + 3, t), Fix24WaveLookup(100 * 256 + 3 + 5 * 92160, t));
    for (int d : {0, 1, 30, 90, 181, 359})
        EXPECT_EQ(t->samples[d], Fix24WaveLookup(d * 256, t)) << d;
    // Between samples: the truncating division of the interpolation.
    const SInt32 s0 = t->samples[10], s1 = t->samples[11];
    EXPECT_EQ(s0 + ((s1 - s0) * 200) / 256, Fix24WaveLookup(10 * 256 + 200, t));
    EXPECT_EQ(t->samples[270], Fix24WaveLookup(-90 * 256, t));
    EXPECT_EQ(t->samples[90], Fix24WaveLookup(90 * 256 + 92160, t));
}

TEST(Fix24PolarVector, DirectionBelowAndAbove128Pixels) {
    // Beyond 2048 pixels the shifted offsets pass 32 bits.
    for (SInt32 radius : {100 * 256, 200 * 256, 4000 * 256}) {
        Fix24PolarVector v;
        v.radius = radius;
        v.vertical = radius * 3 / 5;
        v.horizontal = -radius * 4 / 5;
        v.SetDirectionAndAngle();
        EXPECT_NEAR(-0.8 * 65536, v.cosine, 2) << radius;
        EXPECT_NEAR(0.6 * 65536, v.sine, 2) << radius;
        EXPECT_NEAR(std::atan2(0.6, -0.8) * 180 / kPi * 256, v.angle, 12);
    }
}

TEST(Fix24PolarToPoint, BranchesAround512Pixels) {
    Fix24PolarVector d;
    d.cosine = SInt32(std::lround(std::cos(0.7) * 65536));
    d.sine = SInt32(std::lround(std::sin(0.7) * 65536));
    const Fixed24Point centre{1000, -2000};
    Fixed24Point below, above;
    Fix24PolarToPoint(centre, d, &below, 0x20000 - 1);
    Fix24PolarToPoint(centre, d, &above, 0x20000);
    // Integer branch: ((r >> 2) * c) >> 14.
    EXPECT_EQ((((0x20000 - 1) >> 2) * d.cosine >> 14) + centre.h, below.h);
    EXPECT_EQ((((0x20000 - 1) >> 2) * d.sine >> 14) + centre.v, below.v);
    // The float branch: one unit further out, the same point up to rounding.
    EXPECT_NEAR(below.h, above.h, 5);
    EXPECT_NEAR(below.v, above.v, 5);
    EXPECT_NEAR(centre.h + 512.0 * 256 * std::cos(0.7), above.h, 5);
    // Far out, still exact to the float's precision.
    Fixed24Point far;
    Fix24PolarToPoint(centre, d, &far, 6000 * 256);
    EXPECT_NEAR(centre.v + 6000.0 * 256 * std::sin(0.7), far.v, 64);
}

} // namespace
