// Every particle shape drawn by both engine builds: the 16-bit frame
// matches the 8-bit one within the depth conversion.
#include "DepthCompare.h"
#include "ParticleShapeDepth.h"

#include <gtest/gtest.h>

namespace {

using namespace depthtest;

TEST(ParticleShapeDepths, TheSixteenBitShapesMatchTheEightBitOnes) {
    const std::array<unsigned char, 4> clear{0, 0, 0, 0}, grey{255, 90, 100, 110};
    const std::array<unsigned char, 4> orange{255, 250, 140, 20}, faint{150, 40, 220, 130};
    for (int shape = -1; shape <= 10; ++shape)
        for (bool mixed : {false, true}) {
            const ParticleShapeCase c{shape,
                                      mixed,
                                      0.4f,
                                      16.3f,
                                      15.6f,
                                      0.2f,
                                      mixed ? faint : orange,
                                      mixed ? grey : clear};
            const Pixels p8 = ParticleShapeIn8Bits(c), p16 = ParticleShapeIn16Bits(c);
            ASSERT_EQ(p8.size(), p16.size());
            int changed = 0;
            const double worst = WorstDifference(p8, p16, changed);
            EXPECT_GT(changed, 4) << shape << " " << mixed;
            // The coverage (or the resampled frame) and the blend over the
            // destination each round to half an 8-bit step, and each channel
            // is stored to one. The trail lines and the sparkle arms carry an
            // 8-bit coverage through further truncating products (fade,
            // edge, alpha), each a step short at most.
            const bool chained = (shape >= 1 && shape <= 3) || shape == 8 || shape == 10;
            EXPECT_LE(worst, chained ? 6.5 : 2.5) << shape << " " << mixed;
        }
}

} // namespace
