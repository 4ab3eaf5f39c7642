// Page Turn as the host sees it beyond its frames: registration, its
// controls with their host IDs, ranges and defaults, and "Trails" 20 over
// an image sequence rendered by zkt-host, the input checked out at the
// earlier frames from the sequence.
#include "HostFacts.h"
#include "HostProgram.h"
#include "OneFrame.h"
#include "SupervisedEffect.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kFile[] = "ZKT PageTurn";

TEST(PageTurnHost, Registration) {
    // The shell's flags and the wide time input.
    hostfacts::ExpectRegistration(kFile, "ZKT Page Turn", "ZKT3 Distortion & Perspective",
                                  "ZKT3Page Turn", 0x06008013u, 0x04008013u);
}

TEST(PageTurnHost, ControlsAsTheHostShowsThem) {
    oneframe::Request r =
        oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".aex", false);
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Page Turn3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    // Control 9 ("Trails") is filed under 10.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}), o.Ids());
    const std::vector<PF_ParamDef>& d = o.definitions;
    const char* names[] = {
        "",      "ZKT Page Turn", "Offset",         "Direction", "Flap Radius", "Flap Opacity",
        "Light", "Shadow",        "Alternate Back", "Trails"};
    for (size_t i = 1; i < 10; ++i)
        EXPECT_STREQ(names[i], d[i].name) << i;
    struct Slider {
        size_t index;
        int min, max, def;
    };
    for (const Slider& s : {Slider{2, 0, 100, 50}, Slider{4, 0, 100, 25}, Slider{5, 0, 100, 100},
                            Slider{6, 0, 100, 30}, Slider{7, 0, 100, 50}, Slider{9, 0, 20, 0}}) {
        SCOPED_TRACE(names[s.index]);
        EXPECT_EQ(PF_Param_FIX_SLIDER, d[s.index].param_type);
        EXPECT_EQ(s.min * 65536, d[s.index].u.fd.valid_min);
        EXPECT_EQ(s.max * 65536, d[s.index].u.fd.valid_max);
        EXPECT_EQ(s.min * 65536, d[s.index].u.fd.slider_min);
        EXPECT_EQ(s.max * 65536, d[s.index].u.fd.slider_max);
        EXPECT_EQ(s.def * 65536, d[s.index].u.fd.dephault);
        EXPECT_EQ(1, d[s.index].u.fd.precision);
    }
    EXPECT_EQ(PF_Param_ANGLE, d[3].param_type);
    EXPECT_EQ(45 * 65536, d[3].u.ad.dephault);
    EXPECT_EQ(PF_Param_LAYER, d[8].param_type);
    EXPECT_EQ(0, d[8].u.ld.dephault); // no layer
    EXPECT_NE(0, d[2].flags & 0x100);
    // Collapsed from "Direction" on, except the flap's radius and opacity.
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(i == 3 || i >= 6, (d[i].flags & PF_ParamFlag_START_COLLAPSED) != 0) << i;
}

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/page_turn_" + std::to_string(::getpid()) + "_" + name;
}

// Frame k of the sequence is one opaque column at x = k + 1; with the page
// flat, the column's alpha is the opacity its copy was drawn with.
TEST(PageTurnHost, TwentyTrailsOverAnImageSequence) {
    constexpr int32_t kWidth = 22, kHeight = 3;
    for (int32_t k = 0; k < 20; ++k) {
        std::vector<PF_Pixel> pixels(size_t(kWidth * kHeight), PF_Pixel{0, 0, 0, 0});
        for (int32_t y = 0; y < kHeight; ++y)
            pixels[size_t(y * kWidth + k + 1)] = PF_Pixel{255, 200, 100, 50};
        PF_LayerDef w = {};
        w.width = kWidth;
        w.height = kHeight;
        w.rowbytes = kWidth * 4;
        w.data = pixels.data();
        char name[32];
        std::snprintf(name, sizeof name, "in%04d.png", k);
        std::string error;
        ASSERT_TRUE(zkthost::PngFrame::Write(Temp(name), w, error)) << error;
    }
    const std::string out = Temp("out.png");
    const std::string log = HostProgramOutput(
        "", "render '" + std::string(kFile) + "' -i '" + Temp("in####.png") + "' -o '" + out +
                "' --frames 19 --bpc 8 --set Offset=0 --set Trails=20 --log-checkouts");
    zkthost::PngFrame png;
    std::string error;
    ASSERT_TRUE(png.Read(out, error)) << error << log;
    const PF_LayerDef* w = png.World(false);
    ASSERT_EQ(kWidth, w->width);
    for (int32_t y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(w->data) +
                                                            ptrdiff_t(y) * w->rowbytes);
        EXPECT_EQ(0, row[0].alpha);
        EXPECT_EQ(0, row[kWidth - 1].alpha);
        for (int32_t k = 0; k < 20; ++k)
            EXPECT_NEAR(255.0 * (k + 1) / 20.0, row[k + 1].alpha, 2.0) << "frame " << k;
    }
    // Frames 0 to 18 checked out for the steps' key frames and drawings.
    for (int32_t k = 0; k < 19; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "check-out param 0 time %d frame %d pixels", k * 100, k);
        EXPECT_NE(std::string::npos, log.find(line)) << k << "\n" << log;
    }
}

} // namespace
