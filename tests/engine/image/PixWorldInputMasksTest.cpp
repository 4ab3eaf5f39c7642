/*
 * Checks the splitting of an image by an 8-bit mask into a kept and a moved part, the recombining
 * of both, and the keys that derive an alpha from a pixel's colour. MakeInputMaskWorlds lowers the
 * alpha in the image and puts the removed share into a second image, which CompositeInputMask
 * joins again. The key tests lay their pixels out in a single row with Row and mostly read the
 * result with Alphas. Full alpha is F, so most expectations hold in both builds.
 */
#include "image/PixData.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using CV = PixWorld::ChannelValue;
constexpr SInt32 F = kEngineChannelMax;
using Argb = std::array<int, 4>;

Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
// Narrows without a range check, so the values passed must fit the build's channel.
EnginePixel Px(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    return EnginePixel(CV(a), CV(r), CV(g), CV(b));
}
// 8-bit channel values in the build's scale.
SInt32 C(SInt32 v8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(v8)) : v8;
}

TEST(PixWorldInputMasks, SplitAndRecombine) {
    PixWorld image(3, 1);
    const EnginePixel colour = Px(F, C(200), C(100), C(50));
    for (SInt32 c = 0; c < 3; ++c)
        *image.PixelPtr(0, c) = colour;
    // Three mask values and one byte of padding: the rows are 4 bytes apart but 3 pixels wide, so
    // the 9 must never be read as a mask.
    unsigned char bytes[4] = {0, 255, 128, 9};
    PixData mask{3, 1, 4, bytes};
    PixWorld out;
    ASSERT_TRUE(image.MakeInputMaskWorlds(&mask, out));
    ASSERT_EQ(3, out.Width());
    ASSERT_EQ(1, out.Height());

    // Mask 0 moves the pixel out, 255 keeps it, 128 shares the alpha.
    EXPECT_EQ(0, image.Pixel(0, 0).alpha);
    EXPECT_EQ(Channels(colour), Channels(out.Pixel(0, 0)));
    EXPECT_EQ(Channels(colour), Channels(image.Pixel(0, 1)));
    EXPECT_EQ(Channels(EnginePixel::Transparent), Channels(out.Pixel(0, 1)));
#if ZKT_IS_16BIT
    const int kept = 16448, moved = 16320, sum = 0x8000, red = 25674;
#else
    const int kept = 127, moved = 126, sum = 253, red = 199;
#endif
    // In 8 bits both shares round down: (255 * 128) >> 8 = 127 and (255 * 127) >> 8 = 126, so two
    // of the 255 levels are lost. In 16 bits the moved share is 0x8000 - 16448 = 16320 and the sum
    // is full again.
    EXPECT_EQ(kept, image.Pixel(0, 2).alpha);
    EXPECT_EQ(moved, out.Pixel(0, 2).alpha);
    EXPECT_EQ(colour.red, out.Pixel(0, 2).red);

    EXPECT_TRUE(image.CompositeInputMask(out));
    EXPECT_EQ(Channels(colour), Channels(image.Pixel(0, 0)));
    EXPECT_EQ(Channels(colour), Channels(image.Pixel(0, 1)));
    EXPECT_EQ(sum, image.Pixel(0, 2).alpha);
    // Blending two parts of the same colour still rounds, hence a red of 199 instead of 200 in 8
    // bits.
    EXPECT_EQ(red, image.Pixel(0, 2).red);
}

TEST(PixWorldInputMasks, CompositeOverOpaqueAndEmptyParts) {
    // s over an opaque o moves o's colour toward s by s's alpha; a
    // transparent o gives s.
    PixWorld a(2, 1), b(2, 1);
    *a.PixelPtr(0, 0) = Px(C(128), C(200), 0, 0);
    *b.PixelPtr(0, 0) = Px(F, C(100), 0, 0);
    *a.PixelPtr(0, 1) = Px(C(128), C(200), 0, 0);
    *b.PixelPtr(0, 1) = Px(0, C(10), 0, 0);
    // The result goes into a, whose pixels lie on top. In 8 bits the first red moves half the way
    // from 100 to 200 and ends at 150; in 16 bits it is 12850 + 6450 = 19300.
    a.CompositeInputMask(b);
#if ZKT_IS_16BIT
    EXPECT_EQ(12850 + ((25700 - 12850) * 16448 >> 15), a.Pixel(0, 0).red);
#else
    EXPECT_EQ(100 + (100 * 128 >> 8), a.Pixel(0, 0).red);
#endif
    EXPECT_EQ(F, a.Pixel(0, 0).alpha);
    EXPECT_EQ((Argb{C(128), C(200), 0, 0}), Channels(a.Pixel(0, 1)));
}

