// A scatter particle resampled into its buffer with sub-pixel accuracy, and
// drawn resized, turned and lit through quads.
#include "render/particles/ScatterMap.h"

#include "TestHost.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// A full 16-bit channel is 0x8000, a power of two, so a weight of 64 in 256 gives exactly 0x2000.
constexpr UInt32 kFull = 0x8000;
#else
// 255 loses its fraction in the same shifts: 255 x 64 >> 8 is 63, not 63.75, and the expected
// values below repeat that truncation.
constexpr UInt32 kFull = 255;
#endif

// Alpha comes first. The casts narrow to the channel type, so arguments must already fit this
// build's scale, 0 to kFull.
EnginePixel Pixel(UInt32 a, UInt32 r, UInt32 g, UInt32 b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

// A box of w x h pixels cut into particles of 10 x 10 (the base size is the
// cell plus one, times the size factor).
struct Scene {
    // host is declared ahead of map and none because members are built in declaration order and
    // both take its address.
    TestHost host;
    ScatterMap map;
    PixWorld source;
    ScatterParticle p;
    ParticleAlphaMap none{&host};
    std::vector<EnginePixel> buffer;
    SInt32 bw, bh;

    // The buffer starts as 1, 2, 3, 4 and not as zeros, which lets a test tell a pixel the
    // resampling cleared from one it never wrote.
    Scene(SInt32 w, SInt32 h, SInt32 bufferW = 16, SInt32 bufferH = 16)
        : map(&host, ShortRect(SInt16(w), SInt16(h)), 1, 0, 1, 0, 1, 1, ScatterMode(0), 0),
          source(w, h), buffer(size_t(bufferW * bufferH), Pixel(1, 2, 3, 4)), bw(bufferW),
          bh(bufferH) {
        // Set directly so that the expected numbers do not depend on how the map divides the box:
        // ten particle columns plus one more make the 11 x 11 block the tests index.
        map.fBaseWidth = map.fBaseHeight = 10;
        // From 255 on ResampleWithMap takes the opaque rules, so a test of its transparent ones
        // has to lower this first.
        map.fBaseOpacity = 255;
        source.Fill(Pixel(kFull, kFull, kFull, kFull));
        p.InitParticle(0, 0, &map);
        // These follow InitParticle so that whatever it sets cannot change the expected numbers;
        // fOldX and fOldY are left to each test.
        p.fSizeScale = 1;
        p.fOpacityOffset = 0;
        p.fShapeNumber = 0;
        p.fX = p.fY = 0;
    }
    // Column first, then row, the reverse of PixelPtr(r, c). Nothing checks the range: i must stay
    // below bw and j below bh.
    EnginePixel At(SInt32 i, SInt32 j) const { return buffer[size_t(j * bw + i)]; }
    bool Opaque() { return p.ResampleOpaque(buffer.data(), bw, bh, source, none); }
    bool Transparent() { return p.ResampleTransparent(buffer.data(), bw, bh, source, none); }
};

TEST(ScatterResample, AtWholePixelsTheBlockIsACopyWithAClearLastColumnAndRow) {
    Scene s(30, 30);
    // Red carries the column and green the row, so a copied pixel names the source pixel it came
    // from.
    for (SInt32 r = 0; r < 30; ++r)
        for (SInt32 c = 0; c < 30; ++c)
            *s.source.PixelPtr(r, c) = Pixel(kFull, UInt32(c), UInt32(r), 7);
    s.p.fOldX = 4;
    s.p.fOldY = 6;
    ASSERT_TRUE(s.Opaque());
    for (SInt32 j = 0; j < 10; ++j)
        for (SInt32 i = 0; i < 10; ++i) {
            EXPECT_EQ(UInt32(i + 4), s.At(i, j).red);
            EXPECT_EQ(UInt32(j + 6), s.At(i, j).green);
            EXPECT_EQ(kFull, s.At(i, j).alpha);
        }
    EXPECT_EQ(13u, s.At(10, 3).red); // column x0 + 9 again
    EXPECT_EQ(0u, s.At(10, 3).alpha);
    // The row below the block works like the column beside it: it repeats the last colour, 6 + 9 =
    // 15, with alpha 0.
    EXPECT_EQ(15u, s.At(3, 10).green);
    EXPECT_EQ(0u, s.At(3, 10).alpha);
    // Outside the 11 x 11 block the buffer is clear.
    EXPECT_EQ(0u, s.At(11, 0).red + s.At(11, 0).alpha);
    // Blue began as 4, so 0 here shows that the clearing reaches the buffer's last row.
    EXPECT_EQ(0u, s.At(0, 15).blue);
}

TEST(ScatterResample, FractionsGiveTheFourTapWeights) {
    struct Case {
        float x;
        UInt32 topLeftAlpha;
        UInt32 interior;
    };
    // One half: weights 64 each; 1/256: 254, 0, 0, 0.
    const Case cases[] = {{0.5f, (kFull * 64) >> 8, (kFull * 256) >> 8},
                          {1.0f / 256, (kFull * 254) >> 8, (kFull * 254) >> 8}};
    for (const Case& c : cases) {
        Scene s(30, 30);
        s.p.fOldX = s.p.fOldY = 5;
        s.p.fX = s.p.fY = c.x;
        ASSERT_TRUE(s.Opaque());
        // At the corner only one of the four taps falls inside the particle, so alpha is a single
        // weight: 255 x 64 >> 8 = 63 for one half. Pixel (4, 4) has all four, 4 x 64 = 256, and
        // stays at 255. For 1/256 the first weight is 255 x 255 >> 8 = 254 and the others truncate
        // to 0, which leaves 253 even inside.
        EXPECT_EQ(c.topLeftAlpha, s.At(0, 0).alpha);
        const EnginePixel in = s.At(4, 4);
        EXPECT_EQ(c.interior, in.red);
        EXPECT_EQ(c.interior, in.alpha);
    }
}

TEST(ScatterResample, NegativePositionsTakeTheFractionOfTheTruncatedProduct) {
    // -0.25 x 256 = -64, whose low byte is 192; -0.001 x 256 truncates to 0.
    for (float x : {-0.25f, -0.001f}) {
        Scene s(30, 30);
        s.p.fOldX = s.p.fOldY = 5;
        // Only x moves. fY stays 0 and row 3 is away from the top and bottom, so the alpha read
        // below depends on the horizontal weight alone.
        s.p.fX = x;
        ASSERT_TRUE(s.Opaque());
        // For -0.25 the coverage is 256 - 192 = 64, giving alpha 63 in 8 bits; for -0.001 it is
        // the whole 256, giving 255.
        const UInt32 fx = x < -0.1f ? 192 : 0;
        // The first column's coverage is gx = 256 - fx.
        EXPECT_EQ((kFull * (256 - fx)) >> 8, s.At(0, 3).alpha) << x;
    }
}

TEST(ScatterResample, ABlockNearTheBoxEdgeShrinks) {
    Scene s(30, 30);
    s.p.fOldX = 27; // RW - 3
    s.p.fOldY = 0;
    ASSERT_TRUE(s.Opaque());
    // W = 4: columns 0..3 hold the particle, column 4 is clear.
    EXPECT_EQ(0u, s.At(3, 2).alpha);
    // Source columns 27 to 29 fill buffer columns 0 to 2; column 3 repeats the colour with alpha
    // 0, as the eleventh does in a whole block.
    EXPECT_EQ(kFull, s.At(3, 2).red);
    EXPECT_EQ(0u, s.At(4, 2).red);
    EXPECT_EQ(kFull, s.At(2, 2).alpha);
}

TEST(ScatterResample, EntryTestsDependOnCentring) {
    Scene s(30, 30);
    s.p.fOldX = s.p.fOldY = 0;
    // With a width of 10, a left edge at -10.5 puts the particle wholly outside the box.
    s.p.fX = -10.5f;
    // A refused call must leave the buffer as it was, hence the copy.
    const std::vector<EnginePixel> before = s.buffer;
    EXPECT_FALSE(s.Opaque());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].red, s.buffer[i].red);
    s.map.fCentred = true;
    EXPECT_TRUE(s.Opaque());
    // Centring lifts the test on the position but not the one on the source: row 30 is past the
    // last row, 29.
    s.p.fOldY = 30;
    EXPECT_FALSE(s.Opaque());
    s.map.fCentred = false;
    // fOldY is still 30, so bringing the particle back to 0 does not get it accepted.
    s.p.fX = 0;
    EXPECT_FALSE(s.Opaque());
}

