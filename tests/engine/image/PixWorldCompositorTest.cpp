/*
 * Checks PixWorldCompositor, which lays a source over a destination with an opacity, an optional
 * mask and an optional light. The first tests work out the expected pixel with their own integer
 * arithmetic, using FloorShift where a value may be negative. The banded test needs no such model:
 * it composites the same noise with and without a host and compares the bytes. The last test
 * checks which pixels may be written when the rectangles, the source and the mask differ in size.
 */
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/FlatLight.h"
#include "image/PixWorldCompositor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;
using namespace pixtest;

namespace {

using channelmath::kShift;

// A channel on the 8-bit scale, between the 16-bit build's steps there.
int Ch(int v8) {
#if ZKT_IS_16BIT
    // Values from 255 up give exactly kFull, so a full channel stays full; 128 gives 128 * 128 + 7
    // = 16391.
    return v8 >= 255 ? kFull : v8 * 128 + 7;
#else
    return v8;
#endif
}

// x >> s rounding toward minus infinity, for any sign.
int64_t FloorShift(int64_t x, int s) {
    // Division rounds toward zero, and shifting a negative number right was implementation-defined
    // before C++20, so the negative side is rounded by hand. For x = -5 and s = 1 the unit is 2,
    // and -((5 + 1) / 2) = -3, where plain division would give -2.
    const int64_t unit = int64_t(1) << s;
    return x >= 0 ? x / unit : -((-x + unit - 1) / unit);
}

void Noise(const PixWorld& w, UInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            // Unsigned arithmetic wraps, so the same seed gives the same image on each run. The
            // remainders by kFull + 1 below keep each channel within 0 to kFull.
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({int((seed >> 3) % (kFull + 1)), int((seed >> 9) % (kFull + 1)),
                       int((seed >> 15) % (kFull + 1)), int((seed >> 21) % (kFull + 1))}));
        }
}

bool SameBytes(const PixWorld& a, const PixWorld& b) {
    // Rows are compared one at a time and only over the image's width, so any bytes between rows
    // don't count. The size is taken from a, so b must be at least as large.
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// Over a clear destination the result is the source pixel with its alpha
// scaled: p = opacity, times the mask alpha when that is not full; alpha
// times p >> 8 while p, as an unsigned number, is below 255.
TEST(PixWorldCompositor, OpacityAndMaskScaleTheSourceAlpha) {
    struct Case {
        float opacity;
        int mask; // -1: none
    };
    const Case cases[] = {{256, -1},     {255, -1},    {300, -1},       {128, -1},
                          {-5, -1},      {0, -1},      {256, Ch(128)},  {300, Ch(128)},
                          {-1, Ch(128)}, {256, kFull}, {77.9f, Ch(200)}};
    const int sa = Ch(200);
    // The clear destination has colours 1, 2, 3 under its alpha of 0, so a pixel left alone can be
    // told from one written with zeros.
    const Argb colour = {sa, Ch(10), Ch(20), Ch(30)}, clear = {0, 1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " mask " << c.mask);
        PixWorld src(3, 2), dst(3, 2), mask(3, 2);
        FillWorld(src, Pixel(colour));
        FillWorld(dst, Pixel(clear));
        FillWorld(mask, Pixel({c.mask, 0, 0, 0}));
        PixWorldCompositor(nullptr).Composite(src, dst, c.mask < 0 ? nullptr : &mask, src.Box(),
                                              dst.Box(), c.opacity, nullptr);
        // The fraction is cut off, so 77.9 counts as 77.
        int64_t p = int64_t(c.opacity);
        // Rounding down matters for the opacity of -1: its product with a partial mask stays below
        // 0 and does not become 0. As an unsigned number it is then huge, and the source alpha
        // passes unscaled.
        if (c.mask >= 0 && c.mask != kFull)
            p = FloorShift(p * c.mask, kShift);
        Argb expected = colour;
        // In the 8-bit build an opacity of 128 gives 128 * 200 >> 8 = 100, while 255, 256, 300 and
        // -5 all leave the 200 as it is.
        if (UInt32(p) < 255)
            expected[0] = int((UInt32(p) * UInt32(sa)) >> 8);
        // A source pixel whose alpha comes out as 0 writes nothing, not even its colour.
        if (expected[0] == 0)
            expected = clear;
        EXPECT_EQ(expected, At(dst, 1, 2));
    }
}

