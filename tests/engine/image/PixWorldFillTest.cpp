/*
 * Checks how PixWorld fills, copies, converts and composites pixels, using exact channel values on
 * images small enough to work out by hand. Number stamps each pixel with its own position and
 * Numbered predicts that stamp, so a copy test can tell from where a pixel came. New images are
 * expected to start at zero, which makes an untouched pixel recognisable. Conversions run between
 * the engine's depth and the other one, and the conditional branches hold the same checks with the
 * values of each build.
 */
#include "PixelGrids.h"
#include "image/FlatLight.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zkt;
using namespace pixtest;

namespace {

#if ZKT_IS_16BIT
// The depth is in bits per pixel: four channels of 8 bits against the engine's four of 16. The
// other branch is the reverse.
constexpr SInt32 kOtherDepth = 32;
using OtherPixel = Pix32;
#else
constexpr SInt32 kOtherDepth = 64;
using OtherPixel = Pix64;
#endif

// Pixel (y, x) holds (full, y, x, 7): every position tells where it came from.
void Number(const PixWorld& w) {
    // The coordinates go straight into channels, so the image has to be small enough for them to
    // fit. Alpha is full, so compositing onto an empty image brings the stamp over unaltered.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            Put(w, y, x, EnginePixel(Channel(kFull), Channel(y), Channel(x), 7));
}
Argb Numbered(int y, int x) {
    return {kFull, y, x, 7};
}

TEST(PixWorldFill, ClipsToTheImageAndSetsUseAlpha) {
    const EnginePixel colour(Channel(kFull / 2), 1, 2, 3);
    struct Case {
        ShortRect r;
        int top, left, bottom, right; // expected filled area
    };
    // Rectangles run top, left, bottom, right with the last two exclusive. The first two cases
    // hang over opposite corners; the third has no height, and the fourth has its left edge at 6
    // and its right at 2. Neither of those may fill anything.
    const Case cases[] = {
        {ShortRect(-5, -5, 3, 3), 0, 0, 3, 3},
        {ShortRect(8, 7, 20, 20), 8, 7, 10, 10},
        {ShortRect(3, 3, 3, 9), 0, 0, 0, 0},
        {ShortRect(4, 6, 8, 2), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PixWorld w(10, 10);
        w.Fill(c.r, colour);
        for (SInt32 y = 0; y < 10; ++y)
            for (SInt32 x = 0; x < 10; ++x) {
                const bool in = y >= c.top && y < c.bottom && x >= c.left && x < c.right;
                ASSERT_EQ((in ? Channels(colour) : Argb{0, 0, 0, 0}), At(w, y, x))
                    << c.r.top << "," << c.r.left << " at " << y << "," << x;
            }
        // Expected after the two empty rectangles as well: the flag follows the alpha of the
        // colour passed, not the number of pixels written.
        EXPECT_TRUE(w.GetUseAlpha());
    }

    PixWorld w(2, 2);
    w.Fill(EnginePixel::Transparent);
    EXPECT_TRUE(w.GetUseAlpha());
    // An opaque fill of the whole image takes the flag back again.
    w.Fill(EnginePixel::Black);
    EXPECT_FALSE(w.GetUseAlpha());
    EXPECT_EQ(Channels(EnginePixel::Black), At(w, 1, 1));
}

TEST(PixWorldFill, NoPixelsNothingChanges) {
    PixWorld none;
    // Here the transparent colour does not set the flag, unlike a fill with an empty rectangle on
    // an image that has pixels.
    none.Fill(EnginePixel::Transparent);
    EXPECT_FALSE(none.GetUseAlpha());
}

TEST(PixWorldFill, OtherDepthGetsTheConvertedColour) {
    // The rectangle used below covers columns 1 and 2 of row 1. The two zero checks look at its
    // neighbours to the left and above, which catches a fill that steps by the wrong pixel size.
    std::unique_ptr<PixWorld> w(NewWorldOfDepth(kOtherDepth, 3, 2));
#if ZKT_IS_16BIT
    // Narrowing shifts right by 7: 0x4000 gives 128 and 0x7FFF gives 255. Full white, 0x8000,
    // would give 256 and is held at 255.
    w->Fill(ShortRect(1, 1, 2, 3), EnginePixel(0x8000, 0x4000, 0, 0x7FFF));
    const Argb expected = {255, 128, 0, 255};
#else
    // Widening is (v * 257) >> 1: 128 gives 16448 and 1 gives 128. 255 is mapped to 0x8000
    // directly.
    w->Fill(ShortRect(1, 1, 2, 3), EnginePixel(255, 128, 0, 1));
    const Argb expected = {0x8000, 16448, 0, 128};
#endif
    EXPECT_EQ(expected, Channels(OtherPixelAt<OtherPixel>(*w, 1, 2)));
    EXPECT_EQ(expected, Channels(OtherPixelAt<OtherPixel>(*w, 1, 1)));
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(OtherPixelAt<OtherPixel>(*w, 1, 0)));
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(OtherPixelAt<OtherPixel>(*w, 0, 2)));
}

