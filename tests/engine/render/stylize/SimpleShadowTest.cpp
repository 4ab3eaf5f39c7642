// The offset copy of an image's alpha: where each mode places it, the
// bilinear mix of a fractional offset, the map and image paths (outside
// the source reads as alpha 0) and the composite with the source over it.
#include "render/stylize/SimpleShadow.h"

#include "MapGrids.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/ProcessMap.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

constexpr int kHalf = (128 * kFull) >> 8; // a full alpha at weight 128

PixWorld Opaque(SInt32 width, SInt32 height) {
    PixWorld w(width, height);
    FillWorld(w, Pixel({kFull, kFull, kFull, kFull}));
    return w;
}

} // namespace

TEST(SimpleShadow, PlacementOfEachMode) {
    const struct {
        const char* name;
        bool exact;
        int quality;
        float h, v;          // offsets
        SInt32 ph, pv;       // pixel offsets given
        LongPoint srcOff;    // exact mode only
        SInt32 outPh, outPv; // pixel offsets kept
        SInt16 shiftH, shiftV;
        ShortRect reach; // rows and columns that can receive alpha
        bool subPixel;
        long w0, w1, w2, w3;
    } cases[] = {
        // clang-format off
        // Below the best quality an offset is rounded up: (3, -1).
        {"exact whole", true, 0, 2.3f, -1.5f, 9, 9, {}, -3, 1, 3, -1,
         ShortRect(0, 3, 2, 7), false, 256, 0, 0, 0},
        // At the best quality column j mixes source columns j - 3 and j - 2.
        {"exact half", true, 2, 2.5f, 0.0f, 0, 0, {}, -3, 0, 3, 0,
         ShortRect(0, 2, 3, 7), true, 128, 128, 0, 0},
        {"exact with source offset", true, 0, 1.0f, 1.0f, 0, 0, {2, 1}, -3, -2, 3, 2,
         ShortRect(2, 3, 5, 7), false, 256, 0, 0, 0},
        // A quarter down: row i is three quarters of source row i and a
        // quarter of row i - 1.
        {"exact quarter down", true, 2, 0.0f, 0.25f, 0, 0, {}, 0, -1, 0, 1,
         ShortRect(0, 0, 4, 4), true, 64, 0, 192, 0},
        // Shift mode: the pixel offset of a shadow image plus the offset.
        {"shift whole", false, 0, 2.5f, 1.0f, -3, -1, {}, -3, -1, 0, 0,
         ShortRect(0, 0, 6, 8), false, 256, 0, 0, 0},
        {"shift half", false, 2, 2.5f, 0.0f, -3, 0, {}, -3, 0, 0, 0,
         ShortRect(0, 0, 6, 8), true, 128, 128, 0, 0},
        {"shift by two", false, 2, 2.0f, 0.0f, 0, 0, {}, 0, 0, 2, 0,
         ShortRect(0, 0, 6, 8), false, 256, 0, 0, 0},
        // clang-format on
    };
    const PixWorld source = Opaque(4, 3);
    const PixWorld shadowImage(8, 6);
    for (const auto& c : cases) {
        TestHost host;
        host.fQuality = c.quality;
        LongPoint off = c.srcOff;
        SimpleShadow s(&host, source, shadowImage, Pix32(), c.v, c.h, c.ph, c.pv, 100.0f, 0.0f,
                       c.exact, c.exact ? &off : nullptr, ePyramid, 1.0f);
        EXPECT_EQ(c.outPh, s.GetHorizontalPixelOffset()) << c.name;
        EXPECT_EQ(c.outPv, s.GetVerticalPixelOffset()) << c.name;
        EXPECT_EQ(c.shiftH, s.GetHorizontalShift()) << c.name;
        EXPECT_EQ(c.shiftV, s.GetVerticalShift()) << c.name;
        EXPECT_EQ(c.reach, s.GetReach()) << c.name;
        EXPECT_EQ(c.subPixel, s.GetSubPixel()) << c.name;
        const ByteInterpMatrix& w = s.GetWeights();
        EXPECT_EQ(c.w0, w.w0) << c.name;
        EXPECT_EQ(c.w1, w.w1) << c.name;
        EXPECT_EQ(c.w2, w.w2) << c.name;
        EXPECT_EQ(c.w3, w.w3) << c.name;
    }
}