TEST(ScatterResample, TransparentRulesScaleTheAlphaByTheOpacity) {
    Scene s(30, 30);
    s.p.fOldX = s.p.fOldY = 5;
    s.map.fBaseOpacity = 0;
    ASSERT_TRUE(s.Transparent());
    EXPECT_EQ(0u, s.At(4, 4).alpha);
    EXPECT_EQ(0u, s.At(0, 4).alpha);
    // Opacity scales alpha alone; the colour stays full even at 0.
    EXPECT_EQ(kFull, s.At(4, 4).red);
    // 200 + 100 is limited to 255; a left-column pixel with fx = 0 then
    // keeps full x 255 x 256 >> 16.
    s.map.fBaseOpacity = 200;
    s.p.fOpacityOffset = 100;
    ASSERT_TRUE(s.p.ResampleWithMap(s.buffer.data(), s.bw, s.bh, s.source, 0, s.none));
    EXPECT_EQ((kFull * 255 * 256) >> 16, s.At(0, 4).alpha);
    // From 255 on the opaque rules hold.
    s.map.fBaseOpacity = 255;
    // The base opacity alone picks the rules: 255 - 100 would be 155, yet alpha stays at 255,
    // where the transparent rules gave 254 for the same pixel.
    s.p.fOpacityOffset = -100;
    ASSERT_TRUE(s.p.ResampleWithMap(s.buffer.data(), s.bw, s.bh, s.source, 0, s.none));
    EXPECT_EQ(kFull, s.At(0, 4).alpha);
}