TEST(PixWorldFill, OneByOneAndWidest) {
    PixWorld one(1, 1);
    one.Fill(EnginePixel::White);
    EXPECT_EQ(Channels(EnginePixel::White), At(one, 0, 0));
    // One below MaxWidth, used as the widest image. The checks read the last pixel of the second
    // row, which comes out right only if the row step and the loops hold for the full width.
    const SInt32 width = PixWorld::MaxWidth() - 1;
    PixWorld wide(width, 2), copy(width, 2);
    wide.Fill(EnginePixel::White);
    EXPECT_EQ(Channels(EnginePixel::White), At(wide, 1, width - 1));
    wide.CopyTo(copy, nullptr);
    EXPECT_EQ(Channels(EnginePixel::White), At(copy, 1, width - 1));
    // Half-transparent black over white, and both depths.
    wide.Fill(EnginePixel(Channel(kFull / 2), 0, 0, 0));
    wide.Composite(copy);
    // The product is negative, so the shift rounds it down. In the 16-bit build it is -(2^29) >>
    // 15 = -16384, which leaves a grey of 16384.
    const int grey = kFull + ((-kFull * (kFull / 2)) >> channelmath::kShift);
    EXPECT_EQ((Argb{kFull, grey, grey, grey}), At(copy, 1, width - 1));
    std::unique_ptr<PixWorld> other(NewWorldOfDepth(kOtherDepth, width, 2));
    other->Duplicate(copy);
    // Cleared before the way back, so the pixel checked at the end has to come from the image of
    // the other depth.
    copy.Fill(EnginePixel::Transparent);
    copy.Duplicate(*other);
    // The 16-bit build's grey comes back through 8 bits: 16384 >> 7 = 128,
    // (128 * 257) >> 1 = 16448.
    const int back = ZKT_IS_16BIT ? ((grey >> 7) * 257) >> 1 : grey;
    EXPECT_EQ((Argb{kFull, back, back, back}), At(copy, 1, width - 1));
}

TEST(PixWorldCopyTo, RowsToTheOrigin) {
    PixWorld src(4, 6);
    Number(src);
    {
        // Narrower and taller than the source: columns 0 to 2 and rows 0 to 5 are common to both,
        // and row 6 must keep its zeros.
        PixWorld dst(3, 8);
        src.CopyTo(dst, nullptr);
        EXPECT_EQ(Numbered(5, 2), At(dst, 5, 2));
        EXPECT_EQ(Numbered(0, 0), At(dst, 0, 0));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 6, 0));
    }
    {
        PixWorld dst(4, 6);
        // Rows 2 to 4 in full width. They move up to rows 0 to 2, so the area's top left corner
        // becomes the destination's origin.
        const Rect area{2, 0, 5, 4};
        src.CopyTo(dst, &area);
        for (SInt32 y = 0; y < 3; ++y)
            EXPECT_EQ(Numbered(y + 2, 3), At(dst, y, 3));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 3, 0));
    }
}

TEST(PixWorldCopyTo, AreaRightOfColumnZeroStaysInsideItsRows) {
    // Caller memory of exactly 4 x 2 pixels, top-down: the last row ends the
    // block, so moving a whole row from column 2 would read past it.
    std::vector<EnginePixel> pixels(8);
    PixWorld src(4, 2, 4 * SInt32(sizeof(EnginePixel)), pixels.data());
    Number(src);
    PixWorld dst(4, 2);
    // Two pixels, columns 2 and 3 of the last row. They land in columns 0 and 1 of row 0; column 2
    // and the next row must stay zero, since the area ends there.
    const Rect area{1, 2, 2, 4};
    src.CopyTo(dst, &area);
    EXPECT_EQ(Numbered(1, 2), At(dst, 0, 0));
    EXPECT_EQ(Numbered(1, 3), At(dst, 0, 1));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 2));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 0));
}

