/*
 * Checks the row and column convolutions pixel for pixel against a slow reference worked out in
 * 64-bit integers. In, Out and Weighted carry the arithmetic of the build's depth, and Reference
 * uses them to convolve one line from a count and an end weight. Those two numbers come from
 * MakeRun, which has a table test of its own, so the comparison of the passes rests on that test.
 * The remaining tests cover plain cases with known answers, refused images and the forms that
 * return nothing.
 */
#include "render/filters/SeparableConvolution.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr int64_t kSumFull = 1024;
constexpr int kShift = 21;
// Drops the low five bits, so 32768 becomes 1024 and 100 becomes 3, which Out turns into 96.
// Colours that come back from a pass are therefore multiples of 32.
int64_t In(int64_t c) {
    return c >> 5;
}
int64_t Out(int64_t v) {
    return std::min<int64_t>(v, kSumFull) * 32;
}
// Weight w of a translucent channel c at alpha a, both on the sum scale.
int64_t Weighted(int64_t w, int64_t a, int64_t c) {
    return (w * a * c) >> 10;
}
#else
constexpr int64_t kSumFull = 255;
constexpr int kShift = 23;
int64_t In(int64_t c) {
    return c;
}
int64_t Out(int64_t v) {
    return std::min<int64_t>(v, kSumFull);
}
// 257 / 65536 is close to 1 / 255 but truncates: weight 32 with alpha and colour at 255 gives
// 8159, not 8160. That is why Reference takes the plain w * c for opaque taps. The product stays
// below 2^32 for weights up to 32.
int64_t Weighted(int64_t w, int64_t a, int64_t c) {
    return (uint32_t(w * a * 257 * c)) >> 16;
}
#endif
constexpr int64_t kChannelFull = kSumFull == 255 ? 255 : 0x8000;

