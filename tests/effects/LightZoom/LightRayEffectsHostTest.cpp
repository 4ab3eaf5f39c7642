// Light Zoom and the ray lights as the host sees them
// beyond their case tables: registration, control lists, the slider ranges
// under Final Cut Pro (each in a process of its own, as the first list of a
// process fixes them), the fresh defaults, Light Zoom's panel supervision,
// the grown frame and its refusal, the host's time scale and step and the
// Avid halving of the time integrals, and the abort.
#include "HostFacts.h"
#include "OneFrame.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Pairs the plug-in's file stem with the name it registers under, which cannot be derived from one
// another. The in-process helpers load by file, while the zkt-host commands below select by name.
// The count is compared with the number of parameter definitions the effect adds, so adding or
// removing a row means changing it here.
struct Light {
    const char* file;
    const char* name;
    size_t controls;
};
// The first file stem has two spaces between "Light" and "Zoom" where the registered name has one.
// The difference is real and must stay, or the file is not found.
const Light kLights[] = {{"ZKT Light  Zoom", "ZKT Light Zoom", 122},
                         {"ZKT Radiant Spotlight", "ZKT Rays Radiant Spotlight", 117},
                         {"ZKT Textured Light", "ZKT Rays Textured", 120},
                         {"ZKT Cartoon Light", "ZKT Rays Cartoon", 106},
                         {"ZKT Radiant Edges", "ZKT Rays Radiant Edges", 107},
                         {"ZKT Puffy Light", "ZKT Rays Puffy", 107},
                         {"ZKT Ripply Light", "ZKT Rays Ripply", 115},
                         {"ZKT Duzizoz Light", "ZKT Vera Zovarar", 107},
                         {"ZKT Ring Light", "ZKT Rays Ring", 115},
                         {"ZKT Wedge Light", "ZKT Rays Wedge", 113}};

// Builds a request for a small opaque 16 x 12 picture whose channels vary differently over the
// frame. Red peaks at 15 * 15 = 225 and green at 20 * 11 = 220, but blue wraps in the byte cast:
// at the last pixel 7 * 15 * 11 = 1155 becomes 131.
oneframe::Request Frame(const char* file, bool deep = false) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex";
    r.deep = deep;
    r.width = 16;
    r.height = 12;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(15 * x);
        argb[2] = uint8_t(20 * y);
        argb[3] = uint8_t(7 * x * y);
    };
    return r;
}

