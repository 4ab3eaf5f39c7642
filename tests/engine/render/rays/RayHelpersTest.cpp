// The fixed-point and colour helpers of the ray bursts.
#include "render/rays/RayHelpers.h"

#include "foundation/FixedMath.h"
#include "render/lightrays/GradientTextures.h"
#include "render/lightrays/HSVColor.h"
#include "foundation/MatrixRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;

// The negative rows follow from adding a half and then cutting towards zero: -1.6 becomes -1.1 and
// then -1, and -0.655 becomes -0.155 and then 0. Negative input is thus not rounded to the nearest
// step. NaN gives 0, and values beyond the 32-bit range stop at its ends.
TEST(RayHelpers, FloatToFixedRoundsHalfUpAndSaturates) {
    const struct {
        float in;
        SInt32 want;
    } cases[] = {{0.5f, 0x8000},
                 {1.0f, 0x10000},
                 {-0.00001f, 0},
                 {-1.6f / 65536.0f, -1},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1.0e20f, INT32_MAX},
                 {-1.0e20f, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(c.want, FloatToFixed(c.in)) << c.in;
}

TEST(RayHelpers, MatrixConcatKeepsAffineAndDividesPerspectiveByW) {
    MatrixRecord id, affine, r;
    MatrixSetIdentity(&id);
    affine = {{{0x20000, 0x8000, 0}, {-0x4000, 0x30000, 0}, {0x50000, -0x70000, 0x40000000}}};
    // The identity on either side must return the other matrix bit for bit, negative entries
    // included.
    FixedMatrixConcat(&r, &id, &affine);
    EXPECT_TRUE(MatrixEqual(&r, &affine));
    FixedMatrixConcat(&r, &affine, &id);
    EXPECT_TRUE(MatrixEqual(&r, &affine));

    // a translates by (1, 2); b scales by 2 and has 0.25 in its x weight.
    MatrixRecord a, b;
    MatrixSetIdentity(&a);
    a.matrix[2][0] = 0x10000;
    a.matrix[2][1] = 0x20000;
    MatrixSetIdentity(&b);
    b.matrix[0][0] = b.matrix[1][1] = 0x20000;
    // The third column has 30 fraction bits, so this is 0.25 and 0x40000000 is 1.0; the other
    // columns have 16.
    b.matrix[0][2] = 0x10000000;
    FixedMatrixConcat(&r, &a, &b);
    // w is 1.25, and every entry is divided by it: 2 / 1.25 = 1.6 for the scale and 4 / 1.25 = 3.2
    // for the y translation. The translation of a is scaled by b, so a applies first.
    const double w = 1.0 * 0.25 + 2.0 * 0 + 1; // a20 b02 + a21 b12 + 1
    EXPECT_EQ(std::lround(2 / w * 65536), r.matrix[0][0]);
    EXPECT_EQ(std::lround(2 / w * 65536), r.matrix[1][1]);
    EXPECT_EQ(std::lround(2 / w * 65536), r.matrix[2][0]); // a20 b00
    EXPECT_EQ(std::lround(4 / w * 65536), r.matrix[2][1]); // a21 b11
    EXPECT_EQ(std::lround(0.25 / w * 1073741824.0), r.matrix[0][2]);
    // The corner is back at exactly 1.0 after the division.
    EXPECT_EQ(0x40000000, r.matrix[2][2]);
}

TEST(RayHelpers, HsvOfPrimariesAndGreyAndBack) {
    constexpr int M = kEngineChannelMax;
    // Hue runs in sixths of the circle, with red at 0, green at 2 and blue at 4. Orange gives 0.5
    // only roughly when M / 2 truncates, hence the loose hue tolerance.
    const struct {
        int r, g, b;
        float hue, saturation;
    } cases[] = {{M / 2, M / 2, M / 2, 0, 0},
                 {M, 0, 0, 0, 1},
                 {0, M, 0, 2, 1},
                 {0, 0, M, 4, 1},
                 {M, 0, M, 5, 1},
                 {M, M / 2, 0, 0.5f, 1}};
    for (const auto& c : cases) {
        const EnginePixel p(EngineChannel(c.r), EngineChannel(c.g), EngineChannel(c.b));
        const HSVColor hsv(p);
        EXPECT_NEAR(c.hue, hsv.hue, 1e-2) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(c.saturation, hsv.saturation);
        // Value stays in channel units, up to kEngineChannelMax, while saturation is a fraction.
        EXPECT_FLOAT_EQ(float(std::max({c.r, c.g, c.b})), hsv.value);
        EnginePixel back(0, 1, 1, 1);
        hsv.ToPix32(back);
        // ToPix32 writes the colours only; the alpha already in the pixel survives.
        EXPECT_EQ(0, back.alpha);
        EXPECT_NEAR(c.r, back.red, 1);
        EXPECT_NEAR(c.g, back.green, 1);
        EXPECT_NEAR(c.b, back.blue, 1);
    }
    // The value is left as constructed, and the result must be black whatever the hue and
    // saturation.
    HSVColor black;
    black.hue = 3;
    black.saturation = 1;
    EnginePixel target(EngineChannel(M), 9, 9, 9);
    black.ToPix32(target);
    EXPECT_EQ(M, target.alpha);
    EXPECT_EQ(0, target.red + target.green + target.blue);
}

TEST(RayHelpers, RotateHueWrapsOnceAndHoldsSaturation) {
    // 60 degrees make one hue unit. 0.2 - 0.5 = -0.3 wraps up to 5.7, and only a hue above 6 wraps
    // down. Saturation is multiplied and then held to 0..1, so 0.7 x 2 gives 1 and 0.7 x -1 gives
    // 0.
    const struct {
        float hue, degrees, factor, saturation;
        float wantHue, wantSaturation;
    } cases[] = {{5.9f, 30, 1, 0.5f, 0.4f, 0.5f}, // 6.4 wraps to 0.4
                 {5.5f, 30, 1, 0.5f, 6.0f, 0.5f}, // exactly 6 stays
                 {0.2f, -30, 2, 0.7f, 5.7f, 1.0f},
                 {3.0f, 0, -1, 0.7f, 3.0f, 0.0f}};
    for (const auto& c : cases) {
        HSVColor h;
        h.hue = c.hue;
        h.saturation = c.saturation;
        h.RotateHue(c.degrees, c.factor);
        EXPECT_NEAR(c.wantHue, h.hue, 1e-5) << c.hue << " " << c.degrees;
        EXPECT_FLOAT_EQ(c.wantSaturation, h.saturation);
    }
}

TEST(RayHelpers, ChannelMultiplyAndLuma) {
    EXPECT_EQ(12345, MultiplyChannel64(0x8000, 12345));
    // 0x8000 is 1.0, so a half times a half is a quarter, 0x2000.
    EXPECT_EQ(0x2000, MultiplyChannel64(0x4000, 0x4000));
    Pix64 d(0x1234, 0x8000, 0x4000, 0);
    // Alpha is not multiplied: 0x1234 stays in spite of the 0x1111 here.
    MultiplyPixel64(d, Pix64(0x1111, 300, 0x4000, 0x8000));
    EXPECT_EQ(0x1234, d.alpha);
    EXPECT_EQ(300, d.red);
    EXPECT_EQ(0x2000, d.green);
    EXPECT_EQ(0, d.blue);
    EXPECT_EQ((77u * 0x8000 + 150u * 0x4000) >> 8, Luma8(Pix64(0, 0x8000, 0x4000, 0)));
    // 170 x 257 >> 1 is 21845, but 255 must reach the full 0x8000 rather than the 0x7FFF that the
    // same sum gives.
    const Pix64 wide = ToPix64(Pix32(255, 255, 170, 0));
    EXPECT_EQ(0x8000, wide.alpha);
    EXPECT_EQ(0x8000, wide.red);
    EXPECT_EQ(21845, wide.green);
    EXPECT_EQ(0, wide.blue);
}

TEST(RayHelpers, NormalizeRayIntensities) {
    SingleRay zeros[2];
    zeros[0].intensity = zeros[1].intensity = 0;
    // All-zero intensities have a norm of 0 and must stay 0 instead of turning into NaN.
    NormalizeRayIntensities(zeros, 2);
    EXPECT_EQ(0, zeros[0].intensity);
    EXPECT_EQ(0, zeros[1].intensity);

    SingleRay r[2];
    r[0].intensity = 3;
    r[1].intensity = 4;
    // The norm is the root of 9 + 16, so 3 / 5 and 4 / 5 remain.
    NormalizeRayIntensities(r, 2);
    EXPECT_FLOAT_EQ(0.6f, r[0].intensity);
    EXPECT_FLOAT_EQ(0.8f, r[1].intensity);
    // The angular split test of the ray burst relies on this same value for its unsplit ray.
    EXPECT_FLOAT_EQ(float(0.75 + 0.25 * std::cos(0.15)), RayIntensityWave(1.5f));
}
