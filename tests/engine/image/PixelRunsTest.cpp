/*
 * Checks the pixel run routines against expected channels worked out by hand or recomputed with
 * plain integer arithmetic. Most tests start from the same four sample pixels, apply a run to a
 * small buffer, and read the result back as plain integers, often looking at a neighbour to see
 * that the run stopped on time. Both channel depths share the tests: full scale is 255 at 8 bits
 * and 0x8000 at 16, so rounding and wrapping expectations split on ZKT_IS_16BIT. The closing tests
 * cover alpha products over wide ranges and over overlapping runs.
 */
#include "image/PixelRuns.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

using namespace zkt;

namespace {

using Argb = std::array<int, 4>;
// Widening to int keeps 8-bit channels from printing as characters when a comparison fails.
// Callers wrap Argb{...} in parentheses because the preprocessor would otherwise split the macro
// argument at its commas.
Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

constexpr int kFull = kEngineChannelMax;

// The alphas are full, half rounded down (127 or 0x4000), zero and 7. The third pixel keeps colour
// under zero alpha, so a routine that drops the colour of transparent pixels shows up.
std::vector<EnginePixel> Sample() {
    return {EnginePixel(kFull, 10, 20, 30), EnginePixel(kFull / 2, 200, 100, 0),
            EnginePixel(0, 1, 2, 3), EnginePixel(7, 7, 7, 7)};
}

// The arguments are picked so that a stray write shows against {5, 6, 7, 8}: zero weights, a zero
// colour factor, and a mask starting at the sample's zero alpha.
TEST(PixelRuns, EmptyAndNegativeRunsTouchNothing) {
    const UInt32 weights[4] = {0, 0, 0, 0};
    const std::vector<EnginePixel> src = Sample();
    const std::vector<std::function<void(EnginePixel*, SInt32)>> runs = {
        [](EnginePixel* d, SInt32 n) { FillPixels(d, EnginePixel::White, n); },
        [&](EnginePixel* d, SInt32 n) { CopyPixels(src.data(), d, n); },
        [&](EnginePixel* d, SInt32 n) { CopyPixelRun(src.data(), d, n); },
        [&](EnginePixel* d, SInt32 n) { CopyPixelsClearAlpha(src.data(), d, n); },
        [&](EnginePixel* d, SInt32 n) { CopyPixelsOpaque(src.data(), d, n); },
        [&](EnginePixel* d, SInt32 n) { CopyAlphaOverBlack(d, src.data(), n); },
        [](EnginePixel* d, SInt32 n) { SetAlphaRun(d, 99, n); },
        [](EnginePixel* d, SInt32 n) { ClearAlphaRun(d, n); },
        [&](EnginePixel* d, SInt32 n) { ScaleAlphaByWeights(d, weights, n); },
        [&](EnginePixel* d, SInt32 n) { ScaleColorPixels(src.data(), d, n, 0); },
        [&](EnginePixel* d, SInt32 n) { CopyPixelsMultiplyAlpha(src.data(), src.data(), d, n); },
        [&](EnginePixel* d, SInt32 n) { MultiplyAlphaRun(src.data() + 2, d, n); },
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        // A negative count turned unsigned would become a huge length, hence -1 and -1000 beside
        // zero.
        for (SInt32 n : {0, -1, -1000}) {
            std::vector<EnginePixel> dst(4, EnginePixel(5, 6, 7, 8));
            runs[r](dst.data(), n);
            for (const EnginePixel& p : dst)
                ASSERT_EQ((Argb{5, 6, 7, 8}), Channels(p)) << "run " << r << " n " << n;
        }
    }
}

TEST(PixelRuns, FillAndCopies) {
    const std::vector<EnginePixel> src = Sample();
    std::vector<EnginePixel> dst(5, EnginePixel(1, 1, 1, 1));
    FillPixels(dst.data(), EnginePixel::Blue, 4);
    EXPECT_EQ(Channels(EnginePixel::Blue), Channels(dst[3]));
    EXPECT_EQ((Argb{1, 1, 1, 1}), Channels(dst[4])); // one past the run

    // The steps build on one buffer: this copy of three must leave the blue of the earlier fill in
    // dst[3].
    CopyPixels(src.data(), dst.data(), 3);
    EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), 3 * sizeof(EnginePixel)));
    EXPECT_EQ(Channels(EnginePixel::Blue), Channels(dst[3]));
    CopyPixelRun(src.data() + 3, dst.data() + 3, 1);
    EXPECT_EQ(Channels(src[3]), Channels(dst[3]));

    CopyPixelsClearAlpha(src.data(), dst.data(), 2);
    EXPECT_EQ((Argb{0, 10, 20, 30}), Channels(dst[0]));
    EXPECT_EQ((Argb{0, 200, 100, 0}), Channels(dst[1]));
    // The source pixel has alpha 0, so its colour 1, 2, 3 must survive while alpha is raised to
    // full.
    CopyPixelsOpaque(src.data() + 2, dst.data(), 1);
    EXPECT_EQ((Argb{kFull, 1, 2, 3}), Channels(dst[0]));
    // The destination comes first here, unlike the copies above. Both targets still hold colour
    // from earlier steps, so the zeros prove that it is overwritten.
    CopyAlphaOverBlack(dst.data(), src.data(), 2);
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), Channels(dst[0]));
    EXPECT_EQ((Argb{kFull / 2, 0, 0, 0}), Channels(dst[1]));
}

