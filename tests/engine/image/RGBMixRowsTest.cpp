/*
 * Checks the AVX2 row function for the in-front VKF composite, byte for byte, against
 * RGBMix::MixPixelInFrontVKF run one pixel at a time over random rows. The first test writes to a
 * separate row over a range of channel tops, opacities and widths, the second writes back into the
 * bottom row. Both work out the expected row before the vector call and skip where the processor
 * lacks AVX2.
 */
#include "image/RGBMix.h"
#include "image/RGBMixRowsAvx2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

// Channels random, clear and opaque alike often enough to reach each case.
std::vector<EnginePixel> RandomRow(size_t n, std::mt19937& gen, SInt32 top) {
    std::uniform_int_distribution<SInt32> value(0, top);
    std::uniform_int_distribution<SInt32> pick(0, 5);
    auto c = [&] {
        // One channel in six is clear and one in six is exactly full scale; the rest are uniform
        // from 0 to top, which may lie above full scale.
        const SInt32 k = pick(gen);
        return Channel(k == 0 ? 0 : (k == 1 ? kEngineChannelMax : value(gen)));
    };
    std::vector<EnginePixel> row(n);
    for (EnginePixel& p : row)
        p = EnginePixel(c(), c(), c(), c());
    return row;
}

#if defined(__GNUC__) && defined(__x86_64__)
// The vector row against the per-pixel rule over the top's alpha at the
// opacity, tails included; 16-bit rows past full scale too.
TEST(RGBMixRows, VectorInFrontVKFEqualsThePixelRule) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    CompositeDataBlock d;
    d.fIsVKFComposite = true;
    const RGBMix mix(d);
    std::mt19937 gen(6567);
    const SInt32 tops[] = {kEngineChannelMax, ZKT_IS_16BIT ? 0xFFFF : 255};
    // Widths 1 and 7 are short of one group of eight, 8 and 64 are whole groups, and 9, 31 and 203
    // leave a tail.
    for (SInt32 top : tops)
        for (SInt32 opacity : {256, 255, 128, 1, 0})
            for (SInt32 width : {1, 7, 8, 9, 31, 64, 203}) {
                const auto bottom = RandomRow(size_t(width), gen, top);
                const auto front = RandomRow(size_t(width), gen, top);
                const auto work = RandomRow(size_t(width), gen, top);
                std::vector<EnginePixel> want(static_cast<size_t>(width)), got(want.size());
                for (SInt32 i = 0; i < width; ++i) {
                    EnginePixelBase f = front[size_t(i)];
                    // The pixel rule takes no opacity, so the front alpha is scaled beforehand:
                    // 256 keeps it, 0 clears it, and 255 at 128 becomes 127.
                    f.alpha = Channel((SInt32(f.alpha) * opacity) >> 8);
                    EnginePixelBase o;
                    mix.MixPixelInFrontVKF(o, work[size_t(i)], f, bottom[size_t(i)]);
                    static_cast<EnginePixelBase&>(want[size_t(i)]) = o;
                }
                const SInt32 done = rgbmixrows::avx2::InFrontVKF(
                    bottom.data(), front.data(), work.data(), opacity, got.data(), width);
                // The return value counts the pixels finished from the left. The rest are copied
                // from the expected row, so the comparison below tests only what the vector code
                // wrote.
                for (SInt32 i = done; i < width; ++i)
                    got[size_t(i)] = want[size_t(i)];
                // Only rows within full scale must be done in whole groups of eight, such as 24 of
                // 31. With a higher top any count passes, as long as those pixels match.
                if (top == kEngineChannelMax) {
                    EXPECT_EQ(width / 8 * 8, done);
                }
                ASSERT_EQ(0,
                          std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)))
                    << "opacity " << opacity << " width " << width << " top " << top;
            }
}

// The row in place over its bottom row, as the mixer may write it.
TEST(RGBMixRows, VectorInFrontVKFInPlace) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    CompositeDataBlock d;
    d.fIsVKFComposite = true;
    const RGBMix mix(d);
    std::mt19937 gen(6568);
    auto bottom = RandomRow(40, gen, kEngineChannelMax);
    const auto front = RandomRow(40, gen, kEngineChannelMax);
    const auto work = RandomRow(40, gen, kEngineChannelMax);
    std::vector<EnginePixel> want(40);
    // The expected row has to be finished first, because the call below overwrites the bottom row
    // it is computed from.
    for (size_t i = 0; i < 40; ++i) {
        EnginePixelBase o;
        mix.MixPixelInFrontVKF(o, work[i], front[i], bottom[i]);
        static_cast<EnginePixelBase&>(want[i]) = o;
    }
    // Opacity 256 leaves the front alpha as it is, so the loop above needs no scaling. Forty
    // pixels are five groups of eight, without a tail.
    const SInt32 done = rgbmixrows::avx2::InFrontVKF(bottom.data(), front.data(), work.data(), 256,
                                                     bottom.data(), 40);
    EXPECT_EQ(40, done);
    EXPECT_EQ(0, std::memcmp(want.data(), bottom.data(), want.size() * sizeof(EnginePixel)));
}
#endif

} // namespace
