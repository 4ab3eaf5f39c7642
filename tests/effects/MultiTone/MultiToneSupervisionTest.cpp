// MultiTone Mix's enable rules seen from the host: a tone's colour is live
// only while the tone uses its colour, the source 1 and source 3 levels
// only while their tone is on; names never change.
#include "SupervisedEffect.h"

namespace {

enum Row {
    kBlackColour = 3,
    kColour1 = 5,
    kMidColour = 7,
    kColour3 = 9,
    kWhiteColour = 11,
    kLevel1 = 12,
    kMidLevel = 13,
    kLevel3 = 14
};

TEST(MultiToneSupervision, EachToneKindDecidesItsColourAndLevel) {
    SupervisedEffect e("ZKT MultiTone");
    const std::initializer_list<int> rows = {kBlackColour, kColour1, kMidColour, kColour3,
                                             kWhiteColour, kLevel1,  kMidLevel,  kLevel3};
    // Defaults: the midpoint is Layer 1, so its colour is unused.
    e.Set("Input Channel=Red");
    EXPECT_EQ("++-+++++", e.Live(rows));
    e.Set("Source 1=Off");
    EXPECT_EQ("+--++-++", e.Live(rows));
    e.Set("Source 1=Color 1");
    EXPECT_EQ("++-+++++", e.Live(rows));
    // Off leaves the midpoint's level: it still places tones 1 and 3.
    e.Set("Midpoint Source=Off");
    EXPECT_EQ("++-+++++", e.Live(rows));
    e.Set("Midpoint Source=Midpoint Color");
    EXPECT_EQ("++++++++", e.Live(rows));
    e.Set("Source 3=Layer 2");
    EXPECT_EQ("+++-++++", e.Live(rows));
    e.Set("Source 3=Off");
    EXPECT_EQ("+++-+++-", e.Live(rows));
    e.Set("Black Source=Layer 1");
    e.Set("White Source=Layer 2");
    EXPECT_EQ("-++--++-", e.Live(rows));
    for (int row : rows)
        EXPECT_STRNE("Unused", e.instance->Params().Definition(row).name) << row;
}

} // namespace
