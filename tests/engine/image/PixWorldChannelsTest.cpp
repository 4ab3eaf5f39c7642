/*
 * Checks how PixWorld's channel operations change pixels: setting and testing alpha, erasing it
 * around a rectangle, flipping, viewing one channel, and copying, merging or replacing channels
 * between images. Pixels are given as alpha, red, green, blue, and are read back singly through At
 * or as one whole channel through ChannelGrid, where index 0 is alpha. Several tests run a chain
 * of calls on the same image, so an expected value can rest on the calls before it and their order
 * matters. The banded alpha merge is instead compared with MergeAlpha on equal copies.
 */
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/BandedImageOps.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

using channelmath::kShift;

TEST(PixWorldChannels, SettersAndUseAlpha) {
    PixWorld w(3, 2), src(3, 2);
    FillWorld(w, Pixel({5, 6, 7, 8}));
    w.SetAlpha(EngineChannel(kFull));
    EXPECT_FALSE(w.GetUseAlpha());
    EXPECT_EQ((Argb{kFull, 6, 7, 8}), At(w, 1, 2));
    w.SetAlpha(0);
    EXPECT_TRUE(w.GetUseAlpha());
    // Alpha goes back to full first, so that inverting it must give exactly 0 and leave the
    // colours 6, 7, 8 alone.
    w.SetAlpha(EngineChannel(kFull));
    w.InvertAlpha();
    EXPECT_TRUE(w.GetUseAlpha());
    EXPECT_EQ((Argb{0, 6, 7, 8}), At(w, 0, 0));

    FillWorld(src, Pixel({1, 2, 3, 4}));
    // The two-argument form takes the colours from src and the alpha from the number: src's own
    // alpha 1 is dropped for 9.
    w.SetAlpha(9, src);
    EXPECT_EQ((Argb{9, 2, 3, 4}), At(w, 1, 1));
    // The alpha 0 in this pixel must be ignored; the 9 set above stays, and MakeMask below then
    // spreads that 9 over the colours and makes alpha full.
    w.SetColorChannels(Pixel({0, 20, 30, 40}));
    EXPECT_EQ((Argb{9, 20, 30, 40}), At(w, 0, 2));
    w.MakeMask();
    EXPECT_EQ((Argb{kFull, 9, 9, 9}), At(w, 0, 2));

    // No pixels: nothing, not even the option.
    PixWorld none;
    none.SetAlpha(0);
    none.InvertAlpha();
    EXPECT_FALSE(none.GetUseAlpha());
}

TEST(PixWorldChannels, AlphaTests) {
    PixWorld w(4, 3);
    // The two tests differ on an image whose alpha is 0 throughout: HasAlpha counts it as not
    // opaque, while IsAlphaPresent takes it as carrying no alpha.
    EXPECT_FALSE(w.IsAlphaPresent()); // all 0
    EXPECT_TRUE(w.HasAlpha());
    w.SetAlpha(EngineChannel(kFull));
    EXPECT_FALSE(w.HasAlpha());
    EXPECT_FALSE(w.IsAlphaPresent());
    // Row 2, column 3 is the last pixel of this 4 by 3 image, and it is one step below full, so a
    // scan that stops early or allows a tolerance would miss it.
    Put(w, 2, 3, Pixel({kFull - 1, 0, 0, 0}));
    EXPECT_TRUE(w.HasAlpha());
    EXPECT_TRUE(w.IsAlphaPresent());

    PixWorld none;
    EXPECT_FALSE(none.IsAlphaPresent());
    EXPECT_FALSE(none.HasAlpha());
    // This image has a size but no memory, so the answer has to come without reading a pixel.
    PixWorld nullBase(4, 4, 16, nullptr);
    EXPECT_FALSE(nullBase.IsAlphaPresent());
}

