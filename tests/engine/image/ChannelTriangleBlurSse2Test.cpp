// The SSE2 tile transpose of the triangle blur's scatter against the
// value-by-value copy.
#include "image/ChannelTriangleBlurSse2.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

#if defined(__SSE2__)

// Transposes 4 x 4 tiles taken from each possible start in lines of 7 values, so the source is not
// tied to a multiple of four.
TEST(ChannelTriangleBlurSse2, TransposeTile4EqualsTheCopy) {
    const SInt32 stride = 7;
    std::vector<SInt32> lines(4 * stride);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = SInt32(i * 2654435761u); // distinct, both signs
    for (SInt32 x = 0; x + 4 <= stride; ++x) {
        // Each row has one spare place on either side of its four outputs, and both must remain 0.
        SInt32 rows[4][6] = {};
        sse2::TransposeTile4(lines.data() + x, stride, rows[0] + 1, rows[1] + 1, rows[2] + 1,
                             rows[3] + 1);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(0, rows[j][0]);
            EXPECT_EQ(0, rows[j][5]);
            // Output row j gathers column x + j of the four lines.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(lines[size_t(k) * stride + x + j], rows[j][k + 1]) << x << j << k;
        }
    }
}

#else
TEST(ChannelTriangleBlurSse2, NotBuilt) {
    GTEST_SKIP() << "no SSE2";
}
#endif

} // namespace
