// Glare through zkt-host as a user runs it: its controls and defaults, the
// notice without OpenGL, the same bytes on Premiere Pro's road through the
// engine's render thread, its about text and its options dialog.
#include "OpenGLEffectHost.h"

#include <string>
#include <vector>

namespace {

using namespace openglhost;

const char kEffect[] = "ZKT Glare";
constexpr int kWidth = 48, kHeight = 32;

class GlareHost : public OpenGLEffectHost {
protected:
    GlareHost() : OpenGLEffectHost(kEffect) {}
    void SetUp() override {
        OpenGLEffectHost::SetUp();
        fInput = Write("scene", kWidth, kHeight, [](int x, int y) {
            const bool block = x >= 20 && x < 26 && y >= 12 && y < 18;
            return block ? PF_Pixel{255, 255, 255, 255}
                         : PF_Pixel{255, uint8_t(2 * x), uint8_t(3 * y), 40};
        });
    }
};

TEST_F(GlareHost, ControlsAndDefaults) {
    std::string text, err;
    ASSERT_EQ(0, Run({"params", kEffect}, "FXTC", &text, &err)) << err;
    EXPECT_NE(std::string::npos, text.find("ZKT Glare (ZKT3 Lights)"));
    EXPECT_NE(std::string::npos, text.find("global out flags 0x04008037"));
    const char* rows[] = {
        "  2. Glare Threshhold: slider, 0 to 100, default 50;",
        "  8. Glare Ray Shape: popup, default 1 (Straight) [Straight | Taper];",
        "  11. Glare Ray Counts: slider, 0 to 100, default 12;",
        "  18. Glare Ring Saturation: slider, -200 to 200, default 100;",
        "  23. Glare BackGround Map Layer: layer, default none;",
    };
    for (const char* row : rows)
        EXPECT_NE(std::string::npos, text.find(row)) << row << "\n" << text;
    EXPECT_NE(std::string::npos, text.find("  64. "));
    EXPECT_EQ(std::string::npos, text.find("  65. "));
}

TEST_F(GlareHost, NoticeWithoutOpenGLAndPremiereProsRoad) {
    const std::vector<std::string> settings = {"--set", "Glare Ray Counts=6"};
    const Frame here = Render(settings);
    EXPECT_TRUE(here == Render(settings, "PrMr"));
    EXPECT_TRUE(here == RenderElsewhere("--app PrMr", "--set 'Glare Ray Counts=6'"));
    Options("");
    EXPECT_FALSE(here == Render(settings));
}

TEST_F(GlareHost, AboutAndItsOwnDialog) {
    std::string text, err;
    ASSERT_EQ(0, Run({"about", kEffect}, "FXTC", &text, &err)) << err;
    EXPECT_EQ(0u, text.find("ZKT Glare3.0\n")) << text;
    Options("3 1\n4 268435456\n5 0\n");
    ASSERT_EQ(0, Run({"dialog", kEffect, "--reply", "dialog=2001:toggle", "--reply", "dialog=1"},
                     "PrMr", &text, &err))
        << err;
    EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", text);
}

} // namespace