TEST(PixWorldChannels, EraseAlphaTable) {
    const int F = kFull;
    // Untouched pixels keep alpha 7.
    struct Case {
        unsigned char keep, inside;
        int in, out;
    };
    // `inside` picks the side of the rectangle that is cleared to 0, and `keep` decides whether
    // the other side keeps its 7 or becomes full. With keep 0 and inside 1 the rectangle gets 0
    // and the rest F.
    const Case cases[] = {{1, 1, 0, 7}, {1, 0, 7, 0}, {0, 1, 0, F}, {0, 0, F, 0}};
    for (const Case& c : cases) {
        PixWorld w(6, 6);
        FillWorld(w, Pixel({7, 1, 2, 3}));
        w.EraseAlpha(ShortRect(2, 2, 4, 4), c.keep, c.inside);
        Grid expected(6, std::vector<int>(6, c.out));
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 4; ++x)
                expected[y][x] = c.in;
        EXPECT_EQ(expected, ChannelGrid(w, 0)) << int(c.keep) << int(c.inside);
        EXPECT_EQ((Argb{c.out, 1, 2, 3}), At(w, 0, 0));
    }
    // A rectangle reaching outside is cut at the image.
    PixWorld w(3, 3);
    // Only rows 0 to 2 and columns 1 to 2 of the rectangle lie in the image. With both flags 0 the
    // outside is cleared, so column 0 becomes 0 and the rest full.
    w.EraseAlpha(ShortRect(-4, 1, 9, 99), 0, 0);
    EXPECT_EQ((Grid{{0, F, F}, {0, F, F}, {0, F, F}}), ChannelGrid(w, 0));
}

TEST(PixWorldChannels, FlipImage) {
    // Red holds the row number and green the column number, so after a flip each pixel tells where
    // it came from.
    auto make = [](PixWorld& w) {
        for (SInt32 y = 0; y < w.Height(); ++y)
            for (SInt32 x = 0; x < w.Width(); ++x)
                Put(w, y, x, EnginePixel(1, Channel(y), Channel(x), 0));
    };
    // Bottom-up engine memory and top-down caller memory.
    std::vector<EnginePixel> pixels(9);
    PixWorld engine(3, 3), caller(3, 3, 3 * SInt32(sizeof(EnginePixel)), pixels.data());
    for (PixWorld* w : {&engine, &caller}) {
        struct Case {
            short mode;
            Grid rows, columns;
        };
        // Mode 1 mirrors the columns, 2 the rows, 3 both, and 4 leaves the image as it is.
        const Case cases[] = {
            {1, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}}},
            {2, {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
            {3, {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}}, {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}}},
            {4, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
        };
        for (const Case& c : cases) {
            // FlipImage works in place, so the pattern is painted again before each mode.
            make(*w);
            w->FlipImage(c.mode);
            EXPECT_EQ(c.rows, ChannelGrid(*w, 1)) << c.mode;
            EXPECT_EQ(c.columns, ChannelGrid(*w, 2)) << c.mode;
        }
    }
    PixWorld one(1, 1);
    Put(one, 0, 0, Pixel({1, 2, 3, 4}));
    one.FlipImage(3);
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(one, 0, 0));
}

TEST(PixWorldChannels, ChannelViews) {
    struct Case {
        short channel;
        Argb expected;
    };
    // Channels 1 to 3 copy one colour over all three and keep alpha; 4 copies alpha over the
    // colours; 0 and 7 select nothing and leave the pixel unchanged.
    const Case cases[] = {{4, {100, 100, 100, 100}}, {1, {100, 10, 10, 10}},
                          {2, {100, 20, 20, 20}},    {3, {100, 30, 30, 30}},
                          {0, {100, 10, 20, 30}},    {7, {100, 10, 20, 30}}};
    for (const Case& c : cases) {
        PixWorld w(1, 1);
        Put(w, 0, 0, Pixel({100, 10, 20, 30}));
        w.ConvertChannel(c.channel);
        EXPECT_EQ(c.expected, At(w, 0, 0)) << c.channel;
    }
    PixWorld w(2, 1);
    FillWorld(w, Pixel({100, 10, 20, 30}));
    w.ViewChannel(kColorChannelGreen, 1);
    EXPECT_EQ((Argb{100, kFull - 20, kFull - 20, kFull - 20}), At(w, 0, 1));
    // The colours already hold the inverted green, but alpha is still 100, so the alpha view can
    // be taken from the same image.
    w.ViewChannel(kColorChannelAlpha, 0);
    EXPECT_EQ((Argb{100, 100, 100, 100}), At(w, 0, 0));
    w.ViewChannel(ColorChannelType(9), 0);
    EXPECT_EQ((Argb{100, 100, 100, 100}), At(w, 0, 0));
}

