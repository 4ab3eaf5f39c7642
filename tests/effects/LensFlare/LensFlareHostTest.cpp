// Lens Flare through zkt-host as a user runs it: its controls and their
// defaults, the notice without OpenGL, where the flare sits and how fields
// and a wide pixel aspect squeeze it, the same bytes on Premiere Pro's road
// (whose render thread the unload ends), again in one process and in
// another, and the options dialog of its own file.
#include "OpenGLEffectHost.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace openglhost;

const char kEffect[] = "ZKT Lens Flare";
constexpr int kWidth = 96, kHeight = 64;

class LensFlareHost : public OpenGLEffectHost {
protected:
    LensFlareHost() : OpenGLEffectHost(kEffect) {}
    void SetUp() override {
        OpenGLEffectHost::SetUp();
        fInput = Write("black", kWidth, kHeight, [](int, int) { return PF_Pixel{255, 0, 0, 0}; });
    }
};

TEST_F(LensFlareHost, ControlsAndDefaults) {
    std::ostringstream o, e;
    ASSERT_EQ(0, zkthost::RunHostCommandLine(Args({"params", kEffect}, "FXTC"), o, e)) << e.str();
    const std::string text = o.str();
    EXPECT_NE(std::string::npos, text.find("ZKT Lens Flare (ZKT3 Lights)"));
    EXPECT_NE(std::string::npos, text.find("global out flags 0x04008037"));
    const char* rows[] = {
        "  2. Global Intensity: slider, 0 to 300, default 100;",
        "  3. Global Scale: slider, 0 to 5, default 1;",
        "  4. Light Source: point, default 80%, 20%;",
        "  5. Pivot Point: point, default 50%, 50%;",
        "  6. Color: colour, default #FFFFFF;",
        "  7. Lens Type: popup, default 1 (50-300mm Zoom) [50-300mm Zoom | 35mm Prime | 105mm "
        "Prime];",
        "  8. Lens Flare BackGround Map Layer: layer, default none;",
        "  9. Preserve Alpha: slider, 0 to 100, default 100;",
        "  10. Mix With Original: slider, 0 to 100, default 0;",
        "  17. Apply: popup, default 1 (None) [None | Light Source];",
        "  20. : group end;",
    };
    for (const char* row : rows)
        EXPECT_NE(std::string::npos, text.find(row)) << row << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("  21."));
}

TEST_F(LensFlareHost, OpenGLOffDrawsTheNotice) {
    Options(kOpenGLOff);
    const Frame notice = RenderCard({});
    Options(kOpenGLOn);
    const Frame flare = Render({});
    ASSERT_EQ(notice.pixels.size(), flare.pixels.size());
    EXPECT_FALSE(notice == flare);
    // The notice is text on the frame: the light's corner stays dark.
    EXPECT_LT(notice.Light(int(0.8f * kWidth), int(0.2f * kHeight)),
              flare.Light(int(0.8f * kWidth), int(0.2f * kHeight)));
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

TEST_F(LensFlareHost, TheFlareCentresOnTheLightSource) {
    const struct {
        std::vector<std::string> settings;
        float x, y;
    } cases[] = {{{}, 0.8f * kWidth, 0.2f * kHeight},
                 {{"--set", "Light Source=20,40"}, 20, 40},
                 {{"--set", "Light Source=70,50", "--set", "Lens Type=105mm Prime"}, 70, 50}};
    for (const auto& c : cases) {
        const auto at = Brightest(Render(c.settings));
        EXPECT_NEAR(c.x, at.first + 0.5f, 1.5f) << c.x << "," << c.y;
        EXPECT_NEAR(c.y, at.second + 0.5f, 1.5f) << c.x << "," << c.y;
    }
}

// How many pixels of the light's row and column are lit.
std::pair<int, int> LitAcrossAndDown(const Frame& f, int x, int y) {
    int across = 0, down = 0;
    for (int i = 0; i < f.width; ++i)
        across += f.Light(i, y) > 60;
    for (int j = 0; j < f.height; ++j)
        down += f.Light(x, j) > 60;
    return {across, down};
}

TEST_F(LensFlareHost, FieldsHalveTheHeightAndAWidePixelTheWidth) {
    // The flare alone at the centre: the pivot under the light, nothing of
    // the shapes beyond the glow.
    const std::vector<std::string> centred = {
        "--set", "Light Source=48,32", "--set", "Pivot Point=48,32", "--set", "Global Scale=0.4"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), centred.begin(), centred.end());
        return LitAcrossAndDown(Render(more), 48, 32);
    };
    const auto frames = with({});
    // Only Avid's wrapper renders fields as fields; other hosts as frames.
    const auto fields = LitAcrossAndDown(
        RenderElsewhere("--wrapper avx",
                        "--set 'Light Source=48,32' --set 'Pivot Point=48,32' --set 'Global "
                        "Scale=0.4' --fields upper"),
        48, 32);
    const auto wide = with({"--aspect", "2/1"});
    ASSERT_GT(frames.first, 10);
    ASSERT_GT(frames.second, 10);
    EXPECT_NEAR(frames.first, fields.first, 2);
    EXPECT_NEAR(frames.second * 0.5, fields.second, 3);
    EXPECT_NEAR(frames.first * 0.5, wide.first, 3);
    EXPECT_NEAR(frames.second, wide.second, 2);
}

TEST_F(LensFlareHost, PremiereProAndRepeatedRendersGiveTheSameBytes) {
    const std::vector<std::string> settings = {"--set", "Lens Type=35mm Prime"};
    const Frame here = Render(settings);
    EXPECT_TRUE(here == Render(settings));
    const size_t before = Threads(0);
    const Frame premiere = Render(settings, "PrMr");
    EXPECT_TRUE(here == premiere);
    // The set-down and the unload ended the plug-in's render thread.
    EXPECT_EQ(before, Threads(before));
    // Another process draws the same.
    EXPECT_TRUE(here == RenderElsewhere("", "--set 'Lens Type=35mm Prime'"));
}

TEST_F(LensFlareHost, ItsOwnDialogSwitchesOpenGL) {
    Options("3 1\n4 268435456\n5 0\n");
    std::ostringstream o, e;
    ASSERT_EQ(0, zkthost::RunHostCommandLine(Args({"dialog", kEffect, "--reply",
                                                   "dialog=2001:toggle", "--reply", "dialog=1"},
                                                  "FXTC"),
                                             o, e))
        << e.str();
    EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", o.str());
}

} // namespace