TEST(ScatterResample, AOneColumnBlockAtTheLeftEdgeReadsItsOwnColumn) {
    // A 1-pixel-wide buffer names the column before the block; at x0 = 0
    // that lies outside the source.
    Scene s(8, 8, 1, 16);
    // Red and green start at 1 so that a cleared pixel cannot pass for column 0.
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 c = 0; c < 8; ++c)
            pixtest::WritablePixel(s.source, r, c) = Pixel(kFull, UInt32(c + 1), UInt32(r + 1), 7);
    s.p.fOldX = 0;
    s.p.fOldY = 0;
    ASSERT_TRUE(s.Opaque());
    // Nine rows come from eight source rows; the ninth is the repeated one, and its red is still
    // 1.
    for (SInt32 j = 0; j < 9; ++j)
        EXPECT_EQ(1u, s.At(0, j).red) << j;
}

// ParticleSetup for one depth particle of a 100-wide box, unturned.
float DepthWidth(float z, bool* drawn) {
    TestHost host;
    // The turn's camera stands off by a multiple of the frame's width.
    const PixWorld frame(100, 100);
    host.SetDestination(frame);
    ScatterMap map(&host, ShortRect(100, 100), 1, 0, 1, 0, 1, 1, ScatterMode(2), 0);
    ScatterParticle3D p;
    p.InitParticle(0, 0, &map);
    p.fSizeScale = 1;
    // A width of 20 starting at 40 centres the particle on 50, the middle of the box.
    p.fX = p.fY = 40;
    p.fZ = z;
    Vector2 src[4], buf[4], dst[4];
    float tx = 0, ty = 0, tz = 0;
    *drawn = map.ParticleSetup(&p, src, buf, dst, tx, ty, tz, 20, 20, 20, 20, true);
    // The top edge, from corner 0 to corner 1. It has meaning only if drawn comes back true.
    return dst[1].x - dst[0].x;
}

TEST(ScatterResize, DepthScalesTheParticle) {
    bool drawn = false;
    // At depth 0 the unturned particle keeps its size.
    EXPECT_NEAR(20.0f, DepthWidth(0, &drawn), 1.0f / 128);
    EXPECT_TRUE(drawn);
    // Halved at z = W (and further by the perspective), grown by
    // sqrt(0.5) + 1 at z = -W / 2, not drawn beyond -W.
    EXPECT_LE(DepthWidth(100, &drawn), 10.0f + 1.0f / 128);
    EXPECT_TRUE(drawn);
    // sqrt(50 / 100) + 1 is about 1.707, so the width must reach about 34.1.
    EXPECT_GE(DepthWidth(-50, &drawn), 20.0f * (std::sqrt(0.5f) + 1) - 1.0f / 128);
    EXPECT_TRUE(drawn);
    DepthWidth(-101, &drawn);
    EXPECT_FALSE(drawn);
}

TEST(ScatterResize, AGridCellAtRestStaysInsideTheBuffer) {
    TestHost host;
    const PixWorld frame(40, 40);
    host.SetDestination(frame);
    ScatterMap map(&host, ShortRect(40, 40), 16, 0, 1, 0, 1, 1, ScatterMode(7), 0);
    map.ConstructMap(1, 0);
    ASSERT_TRUE(map.fGridShaped);
    map.fBufferWidth = map.fBufferHeight = 40;
    // A copy, so the changes below leave the map's own particle alone.
    ScatterParticle3D p = map.fParticles3D[0];
    p.fDrawMode = ScatterDrawMode(1);
    p.fSizeScale = 1;
    // Three pixels past the top left corner, so corners that were not limited would be negative.
    p.fX = p.fY = -3;
    Vector2 src[4], buf[4], dst[4];
    float tx = 0, ty = 0, tz = 0;
    const float cell = 10;
    for (float time : {0.0f, 1.0f}) {
        p.fTime = time;
        ASSERT_TRUE(map.ParticleSetup(&p, src, buf, dst, tx, ty, tz, cell, cell, cell, cell, true));
        for (const Vector2& v : buf)
            EXPECT_GE(std::min(v.x, v.y), 0.0f);
        // Only at rest is the destination kept to the buffer's bounds.
        const float least = std::min({dst[0].x, dst[0].y, dst[3].x, dst[1].y});
        if (time == 0)
            EXPECT_GE(least, 0.0f);
        else
            EXPECT_LT(least, 0.0f);
    }
}