TEST(PixWorldChannels, CopyAndMergeAlphaThroughRectangles) {
    const int s = ZKT_IS_16BIT ? 0x1000 : 55;
    const UInt32 half = channelmath::kHalf;
    PixWorld src(2, 2), dst(4, 4);
    FillWorld(src, Pixel({s, 0, 0, 0}));
    FillWorld(dst, Pixel({3, 1, 2, 3}));
    dst.SetUseAlpha(1);
    src.CopyAlpha(dst, ShortRect(0, 0, 2, 2), ShortRect(1, 1, 3, 3), half, 1);
    EXPECT_TRUE(src.GetUseAlpha()); // the flag travels from dst
    // The last argument 1 inverts the source alpha before the level scales it, hence kFull - s and
    // not s.
    const int v = int((half * UInt32(kFull - s)) >> kShift);
    EXPECT_EQ((Argb{v, 1, 2, 3}), At(dst, 1, 1));
    EXPECT_EQ((Argb{v, 1, 2, 3}), At(dst, 2, 2));
    EXPECT_EQ((Argb{3, 1, 2, 3}), At(dst, 0, 0));
    EXPECT_EQ((Argb{3, 1, 2, 3}), At(dst, 3, 3));
    // Only the source's own pixels are read.
    src.CopyAlpha(dst, ShortRect(1, 1, 5, 5), ShortRect(0, 0, 4, 4), UInt32(kFull), 0);
    // Source pixel (1, 1) lands on (0, 0), at full level and not inverted, so s arrives unchanged.
    // Pixel (1, 1) would need source pixel (2, 2), which a 2 by 2 image lacks, so it keeps v from
    // the first copy.
    EXPECT_EQ(s, At(dst, 0, 0)[0]);
    EXPECT_EQ(v, At(dst, 1, 1)[0]);

    struct MergeCase {
        int s, d;
        UInt32 level;
        int expected;
    };
#if ZKT_IS_16BIT
    // s x d >> 15: a clear source leaves nothing, a partial one adds no level.
    const MergeCase merges[] = {{0, 0x8000, 0x8000, 0},
                                {0x3FFF, 0x8000, 0x8000, 0x3FFF},
                                {0x4000, 0x6000, 0x8000, 0x3000},
                                {0x8000, 0x6000, 0x4000, 0x3000},
                                {0x8000, 0x6000, 0x9000, 0x6000}};
#else
    // Level 128 halves 200 to 100, while level 300, beyond full, gives 200 just as full would.
    const MergeCase merges[] = {
        {0, 255, 255, 0}, {127, 255, 255, 127}, {255, 200, 128, 100}, {255, 200, 300, 200}};
#endif
    for (const MergeCase& c : merges) {
        PixWorld a(1, 1), b(1, 1);
        Put(a, 0, 0, Pixel({c.s, 0, 0, 0}));
        Put(b, 0, 0, Pixel({c.d, 0, 0, 0}));
        a.MergeAlpha(b, a.Box(), b.Box(), c.level);
        EXPECT_EQ(c.expected, At(b, 0, 0)[0]) << c.s << " " << c.d << " " << c.level;
    }
}

