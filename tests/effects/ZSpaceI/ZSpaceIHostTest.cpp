// Z Space I as the host keeps it: its registration, the persistent IDs,
// precisions and flags of its 127 parameters, the menus and defaults a new
// instance starts from, and zkt-host rendering it from layer files.
#include "HostProgram.h"
#include "HostProgramFrames.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pins down how the host sees this effect by running the host program and checking what it prints
// or renders. The parameter tests take the JSON dump from Params, pick rows out of it by index
// with JsonRow, and read fields with JsonNumber, JsonChoices or the substring test in Has. Row
// indexes are written out by hand throughout, so inserting or moving a parameter shifts the
// expectations in several tests at once. The supervision test instead drives a SupervisedEffect in
// steps, and the last two tests write frames to their own temporary directories, so the tests do
// not depend on one another's order.
constexpr char kFile[] = "ZKT ZSpaceI";

// The options go in front of the "params" command, and the plug-in name is quoted because it
// contains a space.
std::string Params(const std::string& options = "--json") {
    return HostProgramOutput(options, std::string("params '") + kFile + "'");
}

bool Has(const std::string& row, const std::string& text) {
    return row.find(text) != std::string::npos;
}

// The numeric fields are matched together with their trailing comma, so a longer number that
// merely starts with the same digits does not pass.
TEST(ZSpaceIHost, RegistrationOfBothBuilds) {
    const std::string deep = Params();
    EXPECT_TRUE(Has(deep, "\"name\": \"ZKT Z Space I\""));
    EXPECT_TRUE(Has(deep, "\"match_name\": \"ZKT3Z Space I\""));
    EXPECT_TRUE(Has(deep, "\"category\": \"ZKT3 Distortion & Perspective\""));
    EXPECT_TRUE(Has(deep, "\"version_code\": 1576449,"));       // 0x00180E01
    EXPECT_TRUE(Has(deep, "\"global_out_flags\": 100696083,")); // 0x6008013
    const std::string twin = HostProgramOutput(
        "--json", std::string("params '" ZKT_EFFECT_PLUGIN_DIR "/Lib/ZKT3BitDepthSupport/") +
                      kFile + ".ab8'");
    // The two flag values differ in bit 0x2000000 alone, After Effects' deep colour flag: the
    // 16-bit build sets it and the .ab8 build does not.
    EXPECT_TRUE(Has(twin, "\"global_out_flags\": 67141651,")); // 0x4008013
    const std::string about = HostProgramOutput("", std::string("about '") + kFile + "'");
    // A find result of 0 means the about text must begin with the name, followed directly by the
    // version.
    EXPECT_EQ(0u, about.find("ZKT Z Space I3.0\n"));
}

TEST(ZSpaceIHost, PersistentIDsPrecisionsAndFlags) {
    const std::string json = Params();
    // Row 126 present and row 127 empty together fix the count at 127; the assertion stops the
    // test before later checks read missing rows.
    ASSERT_FALSE(JsonRow(json, 126).empty());
    EXPECT_TRUE(JsonRow(json, 127).empty());
    // A row's index and its persistent ID part ways early: row 21 has 156, so row 22 has 21. The
    // table samples places where the numbering jumps.
    const struct {
        int index;
        double id;
    } kIDs[] = {{0, 0},    {20, 20},  {21, 156}, {22, 21},  {43, 122}, {64, 124}, {65, 125},
                {85, 126}, {86, 127}, {94, 88},  {98, 128}, {99, 129}, {126, 120}};
    for (const auto& r : kIDs)
        EXPECT_EQ(r.id, JsonNumber(JsonRow(json, r.index), "id")) << r.index;
    std::set<int> ids;
    // The depth sliders show two decimals, every other slider one.
    const std::set<int> twoDecimals = {8, 14, 35, 41, 56, 62, 77, 83, 96, 106, 118};
    const std::set<int> container = {5, 6, 7, 8, 9, 10, 11};
    // Only the locked Y scales are supervised.
    const std::set<int> supervised = {6, 32, 53, 74};
    for (int i = 0; i < 127; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string row = JsonRow(json, i);
        const int id = int(JsonNumber(row, "id"));
        // insert reports false for an ID already seen, so a duplicate fails here. With 127 unique
        // IDs between 0 and 156, 30 numbers stay unused, and gaps are therefore allowed.
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 156);
        const double precision = JsonNumber(row, "precision");
        // A value of 1e30 stands for a row without a precision; such a row must not be listed
        // among the two-decimal sliders.
        if (precision != 1e30)
            EXPECT_EQ(twoDecimals.count(i) ? 2 : 1, precision);
        else
            EXPECT_EQ(0u, twoDecimals.count(i));
        const int flags = int(JsonNumber(row, "flags"));
        EXPECT_EQ(container.count(i) != 0, (flags & 0x100) != 0);
        EXPECT_EQ(supervised.count(i) != 0, (flags & 0x40) != 0);
        // Bit 0x20 makes a row start collapsed. Rows 0 and 1, the input and the header, go without
        // it.
        EXPECT_EQ(i >= 2, (flags & 0x20) != 0);
    }
    // The collapsed bit depends on the host application's code: under another one, here ABCD, no
    // row may carry it.
    const std::string other = HostProgramOutput("--json --app ABCD", "params 'ZKT ZSpaceI'");
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(0, int(JsonNumber(JsonRow(other, i), "flags")) & 0x20) << i;
}

