/*
 * Runs InitializeInteractionLayer over small images and compares the alpha it writes with a
 * second, plain integer statement of the same rule. Fixture lays kPixels into memory the caller
 * owns, the call rewrites alpha in place, and Expected works from the untouched kPixels, so the
 * input is still known after the pixel has changed. One test sweeps the channel values 0 to 255 in
 * both row orders, one pins results worked out by hand for each build's scale, and one passes
 * layers that have no pixels.
 */
#include "render/particles/InteractionLayer.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

// Full scale of a channel. Expectations are written in terms of S so that one table serves both
// builds.
constexpr SInt64 S = ZKT_IS_16BIT ? 0x8000 : 255;

// 64 bits wide because alpha x (red + green + blue) reaches 3 x 2^30 in the 16-bit build.
struct Colour {
    SInt64 a, r, g, b;
};

// Pixels that tell the channels apart, in both builds' scale.
const Colour kPixels[] = {
    {S, S, 0, 0},         {S, 0, S, 0},
    {S, 0, 0, S},         {S, S, S, S},
    {S, 0, 0, 0},         {0, S, S, S},
    {S, S, S, S - 1},     {S, S / 2 + 1, S / 2 + 1, S / 2 + 1},
    {S / 3, S / 5, S, 7}, {S - 9, 3, S / 7, S / 2},
};
constexpr SInt32 kCount = sizeof kPixels / sizeof kPixels[0];

// The table, on the channel values.
SInt64 Expected(UInt8 channel, const Colour& c) {
    // The weights add up to 256, so white gives exactly S. The shift truncates: pure red in the
    // 8-bit build is 77 x 255 = 19635, and 19635 >> 8 = 76.
    const SInt64 luma = (77 * c.r + 150 * c.g + 29 * c.b) >> 8;
    switch (channel) {
    case 1:
        return S - c.a;
    case 2:
        return luma;
    case 3:
        return S - luma;
    case 4:
        return c.r;
    case 5:
        return c.g;
    case 6:
        return c.b;
    case 7:
        return S - c.r;
    case 8:
        return S - c.g;
    case 9:
        return S - c.b;
    case 10:
        return c.a * (c.r + c.g + c.b) / (3 * S);
    case 11:
        // The sum is divided by 3 before it is inverted, unlike case 10 with its single division,
        // and that decides the rounding: {255, 255, 255, 254} gives 764 / 3 = 254, then 255 x 1 /
        // 255 = 1.
        return c.a * (S - (c.r + c.g + c.b) / 3) / S;
    default:
        // Value 0 and the values from 12 up keep the alpha they found.
        return c.a;
    }
}

// The pixels in a row of a two-row image, the second row a copy: both
// storages are visited.
PixWorld Fixture(bool bottomUp, std::vector<EnginePixel>& memory) {
    // Three zero pixels follow each row, so the stride differs from the width. The returned layer
    // works on this memory, which must outlive it.
    memory.assign(2 * (kCount + 3), EnginePixel(0, 0, 0, 0));
    for (SInt32 row = 0; row < 2; ++row)
        for (SInt32 i = 0; i < kCount; ++i) {
            const Colour& c = kPixels[i];
            memory[row * (kCount + 3) + i] = EnginePixel(EngineChannel(c.a), EngineChannel(c.r),
                                                         EngineChannel(c.g), EngineChannel(c.b));
        }
    const SInt32 rowBytes = (kCount + 3) * sizeof(EnginePixel);
    // A negative row count selects the bottom-up storage.
    return PixWorld(kCount, bottomUp ? -2 : 2, rowBytes, memory.data());
}

