// Parameter-table rows and the small helpers every effect file compiles in.
#include "controls/AEParamInfo.h"
#include "foundation/MinMax.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

TEST(AEParamInfo, BothFormsOfARow) {
    const AEParamInfo contrast(0x32C, "Match Contrast", 0, "", 0x40);
    EXPECT_EQ(0x32C, contrast.GetParamID());
    EXPECT_EQ(-1, contrast.fSlot1);
    EXPECT_EQ(-1, contrast.fSlot2);
    EXPECT_EQ(0x40, contrast.fFlags);
    EXPECT_EQ(0, contrast.fCount);
    EXPECT_STREQ("", contrast.fPopupText);
    EXPECT_FALSE(contrast.fDefaultGiven);
    EXPECT_EQ(0.0f, contrast.fDefault.GetFloat());

    const char* view = "Final Output|Sample Layer|Generated Grain";
    const AEParamInfo popup(0x353, "View", NumMenuItems(view), view, 2);
    EXPECT_EQ(3, popup.fCount);
    EXPECT_STREQ("View", popup.fName);

    const AEParamInfo grain(0x322, "Grain Contrast", 2, 0x20, true, ParameterValue(1.5f));
    EXPECT_EQ(nullptr, grain.fPopupText);
    EXPECT_EQ(2, grain.fCount);
    EXPECT_EQ(0x20, grain.fFlags);
    EXPECT_TRUE(grain.fDefaultGiven);
    EXPECT_EQ(1.5f, grain.fDefault.GetFloat());
}

TEST(AEParamInfo, MenuItemsCountTheBars) {
    EXPECT_EQ(1, NumMenuItems(""));
    EXPECT_EQ(1, NumMenuItems("One"));
    EXPECT_EQ(4, NumMenuItems("a||b|"));
}

TEST(MinMax, TiesGiveTheFirstAndNaNTheSecond) {
    const float nan = std::nanf("");
    EXPECT_EQ(1.0f, Min(1.0f, 3.0f));
    EXPECT_EQ(3.0f, Max(1.0f, 3.0f));
    EXPECT_TRUE(std::signbit(Min(-0.0f, 0.0f)));  // tie: the first
    EXPECT_FALSE(std::signbit(Max(0.0f, -0.0f))); // tie: the first
    EXPECT_EQ(5.0f, Min(nan, 5.0f));
    EXPECT_TRUE(std::isnan(Min(5.0f, nan)));
    EXPECT_EQ(5.0f, Max(nan, 5.0f));
    EXPECT_TRUE(std::isnan(Max(5.0f, nan)));
}

} // namespace