TEST(PixWorldDuplicate, ConvertsBetweenDepths) {
    PixWorld engine(3, 2);
    std::unique_ptr<PixWorld> other(NewWorldOfDepth(kOtherDepth, 2, 3));
    // One colour in both depths, chosen to survive the trip both ways: 128 widens to 16448 and
    // 16448 >> 7 is 128 again; 1 widens to 128 and comes back as 1.
    Pix32 p8(255, 128, 1, 0);
    Pix64 p16(0x8000, 16448, 128, 0);
#if ZKT_IS_16BIT
    Put(engine, 1, 1, p16);
    OtherPixelAt<Pix32>(*other, 0, 1) = p8;
    // Values that do not come from 8 bits: 0x7FFF >> 7 = 255, 0x4000 >> 7 = 128 and 0x80 >> 7 = 1.
    p16 = Pix64(0x8000, 0x7FFF, 0x4000, 0x80);
    Put(engine, 0, 0, p16);
    other->Duplicate(engine);
    EXPECT_EQ((Argb{255, 255, 128, 1}), Channels(OtherPixelAt<Pix32>(*other, 0, 0)));
    EXPECT_EQ((Argb{255, 128, 1, 0}), Channels(OtherPixelAt<Pix32>(*other, 1, 1)));
    // Emptied so that the pixels checked next must have come from the other image.
    engine.Fill(EnginePixel::Transparent);
    OtherPixelAt<Pix32>(*other, 1, 0) = Pix32(255, 128, 1, 0);
    engine.Duplicate(*other);
    EXPECT_EQ((Argb{0x8000, 16448, 128, 0}), At(engine, 1, 0));
    // Columns and rows both images have: row 1, column 2 is not touched.
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(engine, 1, 2));
#else
    Put(engine, 1, 1, p8);
    other->Duplicate(engine);
    EXPECT_EQ((Argb{0x8000, 16448, 128, 0}), Channels(OtherPixelAt<Pix64>(*other, 1, 1)));
    OtherPixelAt<Pix64>(*other, 1, 0) = Pix64(0x8000, 0x7FFF, 0x4000, 0x80);
    engine.Fill(EnginePixel::Transparent);
    // The images are 3 x 2 and 2 x 3, so two columns and two rows are common. Column 2 of the
    // engine image lies outside and stays as the fill left it.
    engine.Duplicate(*other);
    EXPECT_EQ((Argb{255, 255, 128, 1}), At(engine, 1, 0));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(engine, 1, 2));
#endif
}

TEST(PixWorldDuplicate, SameDepthAndSharedPixels) {
    PixWorld src(5, 4), dst(3, 6);
    Number(src);
    // The common part is 3 columns by 4 rows. (3, 2) is its last pixel, and row 4 is the first one
    // that must not be written.
    dst.Duplicate(src);
    EXPECT_EQ(Numbered(3, 2), At(dst, 3, 2));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 4, 0));

    // One image shared by two worlds: nothing to do.
    PixWorld shared(src);
    shared.Duplicate(src);
    EXPECT_EQ(Numbered(3, 2), At(shared, 3, 2));
}

TEST(PixWorldCopyCentered, SmallerAndLargerSources) {
    PixWorld small(4, 4);
    Number(small);
    PixWorld big(10, 9);
    big.CopyCentered(small);
    for (SInt32 y = 0; y < 9; ++y)
        for (SInt32 x = 0; x < 10; ++x) {
            // The offsets are (10 - 4) / 2 = 3 across and (9 - 4) / 2 = 2 down, the half being
            // dropped. The 4 x 4 block therefore covers rows 2 to 5 and columns 3 to 6.
            const bool in = y >= 2 && y <= 5 && x >= 3 && x <= 6;
            ASSERT_EQ((in ? Numbered(y - 2, x - 3) : Argb{0, 0, 0, 0}), At(big, y, x));
        }
    PixWorld source(5, 5), cut(3, 2);
    Number(source);
    // Down, (2 - 5) / 2 is -1.5 and is cut towards zero. Rounding down would give -2 and start one
    // source row later.
    cut.CopyCentered(source); // dx = dy = -1
    EXPECT_EQ(Numbered(1, 1), At(cut, 0, 0));
    EXPECT_EQ(Numbered(2, 3), At(cut, 1, 2));
}

