// Multi Shadow as the host sees it beyond its frames: registration, host
// identifiers and defaults, the supervision of the edge and noise rows, and
// the output frame: grown by the enabled shadows' room with the layer kept
// in place, kept by hosts that cannot expand the source, refused when it
// would not fit 16 bits.
#include "OneFrame.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kFile[] = "ZKT MultiShadow";

TEST(MultiShadowHost, Registration) {
    const auto p =
        zkthost::ReadPluginPipl(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".ab8");
    ASSERT_TRUE(p);
    EXPECT_EQ(0x4008215u, p->globalFlags);
    EXPECT_EQ("ZKT Multi Shadow", p->name);
    EXPECT_EQ("ZKT3 Effects", p->category);
    EXPECT_EQ("ZKT3Multi Shadow", p->matchName);
    EXPECT_EQ(0x180E01u, p->version);
}

TEST(MultiShadowHost, HostIdentifiersAndDefaults) {
    oneframe::Request r =
        oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".ab8", false);
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Multi Shadow3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    const std::vector<int32_t> ids = o.Ids();
    ASSERT_EQ(61u, ids.size());
    const std::vector<int32_t> head = {0,        1,        0x6B001A, 0x6B0002, 0x6B0021,
                                       0x6B001D, 0x6B001F, 0x6B0020, 0x6B001C, 0x6B0022};
    EXPECT_EQ(head, std::vector<int32_t>(ids.begin(), ids.begin() + 10));
    EXPECT_EQ(0x6B100C, ids[41]); // "Shadow 2 Distance"
    EXPECT_EQ(0x6B200F, ids[56]); // "Shadow 3 Color"
    EXPECT_EQ(0x6B2016, ids[60]);
    const std::vector<PF_ParamDef>& d = o.definitions;
    EXPECT_EQ(1, d[2].u.bd.dephault);  // "Avoid Clipping"
    EXPECT_EQ(3, d[3].u.pd.dephault);  // "Alpha"
    EXPECT_EQ(6, d[14].u.pd.dephault); // "Pyramid"
    EXPECT_EQ(3, d[25].u.pd.dephault); // "In Front"
    EXPECT_EQ(29, d[25].u.pd.num_choices);
    EXPECT_EQ(6, d[36].u.pd.dephault); // "Multiply"
    EXPECT_EQ(6, d[48].u.pd.dephault);
    EXPECT_STREQ("Shadow 3 Noise", d[59].name);
    const int angles[3] = {31, 43, 55};
    const int colours[3] = {32, 44, 56};
    const PF_Pixel expected[3] = {{255, 16, 16, 100}, {255, 16, 100, 16}, {255, 100, 16, 16}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(45 * (k + 1) * 65536, d[size_t(angles[k])].u.ad.dephault);
        const PF_Pixel& c = d[size_t(colours[k])].u.cd.dephault;
        EXPECT_EQ(expected[k].red, c.red);
        EXPECT_EQ(expected[k].green, c.green);
        EXPECT_EQ(expected[k].blue, c.blue);
        EXPECT_EQ(1, d[size_t(27 + 12 * k)].u.bd.dephault); // on
    }
}

// The edge rows follow "Shadows From Channel", the noise rows "Shadow
// Noise".
TEST(MultiShadowHost, SupervisionNamesTheEdgeAndNoiseRows) {
    SupervisedEffect effect(kFile, ".ab8");
    effect.Set("Shadows From Channel=Luma Edges");
    effect.Expect(4, "Source Edges");
    effect.Expect(5, "Edge Intensity");
    effect.Expect(6, "Pre Blur");
    effect.Expect(7, "Post Blur");
    effect.Expect(8, kOff);
    effect.Set("Shadows From Channel=Luma Cartoon Edges");
    effect.Expect(5, "Cartoon Thickness");
    effect.Expect(8, "Cartoon Threshold");
    effect.Set("Shadows From Channel=Alpha");
    for (int row : {4, 5, 6, 7, 8})
        effect.Expect(row, kOff);
    effect.Set("Shadow Noise=1");
    const char* noise[] = {"Shadow Noise",  "Noise Master Intensity",
                           "Noise Density", "Noise Blur",
                           "Seed",          "Auto Animate"};
    for (int i = 0; i < 6; ++i)
        effect.Expect(17 + i, noise[i]);
    effect.Set("Shadow Noise=0");
    for (int i = 0; i < 6; ++i)
        effect.Expect(17 + i, kOff);
}

