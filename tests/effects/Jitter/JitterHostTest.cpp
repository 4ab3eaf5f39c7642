// Jitter as the host sees it beyond its case table: its registration and
// disk IDs, the scale sliders under Final Cut Pro and the seconds under Avid,
// each in a zkt-host process of its own (a wrapper's flag lasts the process).
#include "HostProgram.h"
#include "PluginModule.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;

TEST(JitterHost, RegistrationAndDiskIDs) {
    const auto deep = zkthost::ReadPluginPipl(kDir + "/ZKT Jitter.aex");
    const auto eight = zkthost::ReadPluginPipl(kDir + "/Lib/ZKT3BitDepthSupport/ZKT Jitter.ab8");
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(0x6008017u, deep->globalFlags);
    EXPECT_EQ(0x4008017u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Jitter", p.name);
        EXPECT_EQ("ZKT3 Time", p.category);
        EXPECT_EQ("ZKT3Jitter", p.matchName);
        EXPECT_EQ(1576449u, p.version);
    }
    const std::string json = HostProgramOutput("--json", "params 'ZKT Jitter'");
    EXPECT_FALSE(JsonRow(json, 84).empty());
    EXPECT_TRUE(JsonRow(json, 85).empty());
    // The disk IDs follow the control-ID column, not the index.
    const struct {
        int index;
        double id;
    } kIDs[] = {{2, 32}, {7, 3}, {8, 2}, {12, 7}, {28, 34}, {66, 72}, {67, 13}, {84, 30}};
    for (const auto& row : kIDs)
        EXPECT_EQ(row.id, JsonNumber(JsonRow(json, row.index), "id")) << row.index;
    for (int i = 0; i < 85; ++i) {
        const double id = JsonNumber(JsonRow(json, i), "id");
        EXPECT_TRUE(id != 9 && id != 10 && id != 31) << i;
    }
}

TEST(JitterHost, ScaleSlidersReach600UnderFinalCutPro) {
    const std::string fcp = HostProgramOutput("--wrapper fcp --json", "params 'ZKT Jitter'");
    const std::string plain = HostProgramOutput("--json", "params 'ZKT Jitter'");
    for (int index : {10, 11}) {
        EXPECT_EQ(600, JsonNumber(JsonRow(fcp, index), "slider_max")) << index;
        EXPECT_EQ(300, JsonNumber(JsonRow(plain, index), "slider_max")) << index;
        EXPECT_EQ(30000, JsonNumber(JsonRow(fcp, index), "max")) << index;
    }
}

// The frame's bytes as zkt-host writes them for options and arguments.
std::vector<char> Rendered(const std::string& options, const std::string& arguments) {
    const std::string input = ::testing::TempDir() + "/jitter_in.png";
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 20; ++x)
            pixels.push_back(PF_Pixel{255, uint8_t(12 * x), uint8_t(30 * y), 90});
    PF_LayerDef world = {};
    world.width = 20;
    world.height = 8;
    world.rowbytes = 20 * 4;
    world.data = pixels.data();
    std::string error;
    EXPECT_TRUE(zkthost::PngFrame::Write(input, world, error)) << error;
    const std::string out = ::testing::TempDir() + "/jitter_out.png";
    std::remove(out.c_str());
    HostProgramOutput(options, "render 'ZKT Jitter' -i '" + input + "' -o '" + out + "' --bpc 8 " +
                                   arguments);
    std::ifstream in(out, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// At 100 units a frame Avid's seconds are halved: frame 10 there shows the
// sine of frame 5 elsewhere.
TEST(JitterHost, AvidHalvesTheSeconds) {
    const std::string sine = "--set 'Shape Jitter 1=Sine' --set 'Timing Jitter 1=0.7' --set "
                             "'Destination 1 Jitter 1=Position X' --set 'Amount 1 Jitter 1=40' ";
    const std::vector<char> avid = Rendered("--wrapper avx", sine + "--frames 10");
    const std::vector<char> half = Rendered("", sine + "--frames 5");
    const std::vector<char> same = Rendered("", sine + "--frames 10");
    ASSERT_FALSE(avid.empty());
    EXPECT_EQ(half, avid);
    EXPECT_NE(same, avid);
}

} // namespace