TEST(SimpleShadow, AlphaScaleAndBlurValue) {
    const struct {
        float opacity, radius;
        SInt32 scale, blur;
    } cases[] = {
        {100, 0, 256, 0},     {50, 1.0f, 128, 16384}, // trunc(65536.5) >> 2
        {10, 0.01f, 25, 163},                         // trunc(655.86) >> 2
        {0, 2.5f, 0, 40960},  {100, -1.0f, 256, 0},   // a negative radius blurs nothing
    };
    TestHost host;
    const PixWorld source = Opaque(4, 3), shadowImage(8, 6);
    for (const auto& c : cases) {
        SimpleShadow s(&host, source, shadowImage, Pix32(), 0, 0, 0, 0, c.opacity, c.radius, true,
                       nullptr, ePyramid, 1.0f);
        EXPECT_EQ(c.scale, s.GetAlphaScale()) << c.opacity;
        EXPECT_EQ(c.blur, s.GetBlurValue()) << c.radius;
    }
}

TEST(SimpleShadow, MapFromTheSourceOrADensityMap) {
    TestHost host;
    const PixWorld source = Opaque(4, 3), shadowImage(8, 6);
    ChannelProcessMap map(6, 8, false, true);
    const int full = map.ChannelToMap(kFull), half = map.ChannelToMap(kHalf);
    EXPECT_EQ(1024, full);

    // Whole pixels: the source's block moved by (3, 1), the rest cleared.
    host.fQuality = 0;
    {
        SimpleShadow s(&host, source, shadowImage, Pix32(), 1.0f, 2.3f, 0, 0, 100, 0, true, nullptr,
                       ePyramid, 1.0f);
        map.Set(7);
        s.RenderToMap(source, &map, nullptr);
        maptest::MapGrid expected(6, std::vector<int>(8, 0));
        for (int y = 1; y < 4; ++y)
            for (int x = 3; x < 7; ++x)
                expected[y][x] = full;
        EXPECT_EQ(expected, maptest::Values(map));

        // A density of the source's size replaces its alpha, without the table.
        ProcessMap density(3, 4, kProcessMapChannel);
        density.Set(600);
        s.RenderToMap(source, &map, &density);
        for (int y = 1; y < 4; ++y)
            for (int x = 3; x < 7; ++x)
                expected[y][x] = 600;
        EXPECT_EQ(expected, maptest::Values(map));

        // Of another size it is refused.
        ProcessMap wrong(4, 4, kProcessMapChannel);
        try {
            s.RenderToMap(source, &map, &wrong);
            ADD_FAILURE() << "a density map of another size";
        } catch (const LException& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
        }
    }
    // Half a pixel: the ends mix with the transparent outside.
    host.fQuality = 2;
    SimpleShadow s(&host, source, shadowImage, Pix32(), 0.0f, 2.5f, 0, 0, 100, 0, true, nullptr,
                   ePyramid, 1.0f);
    s.RenderToMap(source, &map, nullptr);
    maptest::MapGrid expected(6, std::vector<int>(8, 0));
    for (int y = 0; y < 3; ++y)
        expected[y] = {0, 0, half, full, full, full, half, 0};
    EXPECT_EQ(expected, maptest::Values(map));
}