TEST(PixWorldDuplicateChannels, AlphaOrColourOnly) {
    PixWorld src(3, 3), dst(3, 3);
    FillWorld(src, EnginePixel(10, 20, 30, 40));
    FillWorld(dst, EnginePixel(1, 2, 3, 4));
    // The two calls build on each other: first the alpha of 10 arrives while the colours 2, 3, 4
    // stay, then the colours follow.
    dst.DuplicateAlpha(src);
    EXPECT_EQ((Argb{10, 2, 3, 4}), At(dst, 2, 2));
    dst.DuplicateColor(src);
    EXPECT_EQ((Argb{10, 20, 30, 40}), At(dst, 0, 1));
}

TEST(PixWorldComposite, WholeFrameOver) {
    PixWorld src(3, 1), dst(3, 1);
    const int half = kFull / 2 + 1; // 128, 0x4001
    // One pixel for each kind of alpha: full replaces the destination, zero leaves it although the
    // pixel carries a colour, and the one just above half blends.
    Put(src, 0, 0, EnginePixel(Channel(kFull), 9, 9, 9));
    Put(src, 0, 1, EnginePixel(0, 9, 9, 9));
    Put(src, 0, 2, EnginePixel(Channel(half), Channel(kFull), 0, 0));
    FillWorld(dst, EnginePixel(Channel(kFull), 100, 100, 100));
    src.Composite(dst);
    EXPECT_EQ((Argb{kFull, 9, 9, 9}), At(dst, 0, 0));
    EXPECT_EQ((Argb{kFull, 100, 100, 100}), At(dst, 0, 1));
    // d + (s - d) * a >> shift on an opaque destination.
    const int shift = channelmath::kShift;
    EXPECT_EQ((Argb{kFull, 100 + (((kFull - 100) * half) >> shift), 100 + ((-100 * half) >> shift),
                    100 + ((-100 * half) >> shift)}),
              At(dst, 0, 2));
}

TEST(PixWorldComposite, OffsetRectangles) {
    PixWorld src(2, 2), dst(4, 4);
    Number(src);
    // A strength of 256 is the full weight. Source (0, 0) goes to the destination rectangle's
    // corner at row 1, column 2, and the rest keeps its distance from there.
    src.Composite(dst, nullptr, ShortRect(0, 0, 2, 2), ShortRect(1, 2, 3, 4), 256.0f, nullptr);
    EXPECT_EQ(Numbered(0, 0), At(dst, 1, 2));
    EXPECT_EQ(Numbered(1, 1), At(dst, 2, 3));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 1));
}

TEST(PixWorldComposite, LitLoopWeighsAlphaAndLights) {
    PixWorld src(2, 2), dst(2, 2), mask(2, 2);
    FillWorld(src, EnginePixel(Channel(kFull), 200, 100, 50));
    FlatLight light(nullptr);
    // Full ambient and no terms: no switch set, colours stay.
    light.SetUpAmounts(100, 0, 0, 0, Pix32(255, 255, 255, 255));
    // 128 of 256 halves the alpha. On an empty destination the source colours are stored as they
    // are, so the weight shows in the alpha alone.
    src.Composite(dst, nullptr, src.Box(), dst.Box(), 128.0f, &light);
    const int halfAlpha = (kFull * 128) >> 8; // 127, 0x4000
    EXPECT_EQ((Argb{halfAlpha, 200, 100, 50}), At(dst, 1, 1));

    // Half ambient only: colours times 128 >> 8; a half mask halves the weight.
    light.SetUpAmounts(50, 0, 0, 0, Pix32(255, 255, 255, 255));
    // Makes sure that the light now changes colours; with the switches off, the next composite
    // would not exercise the ambient factor.
    ASSERT_TRUE(light.AnySwitchSet());
    FillWorld(mask, EnginePixel(Channel(kFull / 2 + (ZKT_IS_16BIT ? 0 : 1)), 0, 0, 0));
    // The result of the first composite has to go, or the second would blend with it instead of
    // landing on an empty pixel.
    dst.Fill(EnginePixel::Transparent);
    src.Composite(dst, &mask, src.Box(), dst.Box(), 256.0f, &light);
    // 200, 100 and 50 are each multiplied by 128 and shifted by 8, giving 100, 50 and 25. The
    // strength is full this time, so the halved alpha comes from the mask.
    EXPECT_EQ((Argb{halfAlpha, 100, 50, 25}), At(dst, 0, 0));
}

TEST(PixWorldComposite, LitLoopKeepsToTheSource) {
    PixWorld src(2, 2), dst(4, 4);
    Number(src);
    FlatLight light(nullptr);
    // The source rectangle starts at (1, 1): only source pixel (1, 1) exists
    // for the 2 x 2 destination area at (0, 0).
    src.Composite(dst, nullptr, ShortRect(1, 1, 3, 3), ShortRect(0, 0, 2, 2), 256.0f, &light);
    // Destination and source rectangles advance together, so the neighbours at column 1 and at row
    // 1 would need source column 2 or row 2, which a 2 x 2 image does not have.
    EXPECT_EQ(Numbered(1, 1), At(dst, 0, 0));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 1));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 0));
}

