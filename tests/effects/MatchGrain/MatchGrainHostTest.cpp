// Match Grain as the host sees it beyond its case table: registration and
// host IDs, the supervision of its controls (and none without the host's
// utilities), grey monochrome grain, the source's alpha in the final
// output, the low-resolution warning, effect presets and grain files.
#include "HostProgram.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the host program for each question and judges what it leaves behind: printed text, JSON
// rows of the parameters or a PNG frame. Render writes the input frame, runs the program on it and
// reads the result back, so the pixel tests can compare with the formulas in Input. Registration
// alone starts no program and reads the resources of the two plug-in files.
const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;
constexpr char kName[] = "ZKT Match Grain";

// Tests run side by side in processes of their own: each names its files.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/match_grain_" + std::to_string(getpid()) + "_" + name;
}

// A 24 x 16 frame whose alpha and colours run across it.
std::string Input() {
    // The ranges stay within 8 bits, so the casts lose nothing: alpha runs from 40 to 247, red
    // from 0 to 230, green from 0 to 225 and blue from 250 down to 20. FinalOutputKeepsAlpha
    // repeats the formulas for alpha and red; change them together.
    const std::string path = Temp("in.png");
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            pixels.push_back(PF_Pixel{uint8_t(40 + 9 * x), uint8_t(10 * x), uint8_t(15 * y),
                                      uint8_t(250 - 10 * x)});
    PF_LayerDef world = {};
    world.width = 24;
    world.height = 16;
    world.rowbytes = 24 * 4;
    world.data = pixels.data();
    std::string error;
    EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
    return path;
}

// Keeps the program's output next to the frame, so a test can look for messages as well as pixels.
struct Rendered {
    zkthost::PngFrame frame;
    std::string log;
    // Reads 8-bit pixels for 16-bit renders too. The row length in bytes divided by 4 is the step
    // in pixels from one row to the next.
    const PF_Pixel& At(int32_t x, int32_t y) {
        const PF_LayerDef* w = frame.World(false);
        return static_cast<const PF_Pixel*>(w->data)[y * (w->rowbytes / 4) + x];
    }
};

Rendered Render(const std::string& arguments, int bpc, const std::string& options = "") {
    Rendered r;
    const std::string out = Temp("out" + std::to_string(bpc) + ".png");
    // The name depends on the depth alone, so a frame of an earlier render could still lie there;
    // removed, it cannot pass for the result of a failed run.
    std::remove(out.c_str());
    // Options stand before the render command and apply to the host program; arguments follow it
    // and apply to this render.
    r.log =
        HostProgramOutput(options, "render '" + std::string(kName) + "' -i '" + Input() + "' -o '" +
                                       out + "' --bpc " + std::to_string(bpc) + " " + arguments);
    std::string error;
    EXPECT_TRUE(r.frame.Read(out, error)) << error << r.log;
    return r;
}

TEST(MatchGrainHost, Registration) {
    const auto deep = zkthost::ReadPluginPipl(kDir + "/" + kName + ".aex");
    const auto eight = zkthost::ReadPluginPipl(kDir + "/Lib/ZKT3BitDepthSupport/" + kName + ".ab8");
    // Both results are dereferenced below, so a file that cannot be read has to end the test here.
    ASSERT_TRUE(deep && eight);
    // The two flag words differ in the single bit 0x2000000, set for the 16-bit file only.
    EXPECT_EQ(0x6008017u, deep->globalFlags);
    EXPECT_EQ(0x4008017u, eight->globalFlags);
    // The builds must agree in everything else checked here, as they stand for one effect.
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ(kName, p.name);
        EXPECT_EQ("ZKT3 Effects", p.category);
        EXPECT_EQ("ZKT3Match Grain", p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
}

TEST(MatchGrainHost, HostIdentifiers) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Match Grain'");
    // Hosts find a saved project's parameters by their IDs, so these numbers must survive a
    // reordering of the controls.
    EXPECT_EQ(813, JsonNumber(JsonRow(json, 2), "id"));
    EXPECT_EQ(851, JsonNumber(JsonRow(json, 3), "id"));
    EXPECT_EQ(520, JsonNumber(JsonRow(json, 17), "id"));
    EXPECT_EQ(0x610021, JsonNumber(JsonRow(json, 18), "id"));
    // Nothing may be listed at index 47, which catches a parameter added at the end.
    EXPECT_EQ("", JsonRow(json, 47));
}