// Checks the static registration first and then loads the same file to compare what it reports at
// run time, so that the two descriptions of an effect cannot drift apart.
TEST(LightRayEffects, RegistrationAboutAndControls) {
    for (const Light& light : kLights) {
        SCOPED_TRACE(light.file);
        // The offset 4 drops the leading "ZKT " of the name, so "ZKT Light Zoom" gives "ZKT3Light
        // Zoom". This needs the names in the table to begin with those four characters.
        hostfacts::ExpectRegistration(light.file, light.name, "ZKT3 Lights",
                                      std::string("ZKT3") + (light.name + 4), 0x6008215u,
                                      0x4008215u);
        oneframe::Request r = Frame(light.file);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        // The comparison takes in the line break, so the about text must start with exactly "ZKT
        // Light Zoom3.0" and then end the line. Without any line break, find gives npos, adding 1
        // wraps to 0, and the empty substring fails the check.
        EXPECT_EQ(std::string(light.name) + "3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        EXPECT_EQ(light.controls, o.definitions.size());
        EXPECT_EQ(0x180E01u, o.version);
    }
}

// zkt-host in a process of its own, with a settings folder of the test's.
struct HostRun {
    // The raw value of std::system, which is a wait status and not the plain exit code. The tests
    // therefore compare it with zero and do not look for a particular code.
    int status = 0;
    std::string output;
};

// The static is filled by the first call and then shared by the tests of this process. The process
// ID in the name keeps test processes that run at the same time from overwriting one another's
// logs, inputs and pictures.
std::string Folder() {
    static const std::string folder = [] {
        const fs::path p =
            fs::temp_directory_path() / ("zkt_light_rays_" + std::to_string(getpid()));
        fs::create_directories(p / "home");
        return p.string();
    }();
    return folder;
}

// The arguments go into the shell command as they are, so callers put single quotes round names
// and settings that hold spaces. Each run overwrites the same log and it is read back before
// returning, so two runs must not overlap within one process.
HostRun Host(const std::string& arguments) {
    const std::string log = Folder() + "/log.txt";
    // Standard output is redirected before standard error is joined to it, so both end in the log.
    // That lets the tests look for error messages in the same text as the normal output.
    const std::string command = "ZKT_HOME='" + Folder() +
                                "/home' '" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR
                                "' " +
                                arguments + " > '" + log + "' 2>&1";
    HostRun run;
    run.status = std::system(command.c_str());
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The wrapper text goes before the command word and may be any global option, such as "--wrapper
// fcp" or "--app PRMR"; empty means the plain host. A failed run is reported here but its output
// is still returned, so the searches of the caller then fail as well.
std::string Params(const std::string& effect, const std::string& wrapper) {
    const HostRun run = Host(wrapper + " --json params '" + effect + "'");
    EXPECT_EQ(0, run.status) << run.output;
    return run.output;
}

// Builds the exact run of JSON text that the host prints for a slider, to be searched for as one
// piece. The closing comma matters: without it an expected slider maximum of 200 would also be
// found in a row that says 2000. Key order and spacing must match the host's output.
std::string Slider(int index, const char* name, int min, int max, int sliderMin, int sliderMax) {
    return "\"index\": " + std::to_string(index) + ", \"name\": \"" + name +
           "\", \"type\": \"slider\", \"min\": " + std::to_string(min) +
           ", \"max\": " + std::to_string(max) + ", \"slider_min\": " + std::to_string(sliderMin) +
           ", \"slider_max\": " + std::to_string(sliderMax) + ",";
}

// The hard limits are given once since they hold under both hosts; what may differ is the span the
// slider shows. Intensity, for example, accepts 0 to 3000 in both, but its slider ends at 500
// plainly and at 1000 under Final Cut Pro.
struct Range {
    int index;
    const char* name;
    int min, max;
    int plainMin, plainMax, fcpMin, fcpMax;
};

// Runs the host twice, once plain and once with the wrapper, and looks up each row in both
// outputs. A row with equal spans is still worth listing, as it shows that the wrapper leaves that
// slider alone.
void ExpectRanges(const char* effect, const std::vector<Range>& ranges) {
    const std::string plain = Params(effect, "");
    const std::string fcp = Params(effect, "--wrapper fcp");
    for (const Range& r : ranges) {
        EXPECT_NE(std::string::npos,
                  plain.find(Slider(r.index, r.name, r.min, r.max, r.plainMin, r.plainMax)))
            << r.name;
        EXPECT_NE(std::string::npos,
                  fcp.find(Slider(r.index, r.name, r.min, r.max, r.fcpMin, r.fcpMax)))
            << r.name;
    }
}

// The rows are looked up one by one, so their order here is free. Perturbation Seed accepts values
// from 0 though its slider starts at 100, and Light Threshold keeps its span under both hosts.
TEST(LightRayEffects, LightZoomSlidersUnderFinalCut) {
    ExpectRanges("ZKT Light Zoom", {{3, "Intensity", 0, 3000, 0, 500, 0, 1000},
                                    {5, "Ray Length", 0, 1000, 0, 200, 0, 500},
                                    {12, "Ray Holdout Radius", -10000, 1000, -20, 20, -20, 100},
                                    {22, "Thickness/Intensity", 0, 10000, 0, 200, 0, 500},
                                    {59, "Light Opacity", 0, 10000, 0, 200, 0, 500},
                                    {66, "Noise Intensity", -30000, 30000, -200, 200, -1000, 1000},
                                    {72, "Perturbation", 0, 500, 0, 100, 0, 500},
                                    {73, "Perturbation Seed", 0, 30000, 100, 200, 100, 200},
                                    {19, "Light Threshold", 0, 2000, 0, 400, 0, 400}});
}

// Spotlight Elevation and Spotlight Width open up to their full valid range under Final Cut Pro,
// whereas Ray Length stops at 500 of its 1000 and Light Source does not change.
TEST(LightRayEffects, RadiantSpotlightSlidersUnderFinalCut) {
    ExpectRanges("ZKT Rays Radiant Spotlight",
                 {{7, "Spotlight Elevation", 0, 1000, 0, 400, 0, 1000},
                  {8, "Spotlight Width", 0, 120, 0, 60, 0, 120},
                  {14, "Ray Length", 0, 1000, 0, 200, 0, 500},
                  {5, "Light Source", -30000, 30000, -300, 300, -300, 300}});
}

TEST(LightRayEffects, RaysTexturedSlidersUnderFinalCut) {
    ExpectRanges("ZKT Rays Textured", {{3, "Texture Amount", -2000, 2000, 0, 300, 0, 1000},
                                       {17, "Ray Length", 0, 1000, 0, 200, 0, 500}});
}

// The widened holdout slider moves at its upper end only: -20 to 20 becomes -20 to 100, although
// the valid range reaches down to -10000.
TEST(LightRayEffects, RaysPuffySlidersUnderFinalCut) {
    ExpectRanges("ZKT Rays Puffy", {{4, "Ray Length", 0, 1000, 0, 200, 0, 500},
                                    {8, "Extend Rays", -2000, 2000, 0, 200, 0, 200},
                                    {10, "Holdout Radius", -10000, 1000, -20, 20, -20, 100}});
}

TEST(LightRayEffects, VeraZovararSlidersUnderFinalCut) {
    ExpectRanges("ZKT Vera Zovarar", {{3, "Intensity", 0, 3000, 0, 500, 0, 1000},
                                      {4, "Ray Length", 0, 1000, 0, 200, 0, 500},
                                      {8, "Extend Rays", -2000, 2000, 0, 200, 0, 200},
                                      {10, "Holdout Radius", -10000, 1000, -20, 20, -20, 100}});
}

// Ring Aspect widens on both sides, from -100..100 to -500..500, while Ring Radius keeps its lower
// end at -20 and Ring Softness does not widen.
TEST(LightRayEffects, RaysRingSlidersUnderFinalCut) {
    ExpectRanges("ZKT Rays Ring", {{3, "Ring Scale", 0, 10000, 0, 500, 0, 1000},
                                   {4, "Ring Aspect", -1000, 1000, -100, 100, -500, 500},
                                   {6, "Ring Radius", -2000, 2000, -20, 100, -20, 200},
                                   {7, "Ring Thickness", 0, 1000, 0, 100, 0, 300},
                                   {8, "Ring Softness", 0, 1000, 0, 100, 0, 100},
                                   {12, "Ray Length", 0, 1000, 0, 200, 0, 500},
                                   {16, "Extend Rays", -2000, 2000, 0, 200, 0, 200}});
}

// Ray Length is the one row of this list that widens. Extend Rays spans -1000 to 1000 in both
// hosts here, unlike the 0 to 200 it has in the Puffy, Vera Zovarar and Ring lists.
TEST(LightRayEffects, RaysWedgeSlidersUnderFinalCut) {
    ExpectRanges("ZKT Rays Wedge", {{6, "Wedge Thickness", 0, 1000, 0, 400, 0, 400},
                                    {7, "Wedge Softness", 0, 1000, 0, 100, 0, 100},
                                    {10, "Ray Length", 0, 1000, 0, 200, 0, 500},
                                    {14, "Extend Rays", -2000, 2000, -1000, 1000, -1000, 1000}});
}

// The host IDs of the ray lights' rows: their own rows first, the family's
// after, Puffy's light-from block between the composite and texture groups.
TEST(LightRayEffects, RayLightHostIDs) {
    // Ties a row's position and name to its ID. Both are needed to find a row, since some names
    // are empty and the wedge has two rows called "Type", at 3 and 103, with different IDs.
    struct ID {
        const char* effect;
        int index;
        const char* name;
        int id;
    };
    // A shared row keeps its ID wherever it sits: Light Source is 0x5E0001 at index 2, 8, 10 or
    // 11, and Ray Style is 0x5E006E at 5, 11, 12 or 13. Inserting a row may therefore shift the
    // indexes in this table but must leave the IDs of the others as they are.
    const ID ids[] = {{"ZKT Rays Cartoon", 2, "Cartoon From", 0x5E0087},
                      {"ZKT Rays Cartoon", 8, "Light Source", 0x5E0001},
                      {"ZKT Rays Cartoon", 11, "Ray Style", 0x5E006E},
                      {"ZKT Rays Cartoon", 105, "", 0x61001C},
                      {"ZKT Rays Radiant Edges", 6, "Reduce Grit", 0x5E0035},
                      {"ZKT Rays Radiant Edges", 12, "Ray Style", 0x5E006E},
                      {"ZKT Rays Puffy", 2, "Light Source", 0x5E0001},
                      {"ZKT Rays Puffy", 5, "Ray Style", 0x5E006E},
                      {"ZKT Rays Puffy", 46, "Light From", 0x5E000A},
                      {"ZKT Rays Puffy", 52, "", 0x5E0032},
                      {"ZKT Rays Puffy", 53, "Texture", 0x5E00A5},
                      {"ZKT Rays Ripply", 2, "Ripple", 0x5E0074},
                      {"ZKT Rays Ripply", 11, "Light Source", 0x5E0001},
                      {"ZKT Rays Ripply", 14, "Look", 0x5E009B},
                      {"ZKT Rays Ripply", 54, "Light From", 0x5E000A},
                      {"ZKT Rays Ripply", 61, "Texture", 0x5E00A5},
                      {"ZKT Vera Zovarar", 2, "Light Source", 0x5E0001},
                      {"ZKT Vera Zovarar", 5, "Ray Style", 0x5E006E},
                      {"ZKT Vera Zovarar", 46, "Light From", 0x5E000A},
                      {"ZKT Vera Zovarar", 66, "Expand Source %", 0x5E003A},
                      {"ZKT Vera Zovarar", 106, "", 0x61001C},
                      {"ZKT Rays Ring", 2, "Ring", 0x5E00A7},
                      {"ZKT Rays Ring", 9, "", 0x5E00A2},
                      {"ZKT Rays Ring", 10, "Light Source", 0x5E0001},
                      {"ZKT Rays Ring", 13, "Ray Style", 0x5E006E},
                      {"ZKT Rays Ring", 54, "Light From", 0x5E000A},
                      {"ZKT Rays Ring", 89, "Pixel Chooser Target", 0x5E001A},
                      {"ZKT Rays Ring", 114, "", 0x61001C},
                      {"ZKT Rays Wedge", 2, "Wedge", 0x5E00AB},
                      {"ZKT Rays Wedge", 3, "Type", 0x5E006F},
                      {"ZKT Rays Wedge", 4, "Wedge Center/Wedge From", 0x5E0070},
                      {"ZKT Rays Wedge", 8, "Light Source", 0x5E0001},
                      {"ZKT Rays Wedge", 29, "Color 4 On", 0x633004},
                      {"ZKT Rays Wedge", 33, "Color 6", 0x635003},
                      {"ZKT Rays Wedge", 103, "Type", 0x610012},
                      {"ZKT Rays Wedge", 112, "", 0x61001C}};
    for (const ID& i : ids) {
        const std::string json = Params(i.effect, "");
        // The text runs from the row's opening brace to the closing quote of its name, so "Wedge"
        // cannot match "Wedge Center/Wedge From".
        const std::string row =
            "{\"index\": " + std::to_string(i.index) + ", \"name\": \"" + i.name + "\"";
        const size_t at = json.find(row);
        ASSERT_NE(std::string::npos, at) << i.effect << " " << i.index;
        // Cutting at the next closing brace keeps the ID search inside this row; otherwise a later
        // row's ID could satisfy it. This relies on the row holding no brace of its own before the
        // ID.
        const std::string entry = json.substr(at, json.find('}', at) - at);
        // The host prints IDs in decimal, so 0x5E0001 is searched for as 6160385. The comma after
        // it stops a longer number with the same leading digits from matching.
        EXPECT_NE(std::string::npos, entry.find("\"id\": " + std::to_string(i.id) + ","))
            << i.effect << ": " << entry;
    }
}

// The flags the ring's and the wedge's rows give the host: most rows start
// collapsed under After Effects and none under another host (but the
// tracker's own control, which collapses itself); the picture numbers pass
// through the flag tests (5135 gives 0x04, 5171 and 5001 do not); the
// supervised rows are the chooser's three and the wedge's type.
std::vector<std::pair<std::string, int32_t>> RowFlags(const std::string& json) {
    // Rows are collected in the order they are printed, so a position in this vector can be used
    // as the host index by the test below.
    std::vector<std::pair<std::string, int32_t>> rows;
    for (size_t at = json.find("{\"index\": "); at != std::string::npos;
         at = json.find("{\"index\": ", at + 1)) {
        // The 9 is the length of the key text with its opening quote, so the position lands on the
        // first letter of the name. For the flags the key has the same length and the position
        // lands on the first digit. Each row must hold both keys, or the search would run on into
        // the next row.
        const size_t name = json.find("\"name\": \"", at) + 9;
        const size_t flags = json.find("\"flags\": ", at) + 9;
        // stol stops at the first character that is not part of the number, so the rest of the
        // JSON after the flags does no harm.
        rows.emplace_back(json.substr(name, json.find('"', name) - name),
                          int32_t(std::stol(json.substr(flags))));
    }
    return rows;
}

TEST(LightRayEffects, RingAndWedgeRowFlags) {
    // The shift is the number of extra rows that the ring has ahead of the shared ones. It equals
    // the difference of the totals, 115 - 113 = 2, and lets one set of indexes serve both effects.
    struct Effect {
        const char* name;
        size_t rows;
        int shift;
    };
    for (const Effect& e : {Effect{"ZKT Rays Ring", 115, 2}, Effect{"ZKT Rays Wedge", 113, 0}}) {
        SCOPED_TRACE(e.name);
        const auto ae = RowFlags(Params(e.name, ""));
        // This has to stop the test when it fails, as the fixed indexes further down reach up to
        // 105 and would otherwise read past the end of a short list.
        ASSERT_EQ(e.rows, ae.size());
        int collapsed = 0, supervised = 0;
        for (const auto& row : ae) {
            collapsed += (row.second & 0x20) != 0;
            supervised += (row.second & 0x40) != 0;
        }
        EXPECT_GT(collapsed, 60);
        // The wedge, which has shift 0, has one supervised row more than the ring: its own Type,
        // on top of the three they share.
        EXPECT_EQ(e.shift == 0 ? 4 : 3, supervised);
        for (const auto& row : RowFlags(Params(e.name, "--app PRMR"))) {
            if (row.first != "Motion Tracker") {
                EXPECT_EQ(0, row.second & 0x20) << row.first;
            }
        }
        // Ring rows 22, 23 and 87; the wedge's two before.
        const size_t s = size_t(e.shift);
        EXPECT_EQ(0, ae[20 + s].second & 0x04) << ae[20 + s].first;
        EXPECT_EQ(0x04, ae[21 + s].second & 0x04) << ae[21 + s].first;
        EXPECT_EQ(0, ae[85 + s].second & 0x04) << ae[85 + s].first;
        // With the shift these are rows 92, 103 and 105 of the ring and 90, 101 and 103 of the
        // wedge. The last agrees with the second "Type" in the ID table above.
        for (size_t row : {90 + s, 101 + s, 103 + s}) // "Shape", "Channel", "Type"
            EXPECT_EQ(0x40, ae[row].second & 0x40) << ae[row].first;
    }
}

// What a fresh instance shows, and the defaults the effects' own entries
// give the family's rows.
TEST(LightRayEffects, FreshDefaults) {
    // The entry is a run of JSON text from the name to the default. Because type and default are
    // part of it, a name that occurs twice in an effect is told apart by its contents, as with the
    // wedge's "Type" and its "1 (Centered)".
    struct Default {
        const char* effect;
        const char* entry;
    };
    // Popup defaults are written as a position counted from 1 with the label in brackets, so both
    // a moved item and a renamed one fail. Rows with the same name may differ between effects:
    // Apply Mode starts at None in Cartoon and at In Front in Vera Zovarar.
    const Default defaults[] = {
        {"ZKT Rays Textured",
         "\"name\": \"Texture\", \"type\": \"popup\", \"default\": \"1 (On)\""},
        {"ZKT Rays Textured",
         "\"name\": \"Downsample\", \"type\": \"popup\", \"default\": \"1 (Off)\""},
        {"ZKT Rays Textured", "\"name\": \"Texture Flow Directon\", \"type\": \"angle\", "
                              "\"default\": \"90\""},
        {"ZKT Rays Radiant Spotlight",
         "\"name\": \"Spotlight\", \"type\": \"popup\", \"default\": \"1 (Bloom)\""},
        {"ZKT Light Zoom", "\"name\": \"Color\", \"type\": \"popup\", \"default\": \"2 (Image)\""},
        {"ZKT Light Zoom",
         "\"name\": \"Atten. Bias\", \"type\": \"popup\", \"default\": \"2 (One Way)\""},
        {"ZKT Light Zoom",
         "\"name\": \"Blur Quality\", \"type\": \"popup\", \"default\": \"6 (Pyramid)\""},
        {"ZKT Light Zoom",
         "\"name\": \"Apply Mode\", \"type\": \"popup\", \"default\": \"4 (In Front)\""},
        {"ZKT Light Zoom", "\"name\": \"Bidirectional Noise\", \"type\": \"checkbox\", "
                           "\"default\": \"on\""},
        {"ZKT Rays Cartoon",
         "\"name\": \"Apply Mode\", \"type\": \"popup\", \"default\": \"2 (None)\""},
        {"ZKT Rays Cartoon",
         "\"name\": \"Cartoon From\", \"type\": \"popup\", \"default\": \"2 (Luma)\""},
        {"ZKT Rays Cartoon", "\"name\": \"Edge Color\", \"type\": \"colour\", "
                             "\"default\": \"#EBEBEB\""},
        {"ZKT Rays Radiant Edges",
         "\"name\": \"Edges From\", \"type\": \"popup\", \"default\": \"2 (Luma)\""},
        {"ZKT Rays Radiant Edges",
         "\"name\": \"Light over Edges\", \"type\": \"checkbox\", \"default\": \"off\""},
        {"ZKT Rays Puffy",
         "\"name\": \"Light From\", \"type\": \"popup\", \"default\": \"1 (Luma)\""},
        {"ZKT Vera Zovarar",
         "\"name\": \"Apply Mode\", \"type\": \"popup\", \"default\": \"4 (In Front)\""},
        {"ZKT Vera Zovarar",
         "\"name\": \"Look\", \"type\": \"popup\", \"default\": \"1 (Default)\""},
        {"ZKT Rays Ring", "\"name\": \"Ring\", \"type\": \"popup\", \"default\": \"1 (On)\""},
        {"ZKT Rays Wedge", "\"name\": \"Wedge\", \"type\": \"popup\", \"default\": \"1 (On)\""},
        {"ZKT Rays Wedge",
         "\"name\": \"Type\", \"type\": \"popup\", \"default\": \"1 (Centered)\""},
        {"ZKT Rays Wedge", "\"name\": \"Wedge Center/Wedge From\", \"type\": \"angle\", "
                           "\"default\": \"-90\""},
        {"ZKT Rays Wedge", "\"name\": \"Wedge To\", \"type\": \"angle\", \"default\": \"180\""},
    };
    for (const Default& d : defaults)
        EXPECT_NE(std::string::npos, Params(d.effect, "").find(d.entry)) << d.entry;
    // For these rows the default alone is checked, whatever lies between it and the name in the
    // JSON, such as the type and the ranges of a slider.
    struct Value {
        const char* effect;
        const char* name;
        const char* value;
    };
    const Value values[] = {{"ZKT Rays Textured", "Texture Amount", "75"},
                            {"ZKT Rays Textured", "Texture Scale", "15"},
                            {"ZKT Rays Textured", "Texture Flow Rate", "35"},
                            {"ZKT Rays Textured", "Texture Morph Rate", "25"},
                            {"ZKT Rays Textured", "Texture Morph Start", "0"},
                            {"ZKT Rays Textured", "Texture Radius", "20"},
                            {"ZKT Rays Textured", "Texture Falloff", "10"},
                            {"ZKT Rays Textured", "Texture Bias", "0"},
                            {"ZKT Rays Textured", "Ray Length", "80"},
                            {"ZKT Rays Textured", "Extend Rays", "15"},
                            {"ZKT Rays Radiant Spotlight", "Ray Length", "80"},
                            {"ZKT Rays Radiant Spotlight", "Extend Rays", "10"},
                            {"ZKT Rays Radiant Spotlight", "Spotlight Elevation", "80"},
                            {"ZKT Rays Radiant Spotlight", "Spotlight Softness", "10"},
                            {"ZKT Rays Cartoon", "Line Thickness", "20"},
                            {"ZKT Rays Cartoon", "Smooth Details", "5"},
                            {"ZKT Rays Cartoon", "Ray Length", "80"},
                            {"ZKT Rays Cartoon", "Extend Rays", "15"},
                            {"ZKT Rays Radiant Edges", "Edge Intensity", "80"},
                            {"ZKT Rays Radiant Edges", "Reduce Grit", "20"},
                            {"ZKT Rays Radiant Edges", "Bloom", "5"},
                            {"ZKT Rays Puffy", "Ray Length", "50"},
                            {"ZKT Rays Puffy", "Extend Rays", "15"},
                            {"ZKT Rays Puffy", "Contract Rays", "6"},
                            {"ZKT Vera Zovarar", "Intensity", "125"},
                            {"ZKT Vera Zovarar", "Ray Length", "50"},
                            {"ZKT Vera Zovarar", "Extend Rays", "15"},
                            {"ZKT Vera Zovarar", "Contract Rays", "0"},
                            {"ZKT Vera Zovarar", "Holdout Radius", "1"},
                            {"ZKT Rays Ring", "Ring Scale", "150"},
                            {"ZKT Rays Ring", "Ring Aspect", "0"},
                            {"ZKT Rays Ring", "Ring Radius", "10"},
                            {"ZKT Rays Ring", "Ring Thickness", "15"},
                            {"ZKT Rays Ring", "Ring Softness", "20"},
                            {"ZKT Rays Ring", "Ray Length", "80"},
                            {"ZKT Rays Ring", "Extend Rays", "15"},
                            {"ZKT Rays Wedge", "Wedge Thickness", "90"},
                            {"ZKT Rays Wedge", "Wedge Softness", "10"},
                            {"ZKT Rays Wedge", "Ray Length", "80"},
                            {"ZKT Rays Wedge", "Extend Rays", "0"}};
    for (const Value& v : values) {
        const std::string json = Params(v.effect, "");
        // Finds the first row with this name, so a name that occurs more than once in an effect
        // can be checked here for its first occurrence only.
        const size_t at = json.find(std::string("\"name\": \"") + v.name + "\"");
        ASSERT_NE(std::string::npos, at) << v.name;
        const std::string row = json.substr(at, json.find('}', at) - at);
        // The closing quote belongs to the search, so an expected "5" is not satisfied by a
        // default of "50".
        EXPECT_NE(std::string::npos, row.find(std::string("\"default\": \"") + v.value + "\""))
            << v.effect << ": " << row;
    }
}

// Light Zoom's panel per mode: host indexes of its rows.
enum ZoomRow {
    kBiasAmount = 10,
    // The host lists this row as "Thickness/Intensity". The supervision gives it one half of that
    // name or the other, depending on what the light is taken from.
    kThickness = 22,
    kSmooth = 23,
    kBloom = 24,
    kCartoon = 25,
    kColor1 = 31,
    kApplyMode = 56,
    kOpaque = 58,
    kLightOpacity = 59,
    kApplyMix = 60,
    kNoiseDensity = 65,
    kNoiseBlurQuality = 68,
    kSeed = 70,
    kAutoAnimate = 71,
    kPerturbationSeed = 73,
    kInsideRadius = 77,
    kOutsideBlend = 80
};

TEST(LightRayEffects, LightZoomSupervision) {
    // One instance goes through all the cases and keeps its settings between them, so a case
    // starts from what the earlier ones left. This helper takes the file stem with its two spaces,
    // not the registered name.
    SupervisedEffect zoom("ZKT Light  Zoom");
    // The setting is applied first and then the rows are compared. A text is the name the row must
    // show after the change, and kOff stands for a row that must be switched off.
    struct Case {
        const char* setting;
        std::vector<std::pair<int, const char*>> rows;
    };
    // The order matters. "Apply Mode=Screen" expects no gradient colour because Color is still
    // Image from the case before it, and "Color=Colorize" expects the mix because Screen is still
    // set. Moving or removing a case can change what the later ones should see. Several groups
    // also switch rows off and on again, which checks both directions.
    const Case cases[] = {
        {"Light From=Luma Cartoon Edges",
         {{kSmooth, "Edge Pre Blur"},
          {kBloom, "Edge Post Blur"},
          {kCartoon, "Cartoon Threshold"},
          {kThickness, "Cartoon Thickness"}}},
        {"Light From=Alpha Edges",
         {{kSmooth, "Edge Pre Blur"},
          {kBloom, "Edge Post Blur"},
          {kCartoon, kOff},
          {kThickness, "Edge Intensity"}}},
        {"Light From=Luma",
         {{kSmooth, kOff}, {kBloom, kOff}, {kCartoon, kOff}, {kThickness, kOff}}},
        {"Atten. Bias=Off", {{kBiasAmount, kOff}}},
        {"Atten. Bias=Contrast", {{kBiasAmount, "Bias Amount"}}},
        {"Noise=Off",
         {{kNoiseDensity, kOff}, {kSeed, kOff}, {kAutoAnimate, kOff}, {kPerturbationSeed, kOff}}},
        {"Noise=Light",
         {{kNoiseDensity, "Noise Density"},
          {kNoiseBlurQuality, "Noise Blur Quality"},
          {kSeed, "Seed"},
          {kAutoAnimate, "Auto Animate"},
          {kPerturbationSeed, "Perturbation Seed"}}},
        {"Radial Matte On=1", {{kInsideRadius, "Inside Radius"}, {kOutsideBlend, "Outside Blend"}}},
        {"Radial Matte On=0", {{kInsideRadius, kOff}, {kOutsideBlend, kOff}}},
        // Image in front: the compositing rows but the mix, no gradient.
        {"Color=Image",
         {{kApplyMode, "Apply Mode"},
          {kOpaque, "Opaque Light"},
          {kLightOpacity, "Light Opacity"},
          {kApplyMix, kOff},
          {kColor1, kOff}}},
        {"Apply Mode=Screen", {{kApplyMix, "Apply Mix"}, {kColor1, kOff}}},
        {"Color=Colorize", {{kApplyMix, "Apply Mix"}, {kColor1, "Color 1"}}},
        {"Apply Mode=Behind", {{kApplyMix, kOff}}},
        {"Color=Alpha",
         {{kApplyMode, kOff},
          {kOpaque, kOff},
          {kLightOpacity, kOff},
          {kApplyMix, kOff},
          {kColor1, kOff}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        zoom.Set(c.setting);
        for (const auto& row : c.rows)
            zoom.Expect(row.first, row.second);
    }
}

TEST(LightRayEffects, LightZoomSupervisionThroughTheEventCommand) {
    // The same supervision, driven by the host program with several settings in one run. Here the
    // registered name is used, with a single space. Besides the exit status, the line for the
    // drawn row is looked for, as it carries a status of its own.
    const HostRun run = Host("event 'ZKT Light Zoom' --set 'Light From=Luma Edges' --set "
                             "'Noise=Light' --set 'Color=Colorize' --draw 1");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("draw 1: status 0")) << run.output;
}

// ---- Renders through zkt-host ----

void WriteInput(const std::string& path, int32_t width, int32_t height) {
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // A bright disc of squared radius under 12 on a dark ramp. In the 24 x 16 frame its
            // centre is (12, 5): (15, 6) gives 9 + 1 = 10 and is inside, (15, 7) gives 9 + 4 = 13
            // and is not. The centre row is fixed at 5, so a frame one pixel high has no disc,
            // since the distance down is already 25.
            const bool disc = (x - width / 2) * (x - width / 2) + (y - 5) * (y - 5) < 12;
            // The remainders keep the ramp within a byte at any frame size: red reaches at most 20
            // + 3 * 63 = 209 and green 10 + 4 * 47 = 198.
            pixels.push_back(PF_Pixel{255, uint8_t(disc ? 250 : 20 + 3 * (x % 64)),
                                      uint8_t(disc ? 240 : 10 + 4 * (y % 48)),
                                      uint8_t(disc ? 200 : 60)});
        }
    // The world only points at the vector's memory. It is filled in after the last pixel has been
    // added, as growing the vector could move the data, and the vector must live until the file is
    // written.
    PF_LayerDef world = {};
    world.width = width;
    world.height = height;
    world.rowbytes = width * 4;
    world.data = pixels.data();
    std::string error;
    // A failed assertion leaves this helper but not the test that called it. The host run that
    // follows then has to report the missing input by its status.
    ASSERT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
}

// The bytes are the PNG file as written, for comparing two renders exactly; the pixels are decoded
// from it, row after row without padding, for looking at single values. After a failed run both
// are empty and the sizes are 0, so tests check the status before they index.
struct Output {
    HostRun run;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    std::vector<PF_Pixel> pixels;
};

Output Render(const std::string& effect, const std::string& arguments, int32_t width = 24,
              int32_t height = 16) {
    // The size is part of the file name, so an input is written once and then shared by the later
    // renders of that size. A change to what WriteInput paints must not depend on anything but the
    // size, or renders would pick up the wrong picture.
    const std::string input =
        Folder() + "/in_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    if (!fs::exists(input))
        WriteInput(input, width, height);
    const std::string out = Folder() + "/out.png";
    // The output name is the same for every render, so the previous picture is removed first.
    // Otherwise a run that writes nothing could be judged by the frame of an earlier one.
    fs::remove(out);
    Output o;
    // 8 bits unless the arguments say (zkt-host takes each option once).
    const std::string bpc = arguments.find("--bpc") == std::string::npos ? "--bpc 8 " : "";
    o.run = Host("render '" + effect + "' -i '" + input + "' -o '" + out + "' " + bpc + arguments);
    // Returns with the log and no picture; the tests of refusals and aborts use just this part of
    // the result.
    if (o.run.status != 0)
        return o;
    std::ifstream in(out, std::ios::binary);
    o.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    zkthost::PngFrame png;
    std::string error;
    if (png.Read(out, error)) {
        o.width = png.Width();
        o.height = png.Height();
        const PF_LayerDef* w = png.World(false);
        for (int32_t y = 0; y < w->height; ++y) {
            // Rows are stepped by their byte length, which may be more than width * 4. Copying
            // only the visible width drops any padding, so that y * width + x finds a pixel in the
            // result.
            const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                                ptrdiff_t(y) * w->rowbytes);
            o.pixels.insert(o.pixels.end(), row, row + w->width);
        }
    }
    return o;
}

TEST(LightRayEffects, TheHostsTimeOptionsAreChecked) {
    // One case each of zero, a negative number and text that is no number. They share one message,
    // so the check covers both options and all three kinds of bad value.
    for (const char* bad : {"--time-step 0", "--time-scale -3", "--time-step x"}) {
        const Output o = Render("ZKT Light Zoom", bad);
        EXPECT_NE(0, o.run.status) << bad;
        EXPECT_NE(std::string::npos, o.run.output.find("takes a whole number from 1"))
            << o.run.output;
    }
}

// Time 3003 at 1001 units a frame is frame 3: the seed 7.5 rounds to 8 and
// becomes 11.
TEST(LightRayEffects, AutoAnimateCountsFramesOfTheHostsStep) {
    // Both kinds of run use these noise settings, so the seed and the way it is reached are what
    // differs between them.
    const std::string noise = "--set Noise=Light --set 'Noise Intensity=200' ";
    const Output animated =
        Render("ZKT Light Zoom", noise + "--set Seed=7.5 --set 'Auto Animate=1' "
                                         "--time-scale 30000 --time-step 1001 "
                                         "--frames 3");
    ASSERT_EQ(0, animated.run.status) << animated.run.output;
    // Still renders with the seed typed in. Seed 11 must give the same file as the animated run,
    // and seed 12 a different one, which shows that the seed has a visible effect and that the
    // match means something.
    const Output eleven = Render("ZKT Light Zoom", noise + "--set Seed=11");
    const Output twelve = Render("ZKT Light Zoom", noise + "--set Seed=12");
    ASSERT_EQ(0, eleven.run.status) << eleven.run.output;
    EXPECT_EQ(eleven.bytes, animated.bytes);
    EXPECT_NE(twelve.bytes, animated.bytes);
}

// Half a second is half a second at any rate: 15 frames of 200 units at
// 6000 a second flow and morph the texture as 15 frames at 30 a second.
TEST(LightRayEffects, TheTextureFlowsInSecondsAtAnyRate) {
    const Output thirty = Render("ZKT Rays Textured", "--set Texture=View --frames 15");
    const Output sixty = Render("ZKT Rays Textured",
                                "--set Texture=View --frames 15 --time-scale 6000 --time-step 200");
    // The same 15 frames of 200 units at 3000 a second last 15 * 200 / 3000 = 1 second instead of
    // half a second. The picture must differ, or the equality above could come from a texture that
    // does not move.
    const Output later = Render("ZKT Rays Textured",
                                "--set Texture=View --frames 15 --time-scale 3000 --time-step 200");
    ASSERT_EQ(0, thirty.run.status) << thirty.run.output;
    ASSERT_EQ(0, sixty.run.status) << sixty.run.output;
    ASSERT_EQ(0, later.run.status) << later.run.output;
    EXPECT_EQ(thirty.bytes, sixty.bytes);
    EXPECT_NE(thirty.bytes, later.bytes);
}

// Under Avid at 100 units a frame the integrals are halved: rates of 40
// and 20 move the texture as 20 and 10 do elsewhere.
TEST(LightRayEffects, AvidHalvesTheTimeIntegrals) {
    const Output avid =
        Render("ZKT Rays Textured", "--set Texture=View --set 'Texture Flow Rate=40' --set "
                                    "'Texture Morph Rate=20' --frames 20 --wrapper avx");
    // Both rates are halved in this run, so the files match only if flow and morph are each halved
    // under Avid. Halving one of them alone would leave the other at a different place.
    const Output plain = Render("ZKT Rays Textured", "--set Texture=View --set 'Texture Flow "
                                                     "Rate=20' --set 'Texture Morph Rate=10' "
                                                     "--frames 20");
    ASSERT_EQ(0, avid.run.status) << avid.run.output;
    ASSERT_EQ(0, plain.run.status) << plain.run.output;
    EXPECT_EQ(plain.bytes, avid.bytes);
}

// "Expand Source %" 100 triples each side around the layer; 0 keeps it.
TEST(LightRayEffects, LightZoomGrowsTheFrame) {
    // The percentage is added on both sides of each dimension, so a side becomes side * (1 + 2 *
    // percent / 100): 24 * 3 = 72 and 16 * 3 = 48.
    const Output grown = Render("ZKT Light Zoom", "--set 'Expand Source %=100'", 24, 16);
    ASSERT_EQ(0, grown.run.status) << grown.run.output;
    EXPECT_EQ(72, grown.width);
    EXPECT_EQ(48, grown.height);
    const Output kept = Render("ZKT Light Zoom", "--set 'Expand Source %=0'", 24, 16);
    ASSERT_EQ(0, kept.run.status) << kept.run.output;
    EXPECT_EQ(24, kept.width);
    EXPECT_EQ(16, kept.height);
}

// 300 % on 4682 pixels asks for 32774, beyond the 16-bit sizes: refused
// as memory the host lacks. A frame well within them grows.
TEST(LightRayEffects, AFrameBeyondSixteenBitsIsRefused) {
    // At 300 % a side grows to seven times its length. 4681 * 7 = 32767 would just fit a signed
    // 16-bit size, so 4682 is the first width that does not.
    const Output refused =
        Render("ZKT Light Zoom", "--set 'Expand Source %=300' --set Intensity=0", 4682, 1);
    EXPECT_NE(0, refused.run.status);
    EXPECT_NE(std::string::npos, refused.run.output.find("frame set-up failed with status -108"))
        << refused.run.output;
    const Output edge =
        Render("ZKT Light Zoom", "--set 'Expand Source %=300' --set Intensity=0", 2000, 1);
    // By the same factor of seven, 2000 becomes 14000 and the single row becomes 7.
    ASSERT_EQ(0, edge.run.status) << edge.run.output;
    EXPECT_EQ(14000, edge.width);
    EXPECT_EQ(7, edge.height);
}

// The spot and the texture viewed alone are opaque grey pictures of more
// than one level.
TEST(LightRayEffects, TheViewsAreOpaqueGrey) {
    for (const char* effect : {"ZKT Rays Radiant Spotlight", "ZKT Rays Textured"}) {
        SCOPED_TRACE(effect);
        // The two effects name their view setting differently, so the effect's name decides which
        // one is passed.
        const bool spot = std::string(effect).find("Spotlight") != std::string::npos;
        const Output o = Render(effect, spot ? "--set Spotlight=View" : "--set Texture=View");
        ASSERT_EQ(0, o.run.status) << o.run.output;
        // Needed before the loop compares with the first pixel, and it also fails a picture that
        // could not be decoded, which would otherwise pass the loop without a single check.
        ASSERT_FALSE(o.pixels.empty());
        bool levels = false;
        for (const PF_Pixel& p : o.pixels) {
            ASSERT_EQ(255, p.alpha);
            ASSERT_TRUE(p.red == p.green && p.green == p.blue);
            // True once a pixel differs from the first one. A flat grey frame would meet the other
            // two conditions but not this one.
            levels = levels || p.red != o.pixels[0].red;
        }
        EXPECT_TRUE(levels);
    }
}

// The ring viewed in a frame grown by "Expand Source %" 100 (three times
// each side) and a third of the scale is the ring of the plain frame,
// moved by the grown frame's origin.
TEST(LightRayEffects, TheRingFollowsTheGrownFramesOrigin) {
    const Output plain = Render("ZKT Rays Ring", "--set Ring=View --set 'Ring Scale=150'");
    const Output grown = Render("ZKT Rays Ring", "--set Ring=View --set 'Ring Scale=50' --set "
                                                 "'Expand Source %=100'");
    ASSERT_EQ(0, plain.run.status) << plain.run.output;
    ASSERT_EQ(0, grown.run.status) << grown.run.output;
    // The size is asserted before indexing, as the loop below uses 72 as the row length and
    // reaches down to row 31 and column 47 of the grown frame.
    ASSERT_EQ(72, grown.width);
    ASSERT_EQ(48, grown.height);
    bool levels = false;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const PF_Pixel& p = plain.pixels[size_t(y * 24 + x)];
            // The original frame starts at (24, 16) in the grown one, one frame width across and
            // one height down. Plain pixel (0, 0) is thus compared with index 16 * 72 + 24 = 1176.
            const PF_Pixel& g = grown.pixels[size_t((y + 16) * 72 + x + 24)];
            // One level of difference is allowed for rounding, as the two runs reach the same ring
            // size by different factors: 150 % of the plain frame and 50 % of one three times as
            // large.
            ASSERT_NEAR(p.red, g.red, 1) << x << "," << y;
            levels = levels || p.red != plain.pixels[0].red;
        }
    // Without this, two empty views would agree at each pixel and the test would pass with no ring
    // drawn.
    EXPECT_TRUE(levels);
}

