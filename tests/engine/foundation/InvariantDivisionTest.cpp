#include "foundation/InvariantDivision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

// Divisors where a reciprocal rounds worst or not at all: powers of two and
// their neighbours, the frame blends' weight sums, the factors of 2^32 + 1
// and the largest.
const uint32_t kDivisors[] = {
    1u,       2u,          3u,          5u,          7u,          255u,       256u,   257u,
    513u,     32767u,      32768u,      32769u,      65535u,      65536u,     65537u, 641u,
    6700417u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};

TEST(InvariantDivision, GivesTheQuotientsOfTheDivision) {
    for (const uint32_t d : kDivisors) {
        SCOPED_TRACE(d);
        const InvariantDivisor divisor(d);
        EXPECT_EQ(d, divisor.Divisor());
        // Both sides of every multiple near either end, and a spread between.
        std::vector<uint32_t> dividends = {0u, 1u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u};
        const uint64_t top = 0xFFFFFFFFu / d;
        for (uint64_t k = 0; k < 64 && k <= top; ++k) {
            for (const uint64_t m : {uint64_t(k * d), uint64_t((top - k) * d)})
                for (const int64_t step : {-1, 0, 1}) {
                    const int64_t n = int64_t(m) + step;
                    if (n >= 0 && n <= 0xFFFFFFFFll)
                        dividends.push_back(uint32_t(n));
                }
        }
        uint32_t x = 12345u;
        for (int i = 0; i < 20000; ++i) {
            x = x * 1664525u + 1013904223u;
            dividends.push_back(x);
        }
        for (const uint32_t n : dividends)
            ASSERT_EQ(n / d, divisor.Divide(n)) << n;
    }
}

TEST(InvariantDivision, DividendsUpToABlendsLargestProduct) {
    // Sixteen-bit channels times weights of at most 2^15 each.
    const InvariantDivisor divisor(65535u);
    for (uint64_t n = 0; n <= (uint64_t(1) << 31); n += 4093)
        ASSERT_EQ(uint32_t(n) / 65535u, divisor.Divide(uint32_t(n))) << n;
}

} // namespace
