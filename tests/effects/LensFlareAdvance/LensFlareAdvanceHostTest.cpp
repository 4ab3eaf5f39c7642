// Lens Flare Adv through zkt-host as a user runs it: its controls and the
// light source's default, the notice without OpenGL, where the flare sits,
// the same bytes on Premiere Pro's road through the engine's render
// thread, its about text and its options dialog on that thread.
#include "OpenGLEffectHost.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace openglhost;

const char kEffect[] = "ZKT Lens Flare Advance";
constexpr int kWidth = 64, kHeight = 48;

class LensFlareAdvanceHost : public OpenGLEffectHost {
protected:
    LensFlareAdvanceHost() : OpenGLEffectHost(kEffect) {}
    void SetUp() override {
        OpenGLEffectHost::SetUp();
        fInput = Write("black", kWidth, kHeight, [](int, int) { return PF_Pixel{255, 0, 0, 0}; });
    }
};

TEST_F(LensFlareAdvanceHost, ControlsAndDefaults) {
    ExpectControls("ZKT Lens Flare Adv",
                   {"  2. Global Intensity: slider, 0 to 300, default 100;",
                    "  4. Light Source: point, default 80%, 20%;",
                    "  24. Ray Shape: popup, default 1 (Straight) [Straight | Taper];",
                    "  122. Lens Flare BackGround Map Layer: layer, default none;",
                    "  124. Mix With Original: slider, 0 to 100, default 0;"},
                   125);
}

// The brightest pixel of the frame.
std::pair<int, int> Brightest(const Frame& f) {
    std::pair<int, int> at{0, 0};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.Light(x, y) > f.Light(at.first, at.second))
                at = {x, y};
    return at;
}

TEST_F(LensFlareAdvanceHost, TheGlowSitsOnTheLightSourceOnEveryRoad) {
    // The glow alone: no elements along the axis.
    const std::vector<std::string> alone = {"--set", "Polygon On=0", "--set", "Discs On=0",
                                            "--set", "Hollow On=0",  "--set", "Glow On=0",
                                            "--set", "Ray On=0",     "--set", "Draw Ring=0"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), alone.begin(), alone.end());
        return more;
    };
    const struct {
        std::vector<std::string> settings;
        float x, y;
    } cases[] = {{{}, 0.8f * kWidth, 0.2f * kHeight}, {{"--set", "Light Source=20,30"}, 20, 30}};
    for (const auto& c : cases) {
        const auto at = Brightest(Render(with(c.settings)));
        EXPECT_NEAR(c.x, at.first + 0.5f, 2.0f) << c.x << "," << c.y;
        EXPECT_NEAR(c.y, at.second + 0.5f, 2.0f) << c.x << "," << c.y;
    }
    const Frame here = Render({});
    EXPECT_TRUE(here == Render({}, "PrMr"));
    EXPECT_TRUE(here == RenderElsewhere("--app PrMr", ""));
    Options(kOpenGLOff);
    EXPECT_FALSE(here == RenderCard({}));
}

TEST_F(LensFlareAdvanceHost, AboutAndItsDialogOnPremiereProsThread) {
    ExpectAbout("ZKT Lens Flare Adv");
    for (const char* app : {"PrMr", "FXTC"})
        ExpectDialogSwitchesOpenGLOn(app);
}

} // namespace
