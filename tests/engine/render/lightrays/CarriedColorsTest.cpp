/*
 * Pins down the arithmetic that blends pixels carried as Pix64, whose full scale is kCarriedFull
 * rather than the 16-bit maximum. The cases go through covering one pixel with another, weighted
 * mixes of two and three, and averaging four engine pixels into a carried one and back. Expected
 * values are worked out by hand or from kCarriedFull, so they hold in both builds.
 */
#include "render/lightrays/CarriedColors.h"

#include <gtest/gtest.h>

#include <string>

using namespace zkt;

namespace {

constexpr UInt16 kF = UInt16(kCarriedFull);

// Turns a pixel into text in the order alpha, red, green, blue, so that one comparison covers all
// four channels and a failure prints them.
std::string Show(const Pix64Base& p) {
    return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
           "," + std::to_string(p.blue);
}

TEST(CarriedColors, FullScaleIsTheBuildsOwn) {
    EXPECT_EQ(kCarriedFull, ZKT_IS_16BIT ? 0x8000u : 32640u);
}

TEST(CarriedColors, CoverageCases) {
    const Pix64 src(kF, 1000, 2000, 3000);
    struct Case {
        const char* name;
        Pix64 dst;
        UInt32 coverage;
        Pix64 expected;
    };
    // Partial: rest = (F - 0x2000) * 0x4000 >> 15, alpha = rest + 0x2000.
    const UInt32 rest = ((kCarriedFull - 0x2000u) * 0x4000u) >> 15;
    // Colours are averaged by the alpha each side contributes, then divided by the new alpha. With
    // full scale 0x8000, rest is 0x3000 and alpha 0x5000, so red is (1000 x 0x2000 + 5000 x
    // 0x3000) / 0x5000 = 3400.
    auto partial = [&](UInt32 s, UInt32 d) {
        return UInt16((s * 0x2000u + d * rest) / (rest + 0x2000u));
    };
    // In the rounding case 1001 moves by -1 x 0x4000 >> 15, which is -1 and not 0, so the result
    // is 1000. A transparent destination takes the source colour unmixed, with the coverage as its
    // alpha.
    const Case cases[] = {
        {"zero leaves", Pix64(100, 5, 6, 7), 0, Pix64(100, 5, 6, 7)},
        {"full replaces", Pix64(100, 5, 6, 7), kCarriedFull, src},
        {"beyond full replaces", Pix64(100, 5, 6, 7), kCarriedFull + 9, src},
        {"transparent takes src", Pix64(0, 5, 6, 7), 0x1234, Pix64(0x1234, 1000, 2000, 3000)},
        // Opaque: d + ((s - d) * c >> 15), arithmetic shift rounds down.
        {"opaque moves", Pix64(kF, 3000, 2000, 1000), 0x4000, Pix64(kF, 2000, 2000, 2000)},
        {"opaque down rounds down", Pix64(kF, 1001, 2000, 3000), 0x4000,
         Pix64(kF, 1000, 2000, 3000)},
        {"partial", Pix64(0x4000, 5000, 0, 3000), 0x2000,
         Pix64(UInt16(rest + 0x2000), partial(1000, 5000), partial(2000, 0), partial(3000, 3000))},
    };
    for (const Case& c : cases) {
        Pix64 d = c.dst;
        MixPixelWithCoverage(d, src, c.coverage);
        EXPECT_EQ(Show(d), Show(c.expected)) << c.name;
    }
}

TEST(CarriedColors, TwoWeightedCases) {
    const Pix64 a(kF, 1000, 0, 400), b(kF, 3000, 600, 0);
    Pix64 out;
    // The weights stand 1 to 3, so red is (1000 + 3 x 3000) / 4 = 2500, and alpha is their sum,
    // 0x4000.
    MixTwoPixelsWeighted(a, b, out, 0x1000, 0x3000);
    EXPECT_EQ(Show(out), Show(Pix64(0x4000, 2500, 450, 100)));
    MixTwoPixelsWeighted(a, b, out, 0x10000, 0x10000); // the sum is capped
    EXPECT_EQ(out.alpha, kF);
    MixTwoPixelsWeighted(a, b, out, 0x123, 0);
    EXPECT_EQ(Show(out), Show(Pix64(0x123, 1000, 0, 400)));
    MixTwoPixelsWeighted(a, b, out, 0, 0x20000);
    EXPECT_EQ(Show(out), Show(Pix64(kF, 3000, 600, 0)));
    // Two zero weights must not lead to a division by zero: alpha is 0 and the colour is b's.
    MixTwoPixelsWeighted(a, b, out, 0, 0);
    EXPECT_EQ(Show(out), Show(Pix64(0, 3000, 600, 0)));
}

TEST(CarriedColors, ThreeWeightedCases) {
    const Pix64 a(0x4000, 1000, 0, 0), b(0x4000, 0, 1000, 0), c(0, 0, 0, 1000);
    Pix64 out;
    // Shares: 0x8000 * 0x4000 >> 15 = 0x4000 each for a and b; c has no alpha.
    MixThreePix64(a, b, c, out, 0x8000, 0x8000, 0x10000);
    EXPECT_EQ(Show(out), Show(Pix64(std::min<UInt32>(0x8000, kCarriedFull), 500, 500, 0)));
    // Only c has a weight here, but its alpha is 0, so the total share is 0. Unlike the two-pixel
    // mix, this clears the colour too.
    MixThreePix64(a, b, c, out, 0, 0, 0x10000);
    EXPECT_EQ(Show(out), Show(Pix64(0, 0, 0, 0)));
    // A whole weight doubles an alpha (weights are 16.16); the cap holds.
    const Pix64 o(kF, 7, 8, 9);
    // With full scale 0x8000 the share is 0x10000 x 0x8000 >> 15 = 0x10000, twice full scale
    // before the cap. The product is 0x80000000, which fits 32 bits only when unsigned.
    MixThreePix64(o, o, o, out, 0x10000, 0, 0);
    EXPECT_EQ(Show(out), Show(Pix64(kF, 7, 8, 9)));
}

TEST(CarriedColors, FourPixelsThereAndBack) {
    constexpr EngineChannel kTop = kEngineChannelMax;
    const EnginePixel white(kTop, kTop, kTop, kTop);
    const EnginePixel clear(0, 0, 0, 0);
    Pix64 carried;
    Mix4PixelsEvenly(carried, white, white, white, white);
    EXPECT_EQ(Show(carried), Show(Pix64(kF, kF, kF, kF)));
    Mix4PixelsEvenly(carried, white, white, clear, clear);
    EXPECT_EQ(carried.alpha, kF / 2);

    // An opaque carry stays opaque through a mix and back into a pixel.
    Pix64 c(kF, kF, kF, kF);
    MixPixelWithCoverage(c, Pix64(kF, 0, 0, 0), 0x100);
    EXPECT_EQ(c.alpha, kF);
    EnginePixel back;
    Mix464BitPixelsEvenly(back, c, c, c, c);
    EXPECT_EQ(back.alpha, kEngineChannelMax);
    const Pix64 z(0, 0, 0, 0), half(kF, kF, 0, 0);
    Mix464BitPixelsEvenly(back, half, half, z, z);
    // Two of four pixels are opaque, so the average is half of full scale. In the 8-bit build that
    // is 127.5, rounded down to 127.
    EXPECT_EQ(back.alpha, ZKT_IS_16BIT ? 0x4000 : 127);
}

} // namespace
