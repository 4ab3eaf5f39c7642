// One ray burst drawn by both engine builds: the 16-bit frame matches the
// 8-bit one within the depth conversion.
#include "DepthCompare.h"
#include "RaysDepthDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace depthtest;

TEST(RayBurstDepths, TheSixteenBitBurstMatchesTheEightBitOne) {
    const RaysScene cases[] = {
        {8, 0, false, false, 0, false}, // tapers, radial gradients
        {6, 3, true, false, 3, false},  // lines, centre gradients, glow
        {5, 2, false, false, 1, true},  // diamonds, contour gradients, angular splits
        {12, 0, false, true, 0, false}, // the focus matte alone, with its falloff
    };
    for (const RaysScene& s : cases) {
        const Pixels p8 = RaysIn8Bits(s), p16 = RaysIn16Bits(s);
        ASSERT_EQ(p8.size(), p16.size());
        int drawn = 0;
        for (const auto& p : p8)
            drawn += p[0] != 0;
        int changed = 0;
        const double worst = WorstDifference(p8, p16, changed);
        EXPECT_GT(drawn, 200) << s.count;
        // Coverage, gradient and colour scaling each round to half an 8-bit
        // step, and each channel is stored to one; every overlapping split
        // copy screened on top adds its own rounding.
        EXPECT_LE(worst, s.angularSplits ? 4.0 : 3.0) << s.count << " " << s.shape;
    }
}

} // namespace
