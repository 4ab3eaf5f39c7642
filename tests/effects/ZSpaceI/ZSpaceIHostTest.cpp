// Z Space I as the host keeps it: its registration, the persistent IDs,
// precisions and flags of its 127 parameters, the menus and defaults a new
// instance starts from, and zkt-host rendering it from layer files.
#include "HostProgram.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kFile[] = "ZKT ZSpaceI";

std::string Params(const std::string& options = "--json") {
    return HostProgramOutput(options, std::string("params '") + kFile + "'");
}

bool Has(const std::string& row, const std::string& text) {
    return row.find(text) != std::string::npos;
}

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
    EXPECT_TRUE(Has(twin, "\"global_out_flags\": 67141651,")); // 0x4008013
    const std::string about = HostProgramOutput("", std::string("about '") + kFile + "'");
    EXPECT_EQ(0u, about.find("ZKT Z Space I3.0\n"));
}

TEST(ZSpaceIHost, PersistentIDsPrecisionsAndFlags) {
    const std::string json = Params();
    ASSERT_FALSE(JsonRow(json, 126).empty());
    EXPECT_TRUE(JsonRow(json, 127).empty());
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
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 156);
        const double precision = JsonNumber(row, "precision");
        if (precision != 1e30)
            EXPECT_EQ(twoDecimals.count(i) ? 2 : 1, precision);
        else
            EXPECT_EQ(0u, twoDecimals.count(i));
        const int flags = int(JsonNumber(row, "flags"));
        EXPECT_EQ(container.count(i) != 0, (flags & 0x100) != 0);
        EXPECT_EQ(supervised.count(i) != 0, (flags & 0x40) != 0);
        EXPECT_EQ(i >= 2, (flags & 0x20) != 0);
    }
    const std::string other = HostProgramOutput("--json --app ABCD", "params 'ZKT ZSpaceI'");
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(0, int(JsonNumber(JsonRow(other, i), "flags")) & 0x20) << i;
}

TEST(ZSpaceIHost, FreshDefaultsMenusAndNames) {
    const std::string json = Params();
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
    SupervisedEffect e(kFile);
    e.Set("Lock Scale#1=0");
    EXPECT_EQ("+---", e.Live({6, 32, 53, 74}));
    e.Set("Lock Scale#3=0");
    EXPECT_EQ("+-+-", e.Live({6, 32, 53, 74}));
    e.Set("Lock Scale#1=1");
    e.Set("Lock Scale#4=0");
    EXPECT_EQ("--++", e.Live({6, 32, 53, 74}));
    EXPECT_STREQ("Scale Y Plane 3", e.Def(74).name);
}

// zkt-host render as a user runs it, the layers from their own files:
// "View" "Background" draws the background alone, at both depths alike.
TEST(ZSpaceIHost, TheHostProgramRendersTheBackgroundAlone) {
    const std::string dir = ::testing::TempDir() + "/zspace1_host_program";
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, uint8_t tint) {
        std::vector<PF_Pixel> pixels;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x)
                pixels.push_back(PF_Pixel{255, uint8_t(tint + 9 * x), uint8_t(40 + 15 * y), tint});
        PF_LayerDef world = {};
        world.width = 16;
        world.height = 12;
        world.rowbytes = 16 * 4;
        world.data = pixels.data();
        std::string error;
        const std::string path = dir + "/" + name + ".png";
        EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
        return path;
    };
    const std::string input = write("plane1", 20), plane2 = write("plane2", 90),
                      plane3 = write("plane3", 120), background = write("background", 160);
    std::vector<PF_Pixel> frames[2];
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const std::string out = dir + "/out" + std::to_string(depth) + ".png";
        std::filesystem::remove(out);
        const std::string line =
            "ZKT_HOME='" + dir + "' '" ZKT_TEST_HOST "' --plugins '" +
            std::string(ZKT_EFFECT_PLUGIN_DIR) + "' render '" + kFile + "' -i '" + input +
            "' -o '" + out + "' --bpc " + std::to_string(depth) + " --layer 'Plane 2=" + plane2 +
            "' --layer 'Plane 3=" + plane3 + "' --layer 'Background=" + background +
            "' --set 'View=Background' --set 'Scale Background=50' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(0, std::system(line.c_str())) << line;
        zkthost::PngFrame png;
        std::string error;
        ASSERT_TRUE(png.Read(out, error)) << error;
        const PF_LayerDef* w = png.World(false);
        ASSERT_EQ(16, w->width);
        for (int32_t y = 0; y < w->height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                                ptrdiff_t(y) * w->rowbytes);
            frames[depth == 16].insert(frames[depth == 16].end(), row, row + w->width);
        }
        const std::vector<PF_Pixel>& f = frames[depth == 16];
        EXPECT_EQ(255, f[6 * 16 + 8].alpha);
        EXPECT_EQ(160, f[6 * 16 + 8].blue); // the background's own tint
        for (int32_t x : {0, 15})
            for (int32_t y : {0, 11})
                EXPECT_EQ(0, f[size_t(y * 16 + x)].alpha) << x << "," << y;
    }
    for (size_t i = 0; i < frames[0].size(); ++i) {
        EXPECT_NEAR(frames[0][i].alpha, frames[1][i].alpha, 4) << i;
        if (frames[0][i].alpha == 255 && frames[1][i].alpha == 255) {
            EXPECT_NEAR(frames[0][i].green, frames[1][i].green, 2) << i;
        }
    }
}

} // namespace
