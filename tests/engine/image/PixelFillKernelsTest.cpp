// The long-run fill against the plain loop: odd counts on both sides of the
// string-store threshold, starts off every alignment, both pixel sizes, and
// nothing written past the run.
#include "image/PixelFillKernels.h"

#include "foundation/PixTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zkt;

namespace {

template <class P> void CheckFill(const P& colour, const P& background) {
    for (const size_t n : {size_t(1), size_t(7), size_t(511), size_t(513), size_t(4099)}) {
        for (size_t start = 0; start < 5; ++start) {
            std::vector<P> mine(n + 9, background), theirs(n + 9, background);
            pixelfill::FillLong(mine.data() + start, colour, n);
            pixelfill::FillLoop(theirs.data() + start, colour, n);
            ASSERT_EQ(0, std::memcmp(mine.data(), theirs.data(), mine.size() * sizeof(P)))
                << n << " from " << start;
        }
    }
}

TEST(PixelFillKernels, LongRunsEqualThePlainLoop) {
    CheckFill(Pix32(0x12, 0x34, 0x56, 0x78), Pix32(1, 2, 3, 4));
    CheckFill(Pix64(0x1234, 0x5678, 0x7FFF, 0x8000), Pix64(1, 2, 3, 4));
}

} // namespace
