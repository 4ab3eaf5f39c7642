// Light Matte's controls as the host shows them: its parameter IDs and
// defaults, and the edge, noise and radial rows that its supervision greys
// out and renames as "Light From Channel", "Attenuation Bias", "Noise
// Affects" and "Radial Matte On" change.
#include "SupervisedEffect.h"

#include <string>
#include <vector>

namespace {

// Indices into the effect's parameter list, as Definition takes them; a control added or removed
// ahead of a group shifts its numbers.
const std::vector<int> kEdgeRows = {19, 20, 21, 22};
const std::vector<int> kNoiseRows = {27, 28, 29, 30, 31, 32, 33, 34, 35};
const std::vector<int> kRadialRows = {39, 40, 41, 42, 43};

// Reads the definition afresh at each call, so it gives the name as the last Set left it.
std::string Name(SupervisedEffect& e, int row) {
    return e.instance->Params().Definition(row).name;
}
// Looks at the disabled flag alone; a live row may still carry a wrong name, which the tests check
// separately.
bool Live(SupervisedEffect& e, int row) {
    return (e.instance->Params().Definition(row).ui_flags & PF_PUI_DISABLED) == 0;
}
// A row out of use must be both greyed out and renamed; either one alone fails.
void ExpectUnused(SupervisedEffect& e, const std::vector<int>& rows) {
    for (int row : rows) {
        EXPECT_FALSE(Live(e, row)) << row;
        EXPECT_EQ("Unused", Name(e, row)) << row;
    }
}

TEST(LightMatteSupervision, ParameterIDsAndDefaults) {
    SupervisedEffect e("ZKT Light Matte", ".ab8");
    const auto& p = e.instance->Params();
    // An assertion that stops the test, because the rows read below go up to 87, the last index of
    // 88.
    ASSERT_EQ(88, p.Count());
    const std::pair<int, int32_t> ids[] = {{2, 0x5E0001},  {3, 0x5E0003},  {17, 0x5E000A},
                                           {24, 0x600001}, {47, 0x600004}, {48, 0x400828},
                                           {58, 0x610021}, {62, 0x5E001A}, {87, 0x61001C}};
    for (const auto& [row, id] : ids)
        EXPECT_EQ(id, p.Definition(row).uu.id) << row;
    // The host shows popups from 1.
    const std::pair<int, int> popups[] = {{4, 1}, {9, 2}, {17, 1}, {24, 3}, {25, 1}, {30, 6}};
    for (const auto& [row, choice] : popups)
        EXPECT_EQ(choice, p.Definition(row).u.pd.dephault) << row;
    EXPECT_EQ(1, p.Definition(31).u.bd.dephault);
    EXPECT_EQ(0, p.Definition(33).u.bd.dephault);
    // Point and slider values are 16.16 fixed point: 50 * 65536 stands for 50.0.
    EXPECT_EQ(50 * 65536, p.Definition(2).u.td.x_dephault);
    EXPECT_EQ(50 * 65536, p.Definition(2).u.td.y_dephault);
    // "Perturbation Seed" slides from 100, not from 0.
    EXPECT_EQ(100 * 65536, p.Definition(35).u.fd.slider_min);
    EXPECT_EQ(200 * 65536, p.Definition(35).u.fd.slider_max);
    EXPECT_EQ(100 * 65536, p.Definition(35).u.fd.dephault);
}

TEST(LightMatteSupervision, FirstPassHidesTheOffGroups) {
    SupervisedEffect e("ZKT Light Matte", ".ab8");
    // Intensity switches none of the groups, so what is hidden afterwards follows from the default
    // choices of the other controls.
    e.Set("Intensity=120");
    ExpectUnused(e, kEdgeRows);
    ExpectUnused(e, kNoiseRows);
    ExpectUnused(e, kRadialRows);
    // The bias row stays live in the same pass, as the default bias is not Off.
    EXPECT_TRUE(Live(e, 10));
    EXPECT_EQ("Bias Amount", Name(e, 10));
}

TEST(LightMatteSupervision, LightFromChannelRenamesTheEdgeRows) {
    SupervisedEffect e("ZKT Light Matte", ".ab8");
    e.Set("Light From Channel=Luma Edges");
    EXPECT_EQ("Edge Intensity", Name(e, 19));
    EXPECT_EQ("Edge Pre Blur", Name(e, 20));
    EXPECT_EQ("Edge Post Blur", Name(e, 21));
    EXPECT_TRUE(Live(e, 19) && Live(e, 20) && Live(e, 21));
    // Luma edges use three of the four edge rows; the threshold row stays out of use until a
    // cartoon choice.
    ExpectUnused(e, {22});

    // Set on the same instance, so row 19 goes straight from one live name to another, and row 22
    // has to come back from "Unused" with its flag cleared.
    e.Set("Light From Channel=Alpha Cartoon Edges");
    EXPECT_EQ("Cartoon Thickness", Name(e, 19));
    EXPECT_EQ("Cartoon Threshold", Name(e, 22));
    for (int row : kEdgeRows)
        EXPECT_TRUE(Live(e, row)) << row;

    // A plain channel after an edge choice must take back both the names and the live state.
    e.Set("Light From Channel=Red");
    ExpectUnused(e, kEdgeRows);
}

TEST(LightMatteSupervision, BiasNoiseAndRadialSwitches) {
    SupervisedEffect e("ZKT Light Matte", ".ab8");
    e.Set("Attenuation Bias=Off");
    ExpectUnused(e, {10});
    // Coming back from Off checks that the real name replaces "Unused", not only that the row is
    // enabled again.
    e.Set("Attenuation Bias=Contrast");
    EXPECT_TRUE(Live(e, 10));
    EXPECT_EQ("Bias Amount", Name(e, 10));

    e.Set("Noise Affects=Attenuation");
    for (int row : kNoiseRows)
        EXPECT_TRUE(Live(e, row)) << row;
    // Rows 30 and 35 stand for the group's names; the loop above checks only the flags.
    EXPECT_EQ("Noise Blur Quality", Name(e, 30));
    EXPECT_EQ("Perturbation Seed", Name(e, 35));
    e.Set("Noise Affects=Off");
    ExpectUnused(e, kNoiseRows);

    e.Set("Radial Matte On=1");
    for (int row : kRadialRows)
        EXPECT_TRUE(Live(e, row)) << row;
    EXPECT_EQ("Outside Blend", Name(e, 43));
    // Switching off again on the same instance shows that hiding works after use too, not just
    // from the defaults.
    e.Set("Radial Matte On=0");
    ExpectUnused(e, kRadialRows);
}

} // namespace
