// Glint through zkt-host as a user runs it: its controls and defaults, the
// notice without OpenGL (the chooser still applied), the same bytes on
// Premiere Pro's road, whose render thread of the plug-in's own the unload
// ends, a render again after the reload, its about text and its options
// dialog.
#include "OpenGLEffectHost.h"

#include <string>
#include <vector>

namespace {

using namespace openglhost;

const char kEffect[] = "ZKT Glint";
constexpr int kWidth = 48, kHeight = 32;

class GlintHost : public OpenGLEffectHost {
protected:
    GlintHost() : OpenGLEffectHost(kEffect) {}
    void SetUp() override {
        OpenGLEffectHost::SetUp();
        fInput = WriteBlockScene(kWidth, kHeight);
    }
};

TEST_F(GlintHost, ControlsAndDefaults) {
    ExpectControls("ZKT Glint",
                   {"  2. Glint Threshhold: slider, 0 to 100, default 50;",
                    "  3. Glint Brightness: slider, 0 to 300, default 100;",
                    "  7. Glint Color: colour, default #FFFFFF;",
                    "  8. Glint Shape: popup, default 1 (Straight) [Straight | Taper];",
                    "  11. Glint Counts: slider, 0 to 100, default 4;",
                    "  13. Glint Scale Seed: slider, 0 to 2000, default 300;",
                    "  17. Glint BackGround Map Layer: layer, default none;",
                    "  18. Glint Preserve Alpha: slider, 0 to 100, default 100;",
                    "  19. Mix With Original: slider, 0 to 100, default 0;"},
                   59);
}

TEST_F(GlintHost, WithoutOpenGLTheNoticeUnderTheChooser) {
    Options(kOpenGLOff);
    const Frame notice = RenderCard({});
    // The chooser inverted to choose nothing: the source comes back whole,
    // and the effect is still reported disabled.
    const Frame chosen = RenderCard({"--set", "Pixel Chooser=On", "--set", "Shape=Inside Rectangle",
                                     "--set", "Point 1=0,0", "--set", "Point 2=0,0"});
    EXPECT_TRUE(Read(fInput) == chosen);
    Options(kOpenGLOn);
    const Frame glint = Render({});
    EXPECT_FALSE(notice == glint);
    EXPECT_FALSE(notice == chosen);
}

// OpenGL switched off by hand, by an editor that ends its lines its own way:
// the user's "5 0" holds, and the file stays as the user left it.
TEST_F(GlintHost, AHandWrittenOptionsFileKeepsOpenGLOff) {
    for (const std::string options :
         {"3 1\n4 268435456\n5 0", "3 1\r\n4 268435456\r\n5 0\r\n", "3 1 \n4 268435456  \n5 0 "}) {
        SCOPED_TRACE(options);
        Options(options);
        RenderCard({});
        EXPECT_EQ(options, OptionsFile());
    }
}

TEST_F(GlintHost, PremiereProOnThePluginsThreadAndAfterAReload) {
    const std::vector<std::string> settings = {"--set", "Glint Counts=6"};
    const Frame here = Render(settings);
    const size_t before = Threads(0);
    const Frame premiere = Render(settings, "PrMr");
    EXPECT_TRUE(here == premiere);
    // The set-down and the unload ended the plug-in's render thread.
    EXPECT_EQ(before, Threads(before));
    // Loaded again, it renders again, and another process draws the same.
    EXPECT_TRUE(here == Render(settings, "PrMr"));
    EXPECT_TRUE(here == RenderElsewhere("", "--set 'Glint Counts=6'"));
}

TEST_F(GlintHost, AboutAndItsOwnDialog) {
    ExpectAbout("ZKT Glint");
    ExpectDialogSwitchesOpenGLOn("FXTC");
}

} // namespace