TEST(InteractionLayer, EveryChannelByTheTable) {
    for (bool bottomUp : {false, true})
        for (int channel = 0; channel < 256; ++channel) {
            // A fresh image for each value: the call overwrites alpha, so a reused one would start
            // from the previous result.
            std::vector<EnginePixel> memory;
            PixWorld layer = Fixture(bottomUp, memory);
            InitializeInteractionLayer(&layer, PGMMChannel(channel));
            for (SInt32 row = 0; row < 2; ++row)
                for (SInt32 i = 0; i < kCount; ++i) {
                    const Colour& c = kPixels[i];
                    const EnginePixel p = layer.Pixel(row, i);
                    EXPECT_EQ(Expected(UInt8(channel), c), SInt64(p.alpha))
                        << "value " << channel << " pixel " << i;
                    EXPECT_EQ(c.r, SInt64(p.red));
                    EXPECT_EQ(c.g, SInt64(p.green));
                    EXPECT_EQ(c.b, SInt64(p.blue));
                }
            // The padding past each row is never touched.
            EXPECT_EQ(0, memory[kCount].alpha + memory[kCount + 1].red);
        }
}

TEST(InteractionLayer, TheNumbers) {
    auto alphaOf = [](PGMMChannel channel, Colour c) {
        EnginePixel p(EngineChannel(c.a), EngineChannel(c.r), EngineChannel(c.g),
                      EngineChannel(c.b));
        PixWorld layer(1, 1, sizeof p, &p);
        InitializeInteractionLayer(&layer, channel);
        return SInt64(p.alpha);
    };
#if ZKT_IS_16BIT
    EXPECT_EQ(9856, alphaOf(PGMMChannel::Luma, {0, S, 0, 0}));
    // The incoming alpha is 0 and the result is full scale: it comes from red alone.
    EXPECT_EQ(0x8000, alphaOf(PGMMChannel::InvRed, {0, 0, 0, 0}));
    EXPECT_EQ(0, alphaOf(PGMMChannel::InvRed, {0, S, 0, 0}));
    // a x (R + G + B) = 3 x 2^30 does not fit 31 bits.
    EXPECT_EQ(0x8000, alphaOf(PGMMChannel::PremultLuma, {S, S, S, S}));
#else
    EXPECT_EQ(76, alphaOf(PGMMChannel::Luma, {0, 255, 0, 0}));
    EXPECT_EQ(149, alphaOf(PGMMChannel::Luma, {0, 0, 255, 0}));
    EXPECT_EQ(28, alphaOf(PGMMChannel::Luma, {0, 0, 0, 255}));
    EXPECT_EQ(255, alphaOf(PGMMChannel::Luma, {0, 255, 255, 255}));
    EXPECT_EQ(1, alphaOf(PGMMChannel::PremultInvLuma, {255, 255, 255, 254}));
    EXPECT_EQ(255, alphaOf(PGMMChannel::PremultInvLuma, {255, 0, 0, 0}));
    EXPECT_EQ(128, alphaOf(PGMMChannel::PremultLuma, {255, 128, 128, 128}));
    EXPECT_EQ(255, alphaOf(PGMMChannel::PremultLuma, {255, 255, 255, 255}));
#endif
    // Inverted twice is the alpha back.
    EnginePixel p(EngineChannel(S / 3), 1, 2, 3);
    PixWorld layer(1, 1, sizeof p, &p);
    // With S = 255 the alpha goes 85, 170, 85; the second call reads what the first one wrote.
    InitializeInteractionLayer(&layer, PGMMChannel::InvAlpha);
    InitializeInteractionLayer(&layer, PGMMChannel::InvAlpha);
    EXPECT_EQ(S / 3, p.alpha);
}

TEST(InteractionLayer, NothingWithoutPixels) {
    // Reaching the end of the test is most of the check: a null layer, an empty one and one with a
    // size but null memory must each come back without a pixel access.
    InitializeInteractionLayer(nullptr, PGMMChannel::Red);
    PixWorld none;
    InitializeInteractionLayer(&none, PGMMChannel::Red);
    PixWorld noMemory(4, 4, 16, nullptr);
    InitializeInteractionLayer(&noMemory, PGMMChannel::InvLuma);
    EXPECT_FALSE(noMemory.Valid());
}

} // namespace
