// Distortion pins: their declarations, what is read for a frame, and the
// falloff map of active pins.
#include "render/distortions/DistortionPins.h"

#include "StoredKeyFrame.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "params/ParamDescription.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

TEST(InitPinParameters, DeclaresWhatIsMissingAndKeepsTheEffectsOwn) {
    ParamDescription d;
    // An effect may declare a pin parameter before the call, and its own range and default must
    // survive. The values differ from those checked for the second strength below, so an overwrite
    // would show.
    d[0x64000A] = ParamDescriptor(-9.0f, 9.0f, 3.0f, 0, 0);
    InitPinParameters(d);
    EXPECT_EQ(9.0f, d[0x64000A].GetMaxValue());
    EXPECT_EQ(3.0f, d[0x64000A].GetDefaultValue().GetFloat());

    const ParamDescriptor& pin = d[0x801];
    EXPECT_EQ(18, pin.GetParameterType());
    EXPECT_EQ(1, pin.GetAnimatable());
    EXPECT_EQ(2, pin.GetPrecision());
    EXPECT_EQ(23, d[0x640001].GetParameterType());
    EXPECT_EQ(24, d[0x640003].GetParameterType());
    EXPECT_EQ(25, d[0x640002].GetParameterType());
    EXPECT_EQ(0, d[0x640001].GetAnimatable());
    const ParamDescriptor& width = d[0x127];
    EXPECT_EQ(1.0f, width.GetMinValue());
    EXPECT_EQ(50.0f, width.GetDefaultValue().GetFloat());
    // This strength was not declared beforehand, so it shows the standard declaration. Its slider
    // starts at -1 while values down to -2 are accepted.
    const ParamDescriptor& strength2 = d[0x64000B];
    EXPECT_EQ(-2.0f, strength2.GetMinValue());
    EXPECT_EQ(-1.0f, strength2.GetMinSliderValue());
    EXPECT_EQ(1.0f, strength2.GetDefaultValue().GetFloat());
    // Ranges start at 0: pins are off until a range is set.
    EXPECT_EQ(0.0f, d[0x640004].GetDefaultValue().GetFloat());
    EXPECT_EQ(10000.0f, d[0x640005].GetMaxValue());
    EXPECT_EQ(25.0f, d[0x131].GetDefaultValue().GetFloat());
    EXPECT_EQ(2, d[0x640006].GetParameterType());
    EXPECT_EQ(3, d[0x640009].GetParameterType());
    EXPECT_EQ(0.25f, d[0x640007].GetDefaultValue().GetFloat());
    EXPECT_EQ(0.75f, d[0x640008].GetDefaultValue().GetFloat());
}

// Positions are fractions of the image, with the pins at a quarter and three quarters of the
// width, halfway down. Ranges and centres are percentages; 300 and 305 are the centres of pins 1
// and 2, at 50 and 100 percent.
StoredKeyFrame TwoPins(float strength1, float range1, float strength2, float range2) {
    StoredKeyFrame k;
    k.fValues[0x640006] = ParameterValue(0.25f);
    k.fValues[0x640007] = ParameterValue(0.5f);
    k.fValues[0x64000A] = ParameterValue(strength1);
    k.fValues[0x640004] = ParameterValue(range1);
    k.fValues[300] = ParameterValue(50.0f);
    k.fValues[0x640008] = ParameterValue(0.75f);
    k.fValues[0x640009] = ParameterValue(0.5f);
    k.fValues[0x64000B] = ParameterValue(strength2);
    k.fValues[0x640005] = ParameterValue(range2);
    k.fValues[305] = ParameterValue(100.0f);
    return k;
}

TEST(DistortionPins, ReadsPositionsStrengthRangeAndCentre) {
    StoredKeyFrame k = TwoPins(0.5f, 10.0f, -1.0f, 20.0f);
    PixWorld image(80, 40);
    DistortionPins pins;
    pins.count = 2;
    pins.ReadPins(&k, image);
    // 0.25 * 80 and 0.5 * 40 both give 20. Strength is scaled by 16, so 0.5 becomes 8, and a range
    // of 10 percent of the 80 pixel width is 8 pixels.
    EXPECT_EQ(20.0f, pins.pins[0].position.x);
    EXPECT_EQ(20.0f, pins.pins[0].position.y);
    EXPECT_EQ(8.0f, pins.pins[0].strength);
    EXPECT_EQ(8.0f, pins.pins[0].range);
    EXPECT_EQ(0.5f, pins.pins[0].centre);
    EXPECT_EQ(60.0f, pins.pins[1].position.x);
    EXPECT_EQ(-16.0f, pins.pins[1].strength);
    EXPECT_EQ(16.0f, pins.pins[1].range);
    EXPECT_EQ(1.0f, pins.pins[1].centre);
}

