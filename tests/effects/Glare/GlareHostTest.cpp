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
        fInput = WriteBlockScene(kWidth, kHeight);
    }
};

TEST_F(GlareHost, ControlsAndDefaults) {
    ExpectControls("ZKT Glare",
                   {"  2. Glare Threshhold: slider, 0 to 100, default 50;",
                    "  8. Glare Ray Shape: popup, default 1 (Straight) [Straight | Taper];",
                    "  11. Glare Ray Counts: slider, 0 to 100, default 12;",
                    "  18. Glare Ring Saturation: slider, -200 to 200, default 100;",
                    "  23. Glare BackGround Map Layer: layer, default none;"},
                   65);
}

TEST_F(GlareHost, NoticeWithoutOpenGLAndPremiereProsRoad) {
    const std::vector<std::string> settings = {"--set", "Glare Ray Counts=6"};
    const Frame here = Render(settings);
    EXPECT_TRUE(here == Render(settings, "PrMr"));
    EXPECT_TRUE(here == RenderElsewhere("--app PrMr", "--set 'Glare Ray Counts=6'"));
    Options(kOpenGLOff);
    EXPECT_FALSE(here == RenderCard(settings));
}

TEST_F(GlareHost, AboutAndItsOwnDialog) {
    ExpectAbout("ZKT Glare");
    ExpectDialogSwitchesOpenGLOn("PrMr");
}

} // namespace
