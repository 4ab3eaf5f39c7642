// The jitter controls' run-time names and the shape popup's decoding.
#include "time/common/JitterNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks how a shape popup choice becomes jitter settings and how the settings and jitter index
// become control names. DecodeJitterShape writes only the fields its choice concerns, and
// BuildJitterTimingName reads the noise fields of the same settings to pick its wording. The name
// builders write into a buffer of kJitterNameSize supplied by the caller.
ZKT_BEGIN_NAMESPACE

namespace {

TEST(JitterShape, ChoicesDecodeToWaveformOrNoise) {
    struct Case {
        long choice;
        bool useNoise;
        int noiseKind; // -1: left as it was
        int waveform;  // -1: left as it was
    };
    // Choices 1 to 4 select noise kind choice - 1. From 7 on the waveform is choice - 7, so 23
    // gives 16 and 45 gives 38. Choice 6 is only a separator, yet it decodes like the constant
    // shape before it.
    const Case cases[] = {
        {1, true, 0, -1},    {2, true, 1, -1},    {3, true, 2, -1},    {4, true, 3, -1},
        {5, false, -1, '.'}, {6, false, -1, '.'}, // "Constant", and the separator after it
        {7, false, -1, 0},   {8, false, -1, 1},   {23, false, -1, 16}, {34, false, -1, 27},
        {45, false, -1, 38}, // "Pulse"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        JitterSettings s;
        // 99 is not an expected result in any case, so finding it afterwards proves that the field
        // was left untouched.
        s.noiseKind = 99;
        s.waveform = 99;
        DecodeJitterShape(c.choice, &s);
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(c.useNoise, s.useNoise);
        EXPECT_EQ(c.noiseKind < 0 ? 99 : c.noiseKind, s.noiseKind);
        EXPECT_EQ(c.waveform < 0 ? 99 : c.waveform, s.waveform);
    }
    // "Off" only switches the jitter off.
    JitterSettings s;
    // Filled with values that a reset would change, to show that choice 0 clears the enabled flag
    // and keeps the previous shape.
    s.enabled = true;
    s.useNoise = true;
    s.noiseKind = 2;
    s.waveform = 9;
    DecodeJitterShape(0, &s);
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.useNoise);
    EXPECT_EQ(2, s.noiseKind);
    EXPECT_EQ(9, s.waveform);
}

TEST(JitterNames, BuildersWriteNumberAndRole) {
    char name[kJitterNameSize];
    // Filling the buffer first means that a builder that forgot the terminator would leave
    // trailing x characters and fail the comparison.
    std::memset(name, 'x', sizeof name);
    // Indices count from 0 while names count from 1, for the jitter as well as for its amounts and
    // destinations: (0, 1) reads "Jitter 1 Amount 2".
    BuildJitterMasterName(0, name);
    EXPECT_STREQ("Jitter 1 Master", name);
    BuildJitterOffsetName(1, name);
    EXPECT_STREQ("Jitter 2 Offset", name);
    BuildJitterRandomSeedName(0, name);
    EXPECT_STREQ("Jitter 1 Random Seed", name);
    BuildJitterAmountName(0, 1, name);
    EXPECT_STREQ("Jitter 1 Amount 2", name);
    MakeJitterStartName(1, name);
    EXPECT_STREQ("Jitter 2 Start", name);
    MakeJitterEndName(0, name);
    EXPECT_STREQ("Jitter 1 End", name);
    MakeJitterModeName(0, name);
    EXPECT_STREQ("Jitter 1 Mode", name);
    // The longest name fits a host parameter name with its terminator.
    BuildJitterDestinationName(1, 1, name);
    EXPECT_STREQ("Jitter 2 Destination 2", name);
    // 22 characters and the terminator take 23 bytes, which kJitterNameSize must hold.
    EXPECT_EQ(22u, std::strlen(name));
}

TEST(JitterNames, TimingNameFollowsTheShape) {
    struct Case {
        bool useNoise;
        UInt8 noiseKind;
        const char* name;
    };
    // Noise kinds go in pairs: 0 and 1 share one word, 2 and 3 another. Kind 4 has no word, so the
    // name stops after the number. Without noise the control is a frequency.
    const Case cases[] = {{true, 0, "Jitter 2 Separation"},
                          {true, 1, "Jitter 2 Separation"},
                          {true, 2, "Jitter 2 Smoothness"},
                          {true, 3, "Jitter 2 Smoothness"},
                          {true, 4, "Jitter 2"},
                          {false, 0, "Jitter 2 Frequency"}};
    for (const Case& c : cases) {
        JitterSettings s;
        s.useNoise = c.useNoise;
        s.noiseKind = c.noiseKind;
        char name[kJitterNameSize];
        BuildJitterTimingName(1, name, &s);
        EXPECT_STREQ(c.name, name);
    }
}

} // namespace

ZKT_END_NAMESPACE
