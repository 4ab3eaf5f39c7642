// Texture records as a whole: sizes and copies, fading, hue turns and
// binding a bitmap texture to the path's transform.
#include "render/paths/TextureUtilities.h"

#include "render/paths/LPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zkt;

namespace {

// The stops are packed: read a colour by value, never through a reference.
template <class T> T Stored(T v) {
    // EXPECT_EQ binds its arguments to const references, so the by-value parameter hands it an
    // aligned copy instead of a packed field.
    return v;
}

constexpr int kBits = kPackedChannelBits;
constexpr TPackedColor kMax = kPackedChannelMax;

// Alpha sits in the lowest channel, then red, green and blue upwards. With 8-bit channels,
// Color(10, 20, 30, 255) is 0x1E140AFF. The parameters have the full packed type, so the shift by
// three channels loses nothing.
TPackedColor Color(TPackedColor r, TPackedColor g, TPackedColor b, TPackedColor a) {
    return a | (r << kBits) | (g << 2 * kBits) | (b << 3 * kBits);
}

// A gradient record of the kind with count stops, as raw bytes.
struct Gradient {
    // 256 zeroed bytes, held as words so that the record is aligned. The largest record made here,
    // kind 1 with three stops, takes 112 bytes at most.
    std::vector<UInt32> words;
    // The kind has to be stored first, because TextureStopCount picks the place of the count by
    // it. It gives null for a bitmap, whose count argument is then ignored.
    Gradient(UInt8 kind, SInt32 count) : words(64, 0) {
        texture()->kind = kind;
        if (SInt32* stopCount = TextureStopCount(texture()))
            *stopCount = count;
    }
    TFixedTexture* texture() { return reinterpret_cast<TFixedTexture*>(words.data()); }
};

TEST(TextureUtilities, SizeByKind) {
    // A stop takes 12 bytes in the 8-bit build and 16 in the 16-bit one, so kind 2 with three
    // stops is 8 + 36 = 44 or 8 + 48 = 56 bytes.
    const size_t stop = 8 + sizeof(TPackedColor);
    struct Case {
        UInt8 kind;
        size_t base;
    } cases[] = {{0, 60}, {1, 64}, {2, 8}, {3, 12}, {4, 16}, {5, 16}, {6, 20}};
    for (const Case& c : cases) {
        Gradient g(c.kind, 3);
        EXPECT_EQ(c.base + 3 * stop, TextureSize(g.texture())) << int(c.kind);
    }
    Gradient bitmap(kBitmapTexture, 0);
    EXPECT_EQ(nullptr, TextureStopCount(bitmap.texture()));
    EXPECT_EQ(48u, TextureSize(bitmap.texture()));
    // A negative count sizes as no stops. Multiplied out as it stands, it would give less than the
    // 8-byte header.
    Gradient negative(kPenTexture, -5);
    EXPECT_EQ(8u, TextureSize(negative.texture()));
}

TEST(TextureUtilities, CloneCopiesTheRecordsBytes) {
    EXPECT_EQ(nullptr, CloneTexture(nullptr));
    Gradient g(kPenTexture, 2);
    // The first two words hold the kind and the stop count and must stay, since the size depends
    // on them. The others get distinct values, so that a byte left out or moved shows in the
    // memcmp.
    for (size_t i = 2; i < g.words.size(); ++i)
        g.words[i] = UInt32(0x1000 + i);
    TFixedTexture* copy = CloneTexture(g.texture());
    // A two-stop pen gradient: 32 bytes in the 8-bit build, 40 in the 16-bit.
    const size_t size = ZKT_IS_16BIT ? 40 : 32;
    ASSERT_EQ(size, TextureSize(copy));
    EXPECT_EQ(0, std::memcmp(copy, g.texture(), size));
    DisposeTexture(copy);
}

TEST(TextureUtilities, ScaleOpacity) {
    Gradient g(kLinearTexture, 2);
    TGradientStop* stops = TextureStops(g.texture());
    stops[0].color = Color(10, 20, 30, kMax);
    stops[1].color = Color(kMax, 0, kMax, 100);
    ScaleTextureOpacity(g.texture(), 0x40000000); // 1.0: nothing
    EXPECT_EQ(Color(10, 20, 30, kMax), Stored(stops[0].color));
    ScaleTextureOpacity(nullptr, 0x20000000);
    // 0x20000000 is a half in 2.30 fixed point. The second stop's alpha of 100 gives 101 / 2, cut
    // to 50.
    ScaleTextureOpacity(g.texture(), 0x20000000);
    // (alpha * 2^29 + 2^29) >> 30: 255 gives 128, 0x8000 gives 0x4000.
    EXPECT_EQ(Color(10, 20, 30, ZKT_IS_16BIT ? 0x4000 : 128), Stored(stops[0].color));
    EXPECT_EQ(Color(kMax, 0, kMax, 50), Stored(stops[1].color));
    // A factor below zero is held at zero: alpha ends at 0 and the colour channels stay.
    ScaleTextureOpacity(g.texture(), -0x100);
    EXPECT_EQ(Color(10, 20, 30, 0), Stored(stops[0].color));

    // A bitmap has no stops, so its own opacity field takes the factor: 1.0 times 0.25 is
    // 0x10000000.
    Gradient bitmap(kBitmapTexture, 0);
    bitmap.texture()->bitmap.opacity = kFract1;
    ScaleTextureOpacity(bitmap.texture(), 0x10000000);
    EXPECT_EQ(0x10000000, bitmap.texture()->bitmap.opacity);
}

TEST(TextureUtilities, HueRotateColor) {
    // The odd alpha of 77 shows that a turn moves only the three colour channels.
    const TPackedColor red = Color(200, 0, 0, 77);
    const TPackedColor white = Color(kMax, kMax, kMax, kMax);
    struct Case {
        const char* what;
        TPackedColor color;
        // In 16.16, where 1.0 is a third of the colour circle. A turn outside -1.5 to 1.5 is not
        // wrapped round but leaves the colour as it was.
        Fixed turn;
        TPackedColor expected;
    } cases[] = {
        {"no turn", Color(1, 2, 3, 4), 0, Color(1, 2, 3, 4)},
        {"one third: red to green", red, 0x10000, Color(0, 200, 0, 77)},
        {"two thirds back: red to blue", red, -0x10000, Color(0, 0, 200, 77)},
        {"two thirds forward is beyond 1.5", red, 0x20000, red},
        {"green to blue", Color(0, 90, 0, 0), 0x10000, Color(0, 0, 90, 0)},
        {"blue to red", Color(0, 0, 90, 0), 0x10000, Color(90, 0, 0, 0)},
        // Weights 0.5 and 0.5: 127.5 rounds to 128 twice, held at 255.
        {"half on white", white, 0x8000, white},
        // 0.25 x 200 and 0.75 x 200.
        {"quarter", red, 0x4000, Color(150, 50, 0, 77)},
        {"beyond 1.5", red, 0x19999, red},
        {"beyond -1.5", red, -0x19999, red},
        // -1.5 is 1.5: weights 0.5 (to green) and 0.5 (to blue).
        {"-1.5", red, -0x18000, Color(0, 100, 100, 77)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HueRotateColor(c.color, c.turn)) << c.what;
}

TEST(TextureUtilities, HueRotateTexture) {
    Gradient g(kConicalTexture, 2);
    TGradientStop* stops = TextureStops(g.texture());
    stops[0].color = Color(200, 0, 0, 1);
    stops[1].color = Color(0, 0, 50, 2);
    // A position other than zero, to show that the turn rewrites a stop's colour and nothing else
    // in it.
    stops[1].position = 0x1234;
    HueRotateTexture(g.texture(), 0x10000);
    EXPECT_EQ(Color(0, 200, 0, 1), Stored(stops[0].color));
    EXPECT_EQ(Color(50, 0, 0, 2), Stored(stops[1].color));
    EXPECT_EQ(0x1234, stops[1].position);
    HueRotateTexture(nullptr, 0x10000);

    Gradient bitmap(kBitmapTexture, 0);
    // The whole buffer is kept for the comparison, so a write beyond the bitmap record would show
    // too.
    std::vector<UInt32> before = bitmap.words;
    HueRotateTexture(bitmap.texture(), 0x10000);
    EXPECT_EQ(before, bitmap.words);
}

TEST(TextureUtilities, BindBitmapTextureToPath) {
    // The inverse of the path's matrix is applied after the texture's own 2x scale. That is why a
    // path moved by 5 gives -5 in the first case, where the other order would give -10. In the
    // second, 2 times 1/4 leaves 0.5, which is 0x8000. The singular matrix has determinant 1 x 1 -
    // 1 x 1 = 0 and so no inverse.
    struct Case {
        const char* what;
        SInt32 flags;
        bool bitmap;
        MatrixRecord pathMatrix;
        MatrixRecord expected; // of the texture, starting from a 2x scale
    } cases[] = {
        {"follows: inverse of a translation after the scale",
         kBitmapFollowsPath,
         true,
         {{{0x10000, 0, 0}, {0, 0x10000, 0}, {0x50000, 0x30000, kFract1}}},
         {{{0x20000, 0, 0}, {0, 0x20000, 0}, {-0x50000, -0x30000, kFract1}}}},
        {"follows: inverse of a 4x scale",
         kBitmapFollowsPath | kBitmapTile,
         true,
         {{{0x40000, 0, 0}, {0, 0x40000, 0}, {0, 0, kFract1}}},
         {{{0x8000, 0, 0}, {0, 0x8000, 0}, {0, 0, kFract1}}}},
        {"flag not set",
         kBitmapTile,
         true,
         {{{0x10000, 0, 0}, {0, 0x10000, 0}, {0x50000, 0, kFract1}}},
         {{{0x20000, 0, 0}, {0, 0x20000, 0}, {0, 0, kFract1}}}},
        {"singular path matrix leaves the texture",
         kBitmapFollowsPath,
         true,
         {{{0x10000, 0x10000, 0}, {0x10000, 0x10000, 0}, {0x50000, 0, kFract1}}},
         {{{0x20000, 0, 0}, {0, 0x20000, 0}, {0, 0, kFract1}}}},
        {"gradient kind",
         kBitmapFollowsPath,
         false,
         {{{0x10000, 0, 0}, {0, 0x10000, 0}, {0x50000, 0, kFract1}}},
         {{{0x20000, 0, 0}, {0, 0x20000, 0}, {0, 0, kFract1}}}},
    };
    for (const Case& c : cases) {
        LPath path;
        path.SetMatrix(&c.pathMatrix);
        // For the gradient kind the flags stand where its stop count lies
        // (4 stops, inside the buffer), and the matrix over its stops.
        Gradient record(c.bitmap ? kBitmapTexture : kPenTexture, 0);
        TFixedTexture* texture = record.texture();
        MatrixRecord scale2 = {{{0x20000, 0, 0}, {0, 0x20000, 0}, {0, 0, kFract1}}};
        texture->bitmap.flags = c.flags;
        texture->bitmap.matrix = scale2;
        // The path takes over the clone, while the record stays with the test. For the gradient
        // kind the clone is 8 + 4 x 12 = 56 bytes, or 72 in the 16-bit build. Both cover the 48
        // bytes of a bitmap record, so the matrix compared below is inside the copy.
        path.SetTexture(CloneTexture(texture));
        BindBitmapTextureToPath(&path);
        EXPECT_TRUE(MatrixEqual(&c.expected, &path.GetTexture()->bitmap.matrix)) << c.what;
    }
}

TEST(TextureUtilities, LPathOwnsItsTexture) {
    LPath path;
    EXPECT_EQ(nullptr, path.GetTexture());
    Gradient g(kPenTexture, 1);
    TFixedTexture* first = CloneTexture(g.texture());
    path.SetTexture(first);
    // Freeing the old record before comparing it with the new one would leave the path with a
    // dangling pointer here.
    path.SetTexture(first); // the same record stays
    EXPECT_EQ(first, path.GetTexture());
    path.SetTexture(CloneTexture(g.texture())); // the first is freed
    path.SetTexture(nullptr);
    EXPECT_EQ(nullptr, path.GetTexture());
}

} // namespace
