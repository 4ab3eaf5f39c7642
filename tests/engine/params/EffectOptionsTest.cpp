/*
 * Sets, merges, resets and copies options keyed by ID and checks what reads answer. A stored value
 * comes first; an ID without one gets the default from the parameter dictionary the object is
 * bound to, or 0 if that does not describe it. The filter ID current at construction picks the
 * dictionary, so pushes and pops around a declaration decide which defaults it sees.
 */
#include "params/EffectOptions.h"

#include <gtest/gtest.h>

using zkt::EffectOptions;
using zkt::ParameterValue;

TEST(EffectOptions, SetResetAndUnsetAnswers) {
    EffectOptions options;
    const uint32_t id = 0x7FFF0123; // never described
    EXPECT_FALSE(options.GetOptionUsed(id));
    EXPECT_EQ(0, options.GetOptionValue(id).GetLong());

    options.SetOption(id, 3);
    EXPECT_TRUE(options.GetOptionUsed(id));
    EXPECT_EQ(3u, options.GetOption(id));
    options.SetOptionValue(id, ParameterValue(7));
    EXPECT_EQ(7u, options.GetOption(id));

    options.ResetOption(id);
    EXPECT_FALSE(options.GetOptionUsed(id));
    EXPECT_EQ(0u, options.GetOption(id));
}

TEST(EffectOptions, MergeKeepsOwnEntriesAndTakesOthers) {
    EffectOptions into, from;
    into.SetOption(2, 20);
    into.SetOption(3, 30);
    from.SetOption(1, 11);
    from.SetOption(2, 22);
    into.MergeOptions(from);
    // ID 2 is in both sets, so 2 + 2 entries make 3, and the incoming 22 replaces 20.
    EXPECT_EQ(3u, into.GetOptionsMap().size());
    EXPECT_EQ(11u, into.GetOption(1));
    EXPECT_EQ(22u, into.GetOption(2));
    EXPECT_EQ(30u, into.GetOption(3));
}

TEST(EffectOptions, UnsetOptionsAnswerTheirDictionaryDefaults) {
    EffectOptions options;
    EXPECT_EQ(100.0f, options.GetParam(3));            // Opacity
    EXPECT_EQ(0.5f, options.GetParam(0x2004));         // folded to 4
    EXPECT_EQ(2u, options.GetOption(2054));            // an integer default
    EXPECT_EQ(0u, options.GetOption(997 * 65536 + 1)); // the image alpha option
    // The reads above store nothing, so answering a default does not mark the option as used.
    EXPECT_FALSE(options.GetOptionUsed(3));
    options.SetParam(3, 40.0f);
    EXPECT_EQ(40.0f, options.GetParam(3));
    options.ResetOptions();
    EXPECT_EQ(100.0f, options.GetParam(3));
}

TEST(EffectOptions, CopiesBindToTheEffectCurrentWhenCopied) {
    const uint32_t ownID = 113 * 65536 + 7;
    // Has to come before mine is declared, since its constructor takes the binding.
    zkt::PushFilterIDforParameters(0x5A4B0010);
    EffectOptions mine;
    mine.GetOwner().GetParamInfo()[ownID] = zkt::ParamDescriptor(9u);
    mine.SetOption(1, 5);
    zkt::PopFilterIDforParameters();

    EXPECT_EQ(9u, mine.GetOption(ownID)); // binding kept after the pop
    EffectOptions copy(mine);             // bound to dictionary 0
    EXPECT_EQ(5u, copy.GetOption(1));
    // The stored value came along, but dictionary 0 does not describe ownID, so this read falls to
    // 0.
    EXPECT_EQ(0u, copy.GetOption(ownID));
    EffectOptions assigned;
    assigned = mine;
    EXPECT_EQ(5u, assigned.GetOption(1));
    EXPECT_EQ(0u, assigned.GetOption(ownID));
}

TEST(EffectOptions, ColoursAreStoredAsTheirEightBitBytes) {
    EffectOptions options;
    // 59 defaults to alpha 0, red 60, green 80, blue 160.
    zkt::Pix32 d = options.GetParamPix32(59);
    EXPECT_EQ(0, d.alpha);
    EXPECT_EQ(60, d.red);
    EXPECT_EQ(160, d.blue);

    options.SetParamPix32(59, zkt::Pix32(255, 1, 2, 3));
    // Alpha is the lowest byte: 255, 1, 2, 3 read as a little-endian integer.
    EXPECT_EQ(0x030201FFu, options.GetOption(59));
#if ZKT_IS_16BIT
    // 16 to 8 bits is v >> 7, full scale and above give 255.
    options.SetParamColor(60, zkt::Pix64(0x8000, 0x7FFF, 0x80, 0x7F));
    EXPECT_EQ(0x0001FFFFu, options.GetOption(60)); // alpha 255, red 255, green 1, blue 0
    zkt::Pix64 back = options.GetParamColor(60);
    // 255 * 257 >> 1 alone would give 0x7FFF, so 255 has to be mapped to full scale separately.
    EXPECT_EQ(0x8000, back.alpha);
    EXPECT_EQ(0x8000, back.red);
    EXPECT_EQ(128, back.green); // 1 * 257 >> 1
    EXPECT_EQ(0, back.blue);
#else
    options.SetParamColor(60, zkt::Pix32(9, 8, 7, 6));
    EXPECT_EQ(0x06070809u, options.GetOption(60));
#endif
}