// "Outside Only" reaches 2896.31 pixels from the centre, where the chooser
// clamps its radii; a frame whose far edge lies beyond renders all the same
// (that edge then casts no light).
TEST(LightRayEffects, OutsideOnlyOnAFrameBeyondTheChoosersReach) {
    const Output o = Render("ZKT Rays Ring", "--set 'Ring=Outside Only'", 5000, 1);
    ASSERT_EQ(0, o.run.status) << o.run.output;
    // The count is 5000 * 1, so the frame has kept its size and the picture was read back in full.
    EXPECT_EQ(5000u, o.pixels.size());
}

// The user's abort ends every mode of the shaped lights with the cancel,
// the mask views and the lights without a shape too.
TEST(LightRayEffects, TheShapedLightsAnswerTheAbort) {
    // The last entry carries its own bit depth, which makes Render leave out its default of 8, so
    // the deep path of the mask view is covered too.
    const std::pair<const char*, const char*> runs[] = {
        {"ZKT Rays Ring", "--set Ring=On"},
        {"ZKT Rays Ring", "--set Ring=View"},
        {"ZKT Rays Ring", "--set Ring=Off"},
        {"ZKT Rays Wedge", "--set Wedge=On"},
        {"ZKT Rays Wedge", "--set Wedge=View --bpc 16"}};
    for (const auto& run : runs) {
        const Output o = Render(run.first, std::string(run.second) + " --abort-after 0");
        EXPECT_NE(0, o.run.status) << run.second;
        // The text is checked as well as the status, since a non-zero status could also come from
        // a bad option or a failed load.
        EXPECT_NE(std::string::npos, o.run.output.find("cancelled (status 517); no frame written"))
            << run.first << " " << run.second << ": " << o.run.output;
    }
}

// This goes through the in-process request instead of the host program, so the effect's own error
// code can be compared directly, at both bit depths.
TEST(LightRayEffects, LightZoomAnswersTheAbort) {
    for (bool deep : {false, true}) {
        oneframe::Request r = Frame("ZKT Light  Zoom", deep);
        r.abortAfter = 0;
        EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status) << deep;
    }
}

} // namespace
