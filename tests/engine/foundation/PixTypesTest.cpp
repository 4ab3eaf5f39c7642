/*
 * Pins down the pixel types with channel values worked out by hand: conversions between depths,
 * clamped and unclamped stores, packed words, colour arithmetic, compositing on black and weighted
 * sums. Channels() flattens a pixel into alpha, red, green, blue, so a single comparison covers
 * the whole pixel, alpha included. In the 16-bit pixels full scale is 0x8000, not 0xFFFF, which is
 * why so many expected values sit on or just beside that number. The last test leaves pixels and
 * checks how a line cursor steps through memory.
 */
#include "foundation/PixTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace zkt;

namespace {

using Argb = std::array<int, 4>;
// The braced return rejects narrowing, so this accepts pixels whose channels are integers that fit
// an int; a float pixel has to be converted first.
template <class P> Argb Channels(const P& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

TEST(PixTypes, DefaultsAndOpaqueConstructors) {
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments.
    EXPECT_EQ((Argb{255, 0, 0, 0}), Channels(Pix32()));
    EXPECT_EQ((Argb{255, 1, 2, 3}), Channels(Pix32(1, 2, 3)));
    EXPECT_EQ((Argb{0x8000, 0, 0, 0}), Channels(Pix64()));
    EXPECT_EQ((Argb{0x8000, 1, 2, 3}), Channels(Pix64(1, 2, 3)));
}

TEST(PixTypes, EightToSixteenAndBack) {
    Pix64 wide(Pix32(255, 254, 1, 0));
    // Widening matches v * 32768 / 255 with the fraction dropped: 254 gives 32639.498 and 1 gives
    // 128.502, which rounding would have turned into 129.
    EXPECT_EQ((Argb{0x8000, 32639, 128, 0}), Channels(wide));
    EXPECT_EQ((Argb{255, 254, 1, 0}), Channels(Pix32(wide)));
    EXPECT_EQ(16448, Pix64(Pix32(128, 0, 0, 0)).alpha);
    // Every byte survives the round trip.
    for (int v = 0; v < 256; ++v) {
        Pix32 p(UInt8(v), 0, 0, 0);
        Pix64 q;
        // Goes through assignment to an existing pixel, where the lines above construct one pixel
        // from the other.
        q = p;
        Pix32 back;
        back = q;
        EXPECT_EQ(v, back.alpha);
    }
}

// The expected bytes equal in >> 7, held at 255. 0x7FFF gives 255 and 0x7F gives 0 by plain
// shifting, while 0x8000 would give 256 and needs the limit, as does 0x9000 above full scale.
TEST(PixTypes, SixteenToEight) {
    const struct {
        UInt16 in;
        int out;
    } cases[] = {{0x9000, 255}, {0x8000, 255}, {0x7FFF, 255},
                 {0x0080, 1},   {0x007F, 0},   {16448, 128}};
    for (const auto& c : cases) {
        // The same value is sent through assignment from the base type and through construction
        // from Pix64, so the two routes cannot drift apart.
        Pix64Base base{c.in, c.in, 0, 0};
        Pix32 viaBase;
        viaBase = base;
        EXPECT_EQ(c.out, viaBase.alpha) << c.in;
        EXPECT_EQ(c.out, Pix32(Pix64(c.in, 0, 0, 0)).alpha) << c.in;
    }
}

TEST(PixTypes, FloatsTruncateAndKeepLowBits) {
    // Truncation goes toward zero: -0.5 ends as 0 just as 0.99 does, and 255.9 stays at 255
    // instead of rounding up to 256 and wrapping to 0.
    EXPECT_EQ((Argb{255, 1, 0, 0}), Channels(Pix32(PixFloat{255.9f, 1.5f, -0.5f, 0.99f})));
    // No clamping: 256 keeps its low byte, 65537 its low 16 bits.
    EXPECT_EQ((Argb{0, 44, 0, 0}), Channels(Pix32(PixFloat{256.0f, 300.7f, 0, 0})));
    Pix64 wide;
    // 40000.7 lies above full scale 0x8000 and is still stored as 40000, so callers of this
    // conversion must bring values into range themselves.
    wide = PixFloat{40000.7f, 65537.0f, 0.5f, 32768.0f};
    EXPECT_EQ((Argb{40000, 1, 0, 32768}), Channels(wide));
}

TEST(PixTypes, ClampedStoreFromSums) {
    Pix32 p;
    // Storing a sum clamps at both ends, unlike the float conversion: 300 becomes 255 and -5
    // becomes 0.
    p = Pix128{300, -5, 128, 255};
    EXPECT_EQ((Argb{255, 0, 128, 255}), Channels(p));
    Pix64 q;
    q = Pix128{40000, 100, -1, 0x8000};
#if ZKT_IS_16BIT
    EXPECT_EQ((Argb{0x8000, 100, 0, 0x8000}), Channels(q));
#else
    // The upper limit follows the build setting, not the width of the destination: here a 16-bit
    // pixel stops at 255, so 40000 and 0x8000 end up equal.
    EXPECT_EQ((Argb{255, 100, 0, 255}), Channels(q));
#endif
}

TEST(PixTypes, PackedWords) {
    // Alpha is the lowest byte of the word and blue the highest.
    EXPECT_EQ(0x04030201u, UInt32(Pix32(1, 2, 3, 4)));
    UnsignedWide w = Pix64(1, 2, 3, 4);
    // The low half carries alpha in its lower 16 bits and red above it; green and blue follow in
    // the high half.
    EXPECT_EQ(0x00020001u, w.lo);
    EXPECT_EQ(0x00040003u, w.hi);
    // The same bytes as the memory layout, alpha first.
    Pix32 p(0x11, 0x22, 0x33, 0x44);
    UInt8 bytes[4];
    std::memcpy(bytes, &p, 4);
    EXPECT_EQ(0x11, bytes[0]);
    EXPECT_EQ(0x44, bytes[3]);
}

TEST(PixTypes, ColourArithmeticLeavesAlpha) {
    Pix32 p(77, 250, 5, 100);
    p += 10;
    EXPECT_EQ((Argb{77, 255, 15, 110}), Channels(p));
    // Subtracting does not undo an addition that saturated: red went from 250 to 255 instead of
    // 260, so it returns as 245.
    p -= 10;
    EXPECT_EQ((Argb{77, 245, 5, 100}), Channels(p));
    p -= 10;
    EXPECT_EQ((Argb{77, 235, 0, 90}), Channels(p));
    p *= 2.0f;
    EXPECT_EQ((Argb{77, 255, 0, 180}), Channels(p));

    Pix64 q(5, 0x7FF0, 100, 0x8000);
    // 0x7FF0 + 0x20 is 0x8010, which is held at 0x8000.
    q += 0x20;
    EXPECT_EQ((Argb{5, 0x8000, 132, 0x8000}), Channels(q));
    q -= 132;
    EXPECT_EQ((Argb{5, 0x8000 - 132, 0, 0x8000 - 132}), Channels(q));
    // The right-hand alpha of 9 is ignored. Red is 32636 + 200 = 32836 and stops at 32768.
    q += Pix64(9, 200, 7, 300);
    EXPECT_EQ((Argb{5, 0x8000, 7, 0x8000}), Channels(q));
    q *= 0.5f;
    EXPECT_EQ((Argb{5, 0x4000, 3, 0x4000}), Channels(q));
}

TEST(PixTypes, FloatScalingIsExactBeforeTruncation) {
    // 0.7f is slightly below 0.7: 10 * 0.7f = 6.99999988..., which single
    // precision would round up to 7.
    Pix32 p(0, 10, 10, 10);
    p *= 0.7f;
    EXPECT_EQ(6, p.red);
    Pix64 q(0, 10, 10, 10);
    q *= 0.7f;
    EXPECT_EQ(6, q.red);
}

TEST(PixTypes, CompositeWithBlack) {
    Pix32 p(128, 255, 100, 0);
    p.CompositeWithBlack();
    // 100 * 128 / 255 is 50.2, stored as 50; alpha keeps its value although the colour is now
    // scaled by it.
    EXPECT_EQ((Argb{128, 128, 50, 0}), Channels(p));
    Pix32 opaque(255, 10, 20, 30);
    opaque.CompositeWithBlack();
    EXPECT_EQ((Argb{255, 10, 20, 30}), Channels(opaque));

    Pix32 out(9, 9, 9, 9);
    Pix32(128, 255, 100, 0).CompositeWithBlack(out);
    // With a translucent source the colours are written and the destination keeps its own alpha,
    // 9. The opaque source below copies the whole pixel, alpha too.
    EXPECT_EQ((Argb{9, 128, 50, 0}), Channels(out));
    Pix32(255, 1, 2, 3).CompositeWithBlack(out);
    EXPECT_EQ((Argb{255, 1, 2, 3}), Channels(out));
    // The multiply-shift equals the truncated quotient for every byte pair.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c)
            ASSERT_EQ(c * a / 255, MulDiv255(c, a)) << a << " " << c;
}

TEST(PixTypes, WeightedSums8) {
    Pix128 sum{0, 0, 0, 0};
    Pix32(10, 1, 2, 3).AddPix128Factor(sum, 3);
    EXPECT_EQ((Argb{30, 3, 6, 9}), Channels(sum));
    Pix32(10, 1, 2, 3).AddPix128FactorRGB(sum, 2);
    EXPECT_EQ((Argb{30, 5, 10, 15}), Channels(sum));

    Pix128 c{0, 0, 0, 0};
    // Zero alpha adds nothing, whatever colour the pixel still holds.
    Pix32(0, 200, 200, 200).AddPix128FactorComposite(c, 255);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(c));
    // Alpha gains 255 * 128, while colour is weighted by 255 * 128 / 255 = 128. The opaque pixel
    // after it uses its weight of 2 unchanged.
    Pix32(128, 1, 2, 3).AddPix128FactorComposite(c, 255);
    EXPECT_EQ((Argb{255 * 128, 128, 256, 384}), Channels(c));
    Pix32(255, 1, 2, 3).AddPix128FactorComposite(c, 2);
    EXPECT_EQ((Argb{255 * 128 + 510, 130, 260, 390}), Channels(c));
}

TEST(PixTypes, WeightedSums16) {
    Pix128 sum{0, 0, 0, 0};
    // The RGB form brings 16-bit colour down by 7 bits before weighting: 0x8000 adds 256, 0x100
    // adds 2 and 0x7F adds 0. The full form on the next lines adds unshifted values.
    Pix64(0x8000, 0x8000, 0x100, 0x7F).AddPix128FactorRGB(sum, 1);
    EXPECT_EQ((Argb{0, 256, 2, 0}), Channels(sum));
    Pix64(1, 2, 3, 4).AddPix128Factor(sum, 10);
    EXPECT_EQ((Argb{10, 276, 32, 40}), Channels(sum));

    Pix128 c{0, 0, 0, 0};
    Pix64(0, 500, 500, 500).AddPix128FactorComposite(c, 7);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(c));
    Pix64(0x4000, 10, 20, 30)
        .AddPix128FactorComposite(c, 2); // colour weight (2 * 0x4000) >> 15 = 1
    EXPECT_EQ((Argb{0x8000, 10, 20, 30}), Channels(c));
    Pix64(0x8000, 1, 1, 1).AddPix128FactorComposite(c, 3);
    EXPECT_EQ((Argb{0x8000 + 3 * 0x8000, 13, 23, 33}), Channels(c));
}

