// The Sequencer's parameters as the host sees them: the step blocks' IDs
// and group rows, the collapse flag under 'FXTC' only, and the numbering on
// a host without parameter groups.
#include "HostProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The match includes the closing quote and the single space after the colon, so "Step 1" does not
// match a row named "Layer Step 1", and an empty name matches only a row whose name is empty. An
// empty row gives false.
bool Named(const std::string& row, const std::string& name) {
    return row.find("\"name\": \"" + name + "\"") != std::string::npos;
}

// IDs do not follow the host rows, so both are pinned. With groups a step block takes eleven rows:
// "Order Step 1" at 14 plus 8 x 11 gives "Order Step 9" at 102.
TEST(SequencerHost, StepBlocksAndTheirIDs) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Sequencer'");
    const struct {
        int index;
        double id;
        const char* name;
    } kRows[] = {{2, 2, "Steps Used"},
                 {4, 94, "Auto Increment Steps"},
                 {6, 5, "Layer Step 1"},
                 {9, 113, "Overlap Step 1"},
                 {10, 8, "Velocity Step 1"},
                 {14, 103, "Order Step 1"},
                 {93, 76, "Step 9"},
                 {102, 111, "Order Step 9"},
                 {103, 84, ""},
                 {104, 96, "Composite Curve"},
                 {105, 99, "Frame Curve"},
                 {108, 101, "Scroll Curves"},
                 {109, 100, ""}};
    for (const auto& r : kRows) {
        const std::string row = JsonRow(json, r.index);
        EXPECT_EQ(r.id, JsonNumber(row, "id")) << r.index;
        EXPECT_TRUE(Named(row, r.name)) << row;
    }
    // An empty row past 109 fixes the total at 110, counting row 0.
    EXPECT_TRUE(JsonRow(json, 110).empty());
    // Under 'FXTC' every control after the header starts collapsed.
    for (int i = 0; i < 110; ++i) {
        const int flags = int(JsonNumber(JsonRow(json, i), "flags"));
        EXPECT_EQ(i >= 2, (flags & 0x20) != 0) << i;
    }
    const std::string other = HostProgramOutput("--json --app ABCD", "params 'ZKT Sequencer'");
    for (int i = 0; i < 110; ++i)
        EXPECT_EQ(0, int(JsonNumber(JsonRow(other, i), "flags")) & 0x20) << i;
}

// Without its two group rows a step block takes nine rows, so "Layer Step 2" comes at 5 + 9 = 14.
// "Composite Curve" moves from 104 to 86, past nine pairs of group rows, and "Scroll Curves" from
// 108 to 89, past one more row.
TEST(SequencerHost, WithoutGroupsTheHostSeesNinetyParameters) {
    const std::string json =
        HostProgramOutput("--json --interface-version 11.7", "params 'ZKT Sequencer'");
    EXPECT_TRUE(Named(JsonRow(json, 5), "Layer Step 1"));
    EXPECT_TRUE(Named(JsonRow(json, 14), "Layer Step 2"));
    EXPECT_TRUE(Named(JsonRow(json, 86), "Composite Curve"));
    EXPECT_TRUE(Named(JsonRow(json, 89), "Scroll Curves"));
    EXPECT_FALSE(JsonRow(json, 89).empty());
    EXPECT_TRUE(JsonRow(json, 90).empty());
    // 11.8 is the first interface version tried here that gets the group rows; 11.7 above does
    // not.
    const std::string grouped =
        HostProgramOutput("--json --interface-version 11.8", "params 'ZKT Sequencer'");
    EXPECT_TRUE(Named(JsonRow(grouped, 6), "Layer Step 1"));
    EXPECT_TRUE(Named(JsonRow(grouped, 108), "Scroll Curves"));
}

} // namespace