TEST(PixWorldCompositor, OverAnOpaqueDestinationAndLit) {
    PixWorld src(2, 1), dst(2, 1);
    FillWorld(src, Pixel({Ch(128), kFull, 0, Ch(100)}));
    FillWorld(dst, Pixel({kFull, Ch(100), Ch(100), Ch(100)}));
    PixWorldCompositor compositor(nullptr);
    compositor.Composite(src, dst, nullptr, src.Box(), dst.Box(), 256.0f, nullptr);
    const int a = Ch(128);
    // s - d is negative where the source is darker than the destination, as for the 0 over
    // Ch(100), so the shift has to round down there too.
    auto over = [a](int s, int d) { return d + int(FloorShift(int64_t(s - d) * a, kShift)); };
    EXPECT_EQ((Argb{kFull, over(kFull, Ch(100)), over(0, Ch(100)), over(Ch(100), Ch(100))}),
              At(dst, 0, 0));
    // An ambient light of 50 % halves the colour before it is laid down.
    FlatLight light(nullptr);
    light.SetUpAmounts(50, 0, 0, 10, Pix32(255, 255, 255, 255));
    ASSERT_TRUE(light.AnySwitchSet());
    PixWorld clear(2, 1);
    compositor.Composite(src, clear, nullptr, src.Box(), clear.Box(), 256.0f, &light);
    // The light scales the colours only, so alpha is still Ch(128). In the 8-bit build blue goes
    // from 100 to 100 * 128 >> 8 = 50.
    EXPECT_EQ((Argb{Ch(128), (kFull * 128) >> 8, 0, (Ch(100) * 128) >> 8}), At(clear, 0, 1));
}

// Four workers cut the rows into bands; the bytes are those of one band on
// the calling thread, also for regions of fewer rows than a band holds.
TEST(PixWorldCompositor, BandedBytesEqualSerialBytes) {
    const SInt32 width = 61, height = 83;
    PixWorld src(width, height), dst(width, height), mask(width, height);
    Noise(src, 11);
    Noise(dst, 12);
    Noise(mask, 13);
    FlatLight light(nullptr);
    light.SetUpAmounts(70, 0, 0, 10, Pix32(255, 255, 255, 255));
    // The second destination starts above and to the left of the image, and the third pair has
    // rectangles of unequal size, 73 by 58 against 79 by 55, so clipping has to come out the same
    // in both runs.
    const ShortRect areas[][2] = {
        {src.Box(), dst.Box()},
        {src.Box(), ShortRect(-5, -9, 70, 50)},
        {ShortRect(10, 3, 83, 61), ShortRect(4, 6, 83, 61)},
        {src.Box(), ShortRect(40, 0, 43, 61)}, // three rows
        {src.Box(), ShortRect(40, 0, 41, 61)}, // one row
    };
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (const auto& area : areas)
        for (float opacity : {256.0f, 140.0f, -2.0f})
            for (const PixWorld* m :
                 {static_cast<const PixWorld*>(nullptr), static_cast<const PixWorld*>(&mask)})
                for (const FlatLight* l : {static_cast<const FlatLight*>(nullptr),
                                           static_cast<const FlatLight*>(&light)}) {
                    SCOPED_TRACE(testing::Message() << area[1].top << "," << area[1].bottom << " "
                                                    << opacity << " " << !!m << " " << !!l);
                    PixWorld serial(width, height), banded(width, height);
                    dst.CopyTo(serial, nullptr);
                    dst.CopyTo(banded, nullptr);
                    PixWorldCompositor(nullptr).Composite(src, serial, m, area[0], area[1], opacity,
                                                          l);
                    PixWorldCompositor(&host).Composite(src, banded, m, area[0], area[1], opacity,
                                                        l);
                    EXPECT_TRUE(SameBytes(serial, banded));
                    // Equal results would prove little if neither run had written anything, so the
                    // output must also differ from dst.
                    EXPECT_FALSE(SameBytes(dst, banded));
                }
}

// A destination rectangle larger than the source reads only the source.
TEST(PixWorldCompositor, RegionStaysInsideTheSourceAndTheMask) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld src(4, 5), dst(16, 20), mask(10, 12);
    FillWorld(src, Pixel({kFull, 9, 9, 9}));
    // The mask is opaque throughout, so only its size can hold pixels back.
    FillWorld(mask, Pixel({kFull, 0, 0, 0}));
    PixWorldCompositor compositor(&host);
    compositor.Composite(src, dst, nullptr, ShortRect(1, 1, 5, 4), ShortRect(2, 3, 20, 16), 256.0f,
                         nullptr);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 16; ++x) {
            // The source rectangle holds 4 rows and 3 columns, and they land at row 2, column 3.
            // The remainder of the 18 by 13 destination rectangle stays 0.
            const bool inside = y >= 2 && y < 2 + 4 && x >= 3 && x < 3 + 3;
            ASSERT_EQ(inside ? (Argb{kFull, 9, 9, 9}) : (Argb{0, 0, 0, 0}), At(dst, y, x))
                << y << "," << x;
        }
    PixWorld big(30, 30), out(30, 30);
    FillWorld(big, Pixel({kFull, 9, 9, 9}));
    compositor.Composite(big, out, &mask, big.Box(), out.Box(), 256.0f, nullptr);
    // The mask is 10 wide and 12 high, so row 11, column 9 is the last pixel it covers; one row
    // down or one column right must stay untouched.
    EXPECT_EQ((Argb{kFull, 9, 9, 9}), At(out, 11, 9));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(out, 12, 9));
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(out, 11, 10));
}

} // namespace
