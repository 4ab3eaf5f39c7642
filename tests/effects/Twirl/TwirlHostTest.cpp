// Twirl as the host sees it beyond its frames: an 8-bit file only, its 62
// controls with their host IDs (the parameter IDs), the tracker's "Apply"
// items, its defaults, and the slider maxima under Final Cut Pro.
#include "HostProgram.h"
#include "OneFrame.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Checks the built file in three ways: by reading its registration resource, by loading it and
// looking at the parameter definitions it hands over, and by running the host program and parsing
// what that prints or writes. Expected values are written out as literals, so a change to a
// control's order, ID or range has to be made here too. The tests share only the file name and the
// path helper, so they can run in any order.
constexpr char kFile[] = "ZKT Twirl";

// The extension comes with its dot. Only the registration test needs a full path; the others pass
// the bare name.
std::string Path(const char* extension) {
    return std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + extension;
}

TEST(TwirlHost, RegistrationAnEightBitFileOnly) {
    const auto p = zkthost::ReadPluginPipl(Path(".ab8"));
    ASSERT_TRUE(p);
    EXPECT_EQ(0x4008011u, p->globalFlags);
    EXPECT_EQ("ZKT Twirl", p->name);
    EXPECT_EQ("ZKT3 Distortion & Perspective", p->category);
    EXPECT_EQ("ZKT3Twirl", p->matchName);
    EXPECT_EQ(0x180E01u, p->version);
    // The registration above describes one file; this line fails as soon as a second build appears
    // beside it.
    EXPECT_FALSE(std::filesystem::exists(Path(".aex")));
}

TEST(TwirlHost, ControlsAsTheHostShowsThem) {
    SupervisedEffect e(kFile, ".ab8");
    // Stops the test on a wrong count, since the rows below index up to 61, the last of the 62.
    ASSERT_EQ(62, e.instance->Params().Count());
    const struct {
        int row;
        int32_t id;
        const char* name;
    } rows[] = {{2, 0x640015, "Process Alpha Only"},
                {3, 0x64000C, "Twirl Center"},
                {4, 0x64000E, "Twirl Style"},
                {5, 0x64000F, "Twirl Radius"},
                {6, 0x640011, "Twirl Angle"},
                {10, 0x640013, "Aspect"},
                {17, 0x40082F, "Apply"},
                {21, 0x610021, "Pixel Chooser"},
                {27, 0x610004, "Shape"},
                {50, 0x801, "Pin"},
                {53, 0x640006, "Pin Point 1"},
                {61, 0x640003, ""}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.id, e.Def(r.row).uu.id) << r.row;
        // An empty name in the table means that only the ID is checked, as for row 61.
        if (r.name[0]) {
            EXPECT_STREQ(r.name, e.Def(r.row).name) << r.row;
        }
    }
    // The tracker's "Apply" offers what the effect names.
    EXPECT_EQ(3, e.Def(17).u.pd.num_choices);
    ASSERT_NE(nullptr, e.Def(17).u.pd.namesptr);
    // The choices are one string parted by bars, so the count of 3 and this text must change
    // together.
    EXPECT_STREQ("None|Pixel Chooser|Center", e.Def(17).u.pd.namesptr);
    EXPECT_EQ(4, e.Def(4).u.pd.num_choices);
    EXPECT_EQ(1, e.Def(4).u.pd.dephault); // "Linear"
    EXPECT_EQ(11, e.Def(27).u.pd.num_choices);
    EXPECT_EQ(11, e.Def(50).u.pd.num_choices);
    // Angles and fixed sliders hold 16.16 fixed point, so 300 degrees is stored as 300 * 65536.
    // The union member read must match the control's type: ad for an angle, fd for a fixed slider,
    // bd for a checkbox, pd for a popup.
    EXPECT_EQ(300 * 65536, e.Def(6).u.ad.dephault);
    EXPECT_EQ(30 * 65536, e.Def(5).u.fd.dephault);
    EXPECT_EQ(15 * 65536, e.Def(7).u.fd.dephault);          // "Outside Soften"
    EXPECT_EQ(25 * 65536, e.Def(9).u.fd.dephault);          // "Inside Falloff"
    // The tolerance is one raw unit, 1/65536 of a step.
    EXPECT_NEAR(-1000 * 65536, e.Def(8).u.fd.valid_min, 1); // "Inset"
    EXPECT_NEAR(-50 * 65536, e.Def(10).u.fd.slider_min, 1); // "Aspect"
    EXPECT_EQ(0, e.Def(2).u.bd.dephault);
}

