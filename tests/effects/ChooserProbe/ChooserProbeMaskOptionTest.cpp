// A spline mask given on zkt-host's command line: the probe's "Mask" path
// names it, and the chooser keeps the effect inside it, at both depths.
#include "HostCommandLine.h"
#include "PngImage.h"
#include "ProbePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

constexpr int32_t kSize = 16;

PF_Pixel Source(int32_t x, int32_t y) {
    return PF_Pixel{255, uint8_t(10 * x + 20), uint8_t(12 * y + 5), 90};
}

class MaskOption : public ::testing::TestWithParam<int> {};

TEST_P(MaskOption, TheMaskIsTheRegion) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zkt_chooser_mask_option_" + std::to_string(GetParam()));
    std::filesystem::create_directories(dir);
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            pixels.push_back(Source(x, y));
    PF_LayerDef world = {};
    world.width = world.height = kSize;
    world.rowbytes = kSize * 4;
    world.data = pixels.data();
    std::string error;
    const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    ASSERT_TRUE(PngFrame::Write(in, world, error)) << error;

    // The mask is named before the settings, so "Path Blend" (the region
    // blend renamed for a mask) is there to set.
    std::ostringstream o, e;
    ASSERT_EQ(0, RunHostCommandLine({"--plugins", PluginFolder(), "render", "ZKT Choose Probe",
                                     "-i", in, "-o", out, "--bpc", std::to_string(GetParam()),
                                     "--mask", "Mask=4,4;12,4;12,12;4,12", "--set",
                                     "Pixel Chooser=On", "--set", "Path Blend=0"},
                                    o, e))
        << e.str();
    PngFrame result;
    ASSERT_TRUE(result.Read(out, error)) << error;
    ASSERT_EQ(kSize, result.Width());
    const auto* got = static_cast<const PF_Pixel*>(result.World(false)->data);
    // Pixels a pixel or more from the mask's edge: inverted inside, the
    // source outside.
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 5 && y < 11;
            const bool outside = x < 3 || x >= 13 || y < 3 || y >= 13;
            if (!inside && !outside)
                continue;
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
            const PF_Pixel s = Source(x, y);
            const PF_Pixel g = got[y * kSize + x];
            const uint8_t red = inside ? uint8_t(255 - s.red) : s.red;
            const uint8_t blue = inside ? uint8_t(255 - s.blue) : s.blue;
            EXPECT_NEAR(red, g.red, 1);
            EXPECT_NEAR(blue, g.blue, 1);
            EXPECT_EQ(255, g.alpha);
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskOption, ::testing::Values(8, 16));

} // namespace
