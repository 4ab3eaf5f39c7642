// The effects that hand their pixel work to the host's workers render the
// same bytes on four workers as on one (ZKT_CPUS), at both depths: on the
// photograph, and on a generated frame tall enough that the bands take
// their lines in short runs. One row per effect and setting.
#include "HostRenders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace hostrenders;

struct BandedCase {
    const char* effect;
    std::vector<std::string> settings;
};

const BandedCase kBanded[] = {
    // Textures.
    // Standalone effects.
    // Lights, distortions and stylize effects.
    {"ZKT Twirl", {}},
    {"ZKT Twirl", {"Twirl Style=Two Way", "Outside Soften=50", "Pin=Pin Edges"}},
    {"ZKT Textured Light", {"Color=Colorize"}},
    {"ZKT Puffy Light", {"Color=Colorize"}},
    {"ZKT Radiant Spotlight", {"Color=Colorize"}},
    {"ZKT Ripply Light", {"Color=Colorize"}},
    {"ZKT Ripply Light", {"Color=Colorize", "Waveform=Circle", "Ripple Intensity=300"}},
    {"ZKT Cartoon Light", {"Color=Colorize"}},
    {"ZKT Cartoon Light", {"Color=Colorize", "Light over Edges=1", "Smooth Details=100"}},
    {"ZKT Radiant Edges", {"Color=Colorize"}},
    {"ZKT Radiant Edges", {"Color=Colorize", "Smooth Details=100", "Bloom=100"}},
    {"ZKT Duzizoz Light", {"Color=Colorize"}},
    {"ZKT Duzizoz Light",
     {"Color=Colorize", "Light From=Luma Edges", "Texture=Shimmer and Strings"}},
    {"ZKT Ring Light", {"Color=Colorize"}},
    {"ZKT Ring Light", {"Color=Colorize", "Ring=Inverse", "Texture=Shimmer and Strings"}},
    {"ZKT Wedge Light", {"Color=Colorize"}},
    {"ZKT Wedge Light", {"Color=Colorize", "Pixel Chooser=On", "Texture=Shimmer and Strings"}},
    // The scan-line map, its quadrants in tiles.
    {"ZKT Wedge Light", {"Color=Colorize", "Ray Style=Fat"}},
    {"ZKT Textured Light", {"Color=Colorize", "Ray Style=Fat", "Light Source=30,20"}},
    {"ZKT Puffy Light", {"Color=Colorize", "Ray Style=Fat", "Light Source=10,250"}},
    // Time effects.
    // Everything else.
    {"ZKT Brightness-Contrast", {"Brightness=25", "Contrast=40"}},
};

// A frame the lines of which the bands take in short runs (more than 272).
std::string TallFrame(const ScratchFolder& scratch) {
    const std::string path = scratch / "tall.png";
    const Run run = Capture(Quoted(ZKT_TEST_PICTURES) + " frame " + Quoted(path) + " 40 300 2>&1");
    EXPECT_EQ(0, run.status) << run.output;
    return path;
}

class BandedRenders : public ::testing::TestWithParam<BandedCase> {};

TEST_P(BandedRenders, FourWorkersRenderTheOneWorkerBytes) {
    const BandedCase& c = GetParam();
    ScratchFolder scratch;
    for (const std::string& input : {kPhotograph, TallFrame(scratch)})
        for (int bpc : {8, 16}) {
            SCOPED_TRACE(input + ", " + std::to_string(bpc) + " bits");
            std::string log1, log4;
            const auto one = Render(scratch, c.effect, c.settings, bpc, log1, input, "ZKT_CPUS=1 ");
            ASSERT_TRUE(one) << log1;
            const auto four =
                Render(scratch, c.effect, c.settings, bpc, log4, input, "ZKT_CPUS=4 ");
            ASSERT_TRUE(four) << log4;
            ASSERT_EQ(one->width, four->width);
            ASSERT_EQ(one->height, four->height);
            size_t i = 0;
            while (i < one->samples.size() && one->samples[i] == four->samples[i])
                ++i;
            EXPECT_EQ(i, one->samples.size())
                << "first differs at " << i / 4 % size_t(one->width) << ","
                << i / 4 / size_t(one->width) << ": " << one->samples[i] << " on one worker, "
                << four->samples[i] << " on four";
        }
}

std::string CaseName(const ::testing::TestParamInfo<BandedCase>& info) {
    std::string text = info.param.effect;
    for (const std::string& setting : info.param.settings)
        text += "_" + setting;
    std::string name;
    for (char ch : text)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Effects, BandedRenders, ::testing::ValuesIn(kBanded), CaseName);

} // namespace