TEST(SimpleShadow, ImagePathReadsOutsideTheSourceAsTransparent) {
    TestHost host;
    const PixWorld source = Opaque(4, 3);
    const PixWorld shadowImage(8, 6);
    const Pix32 colour(255, 10, 20, 30);
    const Argb painted = Channels(EnginePixel(colour));
    const struct {
        int quality;
        float opacity, h;
        SInt32 ph;
        std::vector<int> row; // alpha of the first three rows
    } cases[] = {
        // Moved right by 2: the uncovered columns and those past the source
        // are transparent.
        {0, 100, 2.0f, 0, {0, 0, kFull, kFull, kFull, kFull, 0, 0}},
        {0, 50, 2.0f, 0, {0, 0, kHalf, kHalf, kHalf, kHalf, 0, 0}},
        // Half a pixel: the last column mixes with the outside.
        {2, 100, 2.5f, -3, {kFull, kFull, kFull, kHalf, 0, 0, 0, 0}},
        {2, 50, 2.5f, -3, {kHalf, kHalf, kHalf, (kHalf * 128) >> 8, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        host.fQuality = c.quality;
        FillWorld(shadowImage, Pixel({1, 2, 3, 4}));
        SimpleShadow s(&host, source, shadowImage, colour, 0.0f, c.h, c.ph, 0, c.opacity, 0.0f,
                       false, nullptr, ePyramid, 1.0f);
        s.Render();
        maptest::MapGrid expected(6, std::vector<int>(8, 0));
        expected[0] = expected[1] = expected[2] = c.row;
        EXPECT_EQ(expected, ChannelGrid(shadowImage, 0)) << c.h << " " << c.opacity;
        const Argb corner = At(shadowImage, 5, 7);
        EXPECT_EQ(painted[1], corner[1]);
        EXPECT_EQ(painted[3], corner[3]);
    }
}

TEST(SimpleShadow, CompositeLaysTheSourceOverTheColouredShadow) {
    TestHost host;
    host.fQuality = 0;
    PixWorld source(4, 4); // transparent but for an opaque blue block
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            Put(source, y, x, Pixel({kFull, 0, 0, kFull}));
    const PixWorld shadowImage(6, 6);
    const Pix32 red(255, 255, 0, 0);
    SimpleShadow s(&host, source, shadowImage, red, 1.0f, 2.0f, 0, 0, 100, 0, true, nullptr,
                   ePyramid, 1.0f);
    s.RenderComposite(source, 256);
    EXPECT_EQ(Argb({kFull, 0, 0, kFull}), At(shadowImage, 0, 0)); // the source
    EXPECT_EQ(Argb({kFull, kFull, 0, 0}), At(shadowImage, 1, 2)); // the shadow
    EXPECT_EQ(Argb({kFull, kFull, 0, 0}), At(shadowImage, 2, 3));
    EXPECT_EQ(0, At(shadowImage, 4, 4)[0]); // neither
    EXPECT_EQ(0, At(shadowImage, 0, 3)[0]);
}

// The map and the composite go in bands on the host's queue; four workers
// give the bytes of one, at a fractional offset over a soft source.
TEST(SimpleShadow, BandedCompositeEqualsTheSerialOne) {
    PixWorld source(61, 83);
    for (SInt32 y = 0; y < 83; ++y)
        for (SInt32 x = 0; x < 61; ++x)
            Put(source, y, x,
                Pixel(
                    {(x * 7 + y * 3) % (kFull + 1), (x * 5) % kFull, y % kFull, (x + y) % kFull}));
    const auto render = [&](int cpus) {
        ScopedProcessorCount pin(cpus);
        TestHost host;
        const PixWorld shadowImage(70, 90);
        SimpleShadow s(&host, source, shadowImage, Pix32(255, 20, 200, 40), 3.25f, 4.5f, 0, 0, 80,
                       1.5f, true, nullptr, eGaussianHigh, 1.0f);
        s.RenderComposite(source, 200);
        return shadowImage;
    };
    const PixWorld serial = render(1), banded = render(4);
    for (SInt32 y = 0; y < 90; ++y)
        for (SInt32 x = 0; x < 70; ++x)
            ASSERT_EQ(At(serial, y, x), At(banded, y, x)) << y << "," << x;
    EXPECT_GT(InkedPixels(serial), 61 * 83);
}