TEST(ScatterResize, FlatParticlesOutsideTheBoxAreNotDrawn) {
    TestHost host;
    ScatterMap map(&host, ShortRect(50, 50), 25, 0, 1, 0, 1, 1, ScatterMode(0), 0);
    ScatterParticle p;
    p.InitParticle(0, 0, &map);
    p.fSizeScale = 1;
    Vector2 src[4], buf[4], dst[4];
    float tx = 0, ty = 0, tz = 0;
    // One case for each side: left and top by more than the particle's size, right and bottom by
    // more than the box's 50.
    const float cases[][2] = {
        {-map.fParticleWidth - 1, 0}, {0, -map.fParticleHeight - 1}, {51, 0}, {0, 51}};
    for (const auto& c : cases) {
        p.fX = c[0];
        p.fY = c[1];
        EXPECT_FALSE(map.ParticleSetup(&p, src, buf, dst, tx, ty, tz, 5, 5, 5, 5, false));
    }
    p.fX = 3;
    p.fY = 4;
    ASSERT_TRUE(map.ParticleSetup(&p, src, buf, dst, tx, ty, tz, 5, 6, 5, 5, false));
    // Corner 2 is the far one: 3 + 5 and 4 + 6. The unequal sizes would expose swapped axes.
    EXPECT_TRUE(dst[2] == Vector2(8, 10));
}

TEST(ScatterResize, DrawnParticlesTakeTheLimitedOpacityAndTheCentring) {
    // Added to a base of 0, 300 must be limited to 255 and -300 to 0; cut to a low byte they would
    // become 44 and 212.
    for (SInt32 offset : {300, -300}) {
        TestHost host;
        ScatterMap map(&host, ShortRect(20, 20), 4, 0, 1, 0, 1, 1, ScatterMode(0), 0);
        PixWorld source(20, 20), dest(30, 20);
        source.Fill(Pixel(kFull, kFull, 0, 0));
        map.fBaseOpacity = 0;
        map.fMaxWidth = map.fParticleWidth;
        map.fMaxHeight = map.fParticleHeight;
        // One pixel more each way than the particle, for the resampled block's extra column and
        // row.
        map.fBufferWidth = SInt32(map.fParticleWidth) + 1;
        map.fBufferHeight = SInt32(map.fParticleHeight) + 1;
        ScatterParticle p;
        p.InitParticle(0, 0, &map);
        p.fSizeScale = 1;
        p.fOpacityOffset = offset;
        p.fShapeNumber = 0;
        p.fX = p.fY = 0;
        std::vector<EnginePixel> buffer(size_t(map.fBufferWidth * map.fBufferHeight));
        ASSERT_TRUE(map.DrawResize(&p, buffer.data(), source, dest, map.fAlphaMap, false));
        // 10 pixels wider: the particle lands 5 pixels right.
        EXPECT_EQ(0u, dest.Pixel(3, 2).alpha);
        if (offset > 0)
            EXPECT_GT(dest.Pixel(3, 7).alpha, kFull / 2);
        else
            EXPECT_EQ(0u, dest.Pixel(3, 7).alpha);
    }
}

TEST(ScatterResize, TheLightShiftsColoursByTheTurn) {
    TestHost host;
    ScatterMap map(&host, ShortRect(4, 4), 1, 0, 1, 0, 1, 1, ScatterMode(2), 0);
    map.Initialize3D(0, 0, 0, 0, 0, 0, ScatterMode3D(1), ScatterMode3D(1), 0.5f, 0,
                     EnginePixel::White, nullptr);
    PixWorld image(2, 2);
    image.Fill(Pixel(kFull, kFull / 2, kFull / 2, kFull / 2));
    // ScaleColor changes the image in place, so the calls build on each other. A turn of 0 leaves
    // the colours alone, and the 45-degree call therefore starts from kFull / 2: 127 + 127 = 254
    // in 8 bits.
    map.ScaleColor(image, 0, 0);
    EXPECT_EQ(kFull / 2, image.Pixel(0, 0).red);
    // 45 degrees on y gives the whole light: gain 0.5 x full.
    map.ScaleColor(image, 0, 45);
    EXPECT_NEAR(double(kFull / 2 + kFull / 2), double(image.Pixel(1, 1).green), 1.0);
    EXPECT_EQ(kFull, image.Pixel(1, 1).alpha);
    map.ScaleColor(image, 0, -90);
    EXPECT_LE(image.Pixel(1, 1).green, kFull);
    ScatterParticle p;
    EXPECT_TRUE(map.DrawGL(&p, image, image));
}

} // namespace
