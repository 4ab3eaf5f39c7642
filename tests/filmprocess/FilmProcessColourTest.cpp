// Film Process's colour model against worked values: hue, luma and
// saturation of known colours, the colour rebuilt at a luma, clamped inputs
// and the round trip that keeps every colour of the unit cube.
#include "FilmProcessColour.h"

#include <gtest/gtest.h>

namespace {

using namespace zkt::filmprocess;

// Checks the colour conversions in both directions: known colours are split into hue, luma and
// saturation, colours are rebuilt from such triples, and then both steps are joined over a grid of
// the unit cube. Results come back through output pointers into locals, so the cases share no
// state and can run in any order. Grey has no hue of its own and is expected to report 0.
TEST(FilmProcessColour, HueLumaSaturationOfKnownColours) {
    struct Row {
        float r, g, b, hue, luma, saturation;
    };
    const Row rows[] = {{1, 0, 0, 0.0f, 0.3f, 1.0f},
                        {0, 1, 0, 1.0f / 3.0f, 0.59f, 1.0f},
                        {0, 0, 1, 2.0f / 3.0f, 0.11f, 1.0f},
                        {0.2f, 0.5f, 0.9f, 0.595238f, 0.454f, 0.777778f},
                        {0.4f, 0.4f, 0.4f, 0.0f, 0.4f, 0.0f},
                        // Taken as (1, 0, 0.4).
                        {1.2f, -0.3f, 0.4f, 0.933333f, 0.344f, 1.0f}};
    for (const Row& row : rows) {
        // No expected value is negative, so an output that is left unwritten fails the comparison.
        float h = -1, y = -1, s = -1;
        RGBToHueLumaSat(&h, &y, &s, row.r, row.g, row.b);
        EXPECT_NEAR(row.hue, h, 1e-5) << row.r << " " << row.g << " " << row.b;
        EXPECT_NEAR(row.luma, y, 1e-5);
        EXPECT_NEAR(row.saturation, s, 1e-5);
    }
    float h, l, s;
    // HSL lightness is the mean of the extremes, (0.9 + 0.2) / 2 = 0.55, while the luma of the
    // same colour is 0.454. Hue and saturation agree with the table.
    RGBToHSL(&h, &l, &s, 0.2f, 0.5f, 0.9f);
    EXPECT_NEAR(0.595238f, h, 1e-5);
    EXPECT_NEAR(0.55f, l, 1e-6);
    EXPECT_NEAR(0.777778f, s, 1e-5);
}

TEST(FilmProcessColour, ColourRebuiltAtItsLuma) {
    float r, g, b;
    HueLumaSatToRGB(&r, &g, &b, 0.1f, 0.5f, 0.6f);
    EXPECT_NEAR(0.6752f, r, 1e-4);
    EXPECT_NEAR(0.4727f, g, 1e-4);
    EXPECT_NEAR(0.1688f, b, 1e-4);
    // White is the only colour in the cube with luma 1, so hue and saturation must have no effect
    // here.
    HueLumaSatToRGB(&r, &g, &b, 0.77f, 1.0f, 0.9f);
    EXPECT_FLOAT_EQ(1.0f, r);
    EXPECT_FLOAT_EQ(1.0f, g);
    EXPECT_FLOAT_EQ(1.0f, b);
    HueLumaSatToRGB(&r, &g, &b, 0.4f, 0.35f, 0.0f);
    EXPECT_NEAR(0.35f, r, 1e-6);
    EXPECT_NEAR(0.35f, g, 1e-6);
    EXPECT_NEAR(0.35f, b, 1e-6);
    // Hue wraps: -0.9 is 0.1.
    float r2, g2, b2;
    HueLumaSatToRGB(&r2, &g2, &b2, -0.9f, 0.5f, 0.6f);
    EXPECT_NEAR(0.6752f, r2, 1e-4);
}

TEST(FilmProcessColour, RoundTripKeepsTheCubeAndSaturationKeepsLuma) {
    // 0.125 is exact in binary, so each loop takes nine values and ends on 1.0 itself, which
    // covers the cube's faces and corners.
    for (float r = 0.0f; r <= 1.0f; r += 0.125f)
        for (float g = 0.0f; g <= 1.0f; g += 0.125f)
            for (float b = 0.0f; b <= 1.0f; b += 0.125f) {
                float h, y, s, r2, g2, b2;
                RGBToHueLumaSat(&h, &y, &s, r, g, b);
                HueLumaSatToRGB(&r2, &g2, &b2, h, y, s);
                EXPECT_NEAR(r, r2, 1e-5);
                EXPECT_NEAR(g, g2, 1e-5);
                EXPECT_NEAR(b, b2, 1e-5);
                HueLumaSatToRGB(&r2, &g2, &b2, h, y, s * 0.5f);
                EXPECT_NEAR(y, Luma(r2, g2, b2), 1e-5);
            }
    // The weights add up to 256, so the shift divides by their sum: 31850 >> 8 is 124, rounded
    // down.
    EXPECT_EQ((77 * 200 + 150 * 100 + 29 * 50) >> 8, IntegerLuma(200, 100, 50));
}

} // namespace
