// The velocity remap's time mapping: the trapezoid integral of the speed,
// the source position with field time, the base frame, fraction and weight
// around it, the Boost settings.
#include "VelocityMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zkt::VelocityRemapFilterNS;

// Each step takes the mean of the speed at its two ends, in units where 100 held for one frame
// moves the source one frame. A count of zero or below must return 0 without reading the speed at
// all.
TEST(VelocityMapping, TrapezoidIntegralReadsBothEndsOfEveryStep) {
    long reads = 0;
    auto constant = [&](long) {
        ++reads;
        return 100.0f;
    };
    EXPECT_EQ(0.0f, IntegrateOverFrames(constant, 0));
    EXPECT_EQ(0.0f, IntegrateOverFrames(constant, -5));
    EXPECT_EQ(0, reads);
    EXPECT_FLOAT_EQ(700.0f, IntegrateOverFrames(constant, 7));
    // Seven steps of two reads each: a frame shared by two steps is read again, not carried over.
    EXPECT_EQ(14, reads);
    // From 0 at frame 0 to 100 at frame 1: half a frame, not 0 or 1.
    auto ramp = [](long j) { return j >= 1 ? 100.0f : 0.0f; };
    EXPECT_FLOAT_EQ(0.5f, SourcePosition(0, 1.0, IntegrateOverFrames(ramp, 1)));
    EXPECT_FLOAT_EQ(1.5f, SourcePosition(0, 1.0, IntegrateOverFrames(ramp, 2)));
}

// The integral is added after the doubling: 10 * 2 + 400 / 100 is 24, not 28.
TEST(VelocityMapping, FieldTimeDoublesTheStartOnly) {
    EXPECT_FLOAT_EQ(10.0f, SourcePosition(10, 1.0, 0));
    EXPECT_FLOAT_EQ(20.0f, SourcePosition(10, 2.0, 0));
    EXPECT_FLOAT_EQ(24.0f, SourcePosition(10, 2.0, 400));
    EXPECT_TRUE(IsFieldTime(200, 100, false));
    // The ratio may miss 2 by a little: 2.005 still counts, 2.011 does not. The third argument
    // forces a yes at ratio 1, and a zero second argument gives no.
    EXPECT_TRUE(IsFieldTime(2005, 1000, false));
    EXPECT_FALSE(IsFieldTime(2011, 1000, false));
    EXPECT_FALSE(IsFieldTime(100, 100, false));
    EXPECT_TRUE(IsFieldTime(100, 100, true));
    EXPECT_FALSE(IsFieldTime(200, 0, false));
}

TEST(VelocityMapping, BaseFrameFractionAndWeight) {
    const struct {
        float position;
        SInt32 base;
        float fraction;
        SInt32 weight16, weight8;
    } kCases[] = {
        {7.0f, 7, 0.0f, 0, 0},
        {1.5f, 1, 0.5f, 16384, 128},
        {0.25f, 0, 0.25f, 8192, 64},
        {-0.25f, -1, 0.75f, 24576, 192},
        {-2.5f, -3, 0.5f, 16384, 128},
        {-2.0f, -2, 0.0f, 0, 0},
        {0.999999f, 0, 0.999999f, 32767, 255},
    };
    // The base is the floor, so -0.25 gives base -1 and fraction 0.75. The weight is the fraction
    // times 32768 or 256, cut off and not rounded: 0.999999 stays at 32767 or 255, below full
    // weight.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.position);
        const BlendPoint p = BlendAt(c.position);
        EXPECT_EQ(c.base, p.base);
        EXPECT_FLOAT_EQ(c.fraction, p.fraction);
        EXPECT_EQ(ZKT_IS_16BIT ? c.weight16 : c.weight8, p.weight);
    }
}

TEST(VelocityMapping, BoostTypesAndSettings) {
    const UInt8 kTypes[] = {4, 4, 4, 0, 1, 2, 3, 4, 4};
    for (UInt8 choice = 0; choice < 9; ++choice)
        EXPECT_EQ(kTypes[choice], BoostTypeForBlendMode(choice)) << int(choice);
    // Twice the weight less full scale: 2 * 8192 - 32768 is -16384, and 2 * 64 - 256 is -128.
    EXPECT_EQ(ZKT_IS_16BIT ? -16384 : -128, BoostPosition(BlendAt(0.25f).weight));
    EXPECT_EQ(0, BoostPosition(BlendAt(0.5f).weight));
    const zkt::BoostDataBlock d = BoostSettingsFor(BlendAt(0.25f).weight, 6, 20, 100, 100);
    // On the engine's 0..256 scale in both builds.
    EXPECT_EQ(-128, d.fMixBack);
    EXPECT_EQ(zkt::eBoostModeBias, d.fBoostMode);
    EXPECT_FLOAT_EQ(0.2f, d.fExponent);
    EXPECT_EQ(255, d.fOffset);
    EXPECT_EQ(20, d.fBiasMinWeight);
    EXPECT_EQ(256, d.fBoostMix);
    EXPECT_EQ(zkt::eBoostModeExponential, BoostSettingsFor(0, 3, 0, 0, 0).fBoostMode);
    // Weight 0 lands on the low end of the scale.
    EXPECT_EQ(-256, BoostSettingsFor(0, 3, 0, 0, 0).fMixBack);
}

} // namespace
