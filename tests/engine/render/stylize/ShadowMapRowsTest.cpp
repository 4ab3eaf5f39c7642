/*
 * Checks the AVX2 sub-pixel row of the shadow map against a scalar recomputation of the same
 * formula. Each case gives the vector routine two random alpha rows, four weights and a 256-entry
 * table filled from ChannelProcessMap, then repeats each finished column in 64-bit arithmetic
 * through the map itself. A null row stands for alpha 0. The test is skipped on a processor
 * without AVX2.
 */
#include "render/stylize/ShadowMapRowsAvx2.h"

#include "image/ChannelProcessMap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

#if defined(__GNUC__) && defined(__x86_64__)
// The four neighbours' weighted alpha, as the map takes it, for random rows
// and every width up to a few groups past the last, a missing row
// included.
TEST(ShadowMapRows, VectorRowEqualsTheWeightedAlpha) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 gen(651);
    std::uniform_int_distribution<SInt32> value(0, kEngineChannelMax);
    const ChannelProcessMap map(1, 1, false, true);
    SInt32 toMap[256];
    for (UInt32 v = 0; v < 256; ++v)
        toMap[v] = map.ChannelToMap(v);
    // Each set sums to 256, so the shift by 8 turns the weighted sum into a mean that stays inside
    // the channel's range.
    const SInt32 weights[][4] = {
        {256, 0, 0, 0}, {64, 64, 64, 64}, {100, 56, 60, 40}, {0, 0, 0, 256}};
    for (const auto& w : weights)
        for (SInt32 n = 1; n <= 41; n += 4)
            for (int missing = 0; missing < 3; ++missing) {
                // One pixel more than n, because column j also reads column j + 1.
                std::vector<EnginePixel> upper(size_t(n) + 1), lower(upper.size());
                for (size_t i = 0; i < upper.size(); ++i) {
                    upper[i] = EnginePixel(Channel(value(gen)), 1, 2, 3);
                    lower[i] = EnginePixel(Channel(i % 5 == 0 ? kEngineChannelMax : value(gen)),
                                           Channel(value(gen)), 0, 0);
                }
                const EnginePixel* u = missing == 1 ? nullptr : upper.data();
                const EnginePixel* l = missing == 2 ? nullptr : lower.data();
                auto at = [](const EnginePixel* row, SInt32 c) {
                    return row != nullptr ? int64_t(row[c].alpha) : int64_t(0);
                };
                std::vector<SInt32> got(size_t(n), -1);
                const SInt32 done = shadowrows::avx2::SubPixelRow(u, l, w[0], w[1], w[2], w[3],
                                                                  toMap, got.data(), n);
                // Only whole groups of eight are done: n 41 gives 40, and n 5 gives 0, which
                // leaves nothing to compare.
                EXPECT_EQ(n / 8 * 8, done);
                for (SInt32 j = 0; j < done; ++j) {
                    const int64_t a = (w[0] * at(u, j) + w[1] * at(u, j + 1) + w[2] * at(l, j) +
                                       w[3] * at(l, j + 1)) >>
                                      8;
                    ASSERT_EQ(map.ChannelToMap(UInt32(a)), got[size_t(j)])
                        << "n " << n << " j " << j;
                }
            }
}
#endif

} // namespace