TEST(ZSpaceIHost, FreshDefaultsMenusAndNames) {
    const std::string json = Params();
    // Menu defaults are written as the one-based position and the entry's name, so reordering a
    // menu fails here even when the same entry stays chosen.
    const struct {
        int row;
        const char* value;
    } defaults[] = {{2, "1 (Effect)"},
                    {4, "on"},
                    {12, "on"},
                    {15, "1 (Off)"},
                    {16, "180"},
                    {19, "1 (Off)"},
                    {25, "on"},
                    {27, "this layer"},
                    {29, "2 (In Container)"},
                    {30, "on"},
                    {39, "on"},
                    {42, "0%, 0%"},
                    {43, "100%, 100%"},
                    {44, "2 (Cast and Receive)"},
                    {45, "4 (Lights 1 and 2)"},
                    {48, "none"},
                    {50, "2 (In Container)"},
                    {71, "2 (In Container)"},
                    {90, "none"},
                    {92, "1 (Background)"},
                    {97, "0%, 0%"},
                    {98, "100%, 100%"},
                    {103, "off"},
                    {115, "off"},
                    {112, "1 (Normal)"},
                    {124, "1 (Normal)"}};
    for (const auto& d : defaults)
        EXPECT_TRUE(Has(JsonRow(json, d.row), std::string("\"default\": \"") + d.value + "\""))
            << d.row << ": " << JsonRow(json, d.row);
    // Rows 112 and 124 are the two spotlights' mode menus, twelve rows apart; checking the last
    // entry as well as the count catches a list that was shifted.
    for (int row : {112, 124}) {
        const std::vector<std::string> modes = JsonChoices(JsonRow(json, row));
        ASSERT_EQ(22u, modes.size()) << row;
        EXPECT_EQ("Transparency", modes.back());
    }
    EXPECT_EQ(2u, JsonChoices(JsonRow(json, 29)).size()); // Plane 1 cannot follow itself
    EXPECT_EQ(3u, JsonChoices(JsonRow(json, 50)).size());
    EXPECT_EQ(4u, JsonChoices(JsonRow(json, 92)).size());
    EXPECT_EQ(5u, JsonChoices(JsonRow(json, 15)).size());
    // Spotlight 2's rows are Spotlight 1's twelve on, with the same ranges.
    for (int row = 106; row <= 113; ++row)
        for (const char* key : {"min", "max", "slider_min", "slider_max"})
            EXPECT_EQ(JsonNumber(JsonRow(json, row), key), JsonNumber(JsonRow(json, row + 12), key))
                << row << " " << key;
    // The text stops after the first coordinate, so the second one is left unchecked for both
    // spotlights.
    EXPECT_TRUE(Has(JsonRow(json, 117), "\"default\": \"20%, "));
    EXPECT_TRUE(Has(JsonRow(json, 119), "\"default\": \"25%, "));
    for (const auto& [row, name] : std::vector<std::pair<int, std::string>>{{3, "Container"},
                                                                            {18, "Shadows"},
                                                                            {28, "Plane 1"},
                                                                            {49, "Plane 2"},
                                                                            {70, "Plane 3"},
                                                                            {91, "Background"},
                                                                            {104, "Spotlight 1"},
                                                                            {116, "Spotlight 2"}})
        EXPECT_TRUE(Has(JsonRow(json, row), "\"name\": \"" + name + "\"")) << row;
}