TEST(PixWorldCompositeMask, ColourThroughAlphaCentred) {
    const int shift = channelmath::kShift;
    PixWorld matte(2, 2), dst(4, 4);
    Put(matte, 0, 0, EnginePixel(Channel(kFull), 0, 0, 0));
    Put(matte, 0, 1, EnginePixel(Channel(kFull / 2), 0, 0, 0));
    const EnginePixel colour(Channel(kFull), 50, 60, 70);
    // The 2 x 2 matte is centred with an offset of 1 on the 4 x 4 image: its (0, 0) meets (1, 1)
    // and its (0, 1) meets (1, 2).
    matte.CompositeMask(dst, nullptr, colour);
    EXPECT_EQ((Argb{kFull, 50, 60, 70}), At(dst, 1, 1));
    // Matte alpha times colour alpha; in 16 bits (32768 * 16384) >> 15 = 16384. Over an empty
    // pixel the colour itself is not darkened.
    EXPECT_EQ((Argb{(kFull * (kFull / 2)) >> shift, 50, 60, 70}), At(dst, 1, 2));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 2, 1)); // matte alpha 0
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 0));

    // Opaque matte pixel: the mask alpha alone scales the colour's alpha.
    PixWorld mask(4, 4), dst2(4, 4);
    FillWorld(mask, EnginePixel(Channel(kFull / 2), 0, 0, 0));
    matte.CompositeMask(dst2, &mask, colour);
    EXPECT_EQ((Argb{(kFull * (kFull / 2)) >> shift, 50, 60, 70}), At(dst2, 1, 1));
}

TEST(PixWorldAlphaDisplay, DrawMaskAndRevealMask) {
    PixWorld w(1, 1);
    const int a = ZKT_IS_16BIT ? 0x6000 : 200;
    Put(w, 0, 0, EnginePixel(Channel(a), 1, 2, 3));
    // The argument 1 shows the inverse of the alpha as an opaque grey: 255 - 200 = 55, or 0x8000 -
    // 0x6000 = 0x2000. The former colour is lost.
    w.DrawMaskAE(1);
    EXPECT_EQ((Argb{kFull, kFull - a, kFull - a, kFull - a}), At(w, 0, 0));

    PixWorld matte(2, 2), dst(4, 4);
    Put(matte, 0, 0, EnginePixel(10, 0, 0, 0));
    Put(matte, 1, 1, EnginePixel(20, 0, 0, 0));
    FillWorld(dst, EnginePixel(5, 1, 1, 1));
    // The rectangle lies wholly outside the 4 x 4 image, yet the pixels appear: only its size of 2
    // x 2 counts, centred with an offset of 1. The matte's alpha goes into the colours and the
    // destination keeps its own alpha of 5.
    matte.RevealMask(dst, ShortRect(7, 7, 9, 9), 0);
    EXPECT_EQ((Argb{5, 10, 10, 10}), At(dst, 1, 1));
    EXPECT_EQ((Argb{5, 20, 20, 20}), At(dst, 2, 2));
    EXPECT_EQ((Argb{5, 1, 1, 1}), At(dst, 0, 0));
    // An area larger than the image reveals only what the image has.
    PixWorld dst2(4, 4);
    // A 4 x 4 area centred on a 4 x 4 image starts at 0, and the last argument inverts as in
    // DrawMaskAE.
    matte.RevealMask(dst2, ShortRect(0, 0, 4, 4), 1);
    EXPECT_EQ((Argb{0, kFull - 10, kFull - 10, kFull - 10}), At(dst2, 0, 0));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst2, 2, 2));
}