TEST(PixelRuns, AlphaRuns) {
    std::vector<EnginePixel> p = Sample();
    SetAlphaRun(p.data(), 200, 2);
    EXPECT_EQ((Argb{200, 10, 20, 30}), Channels(p[0])); // unscaled in both builds
    EXPECT_EQ(200, p[1].alpha);
    EXPECT_EQ(0, p[2].alpha);
    // Starts at the second pixel and runs to the end, so p[0] must keep its 200.
    ClearAlphaRun(p.data() + 1, 3);
    EXPECT_EQ(200, p[0].alpha);
    EXPECT_EQ((Argb{0, 7, 7, 7}), Channels(p[3]));
}

TEST(PixelRuns, ScaleAlphaByWeightsCapsAtFull) {
#if ZKT_IS_16BIT
    const UInt32 weights[4] = {0x9000, 0x4000, 0x8000, 0xFFFFFFFFu};
    const int expect[4] = {0x8000, 0x2000, 0, 7};
#else
    // The weight is capped at 256 before multiplying, not the product afterwards: 7 under the
    // largest weight stays 7, where capping the product would give 255. Below the cap, 127 * 128
    // >> 8 = 63.
    const UInt32 weights[4] = {300, 128, 256, 0xFFFFFFFFu};
    const int expect[4] = {255, 63, 0, 7};
#endif
    std::vector<EnginePixel> p = Sample(); // alphas full, full / 2, 0, 7
    ScaleAlphaByWeights(p.data(), weights, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expect[i], p[i].alpha) << i;
    EXPECT_EQ(200, p[1].red);

    EnginePixel full(kFull, 0, 0, 0);
    const UInt32 half = channelmath::kHalf;
    ScaleAlphaByWeights(&full, &half, 1);
    // Weights are out of 256 but 8-bit alpha is out of 255, so half of full is 255 * 128 >> 8 =
    // 127.
    EXPECT_EQ(ZKT_IS_16BIT ? 0x4000 : 127, full.alpha);
}

TEST(PixelRuns, ScaleColorPixels) {
    const std::vector<EnginePixel> src = Sample();
    std::vector<EnginePixel> dst(4);
    // The factor is in 256ths and leaves alpha alone: 10 * 128 >> 8 = 5.
    ScaleColorPixels(src.data(), dst.data(), 2, 128);
    EXPECT_EQ((Argb{kFull, 5, 10, 15}), Channels(dst[0]));
    EXPECT_EQ((Argb{kFull / 2, 100, 50, 0}), Channels(dst[1]));
    // Above 256 a channel keeps only its low bits; a negative factor shifts
    // arithmetically.
    ScaleColorPixels(src.data() + 1, dst.data(), 1, 512);
#if ZKT_IS_16BIT
    EXPECT_EQ((Argb{kFull / 2, 400, 200, 0}), Channels(dst[0]));
    const EnginePixel big(1, 0x8000, 0x7FFF, 3);
    ScaleColorPixels(&big, dst.data(), 1, 512);
    // Doubling 0x8000 gives 0x10000, whose low 16 bits are 0, while 0x7FFF doubles to 0xFFFE and
    // still fits.
    EXPECT_EQ((Argb{1, 0, 0xFFFE, 6}), Channels(dst[0]));
    ScaleColorPixels(src.data(), dst.data(), 1, -256);
    EXPECT_EQ((Argb{kFull, 0x10000 - 10, 0x10000 - 20, 0x10000 - 30}), Channels(dst[0]));
#else
    // 200 doubles to 400, which keeps 144 in a byte; 100 doubles to 200 and fits.
    EXPECT_EQ((Argb{kFull / 2, 400 - 256, 200, 0}), Channels(dst[0]));
    ScaleColorPixels(src.data(), dst.data(), 1, -256);
    EXPECT_EQ((Argb{kFull, 256 - 10, 256 - 20, 256 - 30}), Channels(dst[0]));
#endif
}