// One folder per test: ctest runs the tests of this file side by side.
std::string Folder() {
    const std::string dir = ::testing::TempDir() + "/multi_shadow_host_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

struct Output {
    int status = 0;
    std::string log;
    int32_t width = 0, height = 0;
    std::vector<PF_Pixel> pixels;
};

// An opaque square of 4 x 4 pixels at (3, 2) on a transparent layer of 10
// x 8 (or of another size), rendered at 8 bits.
Output Render(const std::string& arguments, int32_t width = 10, int32_t height = 8) {
    const std::string input =
        Folder() + "/square" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    if (!fs::exists(input)) {
        std::vector<PF_Pixel> pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool in = x >= 3 && x < 7 && y >= 2 && y < 6;
                pixels.push_back(in ? PF_Pixel{255, uint8_t(40 * x), 200, uint8_t(30 * y)}
                                    : PF_Pixel{0, 0, 0, 0});
            }
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = 4 * width;
        world.data = pixels.data();
        std::string error;
        EXPECT_TRUE(zkthost::PngFrame::Write(input, world, error)) << error;
    }
    const std::string out = Folder() + "/out.png";
    const std::string log = Folder() + "/log.txt";
    fs::remove(out);
    const std::string command =
        "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' render '" + std::string(kFile) +
        "' -i '" + input + "' -o '" + out + "' --bpc 8 " + arguments + " > '" + log + "' 2>&1";
    Output o;
    o.status = std::system(command.c_str());
    std::ifstream in(log);
    o.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    zkthost::PngFrame png;
    std::string error;
    if (o.status == 0 && png.Read(out, error)) {
        o.width = png.Width();
        o.height = png.Height();
        const PF_LayerDef* w = png.World(false);
        for (int32_t y = 0; y < w->height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                                ptrdiff_t(y) * w->rowbytes);
            o.pixels.insert(o.pixels.end(), row, row + w->width);
        }
    }
    return o;
}

// Where the layer's square stands in the frame; (-1, -1) when nowhere.
std::pair<int32_t, int32_t> SquareAt(const Output& o) {
    for (int32_t oy = 0; oy + 8 <= o.height; ++oy)
        for (int32_t ox = 0; ox + 10 <= o.width; ++ox) {
            bool all = true;
            for (int32_t y = 2; y < 6 && all; ++y)
                for (int32_t x = 3; x < 7 && all; ++x) {
                    const PF_Pixel& p = o.pixels[size_t((oy + y) * o.width + ox + x)];
                    all = p.alpha == 255 && p.red == 40 * x && p.green == 200 && p.blue == 30 * y;
                }
            if (all)
                return {ox, oy};
        }
    return {-1, -1};
}

TEST(MultiShadowHost, TheFrameGrowsByTheEnabledShadows) {
    const Output clipped = Render("--set 'Avoid Clipping=0'");
    ASSERT_EQ(0, clipped.status) << clipped.log;
    EXPECT_EQ(10, clipped.width);
    EXPECT_EQ(8, clipped.height);
    const Output none = Render("--set 'Shadow 1 On=0' --set 'Shadow 2 On=0' --set 'Shadow 3 On=0'");
    ASSERT_EQ(0, none.status) << none.log;
    EXPECT_EQ(10, none.width);
    EXPECT_EQ(8, none.height);
    const Output all = Render("");
    ASSERT_EQ(0, all.status) << all.log;
    EXPECT_GT(all.width, 10);
    EXPECT_GT(all.height, 8);
    // Shadow 3 alone, then shadows 1 and 2 as well: each adds its room.
    const Output third = Render("--set 'Shadow 1 On=0' --set 'Shadow 2 On=0'");
    ASSERT_EQ(0, third.status) << third.log;
    EXPECT_GT(third.width * third.height, 80);
    EXPECT_LT(third.width * third.height, all.width * all.height);
    // The layer keeps its place: the grown frame's origin is the room above
    // and left of it, and the room of the farther shadow reaches further.
    for (const Output* o : {&all, &third}) {
        const auto at = SquareAt(*o);
        EXPECT_GE(at.first, 0);
        EXPECT_GE(at.second, 0);
    }
    const Output farther = Render("--set 'Shadow 1 On=0' --set 'Shadow 2 On=0' "
                                  "--set 'Shadow 3 Distance=60'");
    ASSERT_EQ(0, farther.status) << farther.log;
    EXPECT_GT(farther.width * farther.height, third.width * third.height);
}

// A host without expand-source never sets a frame up: the layer's size.
TEST(MultiShadowHost, NoGrowthWithoutExpandSource) {
    const Output o = Render("--interface-version 12.0");
    ASSERT_EQ(0, o.status) << o.log;
    EXPECT_EQ(10, o.width);
    EXPECT_EQ(8, o.height);
}

// Shadows that would grow the frame past 32767 pixels are refused as
// memory the host lacks, not wrapped: 7071 pixels each side of a layer
// 20000 wide at the largest distances.
TEST(MultiShadowHost, AFrameBeyondSixteenBitsIsRefused) {
    const Output o = Render("--set 'Master Distance=1000' --set 'Shadow 1 Distance=1000' "
                            "--set 'Shadow 2 Distance=1000' --set 'Shadow 3 Distance=1000' "
                            "--set 'Master Softness=0'",
                            20000, 1);
    EXPECT_NE(0, o.status);
    EXPECT_NE(std::string::npos, o.log.find("frame set-up failed with status -108")) << o.log;
    const Output fits = Render("--set 'Master Distance=1000' --set 'Shadow 1 On=0' "
                               "--set 'Shadow 2 On=0' --set 'Master Softness=0' "
                               "--set 'Source Opacity=0'",
                               5000, 1);
    ASSERT_EQ(0, fits.status) << fits.log;
    EXPECT_GT(fits.width, 5000 + 100);
}

} // namespace
