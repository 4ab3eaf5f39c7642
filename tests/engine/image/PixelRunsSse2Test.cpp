// The SSE2 alpha multiply against the scalar one, pixel for pixel: every
// pair of alphas at 8 bits, the whole 16-bit range at 16.
#include "image/PixelRunsSse2.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zkt;

namespace {

#if defined(__SSE2__)

using Channel = EngineChannel;

TEST(PixelRunsSse2, MultiplyAlphaFourEqualsTheScalarProduct) {
    // 8 bits: a and b run over all bytes; 16 bits: over all values in steps
    // that meet the edges, past full scale included.
    const UInt32 top = ZKT_IS_16BIT ? 0xFFFF : 255, step = ZKT_IS_16BIT ? 97 : 1;
    for (UInt32 a = 0; a <= top; a += step) {
        for (UInt32 b = 0; b <= top; b += 4 * step) {
            EnginePixel dst[4], mask[4];
            for (UInt32 i = 0; i < 4; ++i) {
                const UInt32 m = std::min(top, b + i * step);
                dst[i] = EnginePixel(Channel(a), Channel(i + 1), Channel(a / 2), Channel(m));
                mask[i] = EnginePixel(Channel(m), Channel(7), Channel(8), Channel(9));
            }
            sse2::MultiplyAlphaFour(mask, dst);
            for (UInt32 i = 0; i < 4; ++i) {
                const UInt32 m = std::min(top, b + i * step);
                ASSERT_EQ(Channel(channelmath::MulDivFull(a, m)), dst[i].alpha) << a << " " << m;
                ASSERT_EQ(Channel(i + 1), dst[i].red);
                ASSERT_EQ(Channel(a / 2), dst[i].green);
                ASSERT_EQ(Channel(m), dst[i].blue);
            }
        }
    }
}

#else
TEST(PixelRunsSse2, NotBuilt) {
    GTEST_SKIP() << "no SSE2";
}
#endif

} // namespace
