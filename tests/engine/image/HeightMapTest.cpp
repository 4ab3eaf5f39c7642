/*
 * Checks how HeightMap turns pixels into signed heights. MapChannel takes a pixel to an unscaled
 * value: one channel or the luma, then the reference (inverted or centred), then the weight of the
 * alpha. MakeHeights and AddHeights scale those values by the amount and write or add them row by
 * row. The cases are written in 8-bit values, which the 8-bit build must match exactly; the 16-bit
 * build is held to a rule recomputed here and to a tolerance around the 8-bit numbers.
 */
#include "PixelGrids.h"
#include "image/HeightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace zkt;
using namespace pixtest;

namespace {

// Pixels are given in 8-bit values; the 16-bit build converts them.
EnginePixel Px8(const Argb& c) {
#if ZKT_IS_16BIT
    return EnginePixel(Channel8To16(UInt8(c[0])), Channel8To16(UInt8(c[1])),
                       Channel8To16(UInt8(c[2])), Channel8To16(UInt8(c[3])));
#else
    return Pixel(c);
#endif
}

HeightMapDataBlock Settings(int channel, int reference, float amount) {
    HeightMapDataBlock s;
    s.fChannel = UInt8(channel);
    s.fReference = UInt8(reference);
    s.fAmount = amount;
    return s;
}

#if ZKT_IS_16BIT
// The value of the 16-bit rule, worked out on the converted channels.
int Value16(int channel, int reference, const Argb& c8) {
    // Argb runs alpha, red, green, blue, so c8[0] is the alpha.
    const int a = Channel8To16(UInt8(c8[0])), r = Channel8To16(UInt8(c8[1])),
              g = Channel8To16(UInt8(c8[2])), b = Channel8To16(UInt8(c8[3]));
    // The luma weights add up to 256, so a grey keeps its value. Codes 3 and 4 are blue and green,
    // the reverse of their order in Argb.
    int v = channel == 0   ? (77 * r + 150 * g + 29 * b) / 256
            : channel == 1 ? a
            : channel == 2 ? r
            : channel == 3 ? b
            : channel == 4 ? g
                           : 0;
    // This must come before the reference step, or reference 1 would turn the 0 of an unknown
    // channel into 0x8000.
    if (channel > 4)
        return 0;
    if (reference == 1)
        v = 0x8000 - v;
    else if (reference == 2)
        v -= 0x4000;
    // Weighting after the reference is what makes a clear pixel flat: weighted first, its 0 would
    // then be inverted to 0x8000 or centred to -0x4000. The floor takes negative values downwards,
    // as the shift does in the 8-bit cases.
    if (channel != 1 && a != 0x8000)
        v = a == 0 ? 0 : int(std::floor(double(v) * a / 32768.0));
    // Full scale 0x8000 comes out as 256, one more than the 255 of the 8-bit build.
    return int(std::floor(v / 128.0));
}
#endif

TEST(HeightMap, ChannelReferenceAndAlpha) {
    struct Case {
        int channel, reference;
        Argb pixel;
        int value; // the 8-bit value
    };
    const Case cases[] = {
        {0, 0, {255, 255, 255, 255}, 255},
        {0, 0, {255, 0, 0, 0}, 0},
        // Luma (77 * 10 + 150 * 20 + 29 * 30) >> 8 = 4640 >> 8.
        {0, 0, {255, 10, 20, 30}, 18},
        // 255 * 128 >> 8.
        {0, 0, {128, 255, 255, 255}, 127},
        {2, 0, {255, 10, 20, 30}, 10},
        {3, 0, {255, 10, 20, 30}, 30},
        {4, 0, {255, 10, 20, 30}, 20},
        {2, 1, {255, 55, 0, 0}, 200},
        {2, 2, {255, 255, 0, 0}, 127},
        {2, 2, {255, 0, 0, 0}, -128},
        // (-127 * 100) >> 8 floors -49.6 to -50.
        {2, 2, {100, 1, 0, 0}, -50},
        // The alpha channel is not weighted by itself.
        {1, 0, {100, 0, 0, 0}, 100},
        {1, 1, {0, 9, 9, 9}, 255},
        // A transparent pixel is flat for every colour channel.
        {2, 1, {0, 9, 9, 9}, 0},
        {0, 2, {0, 9, 9, 9}, 0},
        // Unknown channel codes are flat; unknown references act as 0.
        {5, 0, {255, 200, 200, 200}, 0},
        {2, 3, {255, 200, 0, 0}, 200},
    };
    PixWorld image(1, 1);
    for (const Case& c : cases) {
        HeightMap map(Settings(c.channel, c.reference, 100.0f), image);
        // The value comes back before scaling: the amount of 100 appears in none of the expected
        // numbers.
        const float got = map.MapChannel(Px8(c.pixel));
#if ZKT_IS_16BIT
        EXPECT_EQ(float(Value16(c.channel, c.reference > 2 ? 0 : c.reference, c.pixel)), got)
            << c.channel << "/" << c.reference;
        // Ties the 16-bit result to the table as well, so that Value16 cannot drift from it
        // unnoticed; white, for example, gives 256 against 255.
        EXPECT_LE(std::abs(got - float(c.value)), 2.0f) << c.channel << "/" << c.reference;
#else
        EXPECT_EQ(float(c.value), got) << c.channel << "/" << c.reference;
#endif
    }
}

TEST(HeightMap, HeightsRowByRowAndAdded) {
    PixWorld image(3, 2);
    const Argb pixels[2][3] = {{{255, 255, 255, 255}, {255, 0, 0, 0}, {128, 255, 255, 255}},
                               {{0, 255, 255, 255}, {255, 51, 51, 51}, {255, 102, 102, 102}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            Put(image, y, x, Px8(pixels[y][x]));

    HeightMap luma(Settings(0, 0, 100.0f), image);
    float heights[6];
    // The buffer holds one float per pixel, at index y * 3 + x.
    luma.MakeHeights(heights);
    // Lumas 255, 0, 127, 0, 51, 102 (the grey sums are exact) times 100 / 255.
    const int values[6] = {255, 0, 127, 0, 51, 102};
    for (int i = 0; i < 6; ++i) {
#if ZKT_IS_16BIT
        EXPECT_NEAR(values[i] * 100.0f / 255.0f, heights[i], 1.0f) << i;
#else
        EXPECT_FLOAT_EQ(float(values[i]) * float(100.0 / 255.0), heights[i]) << i;
#endif
    }

    // Centred, amount 50: the scale is 50 / 127.5.
    HeightMap centred(Settings(0, 2, 50.0f), image);
    luma.MakeHeights(heights);
    centred.AddHeights(heights);
    // Each is the luma less 128, then weighted: index 2 is (127 * 128) >> 8 = 63, index 4 is 51 -
    // 128 = -77, and the clear pixel at index 3 stays 0.
    const int centredValues[6] = {127, -128, 63, 0, -77, -26};
    for (int i = 0; i < 6; ++i) {
        // AddHeights adds to what the buffer holds: index 2 is 127 * 0.392 + 63 * 0.392, about
        // 74.5.
        const float expect =
            float(values[i]) * float(100.0 / 255.0) + float(centredValues[i]) * float(50.0 / 127.5);
#if ZKT_IS_16BIT
        EXPECT_NEAR(expect, heights[i], 1.5f) << i;
#else
        EXPECT_FLOAT_EQ(expect, heights[i]) << i;
#endif
    }
}

TEST(HeightMap, MaximumDisplacements) {
    struct Case {
        int reference;
        float amount, positive, negative;
    };
    // References 0 and 1 displace to one side, chosen by the sign of the amount; reference 2
    // displaces to both sides by its magnitude.
    const Case cases[] = {
        {0, 100, 100, 0}, {0, -30, 0, 30},  {1, 20, 20, 0},
        {2, 50, 50, 50},  {2, -50, 50, 50}, {0, 0, 0, 0},
    };
    PixWorld image(1, 1);
    for (const Case& c : cases) {
        HeightMap map(Settings(0, c.reference, c.amount), image);
        // Both maxima read 0 until SetMaxDisplacements is called, so that call has to come before
        // any use of them.
        EXPECT_EQ(0.0f, map.GetMaxPostiveDisplacement());
        EXPECT_EQ(0.0f, map.GetMaxNegativeDisplacement());
        map.SetMaxDisplacements();
        EXPECT_EQ(c.positive, map.GetMaxPostiveDisplacement()) << c.reference << " " << c.amount;
        EXPECT_EQ(c.negative, map.GetMaxNegativeDisplacement()) << c.reference << " " << c.amount;
        // A copy carries the maxima already worked out and needs no call of its own.
        const HeightMap copy(map);
        EXPECT_EQ(c.positive, copy.GetMaxPostiveDisplacement());
    }
}

} // namespace
