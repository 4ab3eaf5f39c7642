/*
 * Checks image resizing by the pixels it yields, across the routes a change of size can take:
 * exact copy, halving, doubling, and the general polygon resampler. Patterned sources show where
 * each destination pixel came from, while flat colours show that weights add up to one whatever
 * the footprint. Further tests cover the two flags, the low quality setting, empty images and the
 * widest image the engine allows.
 */
#include "render/resampling/ResizePixMap.h"

#include "PixelGrids.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <tuple>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

// Each channel follows its own rule, so swapped channels, rows or columns change the result: x =
// 2, y = 1 gives red 22, green 13 and blue 2. Alpha varies too, which lets the tests notice when
// it is altered.
void Pattern(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel((7 * x + 3 * y) % (kFull + 1), 11 * x % 256,
                                            13 * y % 256, (x * y) % 256);
}

TEST(ResizePixMap, EqualSizesCopyExactly) {
    TestHost host;
    PixWorld src(5, 3), dst(5, 3);
    Pattern(src);
    // Both flags are set, yet the varied alpha must come through unchanged: at equal sizes the
    // copy takes no notice of them.
    ResizePixMap(&host, src, dst, true, true);
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 5; ++x)
            EXPECT_EQ(Channels(src.Pixel(y, x)), Channels(dst.Pixel(y, x)));
}

TEST(ResizePixMap, HalvingBothAveragesBlocks) {
    TestHost host;
    PixWorld src(6, 4), dst(3, 2);
    Pattern(src);
    // Goes through the image's own CopyFrame, so this also covers that way into the resizer.
    dst.CopyFrame(&host, src);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) {
            const Argb a = Channels(src.Pixel(2 * y, 2 * x)),
                       b = Channels(src.Pixel(2 * y, 2 * x + 1));
            const Argb c = Channels(src.Pixel(2 * y + 1, 2 * x)),
                       d = Channels(src.Pixel(2 * y + 1, 2 * x + 1));
            Argb mean;
            // The four values are summed first and rounded down once: 1, 1, 1 and 0 give 3 >> 2 =
            // 0.
            for (size_t k = 0; k < 4; ++k)
                mean[k] = (a[k] + b[k] + c[k] + d[k]) >> 2;
            EXPECT_EQ(mean, Channels(dst.Pixel(y, x))) << y << ", " << x;
        }
}

TEST(ResizePixMap, DoublingTheWidthCopiesAndEndsOnTheLastColumn) {
    TestHost host;
    PixWorld src(4, 2), dst(8, 2);
    Pattern(src);
    ResizePixMap(&host, src, dst, false, false);
    // The columns read are 0, 0, 1, 1, 2, 2, 3, 3, so the last destination column must not reach
    // for a source column 4.
    for (SInt32 x = 0; x < 8; ++x)
        EXPECT_EQ(Channels(src.Pixel(1, x / 2)), Channels(dst.Pixel(1, x)));
}