TEST(PixelRuns, MultiplyAlpha) {
    const std::vector<EnginePixel> src = Sample();
    const std::vector<EnginePixel> mask = {EnginePixel(kFull, 0, 0, 0), EnginePixel(0, 9, 9, 9),
                                           EnginePixel(kFull / 2, 0, 0, 0),
                                           EnginePixel(kFull / 2, 0, 0, 0)};
    std::vector<EnginePixel> dst(4);
    CopyPixelsMultiplyAlpha(src.data(), mask.data(), dst.data(), 4);
    EXPECT_EQ(Channels(src[0]), Channels(dst[0])); // full mask copies unchanged
    // Only the mask's alpha counts; its colour of 9s must not reach the result.
    EXPECT_EQ((Argb{0, 200, 100, 0}), Channels(dst[1]));
    EXPECT_EQ(0, dst[2].alpha);
#if ZKT_IS_16BIT
    EXPECT_EQ((7 * 0x4000) >> 15, dst[3].alpha);
#else
    // 889 / 255 truncates to 3.
    EXPECT_EQ(7 * 127 / 255, dst[3].alpha);
#endif

    std::vector<EnginePixel> run = Sample();
    MultiplyAlphaRun(mask.data(), run.data(), 4);
    EXPECT_EQ((Argb{kFull, 10, 20, 30}), Channels(run[0]));
    EXPECT_EQ((Argb{0, 200, 100, 0}), Channels(run[1]));
#if ZKT_IS_16BIT
    const EnginePixel a(0x8000, 0, 0, 0), b(0x6000, 0, 0, 0);
    EnginePixel out = a;
    MultiplyAlphaRun(&b, &out, 1);
    EXPECT_EQ(0x6000, out.alpha);
    // (a * b) >> 15 in 32 bits, kept to 16, for alphas over the whole
    // 16-bit range; the colours stay.
    UInt32 state = 1;
    // The fixed seed repeats the same values on each run, and the upper half of the state is used
    // because the low bits of such a generator have short periods.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return UInt16(state >> 16);
    };
    for (int pass = 0; pass < 64; ++pass) {
        // 259 is odd, so a routine working in even-sized groups also has leftover pixels to
        // handle.
        std::vector<EnginePixel> line(259), masks(259);
        for (size_t i = 0; i < line.size(); ++i) {
            line[i] = EnginePixel(next(), next(), next(), next());
            masks[i] = EnginePixel(next(), next(), next(), next());
            // A full-scale mask must leave the alpha as it was, since a * 0x8000 >> 15 = a.
            if (i % 7 == 0)
                masks[i].alpha = 0x8000;
        }
        const std::vector<EnginePixel> before = line;
        MultiplyAlphaRun(masks.data(), line.data(), SInt32(line.size()));
        for (size_t i = 0; i < line.size(); ++i) {
            const Argb was = Channels(before[i]);
            // The unsigned cast matters: 0xFFFF * 0xFFFF overflows a signed int but fits 32
            // unsigned bits. Shifted it is 0x1FFFC, kept as 0xFFFC.
            const int expected = int(UInt16((UInt32(was[0]) * masks[i].alpha) >> 15));
            ASSERT_EQ((Argb{expected, was[1], was[2], was[3]}), Channels(line[i])) << i;
        }
    }
#else
    // a * b / 255 truncated for every pair of bytes.
    for (int a = 0; a < 256; ++a) {
        // One run holds a fixed and steps the mask through all 256 bytes, so each pixel index is
        // also its b.
        std::vector<EnginePixel> line(256, EnginePixel(UInt8(a), 0, 0, 0));
        std::vector<EnginePixel> masks(256);
        for (int b = 0; b < 256; ++b)
            masks[size_t(b)].alpha = UInt8(b);
        MultiplyAlphaRun(masks.data(), line.data(), 256);
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(a * b / 255, line[size_t(b)].alpha) << a << " " << b;
    }
#endif
}

// A mask run one pixel behind the destination in the same line reads each
// alpha just written: a running product.
TEST(PixelRuns, MultiplyAlphaByTheRunJustBehind) {
    std::vector<EnginePixel> line(11);
    std::vector<int> expected(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const int alpha = kFull - int(i) * (kFull / 40);
        line[i] = EnginePixel(decltype(EnginePixel::alpha)(alpha), 1, 2, 3);
        expected[i] = alpha;
    }
    // Must go upwards, as each product uses the finished one before it. At 8 bits the third alpha
    // becomes 243 * 249 / 255 = 237, so the fourth is 237 * 237 / 255 = 220; reading the mask
    // before that write would give 237 * 243 / 255 = 225.
    for (size_t i = 1; i < line.size(); ++i)
#if ZKT_IS_16BIT
        expected[i] = (expected[i] * expected[i - 1]) >> 15;
#else
        expected[i] = expected[i] * expected[i - 1] / 255;
#endif
    // The count is one short of the line because the destination starts one pixel in.
    MultiplyAlphaRun(line.data(), line.data() + 1, SInt32(line.size()) - 1);
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(expected[i], line[i].alpha) << i;
}

} // namespace