EnginePixel Px(int64_t a, int64_t r, int64_t g, int64_t b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

bool Same(const EnginePixel& x, const EnginePixel& y) {
    return x.alpha == y.alpha && x.red == y.red && x.green == y.green && x.blue == y.blue;
}

// A line convolved straight from the definition: every tap of the run that
// lies inside the line, 32 inside and the end weight at distance count.
std::vector<EnginePixel> Reference(const std::vector<EnginePixel>& line, int64_t count, int64_t end,
                                   bool weighted) {
    const int64_t n = int64_t(line.size());
    const int64_t full = 32 * (2 * count - 1) + 2 * end;
    const int64_t p = int64_t(1) << kShift;
    // The factor is truncated, and the rounding adds what it loses at the largest sum, so a window
    // full of kSumFull gives kSumFull exactly. Count 3 with end weight 8 has a full weight of 176;
    // in 16 bits the factor is 11915, the remainder 112 and the rounding 112 * 1024 = 114688.
    const int64_t factor = p / full;
    const int64_t rounding = (p - factor * full) * kSumFull;
    // Once the rounding reaches 2^kShift it would lift even an empty sum to one, so such long runs
    // divide instead.
    const bool useFactor = rounding <= p - 1;
    std::vector<EnginePixel> out(line.size());
    for (int64_t x = 0; x < n; ++x) {
        int64_t s[4] = {0, 0, 0, 0};
        int64_t total = 0;
        for (int64_t k = -count; k <= count; ++k) {
            // Taps outside the line are left out together with their weight, so total shrinks at
            // the edges. With a count of at least one the tap at k = 0 is inside and weighs 32, so
            // total is not zero.
            if (x + k < 0 || x + k >= n)
                continue;
            const int64_t w = (k == -count || k == count) ? end : 32;
            const EnginePixel& q = line[size_t(x + k)];
            const int64_t a = In(q.alpha);
            const int64_t c[3] = {In(q.red), In(q.green), In(q.blue)};
            total += w;
            s[0] += w * a;
            for (int i = 0; i < 3; ++i)
                s[1 + i] += !weighted || a == kSumFull ? w * c[i]
                            : w * a == 0               ? 0
                                                       : Weighted(w, a, c[i]);
        }
        const bool inside = x - count >= 0 && x + count < n;
        const bool byFactor = inside && useFactor;
        const int64_t t = inside ? full : total;
        // Only a window wholly inside the line may use the factor, which belongs to the full
        // weight; a cut window divides by its own total.
        auto div = [&](int64_t v) { return byFactor ? (v * factor + rounding) >> kShift : v / t; };
        EnginePixel& o = out[size_t(x)];
        if (!weighted) {
            o = Px(kChannelFull, Out(div(s[1])), Out(div(s[2])), Out(div(s[3])));
            continue;
        }
        // The colour sums are weighted by alpha, so dividing them by the alpha sum gives the plain
        // colour back. A pixel whose alpha truncates to 0 becomes zero in all channels, and at
        // full alpha the ordinary division serves.
        const int64_t alpha = div(s[0]);
        if (s[0] == 0 || alpha == 0)
            o = Px(0, 0, 0, 0);
        else if (alpha >= kSumFull)
            o = Px(Out(alpha), Out(div(s[1])), Out(div(s[2])), Out(div(s[3])));
        else
            o = Px(Out(alpha), Out(s[1] * kSumFull / s[0]), Out(s[2] * kSumFull / s[0]),
                   Out(s[3] * kSumFull / s[0]));
    }
    return out;
}

// On average one pixel in six is transparent, two are opaque and three have random alpha.
// Transparent pixels keep random colours, so a pass that lets those colours leak shows up.
void FillRandom(const PixWorld& image, std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_int_distribution<int64_t> value(0, kChannelFull);
    for (SInt32 y = 0; y < image.Height(); ++y)
        for (SInt32 x = 0; x < image.Width(); ++x) {
            const int kind = pick(rng);
            const int64_t a = kind == 0 ? 0 : kind < 3 ? kChannelFull : value(rng);
            *image.PixelPtr(y, x) = Px(a, value(rng), value(rng), value(rng));
        }
}

// The end weight is fraction / 8, so 128 gives 16, and the radius then counts the end tap. With
// fraction 0 the tap at the radius has full weight and the count moves one further with weight 0:
// radius 7 gives count 8 and end 0.
TEST(SeparableConvolution, RunsFromRadiusAndFraction) {
    struct Case {
        SInt32 radius, fraction, length, count, end;
    } cases[] = {
        {0, 0, 100, 1, 0},    // the pixel itself: a copy
        {1, 128, 100, 1, 16}, // neighbours at half weight, L = 64
        {3, 64, 100, 3, 8},   {4, 255, 100, 4, 31},
        {7, 0, 100, 8, 0},    {5, 0, 10, 4, 31}, // cut to half the line minus one
        {5, 100, 10, 4, 31},  {4, 10, 10, 4, 1},
        {3, 10, 10, 3, 1},    {9, 0, 3, 1, 31}, // lines too short for the cut keep the centre pixel
        {0, 0, 1, 1, 31},     {2, 300, 100, 2, 31}, // fraction kept within 0..255
    };
    for (const Case& c : cases) {
        const separable::Run run = separable::MakeRun(c.radius, c.fraction, c.length);
        EXPECT_EQ(run.count, c.count) << c.radius << " " << c.fraction << " " << c.length;
        EXPECT_EQ(run.endWeight, c.end) << c.radius << " " << c.fraction << " " << c.length;
    }
    EXPECT_EQ(separable::MakeRun(1, 128, 100).FullWeight(), 64);
    EXPECT_EQ(separable::MakeRun(0, 0, 100).FullWeight(), 32);
}

// Rows and columns, both passes and every kind of run, including lines so
// short that the two ends meet, top-down and bottom-up images.
TEST(SeparableConvolution, PassesFollowTheRunWeightsExactly) {
    std::mt19937 rng(7);
    struct Size {
        SInt32 width, height;
    } sizes[] = {{37, 23}, {1, 5}, {2, 3}, {3, 9}, {5, 1}, {64, 7}};
    struct Radius {
        SInt32 radius, fraction;
    } radii[] = {{0, 0}, {1, 128}, {2, 0}, {3, 200}, {6, 17}, {11, 0}, {40, 90}};
    for (const Size& size : sizes)
        for (int topDown = 0; topDown < 2; ++topDown) {
            std::vector<EnginePixel> memory(size_t(size.width * size.height));
            PixWorld bottomUp(size.width, size.height);
            PixWorld caller(size.width, size.height, SInt32(size.width * sizeof(EnginePixel)),
                            memory.data());
            const PixWorld& source = topDown ? caller : bottomUp;
            FillRandom(source, rng);
            // Reused by all runs without clearing, so a pixel that a pass skips would still show
            // an earlier value.
            PixWorld destination(size.width, size.height);
            for (const Radius& r : radii)
                for (int weighted = 0; weighted < 2; ++weighted)
                    for (int vertical = 0; vertical < 2; ++vertical) {
                        const SInt32 n = vertical ? size.height : size.width;
                        // The reference gets its weights from here too, so this test checks how a
                        // run is applied, not whether the run is right.
                        const separable::Run run = separable::MakeRun(r.radius, r.fraction, n);
                        const bool ok = vertical
                                            ? DoVerticalConvolution(source, destination, r.radius,
                                                                    r.fraction, weighted != 0)
                                            : DoHorizontalConvolution(source, destination, r.radius,
                                                                      r.fraction, weighted != 0);
                        ASSERT_TRUE(ok);
                        const SInt32 lines = vertical ? size.width : size.height;
                        for (SInt32 i = 0; i < lines; ++i) {
                            std::vector<EnginePixel> line(static_cast<size_t>(n));
                            for (SInt32 j = 0; j < n; ++j)
                                line[size_t(j)] =
                                    vertical ? source.Pixel(j, i) : source.Pixel(i, j);
                            const auto expected =
                                Reference(line, run.count, run.endWeight, weighted != 0);
                            for (SInt32 j = 0; j < n; ++j) {
                                const EnginePixel got =
                                    vertical ? destination.Pixel(j, i) : destination.Pixel(i, j);
                                ASSERT_TRUE(Same(got, expected[size_t(j)]))
                                    << size.width << "x" << size.height << " r" << r.radius << "/"
                                    << r.fraction << " weighted " << weighted << " vertical "
                                    << vertical << " line " << i << " at " << j;
                            }
                        }
                    }
        }
}

TEST(SeparableConvolution, RadiusZeroCopiesColoursWithFullAlpha) {
    PixWorld source(9, 4), destination(9, 4);
    std::mt19937 rng(3);
    FillRandom(source, rng);
    ASSERT_TRUE(DoHorizontalConvolution(source, destination, 0, 0, false));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 9; ++x) {
            const EnginePixel s = source.Pixel(y, x);
            const EnginePixel d = destination.Pixel(y, x);
            EXPECT_EQ(d.alpha, kChannelFull);
            // Px only brings the expected number to the channel type. In 16 bits even this copy
            // loses the low five bits.
            EXPECT_EQ(d.red, Px(0, Out(In(s.red)), 0, 0).red);
            EXPECT_EQ(d.green, Px(0, Out(In(s.green)), 0, 0).red);
            EXPECT_EQ(d.blue, Px(0, Out(In(s.blue)), 0, 0).red);
        }
}