// A change of width by 3 or of height other than 1 or 1/2 is the polygon
// resampler's: each pixel the straight mean of its footprint.
TEST(ResizePixMap, OtherSizesGoThroughThePolygonResampler) {
    TestHost host;
    // With a flat, partly transparent colour, a mean has to return exactly that colour; a
    // footprint that reaches outside the image or weights that do not add up would change it.
    const EnginePixel colour(kFull / 3, 40, 80, 120);
    struct Case {
        SInt32 sw, sh, dw, dh;
    } cases[] = {{9, 2, 3, 2}, {4, 4, 4, 8}, {4, 6, 4, 2}, {1, 1, 3, 3}, {5, 5, 1, 1}};
    for (const Case& c : cases) {
        PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
        src.Fill(colour);
        // Blue differs from the source colour, so a pixel that was never written fails the
        // comparison.
        dst.Fill(EnginePixel::Blue);
        ResizePixMap(&host, src, dst, false, false);
        for (SInt32 y = 0; y < c.dh; ++y)
            for (SInt32 x = 0; x < c.dw; ++x)
                ASSERT_EQ(Channels(colour), Channels(dst.Pixel(y, x)))
                    << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
    // 6 columns into 2 by a factor 3: column 0 is the mean of 0..2.
    PixWorld src(6, 1), dst(2, 1);
    // The step from 0 to kFull falls exactly between the two footprints, so neither result may
    // contain a trace of the other half.
    for (SInt32 x = 0; x < 6; ++x)
        *src.PixelPtr(0, x) = EnginePixel(kFull, x < 3 ? 0 : kFull, 0, 0);
    ResizePixMap(&host, src, dst, false, false);
    EXPECT_EQ(0, dst.Pixel(0, 0).red);
    EXPECT_EQ(kFull, dst.Pixel(0, 1).red);
}

TEST(ResizePixMap, TheSecondFlagAloneWeighsColoursByAlpha) {
    TestHost host;
    PixWorld src(2, 1), dst(1, 1);
    *src.PixelPtr(0, 0) = EnginePixel(0, 0, 0, 0);
    *src.PixelPtr(0, 1) = EnginePixel(kFull, kFull, kFull, kFull);
    ResizePixMap(&host, src, dst, false, true);
    // The transparent black pixel has weight 0, so the colour comes wholly from the opaque white
    // one: (0 * 0 + kFull * kFull) / kFull = kFull. Alpha itself is still the plain mean.
    EXPECT_EQ((Argb{kFull / 2, kFull, kFull, kFull}), Channels(dst.Pixel(0, 0)));
    // Without it the aspect resampler averages the channels.
    ResizePixMap(&host, src, dst, false, false);
    EXPECT_EQ((Argb{kFull >> 1, kFull >> 1, kFull >> 1, kFull >> 1}), Channels(dst.Pixel(0, 0)));
    // Opaque: the colours mix, alpha is full.
    ResizePixMap(&host, src, dst, true, true);
    // The first flag takes precedence here: although one source pixel has alpha 0, both count
    // equally and the result is opaque.
    EXPECT_EQ((Argb{kFull, kFull >> 1, kFull >> 1, kFull >> 1}), Channels(dst.Pixel(0, 0)));
}

TEST(ResizePixMap, LowQualityGivesOnlySourcePixels) {
    TestHost host;
    host.fQuality = 1;
    PixWorld src(9, 7);
    Pattern(src);
    // Whole pixels are stored rather than separate channels, so a result that mixes channels of
    // two source pixels is caught as well.
    std::set<std::tuple<int, int, int, int>> values;
    for (SInt32 y = 0; y < 7; ++y)
        for (SInt32 x = 0; x < 9; ++x) {
            const EnginePixel p = src.Pixel(y, x);
            values.insert({p.alpha, p.red, p.green, p.blue});
        }
    // Against the 9 by 7 source these shrink the width alone, the height alone, then both, and
    // finally enlarge both.
    const SInt32 sizes[][2] = {{4, 7}, {9, 3}, {2, 2}, {20, 15}};
    for (const auto& size : sizes) {
        PixWorld dst(size[0], size[1]);
        ResizePixMap(&host, src, dst, false, false);
        for (SInt32 y = 0; y < size[1]; ++y)
            for (SInt32 x = 0; x < size[0]; ++x) {
                const EnginePixel p = dst.Pixel(y, x);
                EXPECT_TRUE(values.count({p.alpha, p.red, p.green, p.blue}))
                    << size[0] << "x" << size[1] << " at " << y << ", " << x;
            }
    }
}

TEST(ResizePixMap, EmptyImagesAreLeftAlone) {
    TestHost host;
    PixWorld none, some(3, 3);
    some.Fill(EnginePixel::Red);
    ResizePixMap(&host, none, some, false, false);
    ResizePixMap(&host, some, none, false, false);
    // With nothing to draw, the call has to return even though there is no host.
    ResizePixMap(nullptr, none, none, true, true);
    EXPECT_EQ(Channels(EnginePixel::Red), Channels(some.Pixel(1, 1)));
}

TEST(ResizePixMap, MaximumWidthByBothResamplers) {
    TestHost host;
    // Engine images are cut to the widest they can be.
    PixWorld src(XGWorld::MaxWidth(), 3);
    const SInt32 widest = src.Width();
    src.Fill(EnginePixel(kFull, 9, 99, 199));
    // The widths cover a shrink by slightly less than 3, the loss of a single column, no change,
    // and a half; the heights go from 3 to 1, 3 or 2. The flat colour makes a wrong sum visible at
    // any column, up to the far right end.
    const SInt32 sizes[][2] = {{widest / 3 + 1, 1}, {widest - 1, 3}, {widest, 1}, {widest / 2, 2}};
    for (const auto& size : sizes) {
        PixWorld dst(size[0], size[1]);
        ResizePixMap(&host, src, dst, false, false);
        for (SInt32 y = 0; y < size[1]; ++y)
            for (SInt32 x = 0; x < size[0]; ++x)
                ASSERT_EQ((Argb{kFull, 9, 99, 199}), Channels(dst.Pixel(y, x)))
                    << size[0] << "x" << size[1] << " at " << x;
    }
}

} // namespace