TEST(PixWorldPreMultiply, MattesAgainstTheColour) {
    PixWorld w(4, 1);
#if ZKT_IS_16BIT
    // m = 2 * alpha; at full white the sum reaches 2^31.
    Put(w, 0, 0, EnginePixel(0x4000, 0x8000, 0x8000, 0x8000));
    Put(w, 0, 1, EnginePixel(0x4000, 0x8000, 0x8000, 0x8000));
    const EnginePixel black(0x8000, 0, 0, 0), white(0x8000, 0x8000, 0x8000, 0x8000);
    const Argb onBlack = {0, 16384, 16384, 16384};
#else
    // m = 128 * 65536 / 255 = 32896.
    Put(w, 0, 0, EnginePixel(128, 255, 255, 255));
    Put(w, 0, 1, EnginePixel(128, 255, 255, 255));
    const EnginePixel black(255, 0, 0, 0), white(255, 255, 255, 255);
    const Argb onBlack = {0, 128, 128, 128};
#endif
    Put(w, 0, 2, EnginePixel(0, 1, 2, 3));
    Put(w, 0, 3, EnginePixel(Channel(kFull), 1, 2, 3));
    // Matte the first pixel against black, the rest against white.
    PixWorld one(1, 1);
    // A copy of the pixel, because PreMultiply works in place and the white matte has to start
    // from the same values.
    Put(one, 0, 0, w.Pixel(0, 0));
    one.PreMultiply(black);
    // In 16 bits m is 0x8000, so the colour share is (0x8000 * 0x8000) >> 16 = 16384 and black
    // adds nothing.
    EXPECT_EQ(onBlack, At(one, 0, 0));
    // White on a white matte stays white, as both shares add up to full. Pixels that were not
    // opaque end with alpha 0; one that had alpha 0 already turns into the pure matte colour, and
    // the opaque one is left alone.
    w.PreMultiply(white);
    EXPECT_EQ((Argb{0, kFull, kFull, kFull}), At(w, 0, 1));
    EXPECT_EQ((Argb{0, kFull, kFull, kFull}), At(w, 0, 2));
    EXPECT_EQ((Argb{kFull, 1, 2, 3}), At(w, 0, 3));
}

} // namespace

namespace {

// The product with 257 repeats the byte in both halves of a 16-bit value, and the shift brings it
// to the range that ends at 0x8000. 255 would reach only 32767, so it needs its own case.
int Widened(int v) {
    return v == 255 ? 0x8000 : (v * 257) >> 1;
}
// 0x8000 >> 7 is 256, one more than a byte holds, hence the limit. Just below, 0x7F80 gives 255
// and 0x7F7F gives 254.
int Narrowed(int v) {
    return v >= 0x8000 ? 255 : v >> 7;
}

// Every byte value, and 16-bit values around the top, through both
// conversions; widths with and without a remainder of whole blocks.
TEST(PixWorldDuplicate, EveryChannelValueConverts) {
    // 64 pixels of four channels hold each of the 256 byte values once; 67 pixels leave three over
    // for the end of the row.
    for (SInt32 width : {64, 67}) {
        std::unique_ptr<PixWorld> p8(NewWorldOfDepth(32, width, 2));
        std::unique_ptr<PixWorld> p16(NewWorldOfDepth(64, width, 2));
        for (SInt32 x = 0; x < width; ++x) {
            // Walks the four channels as an array starting at alpha, which relies on alpha being
            // the first of four adjacent members. The 16-bit loops do the same.
            UInt8* b = &OtherPixelAt<Pix32>(*p8, 1, x).alpha;
            for (int c = 0; c < 4; ++c)
                b[c] = UInt8((x * 4 + c) & 0xFF);
        }
        p16->Duplicate(*p8);
        for (SInt32 x = 0; x < width; ++x) {
            const UInt16* w = &OtherPixelAt<Pix64>(*p16, 1, x).alpha;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(Widened((x * 4 + c) & 0xFF), w[c]) << width << " " << x << " " << c;
        }
        const int tops[] = {0x7F7F, 0x7F80, 0x7FFF, 0x8000, 0x8001, 0xFFFF};
        // The first six channels take the values around the top, where the limit sets in. The
        // others spread over the whole 16-bit range, and the mask wraps them from i = 256 on,
        // which the wider image reaches.
        auto value16 = [&](int i) { return i < 6 ? tops[i] : (i * 257) & 0xFFFF; };
        for (SInt32 x = 0; x < width; ++x) {
            // Uses row 0, while the widening check used row 1, so each direction is tested on a
            // row of its own.
            UInt16* w = &OtherPixelAt<Pix64>(*p16, 0, x).alpha;
            for (int c = 0; c < 4; ++c)
                w[c] = UInt16(value16(x * 4 + c));
        }
        p8->Duplicate(*p16);
        for (SInt32 x = 0; x < width; ++x) {
            const UInt8* b = &OtherPixelAt<Pix32>(*p8, 0, x).alpha;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(Narrowed(value16(x * 4 + c)), b[c]) << width << " " << x << " " << c;
        }
    }
}

} // namespace
