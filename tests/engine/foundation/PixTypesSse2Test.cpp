// The SSE2 depth conversions against Channel8To16 and Channel16To8, for
// every channel value.
#include "foundation/PixTypesSse2.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

#if defined(__SSE2__)

// Sixteen values are converted per call, so 16 calls cover all bytes. The scalar function supplies
// the expected results.
TEST(PixTypesSse2, WidenEveryByte) {
    for (int first = 0; first < 256; first += 16) {
        UInt8 in[16];
        UInt16 out[16];
        for (int i = 0; i < 16; ++i)
            in[i] = UInt8(first + i);
        sse2::WidenChannels16(in, out);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(Channel8To16(in[i]), out[i]) << int(in[i]);
    }
}

TEST(PixTypesSse2, NarrowEverySixteenBitValue) {
    // The counter is 32 bits wide because it must reach 0x10000 to end the loop; a 16-bit one
    // would wrap to 0.
    for (UInt32 first = 0; first < 0x10000; first += 16) {
        UInt16 in[16];
        UInt8 out[16];
        for (UInt32 i = 0; i < 16; ++i)
            in[i] = UInt16(first + i);
        sse2::NarrowChannels16(in, out);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(Channel16To8(in[i]), out[i]) << in[i];
    }
}

#else
// Without SSE2 the suite still reports a test, marked as skipped.
TEST(PixTypesSse2, NotBuilt) {
    GTEST_SKIP() << "no SSE2";
}
#endif

} // namespace