TEST(SeparableConvolution, UniformOpaqueImageStaysUniform) {
    PixWorld source(30, 20), destination(30, 20);
    const EnginePixel colour = Px(kChannelFull, kChannelFull / 3, kChannelFull / 5 * 4, 64);
    source.Fill(colour);
    // Radius 50 is cut to 20 / 2 - 1 = 9 on these columns of 20. Near the edges part of the window
    // is missing, and the colour stays uniform only because the sum is divided by the weights
    // actually used.
    for (int weighted = 0; weighted < 2; ++weighted)
        for (SInt32 radius : {1, 4, 9, 50}) {
            ASSERT_TRUE(DoVerticalConvolution(source, destination, radius, 77, weighted != 0));
            for (SInt32 y = 0; y < 20; ++y)
                for (SInt32 x = 0; x < 30; ++x)
                    ASSERT_TRUE(Same(destination.Pixel(y, x),
                                     Px(kChannelFull, Out(In(colour.red)), Out(In(colour.green)),
                                        Out(In(colour.blue)))))
                        << radius << " " << y << " " << x;
        }
}

// One opaque red pixel beside a transparent region: its neighbour gets its
// colour at a quarter of its alpha (weight 16 of 64), the rest stays empty.
TEST(SeparableConvolution, TransparentRegionsStayTransparent) {
    PixWorld source(6, 1), destination(6, 1);
    source.Fill(Px(0, 0, 0, 0));
    *source.PixelPtr(0, 0) = Px(kChannelFull, kChannelFull, 0, 0);
    ASSERT_TRUE(DoHorizontalConvolution(source, destination, 1, 128, true));
    // 1024 * 16 / 64 = 256 comes out as 8192; in 8 bits 4080 / 64 is cut to 63. Red stays at full
    // scale because it is divided by the alpha sum.
    const int64_t quarter = Out(kSumFull * 16 / 64);
    EXPECT_TRUE(Same(destination.Pixel(0, 1), Px(quarter, kChannelFull, 0, 0)));
    for (SInt32 x = 2; x < 6; ++x)
        EXPECT_TRUE(Same(destination.Pixel(0, x), Px(0, 0, 0, 0))) << x;
}

