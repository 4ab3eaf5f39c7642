#include "foundation/Premultiply.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr int kFull = kEngineChannelMax;

// Every pair (8-bit) or a lattice of pairs (16-bit) against c * a / full
// rounded half up and v * full / a truncated.
TEST(Premultiply, RoundsAndDividesBackAtFullScale) {
    const int step = kFull > 255 ? 97 : 1;
    for (int a = 0; a <= kFull; a += (a + step > kFull && a != kFull) ? kFull - a : step)
        for (int c = 0; c <= kFull; c += (c + step > kFull && c != kFull) ? kFull - c : step) {
            const double exact = double(c) * a / kFull;
            ASSERT_EQ(UInt32(std::floor(exact + 0.5)), PremultiplyChannel(c, a)) << c << " " << a;
            if (c <= a) {
                ASSERT_EQ(a == 0 ? 0u : UInt32(int64_t(c) * kFull / a), UnPremultiplyChannel(c, a))
                    << c << " " << a;
            }
        }
}

#if !ZKT_IS_16BIT
TEST(Premultiply, TableEntries) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(0, gUnPremultiplyTable.entries[v << 8]);
        for (int a = v > 0 ? v : 1; a < 256; ++a)
            ASSERT_EQ((v * 255) / a, gUnPremultiplyTable.entries[(v << 8) | a]) << v << " " << a;
    }
}
#endif

} // namespace