// With four workers the rows merge in bands: the bytes are those MergeAlpha
// writes, for shifted regions, a region of a few rows, and an image merged
// into itself (shifted, it reads rows it writes: one walk keeps the order).
TEST(PixWorldChannels, MergeAlphaInBandsWritesWhatMergeAlphaWrites) {
    const SInt32 width = 37, height = 71;
    const auto fill = [&](const PixWorld& w, UInt32 seed) {
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // About a quarter of the pixels get full alpha and the others a value from 0 to
                // kFull, so that full and partial alphas meet in the merge.
                const int a = (seed >> 8) % 4 == 0 ? kFull : int((seed >> 12) % (kFull + 1));
                Put(w, y, x, Pixel({a, x % 7, y % 5, int(seed >> 28)}));
            }
    };
    struct Case {
        ShortRect from, to;
        bool inPlace;
    };
    const ShortRect all(0, 0, height, width);
    const Case cases[] = {{all, all, false},
                          {ShortRect(5, 3, 71, 37), ShortRect(0, 0, 66, 34), false},
                          {ShortRect(0, 0, 60, 30), ShortRect(9, 4, 69, 34), false},
                          {all, ShortRect(40, 0, 43, 37), false},
                          {all, all, true},
                          {ShortRect(5, 3, 71, 37), ShortRect(0, 0, 66, 34), true}};
    // The pin is declared before the host, so it is in force while the host is built and is
    // released only after the host is destroyed.
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    PixWorld src(width, height), dst(width, height);
    fill(src, 3);
    fill(dst, 4);
    for (const Case& c : cases)
        for (UInt32 level : {UInt32(kFull), UInt32(channelmath::kHalf), UInt32(kFull) + 9}) {
            SCOPED_TRACE(testing::Message()
                         << c.to.top << "," << c.to.left << " " << c.inPlace << " " << level);
            // Each run starts from new copies of dst, so no merge sees the result of another. In
            // the in-place cases the copy is source and destination at once.
            PixWorld serial(width, height), banded(width, height);
            dst.CopyTo(serial, nullptr);
            dst.CopyTo(banded, nullptr);
            (c.inPlace ? serial : src).MergeAlpha(serial, c.from, c.to, level);
            MergeAlphaInBands(&host, c.inPlace ? banded : src, banded, c.from, c.to, level);
            int differ = 0, changed = 0;
            for (SInt32 y = 0; y < height; ++y)
                for (SInt32 x = 0; x < width; ++x) {
                    differ += At(serial, y, x) != At(banded, y, x);
                    changed += At(dst, y, x) != At(banded, y, x);
                }
            EXPECT_EQ(0, differ);
            // Two copies that nobody wrote to would also be equal, so at least one pixel must
            // differ from dst.
            EXPECT_LT(0, changed);
        }
}

TEST(PixWorldChannels, IntegrateAndReplaceChannels) {
    PixWorld w(2, 1), src(2, 1);
    Put(w, 0, 0, Pixel({10, 50, 5, 60}));
    Put(src, 0, 0, Pixel({90, 20, 30, 70}));
    // The larger value wins in each colour: 50 over 20, 30 over 5, 70 over 60. Option 8 leaves
    // alpha at 10; with 0 below, alpha joins in and becomes 90.
    EXPECT_TRUE(w.IntegrateChannels(8, src));
    EXPECT_EQ((Argb{10, 50, 30, 70}), At(w, 0, 0));
    w.IntegrateChannels(0, src);
    EXPECT_EQ((Argb{90, 50, 30, 70}), At(w, 0, 0));

    PixWorld image(100, 4), narrow(50, 2);
    FillWorld(image, Pixel({1, 2, 3, 4}));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 50; ++x)
            Put(narrow, y, x, EnginePixel(9, Channel(y), Channel(x), 8));
    EXPECT_TRUE(image.ReplaceChannels(0, narrow));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 100; ++x) {
            // The smaller source is centred: (100 - 50) / 2 = 25 columns and (4 - 2) / 2 = 1 row
            // in from the edges. Pixels around it become 0 rather than keeping their old values.
            const bool in = y >= 1 && y <= 2 && x >= 25 && x <= 74;
            ASSERT_EQ((in ? Argb{9, y - 1, x - 25, 8} : Argb{0, 0, 0, 0}), At(image, y, x))
                << y << "," << x;
        }
    // Alpha excluded: it stays everywhere, the colours follow the same rule.
    FillWorld(image, Pixel({1, 2, 3, 4}));
    image.ReplaceChannels(8, narrow);
    EXPECT_EQ((Argb{1, 0, 0, 0}), At(image, 0, 0));
    EXPECT_EQ((Argb{1, 0, 0, 8}), At(image, 1, 25));
    // A larger source has its middle cut out.
    PixWorld small(2, 1);
    small.ReplaceChannels(0, narrow);
    // The cut starts at column (50 - 2) / 2 = 24. The spare row cannot be split evenly, and row 0
    // is the one taken.
    EXPECT_EQ((Argb{9, 0, 24, 8}), At(small, 0, 0));
}

} // namespace