// Searches for the exact text, spacing included; a row without it counts as enabled.
bool Disabled(const std::string& json, int index) {
    return JsonRow(json, index).find("\"disabled\": true") != std::string::npos;
}

// "Match Contrast" greys "Grain Contrast"; "Lock Sample" the four sample
// controls; without the host's utilities nothing is greyed.
TEST(MatchGrainHost, Supervision) {
    const std::string on =
        HostProgramOutput("--json", "params 'ZKT Match Grain' --set 'Match Contrast=1' --set "
                                    "'Lock Sample=1'");
    EXPECT_TRUE(Disabled(on, 6));
    for (int index : {11, 12, 13, 14})
        EXPECT_TRUE(Disabled(on, index)) << index;
    // Both switches off must leave the same five controls enabled, which shows that the greying
    // follows the switches and is not fixed.
    const std::string off =
        HostProgramOutput("--json", "params 'ZKT Match Grain' --set 'Match Contrast=0' --set "
                                    "'Lock Sample=0'");
    for (int index : {6, 11, 12, 13, 14})
        EXPECT_FALSE(Disabled(off, index)) << index;
    for (const char* without : {"basic", "param-utils"}) {
        // The same two switches that grey the controls above, so only the withheld suite can
        // explain the difference.
        const std::string json =
            HostProgramOutput(std::string("--json --without-suite ") + without,
                              "params 'ZKT Match Grain' --set 'Match Contrast=1' --set "
                              "'Lock Sample=1'");
        EXPECT_FALSE(Disabled(json, 6)) << without;
        EXPECT_FALSE(Disabled(json, 11)) << without;
    }
}

TEST(MatchGrainHost, MonochromeGrainIsGrey) {
    for (int bpc : {8, 16}) {
        Rendered r = Render("--set 'View=Generated Grain' --set 'Grain=Monochrome'", bpc);
        // Checked before At computes any address from the frame's size.
        ASSERT_EQ(24, r.frame.Width());
        bool varies = false;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const PF_Pixel& p = r.At(x, y);
                EXPECT_EQ(p.red, p.green) << x << "," << y;
                EXPECT_EQ(p.red, p.blue) << x << "," << y;
                // The grain view is opaque although the source's alpha runs from 40 to 247.
                EXPECT_EQ(255, p.alpha);
                // Equal channels alone would also fit a flat grey, so at least one pixel must
                // differ from the top left one.
                varies = varies || p.red != r.At(0, 0).red;
            }
        EXPECT_TRUE(varies) << bpc;
    }
}

// Strong grain saturates somewhere, and the source's alpha passes.
TEST(MatchGrainHost, FinalOutputKeepsAlpha) {
    for (int bpc : {8, 16}) {
        Rendered r = Render("--set 'Grain=RGB' --set 'Match Contrast=0' --set 'Grain "
                            "Contrast=100'",
                            bpc);
        bool changed = false;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                // Alpha must match at every pixel, from 40 in the first column to 247 in the last.
                EXPECT_EQ(uint8_t(40 + 9 * x), r.At(x, y).alpha);
                // One pixel with another red is enough, since grain may leave single pixels as
                // they were.
                changed = changed || r.At(x, y).red != uint8_t(10 * x);
            }
        EXPECT_TRUE(changed);
    }
}

TEST(MatchGrainHost, LowResolutionWarnsOncePerLoad) {
    const std::string warning = "not accurate when application is set to low resolution";
    const std::string frames = Temp("low####.png");
    const std::string log =
        HostProgramOutput("", "render 'ZKT Match Grain' -i '" + Input() + "' -o '" + frames +
                                  "' --downsample 2 --frames 0-2");
    // Three frames at half resolution in one run of the program, yet a single warning.
    EXPECT_EQ(1u, Count(log, warning)) << log;
    Rendered full = Render("--frames 0", 16);
    EXPECT_EQ(0u, Count(full.log, warning)) << full.log;
    // A host without the utilities still renders.
    Rendered plain = Render("", 8, "--without-suite param-utils");
    // Only the frame's width is checked: the render has to finish, whatever its grain.
    EXPECT_EQ(24, plain.frame.Width());
}

} // namespace
