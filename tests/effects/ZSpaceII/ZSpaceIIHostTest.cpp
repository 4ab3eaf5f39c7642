// Z Space II as the host keeps it: its registration in both builds, the
// kinds, numbers, defaults, precisions and flags of its 118 parameters, and
// a render through zkt-host as a user runs it.
#include "HostProgram.h"
#include "HostProgramFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT ZSpaceII";
constexpr int kRows = 118;

std::string Params(const std::string& options = "--json") {
    return HostProgramOutput(options, std::string("params '") + kFile + "'");
}

// A text field of one row; empty when the row has none.
std::string JsonText(const std::string& row, const std::string& key) {
    const std::string lead = "\"" + key + "\": \"";
    const size_t at = row.find(lead);
    if (at == std::string::npos)
        return "";
    const size_t from = at + lead.size();
    return row.substr(from, row.find('"', from) - from);
}

// What each row is: its kind, name and default as zkt-host shows them.
struct Row {
    std::string type, name, def;
};

// The rows in control order, from the effect's layout of scene controls
// and layer groups.
std::vector<Row> ExpectedRows() {
    std::vector<Row> rows = {{"layer", "Input layer", "this layer"},
                             {"no data", "ZKT Z Space II", ""},
                             {"popup", "View", "1 (Effect)"},
                             {"group start", "Container", ""},
                             {"checkbox", "Lock Scale", "on"},
                             {"slider", "Scale X Container", "100"},
                             {"slider", "Scale Y Container", "100"},
                             {"point", "Position XY Container", "50%, 50%"},
                             {"slider", "Position Z Container", "0"},
                             {"angle", "Tumble Container", "0"},
                             {"angle", "Spin Container", "0"},
                             {"angle", "Rotate Container", "0"},
                             {"checkbox", "Lock Pivot to Position", "on"},
                             {"point", "Pivot XY Container", "50%, 50%"},
                             {"slider", "Pivot Z Container", "0"},
                             {"popup", "Motion Blur", "1 (Off)"},
                             {"slider", "Shutter Angle", "180"},
                             {"group end", "", ""},
                             {"group start", "Shadows", ""},
                             {"popup", "Shadows", "1 (Off)"},
                             {"slider", "Shadow Intensity", "60"},
                             {"colour", "Shadow Color", "#000000"},
                             {"slider", "Shadow Elevation", "60"},
                             {"angle", "Shadow Direction", "135"}, // 45 shown 90 on
                             {"slider", "Shadow Softness", "0"},
                             {"group end", "", ""}};
    const char* const names[6] = {"Plane 1", "Plane 2", "Plane 3",
                                  "Plane 4", "Plane 5", "Background"};
    for (int layer = 0; layer < 6; ++layer) {
        const std::string n = names[layer];
        const bool full = layer < 2, background = layer == 5;
        rows.push_back({"layer", n, layer == 0 ? "this layer" : "none"});
        rows.push_back({"group start", n, ""});
        rows.push_back({"popup", layer == 3 ? "Link4" : "Link",
                        background ? "1 (Background)" : "2 (In Container)"});
        if (full) {
            rows.push_back({"checkbox", "Lock Scale", "on"});
            rows.push_back({"slider", "Scale X " + n, "100"});
            rows.push_back({"slider", "Scale Y " + n, "100"});
        } else {
            rows.push_back({"slider", "Scale " + n, "100"});
        }
        rows.push_back({"slider", "Opacity " + n, "100"});
        rows.push_back({"point", "Position XY " + n, "50%, 50%"});
        rows.push_back({"slider", "Position Z " + n, "0"});
        if (!background) {
            rows.push_back({"angle", "Tumble " + n, "0"});
            rows.push_back({"angle", "Spin " + n, "0"});
        }
        rows.push_back({"angle", "Rotate " + n, "0"});
        if (full) {
            rows.push_back({"checkbox", "Lock Pivot to Position", "on"});
            rows.push_back({"point", "Pivot XY " + n, "50%, 50%"});
            rows.push_back({"slider", "Pivot Z " + n, "0"});
        }
        rows.push_back({"point", "Crop Top-Left " + n, "0%, 0%"});
        rows.push_back({"point", "Crop Bot-Right " + n, "100%, 100%"});
        rows.push_back({"popup", "Shadows", "2 (Cast and Receive)"});
        rows.push_back({"group end", "", ""});
    }
    return rows;
}

