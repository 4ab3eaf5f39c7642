/*
 * Exercises a two-dimensional buffer of single-channel values, from its memory layout to its
 * exchange with ARGB images. The first tests cover row padding, value limits, refused sizes and
 * the difference between borrowed and owned rows. The later ones read an image's alpha into a
 * buffer, write a buffer back as alpha, or use it as the strength of one colour. Alpha is written
 * centred on the image, while colour is written from the top-left corner. The buffer is addressed
 * by column then row, the image helpers by row then column.
 */
#include "image/ChannelBuffer.h"

#include "PixelGrids.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

template <class T> int RowBytesOf(SInt32 width) {
    return ChannelBuffer<T>(width, 2).RowBytes();
}

// Value takes x before y, the reverse of the image helpers Put and At.
ChannelBuffer<float> FloatBuffer(SInt32 width, SInt32 height, float value) {
    ChannelBuffer<float> b(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            b.Value(x, y) = value;
    return b;
}

// Every pixel (full, 11, 22, 33) with alpha a.
void Paint(const PixWorld& w, int alpha) {
    FillWorld(w, Pixel({alpha, 11, 22, 33}));
}

} // namespace

TEST(ChannelBuffer, RowsArePaddedToFourBytesAndLimitsFollowTheType) {
    EXPECT_EQ(8, RowBytesOf<unsigned char>(5));
    EXPECT_EQ(8, RowBytesOf<unsigned char>(8));
    EXPECT_EQ(4, RowBytesOf<unsigned char>(1));
    EXPECT_EQ(20, RowBytesOf<SInt32>(5));
    EXPECT_EQ(20, RowBytesOf<float>(5));
#if ZKT_IS_16BIT
    // Five shorts take 10 bytes, which the padding raises to 12.
    EXPECT_EQ(12, RowBytesOf<unsigned short>(5));
#endif

    ChannelBuffer<unsigned char> bytes(3, 2);
    ChannelBuffer<SInt32> longs(3, 2);
    ChannelBuffer<float> floats(3, 2);
    ChannelBuffer<float> empty;
    EXPECT_EQ(255, bytes.MaxValue());
    // The limit is the nominal full scale of the channel, not the largest number the type can
    // hold: 0xFFFF for 32-bit integers and 1 for floats.
    EXPECT_EQ(0xFFFF, longs.MaxValue());
    EXPECT_EQ(1, floats.MaxValue());
    EXPECT_EQ(1, empty.MaxValue());
    for (SInt32 m : {bytes.MinValue(), longs.MinValue(), floats.MinValue(), empty.MinValue()})
        EXPECT_EQ(0, m);
    EXPECT_TRUE(bytes.Owns());
    EXPECT_EQ(nullptr, empty.Data());
    EXPECT_FALSE(empty.Owns());
    EXPECT_EQ(0, empty.Width());

    EXPECT_THROW(ChannelBuffer<SInt32>(-1, 4), std::bad_alloc);
    // 0x40000000 values of 4 bytes make a row of 2^32 bytes, which would wrap to 0 in 32-bit
    // arithmetic, so the size has to be refused before anything is allocated.
    EXPECT_THROW(ChannelBuffer<SInt32>(0x40000000, 4), std::bad_alloc);
}

TEST(ChannelBuffer, ViewsBorrowAndCopiesOwnTheirRows) {
    // Caller rows of 3 values with a stride of 5.
    std::vector<SInt32> memory(5 * 2, -7);
    for (int i = 0; i < 3; ++i) {
        memory[i] = i + 1;
        memory[5 + i] = 10 * (i + 1);
    }
    char* base = reinterpret_cast<char*>(memory.data());
    {
        // The stride is given in bytes: 5 values of 4 bytes are 20, although just 3 values of each
        // row belong to the view.
        ChannelBuffer<SInt32> view(3, 2, base, 20);
        EXPECT_FALSE(view.Owns());
        EXPECT_EQ(base, view.Data());
        EXPECT_EQ(0xFFFF, view.MaxValue());
        EXPECT_EQ(20, view.Value(1, 1));
        // A limit other than the type's default shows below that a copy takes over the source's
        // limit.
        view.SetMaxValue(0x10000);

        ChannelBuffer<SInt32> copy(view);
        EXPECT_TRUE(copy.Owns());
        EXPECT_NE(base, copy.Data());
        // The copy packs its rows to 3 * 4 = 12 bytes and drops the 20-byte stride of the view.
        EXPECT_EQ(12, copy.RowBytes());
        EXPECT_EQ(0x10000, copy.MaxValue());
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ(memory[5 * y + x], copy.Value(x, y));

        // The target starts smaller than the source, so assignment has to replace its size and
        // storage as well as the values.
        ChannelBuffer<SInt32> other(1, 1);
        other = view;
        EXPECT_EQ(3, other.Width());
        EXPECT_EQ(30, other.Value(2, 1));
        other = *&other; // self-assignment keeps the rows
        EXPECT_EQ(30, other.Value(2, 1));
    }
    // The view released nothing: the caller's memory is still intact.
    EXPECT_EQ(-7, memory[3]);
    EXPECT_EQ(30, memory[7]);
}