TEST(SeparableConvolution, RefusedImagesAndTheImageForms) {
    PixWorld source(8, 8), destination(8, 8), smaller(8, 7), empty;
    source.Fill(Px(kChannelFull, 10, 20, 30));
    destination.Fill(Px(1, 2, 3, 4));
    // Refused are a destination of another size, one image as both source and destination, and a
    // source without pixels. The marker colour then proves that nothing was written.
    EXPECT_FALSE(DoHorizontalConvolution(source, smaller, 2, 0, false));
    EXPECT_FALSE(DoVerticalConvolution(source, source, 2, 0, true));
    EXPECT_FALSE(DoVerticalConvolution(empty, destination, 2, 0, true));
    EXPECT_TRUE(Same(destination.Pixel(3, 3), Px(1, 2, 3, 4)));

    // Called on an image without pixels, nothing happens.
    HorizontalConvolution(empty, source, 2);
    VerticalConvolution(empty, destination, 2);
    EXPECT_TRUE(Same(destination.Pixel(3, 3), Px(1, 2, 3, 4)));

    // working = horizontal(source), destination = vertical(working).
    PixWorld working(8, 8);
    // Mind the order of the arguments: the horizontal form writes its first image from its second,
    // while the vertical form reads its first and writes its second.
    HorizontalConvolution(working, source, 2, 40);
    VerticalConvolution(working, destination, 2, 40);
    EXPECT_TRUE(
        Same(destination.Pixel(5, 2), Px(kChannelFull, Out(In(10)), Out(In(20)), Out(In(30)))));
}

TEST(SeparableConvolution, PixelIsCleanWithinFullScale) {
    EXPECT_TRUE(PixelIsClean(Px(kChannelFull, kChannelFull, 0, kChannelFull)));
#if ZKT_IS_16BIT
    // 0x8001 is one step past full scale, and one such channel is enough for a false.
    EXPECT_FALSE(PixelIsClean(Px(0x8000, 0x8001, 0, 0)));
#endif
}

} // namespace
