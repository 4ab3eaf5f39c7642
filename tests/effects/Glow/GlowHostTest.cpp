// Glow, Light Wrap and Caustics as the host sees them beyond their case
// tables: their plug-in resources, the controls each greys by another's
// choice, and Glow's output grown through FRAME_SETUP by "Avoid Clipping".
#include "HostCommandLine.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;

TEST(LightCompositingEffects, Resources) {
    const struct {
        std::string path, name, category;
        uint32_t flags;
    } files[] = {
        {kDir + "/ZKT Glow.ab8", "ZKT Glow", "ZKT3 Effects", 0x04008211},
        {kDir + "/ZKT Light Wrap.ab8", "ZKT Light Wrap", "ZKT3 Keys & Matte", 0x4008011},
        {kDir + "/ZKT Caustics.aex", "ZKT Caustics", "ZKT3 Generators", 0x06008015},
        {kDir + "/Lib/ZKT3BitDepthSupport/ZKT Caustics.ab8", "ZKT Caustics", "ZKT3 Generators",
         0x04008015},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        const auto pipl = zkthost::ReadPluginPipl(f.path);
        ASSERT_TRUE(pipl);
        EXPECT_EQ(f.name, pipl->name);
        EXPECT_EQ(f.category, pipl->category);
        EXPECT_EQ("ZKT3" + f.name.substr(4), pipl->matchName);
        EXPECT_EQ(f.flags, pipl->globalFlags);
        EXPECT_EQ(0x180E01u, pipl->version);
    }
}

// "RGB Colors" greys Color Loops, Color Phase, Color Midpoint, A/B Bias,
// Color A and Color B; a single channel shows them.
TEST(LightCompositingEffects, GlowChannelsGreyTheColouring) {
    SupervisedEffect e("ZKT Glow", ".ab8");
    std::vector<int> rows;
    for (int32_t id : {805, 806, 807, 811, 808, 809}) {
        rows.push_back(e.RowOf(id));
        ASSERT_LT(0, rows.back()) << id;
    }
    const int radius = e.RowOf(802);
    for (const char* choice : {"Luminance", "RGB Colors", "Alpha"}) {
        e.Set(std::string("Glow Channels=") + choice);
        std::string live;
        for (int row : rows)
            live += e.Live({row});
        EXPECT_EQ(std::string(choice) == "RGB Colors" ? "------" : "++++++", live) << choice;
        EXPECT_EQ("+", e.Live({radius})) << choice;
    }
}

// "Fractals" shows the fractal group; the layer sources grey it. The seed
// stays live.
TEST(LightCompositingEffects, CausticsWaveSourceGreysTheFractalGroup) {
    SupervisedEffect e("ZKT Caustics");
    std::vector<int> rows;
    for (int32_t id : {810, 811, 812, 817, 818, 819}) {
        rows.push_back(e.RowOf(id));
        ASSERT_LT(0, rows.back()) << id;
    }
    const int seed = e.RowOf(815);
    for (const char* choice : {"Aux Layer", "Fractals", "Filtered Layer"}) {
        e.Set(std::string("Wave Source=") + choice);
        std::string live;
        for (int row : rows)
            live += e.Live({row});
        EXPECT_EQ(std::string(choice) == "Fractals" ? "++++++" : "------", live) << choice;
        EXPECT_EQ("+", e.Live({seed})) << choice;
    }
}

struct Grown {
    int32_t width = 0, height = 0;
    std::vector<PF_Pixel> pixels;
};

// Glow over a 6 x 4 frame of one colour, glow off (Intensity 0, None
// compositing would black it out, so Under: the source over the glow).
Grown RenderGlow(const std::vector<std::string>& settings) {
    const auto dir = std::filesystem::temp_directory_path() / "zkt_glow_grown";
    std::filesystem::create_directories(dir);
    constexpr PF_Pixel kInput = {255, 200, 100, 50};
    std::vector<PF_Pixel> pixels(6 * 4, kInput);
    PF_LayerDef world = {};
    world.width = 6;
    world.height = 4;
    world.rowbytes = 6 * 4;
    world.data = pixels.data();
    std::string error;
    const std::string in = (dir / "input.png").string();
    EXPECT_TRUE(zkthost::PngFrame::Write(in, world, error)) << error;
    const std::string out = (dir / "out.png").string();
    std::vector<std::string> args = {"--plugins", kDir, "render", "ZKT Glow",
                                     "-i",        in,   "-o",     out,
                                     "--bpc",     "8",  "--set",  "Glow Compositing=Under"};
    for (const std::string& s : settings) {
        args.push_back("--set");
        args.push_back(s);
    }
    std::ostringstream o, e;
    Grown g;
    EXPECT_EQ(0, zkthost::RunHostCommandLine(args, o, e)) << e.str();
    zkthost::PngFrame result;
    if (!result.Read(out, error))
        return g;
    const PF_LayerDef* back = result.World(false);
    g.width = back->width;
    g.height = back->height;
    for (int32_t y = 0; y < back->height; ++y) {
        const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(back->data) +
                                                            ptrdiff_t(y) * back->rowbytes);
        g.pixels.insert(g.pixels.end(), row, row + back->width);
    }
    return g;
}

// Radius 100 grows the output by 100 each way with the layer at (50, 50);
// aspect 0.5 by 100 across and 50 down, the layer at (50, 25); off keeps
// the layer's size.
TEST(LightCompositingEffects, AvoidClippingGrowsTheOutput) {
    const struct {
        const char* aspect;
        int32_t across, down;
    } cases[] = {{"0", 50, 50}, {"0.5", 50, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        const Grown g = RenderGlow(
            {"Avoid Clipping=on", "Glow Radius=100", std::string("Glow Aspect Ratio=") + c.aspect});
        ASSERT_EQ(6 + 2 * c.across, g.width);
        ASSERT_EQ(4 + 2 * c.down, g.height);
        // The source lies opaque over the glow where the layer was.
        const PF_Pixel p = g.pixels[size_t(c.down + 1) * size_t(g.width) + size_t(c.across + 2)];
        EXPECT_EQ(255, p.alpha);
        EXPECT_EQ(200, p.red);
        EXPECT_EQ(0, g.pixels[0].alpha); // far from the layer: nothing
    }
    const Grown kept = RenderGlow({"Avoid Clipping=off", "Glow Radius=100"});
    EXPECT_EQ(6, kept.width);
    EXPECT_EQ(4, kept.height);
}

} // namespace