TEST(ZSpaceIIHost, RegistrationOfBothBuilds) {
    const std::string deep = Params();
    EXPECT_NE(std::string::npos, deep.find("\"name\": \"ZKT Z Space II\""));
    EXPECT_NE(std::string::npos, deep.find("\"match_name\": \"ZKT3Z Space II\""));
    EXPECT_NE(std::string::npos, deep.find("\"category\": \"ZKT3 Distortion & Perspective\""));
    EXPECT_NE(std::string::npos, deep.find("\"version_code\": 1576449,"));       // 0x00180E01
    EXPECT_NE(std::string::npos, deep.find("\"global_out_flags\": 100696083,")); // 0x6008013
    // The 8-bit build answers alike under the same name, which the 16-bit
    // build's loader asks of it.
    const std::string twin = HostProgramOutput(
        "--json", std::string("params '" ZKT_EFFECT_PLUGIN_DIR "/Lib/ZKT3BitDepthSupport/") +
                      kFile + ".ab8'");
    EXPECT_NE(std::string::npos, twin.find("\"name\": \"ZKT Z Space II\""));
    EXPECT_NE(std::string::npos, twin.find("\"match_name\": \"ZKT3Z Space II\""));
    EXPECT_NE(std::string::npos, twin.find("\"global_out_flags\": 67141651,")); // 0x4008013
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(JsonRow(deep, i), JsonRow(twin, i)) << i;
    const std::string about = HostProgramOutput("", std::string("about '") + kFile + "'");
    EXPECT_EQ(0u, about.find("ZKT Z Space II3.0\n"));
}

// Every row's kind, name, default and number; the crop corners take the
// numbers from 126 on, the others close up behind them.
TEST(ZSpaceIIHost, KindsNamesDefaultsAndNumbers) {
    const std::string json = Params();
    const std::vector<Row> expected = ExpectedRows();
    ASSERT_EQ(size_t(kRows), expected.size());
    ASSERT_FALSE(JsonRow(json, kRows - 1).empty());
    EXPECT_TRUE(JsonRow(json, kRows).empty());
    const std::set<int> crops = {41, 42, 60, 61, 74, 75, 88, 89, 102, 103, 114, 115};
    int nextCrop = 126, next = 0;
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string row = JsonRow(json, i);
        EXPECT_EQ(expected[size_t(i)].type, JsonText(row, "type"));
        EXPECT_EQ(expected[size_t(i)].name, JsonText(row, "name"));
        if (!expected[size_t(i)].def.empty()) {
            EXPECT_EQ(expected[size_t(i)].def, JsonText(row, "default"));
        }
        EXPECT_EQ(crops.count(i) ? nextCrop++ : next++, JsonNumber(row, "id"));
    }
    // Spot checks the numbering table gives.
    EXPECT_EQ(136, JsonNumber(JsonRow(json, 114), "id"));
    EXPECT_EQ(41, JsonNumber(JsonRow(json, 43), "id"));
    EXPECT_EQ(105, JsonNumber(JsonRow(json, 117), "id"));
}

