#include "image/BlurAlpha.h"

#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr SInt32 kFull = kEngineChannelMax;
// One step of the 0..1024 weight scale below full, in channel units.
constexpr SInt32 kNearlyFull = ZKT_IS_16BIT ? kFull - 32 : 254;

// An opaque image whose colour channels hold their own position.
PixWorld Opaque(SInt32 width, SInt32 height) {
    PixWorld world(width, height);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c) {
            EnginePixel* p = world.PixelPtr(r, c);
            p->alpha = kFull;
            p->red = decltype(p->red)(r);
            p->green = decltype(p->green)(c);
            p->blue = decltype(p->blue)(r + c);
        }
    return world;
}

void ExpectColourKept(const PixWorld& world) {
    for (SInt32 r = 0; r < world.Height(); ++r)
        for (SInt32 c = 0; c < world.Width(); ++c) {
            const EnginePixel p = world.Pixel(r, c);
            ASSERT_EQ(r, SInt32(p.red));
            ASSERT_EQ(c, SInt32(p.green));
            ASSERT_EQ(r + c, SInt32(p.blue));
        }
}

SInt32 AlphaAt(const PixWorld& world, SInt32 row, SInt32 column) {
    return SInt32(world.Pixel(row, column).alpha);
}

// The first column of an opaque image blurred into a zero margin by the
// triangle of radius r: the kernel's taps 0..n of its total.
double EdgeAlpha(double r) {
    const int n = int(std::ceil(r));
    const double f = n - r;
    double inside = 0;
    for (int k = 0; k <= n; ++k)
        inside += r + 1 - k;
    return kFull * inside / ((n + 1) * (n + 1) - (2 * n + 1) * f);
}

constexpr double kAlphaTolerance = ZKT_IS_16BIT ? 64 : 1.5;

} // namespace

TEST(BlurAlpha, WithoutMarginAnOpaqueImageStaysOpaqueAndColourIsKept) {
    PixWorld world = Opaque(14, 12);
    BlurAlpha(world, 512, 512, 0, false, nullptr);
    for (SInt32 r = 0; r < 12; ++r)
        for (SInt32 c = 0; c < 14; ++c)
            EXPECT_GE(AlphaAt(world, r, c), kNearlyFull) << r << "," << c;
    ExpectColourKept(world);
}

TEST(BlurAlpha, AMarginLetsTheEdgesFadeAndVRadiusSizesItVertically) {
    // No vertical margin: the top and bottom rows repeat as before.
    PixWorld flat = Opaque(16, 12);
    BlurAlpha(flat, 256, 0, 0, true, nullptr);
    EXPECT_NEAR(EdgeAlpha(1.54), AlphaAt(flat, 6, 0), kAlphaTolerance);
    EXPECT_NEAR(EdgeAlpha(1.54), AlphaAt(flat, 6, 15), kAlphaTolerance);
    EXPECT_GE(AlphaAt(flat, 0, 8), kNearlyFull);
    EXPECT_GE(AlphaAt(flat, 11, 8), kNearlyFull);
    ExpectColourKept(flat);

    PixWorld tall = Opaque(16, 12);
    BlurAlpha(tall, 256, 1, 0, true, nullptr); // ceil(1.54 / 256): one row
    EXPECT_LT(AlphaAt(tall, 0, 8), kFull * 3 / 4);
    EXPECT_LT(AlphaAt(tall, 11, 8), kFull * 3 / 4);

    // Fields halve vRadius first: 1 / 2 is 0, so no vertical margin.
    PixWorld field = Opaque(16, 12);
    BlurAlpha(field, 256, 1, 1, true, nullptr);
    EXPECT_GE(AlphaAt(field, 0, 8), kNearlyFull);
    EXPECT_LT(AlphaAt(field, 6, 0), kFull * 3 / 4);

    // The pixel aspect narrows the horizontal blur and its margin.
    TestHost host;
    host.fAspectY = 960.0f; // pixel aspect 2
    PixWorld narrow = Opaque(16, 12);
    BlurAlpha(narrow, 256, 0, 0, true, &host);
    EXPECT_NEAR(EdgeAlpha(0.77), AlphaAt(narrow, 6, 0), kAlphaTolerance);
}

TEST(BlurAlpha, AnEdgeIsSoftenedSymmetrically) {
    PixWorld world = Opaque(20, 6);
    for (SInt32 r = 0; r < 6; ++r)
        for (SInt32 c = 0; c < 10; ++c)
            world.PixelPtr(r, c)->alpha = 0;
    BlurAlpha(world, 512, 512, 0, false, nullptr);
    for (SInt32 c = 1; c < 20; ++c)
        EXPECT_LE(AlphaAt(world, 3, c - 1), AlphaAt(world, 3, c)) << c;
    EXPECT_GT(AlphaAt(world, 3, 9), 0);
    EXPECT_LT(AlphaAt(world, 3, 10), kFull);
    // Mirror pairs around the edge add up to full, within the scale's steps.
    for (SInt32 d = 0; d < 5; ++d)
        EXPECT_NEAR(kFull, AlphaAt(world, 3, 9 - d) + AlphaAt(world, 3, 10 + d),
                    ZKT_IS_16BIT ? 64 : 2)
            << d;
    ExpectColourKept(world);
}

TEST(BlurAlpha, AnImageWithoutPixelsIsLeftAlone) {
    PixWorld empty;
    BlurAlpha(empty, 512, 512, 0, true, nullptr);
    EXPECT_FALSE(empty);
}
