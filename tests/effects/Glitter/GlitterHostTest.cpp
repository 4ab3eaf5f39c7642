// Glitter through zkt-host as a user runs it: its controls and defaults,
// the notice without OpenGL, the same bytes on Premiere Pro's road through
// the engine's render thread and in another process, its about text and
// its options dialog.
#include "OpenGLEffectHost.h"

#include <string>
#include <vector>

namespace {

using namespace openglhost;

const char kEffect[] = "ZKT Glitter";
constexpr int kWidth = 48, kHeight = 32;

class GlitterHost : public OpenGLEffectHost {
protected:
    GlitterHost() : OpenGLEffectHost(kEffect) {}
    void SetUp() override {
        OpenGLEffectHost::SetUp();
        fInput = WriteBlockScene(kWidth, kHeight);
    }
};

TEST_F(GlitterHost, ControlsAndDefaults) {
    ExpectControls("ZKT Glitter",
                   {"  2. Glitter Frequency: slider, 0 to 100, default 10;",
                    "  3. Glitter Pattern Seed: slider, 0 to 2000, default 300;",
                    "  9. Glitter Ray Shape: popup, default 1 (Straight) [Straight | Taper];",
                    "  12. Glitter Ray Counts: slider, 0 to 100, default 8;",
                    "  18. Glitter Speed X: slider, -100 to 100, default 1;",
                    "  21. Glitter BackGround Map Layer: layer, default none;",
                    "  22. Glitter Preserve Alpha: slider, 0 to 100, default 100;"},
                   24);
}

TEST_F(GlitterHost, NoticeWithoutOpenGLAndPremiereProsRoad) {
    const std::vector<std::string> settings = {"--set", "Glitter Frequency=60"};
    const Frame here = Render(settings);
    EXPECT_TRUE(here == Render(settings, "PrMr"));
    EXPECT_TRUE(here == RenderElsewhere("", "--set 'Glitter Frequency=60'"));
    EXPECT_TRUE(here == RenderElsewhere("--app PrMr", "--set 'Glitter Frequency=60'"));
    Options(kOpenGLOff);
    EXPECT_FALSE(here == RenderCard(settings));
}

TEST_F(GlitterHost, AboutAndItsOwnDialog) {
    ExpectAbout("ZKT Glitter");
    ExpectDialogSwitchesOpenGLOn("PrMr");
    ExpectDialogSwitchesOpenGLOn("FXTC");
}

} // namespace