TEST(ZSpaceIIHost, PrecisionsFlagsAndRanges) {
    const std::string json = Params();
    const std::set<int> twoDecimals = {8, 14, 34, 40, 53, 59, 70, 84, 98, 112};
    const std::set<int> container = {5, 6, 7, 8, 9, 10, 11};
    const std::set<int> supervised = {6, 31, 50};
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string row = JsonRow(json, i);
        const double precision = JsonNumber(row, "precision");
        if (precision != 1e30)
            EXPECT_EQ(twoDecimals.count(i) ? 2 : 1, precision);
        else
            EXPECT_EQ(0u, twoDecimals.count(i));
        const int flags = int(JsonNumber(row, "flags"));
        EXPECT_EQ(container.count(i) != 0, (flags & 0x100) != 0);
        EXPECT_EQ(supervised.count(i) != 0, (flags & 0x40) != 0);
        // Under 'FXTC' every row after the header starts collapsed.
        EXPECT_EQ(i >= 2, (flags & 0x20) != 0);
    }
    const std::string other = HostProgramOutput("--json --app ABCD", "params 'ZKT ZSpaceII'");
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(0, int(JsonNumber(JsonRow(other, i), "flags")) & 0x20) << i;
    const std::string depth = JsonRow(json, 112);
    EXPECT_EQ(-20, JsonNumber(depth, "min"));
    EXPECT_EQ(30000, JsonNumber(depth, "max"));
    const std::string shutter = JsonRow(json, 16);
    EXPECT_EQ(3600, JsonNumber(shutter, "max"));
    EXPECT_EQ(360, JsonNumber(shutter, "slider_max"));
    EXPECT_EQ(50, JsonNumber(JsonRow(json, 24), "max"));
    EXPECT_NE(std::string::npos, JsonRow(json, 2).find("\"Background 1\"]"));
    EXPECT_NE(
        std::string::npos,
        JsonRow(json, 15).find("[\"Off\", \"Rough\", \"Medium\", \"Smooth\", \"Smoothest\"]"));
    EXPECT_NE(std::string::npos, JsonRow(json, 28).find("[\"Free\", \"In Container\"]"));
    EXPECT_NE(
        std::string::npos,
        JsonRow(json, 108).find("[\"Background\", \"Free\", \"In Container\", \"In Layer 1\"]"));
}

// The shell's supervision greys each Y scale out while its "Lock Scale" is
// on: Plane 2's (row 50) follows its own lock (row 48) alone.
TEST(ZSpaceIIHost, EachYScaleIsGreyedOutWhileItsLockIsOn) {
    for (const char* lock : {"1", "0"}) {
        SCOPED_TRACE(lock);
        const std::string json = HostProgramOutput(
            "--json", std::string("params '") + kFile + "' --set 'Lock Scale#3=" + lock + "'");
        const bool on = std::string(lock) == "1";
        EXPECT_NE(std::string::npos,
                  JsonRow(json, 50).find(on ? "\"disabled\": true" : "\"disabled\": false"));
        for (int row : {6, 31})
            EXPECT_NE(std::string::npos, JsonRow(json, row).find("\"disabled\": true")) << row;
    }
}

// zkt-host render as a user runs it, the layers from their own files:
// "View" "Plane 3" draws the third layer alone, at both depths alike.
TEST(ZSpaceIIHost, TheHostProgramRendersOneLayerAlone) {
    const std::string dir = ::testing::TempDir() + "/zspace2_host_program";
    std::filesystem::create_directories(dir);
    const std::string input = hostframes::WriteTinted(dir, "plane1", 20),
                      plane3 = hostframes::WriteTinted(dir, "plane3", 90),
                      background = hostframes::WriteTinted(dir, "background", 160);
    std::vector<PF_Pixel> frames[2];
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const std::vector<PF_Pixel>& f = frames[depth == 16] = hostframes::Render(
            dir, kFile, input, depth,
            "--layer 'Plane 3=" + plane3 + "' --layer 'Background=" + background +
                "' --set 'View=Plane 3' --set 'Scale Plane 3=50'");
        ASSERT_EQ(size_t(16 * 12), f.size());
        EXPECT_EQ(255, f[6 * 16 + 8].alpha); // the half-size plane's centre
        for (int32_t x : {0, 15})            // outside it: neither Plane 1 nor the background
            for (int32_t y : {0, 11})
                EXPECT_EQ(0, f[size_t(y * 16 + x)].alpha) << x << "," << y;
    }
    hostframes::ExpectDepthsAgree(frames[0], frames[1]);
}

// At its defaults the effect draws the input as it is, at both depths: its
// last row and column, half clear pixels and nearly clear ones too.
TEST(ZSpaceIIHost, AtItsDefaultsTheInputIsUnchanged) {
    const std::string dir = ::testing::TempDir() + "/zspace2_identity";
    std::filesystem::create_directories(dir);
    hostframes::ExpectIdentityAtDefaults(dir, kFile);
}

} // namespace