TEST(ChannelBuffer, InitWorldReadsAlphaInImageRowOrder) {
    PixWorld w(3, 2); // bottom-up storage
    Paint(w, 0);
    Put(w, 0, 2, Pixel({kFull, 1, 2, 3}));
    ChannelBuffer<float> b(w);
    ASSERT_EQ(3, b.Width());
    ASSERT_EQ(2, b.Height());
    // Full alpha becomes 1.0 at column 2 of row 0; a read in storage order would place it in row
    // 1.
    EXPECT_EQ(1.0f, b.Value(2, 0));
    EXPECT_EQ(0.0f, b.Value(2, 1));
    EXPECT_EQ(0.0f, b.Value(0, 0));

    // Alpha levels across the scale survive initWorld and storeAlpha.
    PixWorld levels(256, 1);
    // Adding 1 to odd entries moves them off the evenly spaced levels. At i = 255 the sum would be
    // kFull + 1, so the loops stop at 254 and the last pixel is set to kFull by hand.
    const auto level = [](int i) { return i * kFull / 255 + (i % 2); };
    for (int i = 0; i < 255; ++i)
        Put(levels, 0, i, Pixel({level(i), 0, 0, 0}));
    Put(levels, 0, 255, Pixel({kFull, 0, 0, 0}));
    ChannelBuffer<float> read(levels);
    // Wiping the alpha first ensures that the levels found afterwards come from the buffer.
    Paint(levels, 0);
    read.storeAlpha(levels);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(level(i), At(levels, 0, i)[0]);
    EXPECT_EQ(kFull, At(levels, 0, 255)[0]);
}

TEST(ChannelBuffer, StoreAlphaCentresTheBufferAndClearsTheRest) {
    struct Case {
        SInt32 bufferWidth, bufferHeight;
        int leftBand, rightBand, topBand, bottomBand;
    };
    const Case cases[] = {
        {6, 4, 1, 1, 0, 0}, // 2 narrower: one column each side
        {5, 4, 1, 2, 0, 0}, // 3 narrower: offset 1
        {8, 1, 0, 0, 1, 2}, // 3 lower: one row above, two below
    };
    for (const Case& c : cases) {
        PixWorld w(8, 4);
        Paint(w, 7);
        FloatBuffer(c.bufferWidth, c.bufferHeight, 1.0f).storeAlpha(w);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 8; ++x) {
                const bool inside = x >= c.leftBand && x < 8 - c.rightBand && y >= c.topBand &&
                                    y < 4 - c.bottomBand;
                // Pixels outside the centred buffer drop from alpha 7 to 0, while the colour
                // channels stay as painted everywhere.
                ASSERT_EQ((Argb{inside ? kFull : 0, 11, 22, 33}), At(w, y, x))
                    << c.bufferWidth << "x" << c.bufferHeight << " at " << y << "," << x;
            }
    }

    // A larger buffer gives its centre; (W - w) / 2 truncates toward zero.
    ChannelBuffer<float> big(7, 5);
    // Each cell encodes its own position, such as 0.12 for column 2 of row 1, and stays below 1 so
    // that clamping cannot hide a wrong offset.
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            big.Value(x, y) = float(10 * y + x) / 100.0f;
    PixWorld small(2, 2);
    big.storeAlpha(small);
    // offsetX = (2 - 7) / 2 = -2, offsetY = (2 - 5) / 2 = -1.
    const auto alphaOf = [](float v) { return int(double(v) * kFull + 0.5); };
    // Image pixel (0, 0) takes buffer column 2, row 1. Offsets rounded down to -3 and -2 would
    // take column 3, row 2 instead.
    EXPECT_EQ(alphaOf(big.Value(2, 1)), At(small, 0, 0)[0]);
    EXPECT_EQ(alphaOf(big.Value(3, 2)), At(small, 1, 1)[0]);

    // Values are rounded and clamped into the channel.
    const struct {
        float value;
        int alpha;
    } levels[] = {{0.5f, (kFull + 1) / 2}, {1.5f, kFull}, {-0.2f, 0}, {2.0f / kFull, 2}};
    for (const auto& l : levels) {
        PixWorld one(1, 1);
        FloatBuffer(1, 1, l.value).storeAlpha(one);
        EXPECT_EQ(l.alpha, At(one, 0, 0)[0]) << l.value;
    }
}