// Under Final Cut Pro, which holds values to the slider, the radius and the
// falloff slide further.
TEST(TwirlHost, FinalCutSliderMaxima) {
    // The name contains a space, so it is quoted within the command.
    const std::string plain = HostProgramOutput("--json", "params '" + std::string(kFile) + "'");
    const std::string fcp =
        HostProgramOutput("--json --wrapper fcp", "params '" + std::string(kFile) + "'");
    EXPECT_EQ(100, JsonNumber(JsonRow(plain, 5), "slider_max")) << plain;
    EXPECT_EQ(100, JsonNumber(JsonRow(plain, 9), "slider_max"));
    EXPECT_EQ(1000, JsonNumber(JsonRow(fcp, 5), "slider_max")) << fcp;
    EXPECT_EQ(500, JsonNumber(JsonRow(fcp, 9), "slider_max"));
    // The wrapper changes only how far the slider travels. The valid maximum stays 1000 in both
    // runs, so under the wrapper the radius slider covers its whole range and the falloff slider
    // half of it.
    for (const std::string* json : {&plain, &fcp}) {
        EXPECT_EQ(1000, JsonNumber(JsonRow(*json, 5), "max"));
        EXPECT_EQ(1000, JsonNumber(JsonRow(*json, 9), "max"));
    }
}

// zkt-host renders the 8-bit file for a 16-bit request through the
// shell's 8-bit fallback: the same twist, within the depth conversion.
TEST(TwirlHost, SixteenBitRequestThroughTheEightBitFile) {
    constexpr int32_t kWidth = 16, kHeight = 12;
    std::vector<PF_Pixel> pixels;
    // Row by row, so pixel k lies at x = k % 16, y = k / 16, the order in which the results are
    // gathered below. Blue wraps at 256: 7 * 15 * 11 = 1155 is stored as 131.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels.push_back(PF_Pixel{255, uint8_t(15 * x), uint8_t(20 * y), uint8_t(7 * x * y)});
    PF_LayerDef w = {};
    w.width = kWidth;
    w.height = kHeight;
    w.rowbytes = kWidth * 4;
    // The layer borrows the vector's memory, which must stay alive and unresized until the picture
    // is written.
    w.data = pixels.data();
    // The process ID keeps test runs side by side from overwriting each other's pictures.
    const std::string base = ::testing::TempDir() + "/twirl_" + std::to_string(::getpid()) + "_";
    std::string error;
    ASSERT_TRUE(zkthost::PngFrame::Write(base + "in.png", w, error)) << error;
    std::vector<PF_Pixel> frames[2];
    for (int i = 0; i < 2; ++i) {
        const std::string out = base + (i ? "16.png" : "8.png");
        const std::string log =
            HostProgramOutput("", "render '" + std::string(kFile) + "' -i '" + base +
                                      "in.png' -o '" + out + "' --bpc " + (i ? "16" : "8"));
        zkthost::PngFrame png;
        // A failed render shows up here, so the host's output is printed along with the read
        // error.
        ASSERT_TRUE(png.Read(out, error)) << error << log;
        const PF_LayerDef* o = png.World(false);
        ASSERT_EQ(kWidth, o->width);
        ASSERT_EQ(kHeight, o->height);
        for (int32_t y = 0; y < kHeight; ++y) {
            // Rows are stepped in bytes because rowbytes may exceed the width times 4; copying
            // just kWidth pixels drops such padding.
            const auto* row = reinterpret_cast<const PF_Pixel*>(static_cast<const char*>(o->data) +
                                                                ptrdiff_t(y) * o->rowbytes);
            frames[i].insert(frames[i].end(), row, row + kWidth);
        }
    }
    bool twisted = false;
    for (size_t k = 0; k < frames[0].size(); ++k) {
        const PF_Pixel a = frames[0][k], b = frames[1][k];
        EXPECT_NEAR(a.alpha, b.alpha, 1) << k;
        EXPECT_NEAR(a.red, b.red, 1) << k;
        EXPECT_NEAR(a.green, b.green, 1) << k;
        EXPECT_NEAR(a.blue, b.blue, 1) << k;
        // Two untouched copies of the source would also agree with each other, so at least one
        // pixel must differ from the input.
        twisted = twisted || a.red != pixels[k].red || a.green != pixels[k].green;
    }
    EXPECT_TRUE(twisted);
}

} // namespace