TEST(PixTypes, NamedColours) {
    const struct {
        const Pix32& colour;
        Argb value;
    } table[] = {
        {Pix32::Transparent, {0, 0, 0, 0}},
        {Pix32::Black, {255, 0, 0, 0}},
        {Pix32::White, {255, 255, 255, 255}},
        {Pix32::Red, {255, 255, 0, 0}},
        {Pix32::Green, {255, 0, 255, 0}},
        {Pix32::Blue, {255, 0, 0, 255}},
        {Pix32::Controls, {255, 189, 189, 189}},
        {Pix32::DarkShade, {255, 33, 33, 33}},
        {Pix32::Shade, {255, 66, 66, 66}},
        {Pix32::LightShade, {255, 82, 82, 82}},
        {Pix32::DarkBack, {255, 115, 115, 115}},
        {Pix32::LightBack, {255, 165, 165, 165}},
        {Pix32::_1, {255, 214, 49, 66}},
        {Pix32::_2, {255, 255, 98, 0}},
        {Pix32::Light, {255, 189, 189, 189}},
        {Pix32::VeryLight, {255, 222, 222, 222}},
        {Pix32::Back, {255, 57, 115, 148}},
        {Pix32::VeryDark, {255, 7, 7, 7}},
        {Pix32::Select, {255, 132, 222, 255}},
        {Pix32::Unselect, {255, 115, 156, 181}},
        {Pix32::SelectLight, {255, 255, 255, 255}},
        {Pix32::SelectShade, {255, 16, 49, 66}},
        {Pix32::UnselectLight, {255, 181, 206, 222}},
        {Pix32::UnselectShade, {255, 33, 82, 107}},
        {Pix32::Header, {255, 82, 132, 165}},
        {Pix32::HeaderLight, {255, 41, 99, 132}},
        {Pix32::HeaderShade, {255, 16, 33, 41}},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.value, Channels(row.colour));
    // The 16-bit constants follow the same truncating conversion: 189 * 32768 / 255 = 24286.87
    // gives 24286.
    EXPECT_EQ((Argb{0x8000, 24286, 24286, 24286}), Channels(Pix64::Controls));
    EXPECT_EQ((Argb{0x8000, 7324, 14777, 19018}), Channels(Pix64::Back));
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(Pix64::Transparent));
    EXPECT_EQ((Argb{0x8000, 0x8000, 12593, 0}), Channels(Pix64::_2));
}

TEST(PixTypes, LineSteps) {
    // The base sits in the middle of the block because the row step is negative: the lowest
    // address reached is 2000 - 1200 = 800, still inside.
    alignas(8) static unsigned char block[4000];
    EnginePixel* base = reinterpret_cast<EnginePixel*>(block + 2000);
    PixLine line(base, -400, 100, 2);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(base) - 800,
              reinterpret_cast<unsigned char*>(line.Start()));
    EXPECT_EQ(100, line.fWidth);
    ++line;
    EXPECT_EQ(reinterpret_cast<unsigned char*>(base) - 1200,
              reinterpret_cast<unsigned char*>(line.Start()));
    --line;
    --line;
    EXPECT_EQ(reinterpret_cast<unsigned char*>(base) - 400,
              reinterpret_cast<unsigned char*>(static_cast<EnginePixel*>(line)));
    EXPECT_EQ(line.Start() + 3, &line[3]);
}

} // namespace