TEST(ChannelBuffer, StoreColorScalesTheColourIntoAnOpaqueImage) {
#if ZKT_IS_16BIT
    const EnginePixel colour(0, 25600, 12800, 6400);
    const Argb whole{kFull, 25600, 12800, 6400}, half{kFull, 12800, 6400, 3200};
#else
    const EnginePixel colour(0, 200, 100, 50); // the colour's alpha is ignored
    const Argb whole{kFull, 200, 100, 50}, half{kFull, 100, 50, 25};
#endif
    const Argb black{kFull, 0, 0, 0};
    const struct {
        float value;
        Argb expected;
    } cases[] = {{1.0f, whole}, {0.5f, half}, {0.0f, black}};
    // The level scales the colour alone; alpha comes out full even at level 0, which gives opaque
    // black.
    for (const auto& c : cases) {
        PixWorld w(1, 1);
        FloatBuffer(1, 1, c.value).storeColor(w, colour);
        EXPECT_EQ(c.expected, At(w, 0, 0)) << c.value;
    }
    // Gamma: 0.25^0.5 = 0.5.
    PixWorld g(1, 1);
    FloatBuffer(1, 1, 0.25f).storeColor(g, colour, 0.5f);
    EXPECT_EQ(half, At(g, 0, 0));

    // From the top-left corner; pixels beyond the buffer stay, a smaller
    // image takes what fits.
    PixWorld w(3, 2);
    Paint(w, 9);
    FloatBuffer(2, 1, 1.0f).storeColor(w, colour);
    // Column 1 is the last one the 2 x 1 buffer covers. Unlike storeAlpha, storeColor leaves the
    // pixels beyond it untouched, alpha included.
    EXPECT_EQ(whole, At(w, 0, 1));
    EXPECT_EQ((Argb{9, 11, 22, 33}), At(w, 0, 2));
    EXPECT_EQ((Argb{9, 11, 22, 33}), At(w, 1, 0));
    PixWorld tiny(1, 1);
    FloatBuffer(4, 4, 1.0f).storeColor(tiny, colour);
    EXPECT_EQ(whole, At(tiny, 0, 0));
}

TEST(ChannelBuffer, ByteBufferStoreColorUsesTheByteAsLevel) {
    ChannelBuffer<unsigned char> b(3, 1);
    b.Value(0, 0) = 255;
    b.Value(1, 0) = 128;
    b.Value(2, 0) = 0;
    PixWorld w(3, 1);
#if ZKT_IS_16BIT
    // 128 widens to (128 * 257 + 1) >> 1 = 16448.
    b.storeColor(w, EnginePixel(0, 25600, 0x8000, 1000));
    EXPECT_EQ((Argb{kFull, 25600, 0x8000, 1000}), At(w, 0, 0));
    // The 16-bit product is truncated: 1000 * 16448 / 32768 is 501.95 and gives 501, whereas the
    // 8-bit build rounds.
    EXPECT_EQ((Argb{kFull, 12850, 16448, 501}), At(w, 0, 1));
#else
    b.storeColor(w, EnginePixel(0, 200, 255, 3));
    EXPECT_EQ((Argb{kFull, 200, 255, 3}), At(w, 0, 0));
    // 128 x c / 255 rounded: 100.39, 128, 1.51.
    EXPECT_EQ((Argb{kFull, 100, 128, 2}), At(w, 0, 1));
#endif
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), At(w, 0, 2));
}
