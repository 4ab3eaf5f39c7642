// Posterize Time as the host sees it: its parameter IDs, which do not follow
// the control order, and its out flags.
#include "HostProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PosterizeTimeHost, IDsAndOutFlags) {
    // The maker's layer (control 2) is no host parameter here: the host's
    // rows are the controls from index 3 on, one row earlier.
    const std::string json = HostProgramOutput("--json", "params 'ZKT Posterize Time'");
    const struct {
        int row;
        double id;
    } kRows[] = {{2, 2}, {4, 10}, {10, 9}, {11, 986}, {39, 974}};
    for (const auto& r : kRows)
        EXPECT_EQ(r.id, JsonNumber(JsonRow(json, r.row), "id")) << r.row;
    EXPECT_TRUE(JsonRow(json, 40).empty());
    EXPECT_EQ(double(0x06008013), JsonNumber(json, "global_out_flags"));
    const std::string maker =
        HostProgramOutput("--json", "params 'ZKT Posterize Time' --maker-host");
    EXPECT_EQ(11, JsonNumber(JsonRow(maker, 2), "id"));
    EXPECT_EQ(974, JsonNumber(JsonRow(maker, 40), "id"));
}

} // namespace
