// Z-Blur's blur amount: the depth of each "Z Channel" item, the edges of
// the default in-focus zone, inversion, and the gamma with its linear
// window 0.999 .. 1.001.
#include "ZBlurAmount.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace zkt::ZBlurNS;

namespace {

constexpr SInt32 kFocal = 32768; // "Focal Point" 50
constexpr SInt32 kDof = 13107;   // "Depth of Field" 20

SInt32 Amount(UInt8 z, bool invert = false, SInt32 focal16 = kFocal, SInt32 dof16 = kDof,
              float gamma = 1.0f) {
    const Pix32 grey(255, z, z, z);
    return GetBlurAmount(&grey, kZLuminance, invert, focal16, dof16, gamma);
}

TEST(ZBlurAmount, EachChannelItemGivesItsDepth) {
    // With the focal point and the depth of field at 0 the amount is the
    // depth times 257.
    const Pix32 p(30, 200, 100, 50);
    const SInt32 depths[] = {30, 200, 100, 50, (77 * 200 + 150 * 100 + 29 * 50) >> 8, 125, 200};
    for (SInt32 channel = 0; channel < 7; ++channel)
        EXPECT_EQ(depths[channel] * 257, GetBlurAmount(&p, channel, false, 0, 0, 1.0f)) << channel;
}

TEST(ZBlurAmount, TheDefaultZoneAndItsEdges) {
    EXPECT_EQ(19661, Amount(0));
    EXPECT_EQ(19660, Amount(255));
    EXPECT_EQ(129, Amount(76));
    EXPECT_EQ(0, Amount(77));
    EXPECT_EQ(0, Amount(128));
    EXPECT_EQ(0, Amount(178));
    EXPECT_EQ(128, Amount(179));
    // Depth of field 0: only the focal depth itself is sharp.
    EXPECT_EQ(0, Amount(0, false, 0, 0));
    EXPECT_EQ(257, Amount(1, false, 0, 0));
}

TEST(ZBlurAmount, InvertingTurnsTheScaleOver) {
    EXPECT_EQ(65536, Amount(0, true, 0, 0));
    EXPECT_EQ(1, Amount(255, true, 0, 0));
    EXPECT_EQ(65535, Amount(255, false, 0, 0));
}

TEST(ZBlurAmount, GammaShapesOutsideItsLinearWindow) {
    // z 0 half a scale from the focal point: 32768.
    EXPECT_EQ(16384, Amount(0, false, kFocal, 0, 2.0f));
    EXPECT_EQ(46341, Amount(0, false, kFocal, 0, 0.5f)); // sqrt(0.5) x 65536, rounded
    for (float linear : {0.999f, 1.0f, 1.001f})
        EXPECT_EQ(32768, Amount(0, false, kFocal, 0, linear)) << linear;
    // Just outside the window the power applies: 0.5^0.998 x 65536.
    EXPECT_EQ(32813, Amount(0, false, kFocal, 0, 0.998f));
    EXPECT_EQ(0, Amount(128, false, kFocal, kDof, 3.0f));
    // Gamma 5 rounds the smallest amounts to 0: (129 / 65536)^5 is nothing.
    EXPECT_EQ(0, Amount(76, false, kFocal, kDof, 5.0f));
}

} // namespace