// The shell's own supervision greys each locked Y scale out while its lock
// is on; every lock is free of the others.
TEST(ZSpaceIHost, TheLockedScalesFollowTheirLocks) {
    // Settings accumulate on this one object. Live gives one character per listed row, '+' for
    // enabled and '-' for greyed out.
    SupervisedEffect e(kFile);
    e.Set("Lock Scale#1=0");
    EXPECT_EQ("+---", e.Live({6, 32, 53, 74}));
    // "#3" picks the third control named "Lock Scale", the container's being the first, so this
    // frees Plane 2's row 53 and the third character turns to '+'.
    e.Set("Lock Scale#3=0");
    EXPECT_EQ("+-+-", e.Live({6, 32, 53, 74}));
    e.Set("Lock Scale#1=1");
    e.Set("Lock Scale#4=0");
    // Locking the container again greys row 6, while Plane 2 stays free from the earlier step and
    // Plane 3 joins it.
    EXPECT_EQ("--++", e.Live({6, 32, 53, 74}));
    EXPECT_STREQ("Scale Y Plane 3", e.Def(74).name);
}

// zkt-host render as a user runs it, the layers from their own files:
// "View" "Background" draws the background alone, at both depths alike.
TEST(ZSpaceIHost, TheHostProgramRendersTheBackgroundAlone) {
    using namespace hostframes;
    const std::string dir = ::testing::TempDir() + "/zspace1_host_program";
    std::filesystem::create_directories(dir);
    // Every layer gets a different tint, so the blue value read back tells which layer was drawn.
    const std::string input = WriteTinted(dir, "plane1", 20);
    const std::string arguments = "--layer 'Plane 2=" + WriteTinted(dir, "plane2", 90) +
                                  "' --layer 'Plane 3=" + WriteTinted(dir, "plane3", 120) +
                                  "' --layer 'Background=" + WriteTinted(dir, "background", 160) +
                                  "' --set 'View=Background' --set 'Scale Background=50'";
    std::vector<PF_Pixel> frames[2];
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        // The comparison is used as an index: 8 bits go to frames[0] and 16 bits to frames[1],
        // kept for the comparison after the loop.
        const std::vector<PF_Pixel>& f = frames[depth == 16] =
            Render(dir, kFile, input, depth, arguments);
        // The size must hold before the pixels below are indexed.
        ASSERT_EQ(size_t(kWidth * kHeight), f.size());
        EXPECT_EQ(255, f[6 * kWidth + 8].alpha);
        EXPECT_EQ(160, f[6 * kWidth + 8].blue); // the background's own tint
        // At 50% scale the background falls short of the frame's corners, which stay clear because
        // no other layer is drawn there.
        for (int32_t x : {0, kWidth - 1})
            for (int32_t y : {0, kHeight - 1})
                EXPECT_EQ(0, f[size_t(y * kWidth + x)].alpha) << x << "," << y;
    }
    ExpectDepthsAgree(frames[0], frames[1]);
}

// At its defaults the effect draws the input as it is, at both depths: its
// last row and column, half clear pixels and nearly clear ones too.
TEST(ZSpaceIHost, AtItsDefaultsTheInputIsUnchanged) {
    const std::string dir = ::testing::TempDir() + "/zspace1_identity";
    std::filesystem::create_directories(dir);
    hostframes::ExpectIdentityAtDefaults(dir, kFile);
}

} // namespace
