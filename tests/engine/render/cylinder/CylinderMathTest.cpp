/*
 * Pins the fixed-point helpers of the cylinder to exact integers, so a change of rounding
 * direction by a single unit shows up. The expected values are worked by hand, except that the arc
 * sine is compared with std::asin within a tolerance and the mirror fold with a plain loop. The
 * tests don't depend on each other; the arc sine one initializes the global table before it reads
 * entries.
 */
#include "render/cylinder/CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/PolygonHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace zkt;

namespace {

TEST(CylinderMath, FloatConversions) {
    EXPECT_EQ(FloatToFixed(1.0f), 65536);
    // One unit short of -65536: the conversion isn't symmetric about zero, so negating before or
    // after it can give different results.
    EXPECT_EQ(FloatToFixed(-1.0f), -65535);
    EXPECT_EQ(FloatToFixed(0.25f), 16384);
    // 1.999 * 256 is 511.7, cut toward zero for both signs; values beyond 32 bits saturate instead
    // of wrapping.
    EXPECT_EQ(FloatToFix24(1.999f), 511);
    EXPECT_EQ(FloatToFix24(-1.999f), -511);
    EXPECT_EQ(FloatToFix24(1e30f), INT32_MAX);
    EXPECT_EQ(RoundFloatToLong(2.5f), 3);
    EXPECT_EQ(RoundFloatToLong(-2.5f), -3);
    EXPECT_EQ(RoundFloatToLong(0.0f), 0);
}

TEST(CylinderMath, LightLevelsOnBothScales) {
    // Both scales cut the fraction: 33.3 % gives 10911.7 and 85.2, kept as 10911 of 32768 and 85
    // of 256.
    const struct {
        float percent;
        SInt32 level, lighter;
    } cases[] = {{100, 32768, 256}, {50, 16384, 128}, {33.3f, 10911, 85},
                 {12.5f, 4096, 32}, {1, 327, 2},      {0.5f, 163, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PercentToLightLevel(c.percent), c.level) << c.percent;
        EXPECT_EQ(PercentToLighterLevel(c.percent), c.lighter) << c.percent;
    }
}

TEST(CylinderMath, FixedProducts) {
    // Inverse scales up to 409600 (scale 0.01): the 32-bit product of the
    // integer branch would wrap to the wrong sign.
    EXPECT_EQ(FixMul12Clamped(0x3FFFF, 409600), 8388607);
    // The clamp is symmetric at 2^23 - 1; the unclamped result here would be about -26.2 million.
    EXPECT_EQ(FixMul12Clamped(-0x3FFFF, 409600), -8388607);
    EXPECT_EQ(FixMul12Clamped(100 * 256, 409600), 2560000);
    // Products in range: a * b / 4096, a's low four bits dropped first.
    EXPECT_EQ(FixMul12Clamped(256000, 4096), 256000);
    // -5000 >> 4 rounds down to -313; -313 * 1365 = -427245, and >> 8 rounds down again to -1669.
    // The exact quotient would be -1666.3.
    EXPECT_EQ(FixMul12Clamped(-5000, 1365), -1669);
    EXPECT_EQ(FixMul12Clamped(0x50000, 4096), 0x50000);
    EXPECT_EQ(FixMul12Clamped(0x500000, 8192), 8388607);
    EXPECT_EQ(FixMul12(16 * 100, 205888), 100 * 205888 / 256);
    EXPECT_EQ(FixMul12(-4096, 1000), -1000);
    EXPECT_EQ(FixMul16(256 * 100, 65536), 25600);
    EXPECT_EQ(FixMul16(256 * 100, -32768), -12800);
    EXPECT_EQ(FixMul16(0x100000, 32768), 0x80000);
}

TEST(CylinderMath, ArcSinTableAndLookup) {
    gFixedArcSinRadians.Initialize();
    const auto& t = gFixedArcSinRadians;
    EXPECT_EQ(t.count, 514);
    EXPECT_EQ(t.unit, 65536);
    // Entry i holds the arc sine of (i - 256) / 256, so 0, 256 and 512 are -1, 0 and 1.
    EXPECT_EQ(t.entries[0], -102943);
    EXPECT_EQ(t.entries[256], 0);
    EXPECT_EQ(t.entries[512], 102944);
    EXPECT_EQ(t.entries[514], t.entries[513]);

    EXPECT_EQ(FixedArcSin(5000, 5000), 102943);
    // An x beyond the radius answers a quarter turn, as x equal to the radius does.
    EXPECT_EQ(FixedArcSin(9000, 5000), 102943);
    EXPECT_EQ(FixedArcSin(-5000, 5000), -102943);
    for (SInt32 r : {3000, 20000, 90000, 400000})
        for (double q : {-0.95, -0.5, -0.1, 0.0, 0.3, 0.7, 0.9}) {
            const SInt32 x = SInt32(std::trunc(q * r));
            // Taken from the truncated x, so the tolerance of 24 / 65536 radian covers the
            // lookup's error alone.
            const double expected = std::asin(double(x) / r) * 65536;
            EXPECT_NEAR(FixedArcSin(x, r), expected, 24) << x << " / " << r;
        }
}

TEST(CylinderMath, AngleAndCropWraps) {
    // The bounds are half a turn and the period a whole turn in 16.16 radians. The next case needs
    // two periods, as one leaves -288226, still below the range.
    EXPECT_EQ(WrapIntoRange(300000, 205887, -205887, 411774), 300000 - 411774);
    EXPECT_EQ(WrapIntoRange(-700000, 205887, -205887, 411774), -700000 + 2 * 411774);
    EXPECT_EQ(WrapIntoRange(1000, 205887, -205887, 411774), 1000);
    // Raise by twice the period until not negative, then fold the second half.
    const auto reference = [](long v, long period) {
        while (v < 0)
            v += 2 * period;
        const long m = v % (2 * period);
        // The edge repeats: with period 5, -1 rises to 9 and folds to 0, and 5 folds to 4.
        return m < period ? m : 2 * period - m - 1;
    };
    for (long period : {1L, 5L, 256L})
        for (long v = -3 * period - 2; v <= 3 * period + 2; ++v)
            ASSERT_EQ(MirrorModulo(SInt32(v), SInt32(period)), reference(v, period)) << v;
    // A one-pixel strip far from the origin answers at once.
    EXPECT_EQ(MirrorModulo(-2000000000, 256), reference(-2000000000L, 256));
    EXPECT_EQ(MirrorModulo(2000000001, 256), reference(2000000001L, 256));
}

TEST(CylinderMath, LongBoxHoldsCornersFarOutside) {
    const Vector2 corners[4] = {Vector2(-40000.5f, 70000.25f), Vector2(-39000, 71000.5f),
                                Vector2(-41000.75f, 69000), Vector2(-40000, 72000)};
    LongRect box;
    BoxCorners(box, corners);
    // The low sides are floored and the high sides ceiled: -41000.75 gives -41001.
    EXPECT_EQ(box.left, -41001);
    EXPECT_EQ(box.right, -39000);
    EXPECT_EQ(box.top, 69000);
    EXPECT_EQ(box.bottom, 72000);
}

TEST(CylinderMath, ShortPointKeepsLowBits) {
    const ShortPoint p = MakeShortPoint(0x12345, -2);
    // The first argument is v; only its low 16 bits survive.
    EXPECT_EQ(p.v, 0x2345);
    EXPECT_EQ(p.h, -2);
}

} // namespace