TEST(DistortionPins, ActiveOnlyWithStrengthAndRange) {
    const struct {
        float s1, r1, s2, r2;
        // Strength and range must both be set on the same pin: in the third case each pin has just
        // one of them. A negative strength counts, and so does NaN, because it does not compare
        // equal to zero.
        bool active;
    } cases[] = {{0, 10, 0, 10, false}, {1, 0, 1, 0, false}, {0, 10, 1, 0, false},
                 {1, 10, 0, 0, true},   {0, 0, -1, 5, true}, {NAN, 5, 0, 0, true}};
    PixWorld image(40, 40);
    for (const auto& c : cases) {
        StoredKeyFrame k = TwoPins(c.s1, c.r1, c.s2, c.r2);
        DistortionPins pins;
        pins.count = 2;
        pins.ReadPins(&k, image);
        EXPECT_EQ(c.active, pins.HasActivePin()) << c.s1 << " " << c.r1 << " " << c.s2;
        // Only the pins in use count.
        pins.count = 1;
        // With one pin in use, the case that is active through pin 2 alone becomes inactive.
        EXPECT_EQ(c.active && c.s1 != 0 && c.r1 != 0, pins.HasActivePin());
    }
}

TEST(DistortionPins, FalloffMapHoldsAndOverlapsAtFullStrength) {
    PixWorld image(40, 20);
    // Pin 2 reaches over pin 1's centre; both at full strength.
    StoredKeyFrame k = TwoPins(1.0f, 60.0f, 1.0f, 80.0f);
    DistortionPins pins;
    pins.count = 2;
    pins.ReadPins(&k, image);
    // Sizes are given as rows then columns, one more each than the image's 20 by 40 pixels.
    ProcessMap map(21, 41, false, false, kProcessMapChannel);
    pins.AddFalloffsToMap(&map);
    // Inside both cores (centre 0.5 of 24 px and 0.99 of 32 px).
    EXPECT_EQ(4096, map.MapValue(10, 10));
    // Column 10 is 20 pixels from pin 2, inside its held core of about 31.7 pixels, so both pins
    // are at full strength there. The sum must stop at 4096 and not reach 8192.
    EXPECT_EQ(4096, map.MapValue(10, 30));
    for (SInt32 c = 0; c <= 40; ++c)
        EXPECT_LE(map.MapValue(10, c), 4096) << c;

    // A pin without a range adds nothing.
    StoredKeyFrame none = TwoPins(1.0f, 0.0f, 0.0f, 50.0f);
    // Reading again replaces the values of the earlier key frame. Pin 1 now lacks a range and pin
    // 2 a strength, so no line may be marked as used.
    pins.ReadPins(&none, image);
    ProcessMap empty(21, 41, false, false, kProcessMapChannel);
    pins.AddFalloffsToMap(&empty);
    for (SInt32 r = 0; r <= 20; ++r)
        EXPECT_FALSE(empty.GetLineUsed(r)) << r;
}

TEST(DistortionPins, HalfStrengthRampsToTheRange) {
    PixWorld image(100, 10);
    StoredKeyFrame k = TwoPins(0.5f, 40.0f, 0.0f, 0.0f);
    DistortionPins pins;
    pins.count = 2;
    pins.ReadPins(&k, image);
    ProcessMap map(11, 101, false, false, kProcessMapChannel);
    pins.AddFalloffsToMap(&map);
    // Pin 1 at (25, 5), range 40 px, half of it held at 2048.
    EXPECT_EQ(2048, map.MapValue(5, 25));
    // The held part ends 20 pixels from the pin, and this column is 19 away.
    EXPECT_EQ(2048, map.MapValue(5, 44));
    // 30 pixels away is halfway down the ramp from 20 to 40, so about half of 2048 is left. Column
    // 66, at 41 pixels, is already out of range.
    EXPECT_NEAR(1024, map.MapValue(5, 55), 40);
    EXPECT_EQ(0, map.MapValue(5, 66));
}

} // namespace