TEST(PixWorldInputMasks, RefusedSplitsChangeNothing) {
    PixWorld image(3, 2);
    for (SInt32 r = 0; r < 2; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            *image.PixelPtr(r, c) = Px(F, 1, 2, 3);
    // A mask of zeros would move each pixel out completely, so the full alphas at the end show
    // that no refused call had begun its work.
    std::vector<unsigned char> bytes(16, 0);
    PixWorld out;
    PixData narrow{2, 2, 4, bytes.data()};
    EXPECT_FALSE(image.MakeInputMaskWorlds(&narrow, out));
    PixData shortMask{3, 1, 4, bytes.data()};
    EXPECT_FALSE(image.MakeInputMaskWorlds(&shortMask, out));
    PixWorld wrongSize(4, 2);
    // This mask fits the 3 x 2 image, the negative height meaning two rows stored bottom-up. The
    // refusals that use it are due to the 4 x 2 output and to the image without pixels.
    PixData good{3, -2, 4, bytes.data()};
    EXPECT_FALSE(image.MakeInputMaskWorlds(&good, wrongSize));
    EXPECT_FALSE(image.MakeInputMaskWorlds(nullptr, out));
    PixWorld empty;
    EXPECT_FALSE(empty.MakeInputMaskWorlds(&good, out));
    // The refused calls must not have given the output any pixels either.
    EXPECT_FALSE(out.Valid());
    for (SInt32 r = 0; r < 2; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            EXPECT_EQ(F, image.Pixel(r, c).alpha);
}

TEST(PixWorldInputMasks, BottomUpMaskRowsFollowImageRows) {
    PixWorld image(1, 3);
    for (SInt32 r = 0; r < 3; ++r)
        *image.PixelPtr(r, 0) = Px(F, 5, 5, 5);
    // Stored rows: 255, 255, 0; read bottom-up, image row 0 gets the 0.
    unsigned char bytes[3 * 4] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    PixData mask{1, -3, 4, bytes};
    PixWorld out;
    ASSERT_TRUE(image.MakeInputMaskWorlds(&mask, out));
    EXPECT_EQ(0, image.Pixel(0, 0).alpha);
    EXPECT_EQ(F, image.Pixel(1, 0).alpha);
    EXPECT_EQ(F, image.Pixel(2, 0).alpha);
}

// One row of pixels with the given colours, for the keys.
PixWorld Row(const std::vector<Argb>& pixels) {
    PixWorld w(SInt32(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i)
        *w.PixelPtr(0, SInt32(i)) = Px(pixels[i][0], pixels[i][1], pixels[i][2], pixels[i][3]);
    return w;
}
// Reads row 0 alone, which suits the one-row images from Row.
std::vector<int> Alphas(const PixWorld& w) {
    std::vector<int> a;
    for (SInt32 c = 0; c < w.Width(); ++c)
        a.push_back(w.Pixel(0, c).alpha);
    return a;
}

TEST(PixWorldInputMasks, RGBDifferenceKeepsSixTolerancesOfTheKey) {
    const EnginePixel key = Px(F, 100, 100, 100);
    // Distances 60 and 61 from the key, then 0.
    const std::vector<Argb> pixels = {{F, 120, 80, 120}, {F, 121, 80, 120}, {F, 100, 100, 100}};
    PixWorld w = Row(pixels);
    // The distance is the sum of the channel differences, 20 + 20 + 20 = 60 for the first pixel.
    // The tolerance loses its fraction before the multiplication: 6 * 10 = 60 still excludes 61,
    // whereas 6 * 10.9 = 65.4 would include it.
    w.RGBDifference(key, 10.9f, 0);
    EXPECT_EQ((std::vector<int>{0, F, 0}), Alphas(w));
    // The last argument swaps the two results. The alpha is written anew, not scaled, so a pixel
    // cleared by the previous call can come back.
    w.RGBDifference(key, 10.0f, 1);
    EXPECT_EQ((std::vector<int>{F, 0, F}), Alphas(w));
    // A tolerance whose six-fold no longer fits 16 bits still keys.
    PixWorld far = Row({{F, 0, 0, 0}, {F, 10000 % (F + 1), 0, 0}});
    // 6 * 6000 = 36000 exceeds the signed 16-bit maximum of 32767; wrapped to a negative limit, it
    // would match neither pixel.
    far.RGBDifference(Px(F, 0, 0, 0), 6000.0f, 0);
    EXPECT_EQ((std::vector<int>{0, 0}), Alphas(far));
}

TEST(PixWorldInputMasks, LuminanceKey) {
    const EnginePixel black = Px(F, 0, 0, 0);
    // Grey 100 lies sqrt(3) * 100 / sqrt(2) = 122.47 from black.
    const double e = 100.0 * std::sqrt(3.0) / std::sqrt(2.0);
    PixWorld w = Row({{F, 100, 100, 100}, {0, 0, 0, 0}});
    // The tolerance is a percentage of the full channel. The 0.2 puts the limit just above the
    // grey's distance, and the next call puts it just below.
    w.LuminanceKey(black, float((e + 0.2) / F * 100.0), 0);
    EXPECT_EQ((std::vector<int>{0, 0}), Alphas(w));
    w.LuminanceKey(black, float((e - 0.2) / F * 100.0), 0);
    EXPECT_EQ((std::vector<int>{F, 0}), Alphas(w));
    // Tolerance 0: nothing is nearer than 0.
    w.LuminanceKey(black, 0.0f, 0);
    EXPECT_EQ((std::vector<int>{F, F}), Alphas(w));
    w.LuminanceKey(black, 0.0f, 1);
    EXPECT_EQ((std::vector<int>{0, 0}), Alphas(w));
}

TEST(PixWorldInputMasks, LumaDarker) {
    PixWorld w = Row({{F, 17, 0, 0}, {F, 18, 0, 0}, {F, 0, 0, 0}, {F, 5, 0, 0}});
    w.LumaDarker(Px(F, 0, 0, 0), 0);
    EXPECT_EQ((std::vector<int>{F, F, F, F}), Alphas(w));
    // Compares sums of squared channels: 17 * 17 = 289 is below the key's 300 and 18 * 18 = 324 is
    // above it.
    w.LumaDarker(Px(F, 10, 10, 10), 0); // squares 300
    EXPECT_EQ((std::vector<int>{0, F, 0, 0}), Alphas(w));
    w.LumaDarker(Px(F, 3, 4, 0), 1); // squares 25: equal counts as brighter
    EXPECT_EQ((std::vector<int>{0, 0, F, 0}), Alphas(w));
    // Squares of full 16-bit channels do not overflow.
    PixWorld bright = Row({{F, F, F, F}});
    // Three squares of 0x8000 add up to 3 * 2^30, more than a signed 32-bit integer holds. The key
    // is one step darker in blue, so the pixel must still count as brighter.
    bright.LumaDarker(Px(F, F, F, F - 1), 0);
    EXPECT_EQ((std::vector<int>{F}), Alphas(bright));
}

TEST(PixWorldInputMasks, PremultipliedAlphaRemovesTheBackground) {
#if ZKT_IS_16BIT
    // f = 0.5: 0x2000 / 0.5; 0x7000 / 0.5 clamps.
    PixWorld w = Row({{0x4000, 0x2000, 0x2000, 0x7000}, {0, 9, 9, 9}, {F, 9, 9, 9}});
    const Argb expect0 = {0x4000, 0x4000, 0x4000, 0x8000};
#else
    // The alpha of 128 is a share of 128 / 255, so 64 becomes 127.5, cut to 127, and 250 runs past
    // the top and is held at 255. Alpha 0 would mean a division by zero, and an opaque pixel has
    // no background in it; both stay as they are.
    PixWorld w = Row({{128, 64, 64, 250}, {0, 9, 9, 9}, {F, 9, 9, 9}});
    const Argb expect0 = {128, 127, 127, 255};
#endif
    w.PremultipliedAlpha(Px(F, 0, 0, 0));
    EXPECT_EQ(expect0, Channels(w.Pixel(0, 0)));
    EXPECT_EQ((Argb{0, 9, 9, 9}), Channels(w.Pixel(0, 1)));
    EXPECT_EQ((Argb{F, 9, 9, 9}), Channels(w.Pixel(0, 2)));
    // A background brighter than the pixel's share clamps at 0.
    PixWorld dim = Row({{F / 2, 10, 10, 10}});
    // Half of a full white background is far more than the 10 in the pixel, so the difference
    // would be negative.
    dim.PremultipliedAlpha(Px(F, F, F, F));
    EXPECT_EQ((Argb{F / 2, 0, 0, 0}), Channels(dim.Pixel(0, 0)));
}

TEST(PixWorldInputMasks, EmptyAndSinglePixelImages) {
    PixWorld empty;
    empty.RGBDifference(EnginePixel::Black, 1, 0);
    empty.LuminanceKey(EnginePixel::Black, 1, 0);
    empty.LumaDarker(EnginePixel::Black, 0);
    empty.PremultipliedAlpha(EnginePixel::Black);
    // The image is passed as its own second part; without pixels the call still reports success.
    EXPECT_TRUE(empty.CompositeInputMask(empty));
    PixWorld one(1, 1);
    *one.PixelPtr(0, 0) = Px(F, 1, 1, 1);
    // The smallest split: one byte, with rows 1 byte apart and no padding. 255 keeps the pixel, so
    // recombining with the empty output has to restore it exactly.
    unsigned char byte = 255;
    PixData mask{1, 1, 1, &byte};
    PixWorld out;
    EXPECT_TRUE(one.MakeInputMaskWorlds(&mask, out));
    EXPECT_TRUE(one.CompositeInputMask(out));
    EXPECT_EQ((Argb{F, 1, 1, 1}), Channels(one.Pixel(0, 0)));
}

} // namespace
