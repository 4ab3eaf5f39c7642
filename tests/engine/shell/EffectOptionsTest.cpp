/*
 * Checks a store of values by option ID, in which an ID that is not set, or was reset, counts as
 * unused and reads 0, and both setters write the same entry.
 */
#include "EffectOptions.h"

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
    // On a clash the argument's value wins: ID 2 goes from 20 to 22, ID 1 is added and ID 3 stays.
    into.MergeOptions(from);
    EXPECT_EQ(3u, into.GetOptionsMap().size());
    EXPECT_EQ(11u, into.GetOption(1));
    EXPECT_EQ(22u, into.GetOption(2));
    EXPECT_EQ(30u, into.GetOption(3));
}
