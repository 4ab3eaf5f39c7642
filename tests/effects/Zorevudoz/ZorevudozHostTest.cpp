// Zorevudoz as the host sees it beyond its frames: its registration and
// host identifiers, slider ranges by host, the supervision of the rows that
// depend on "Alpha" and "Width", and a user abort.
#include "HostCommandLine.h"
#include "OneFrame.h"
#include "PngImage.h"
#include "SupervisedEffect.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kFile[] = "ZKT Zorevudoz";

oneframe::Request Frame(bool deep = false) {
    return oneframe::CheckerFrame(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".ab8", deep);
}

// The host identifiers are saved in projects and are fixed; 2, 3, 12, 13,
// 14, 23 and 24 belong to no control.
TEST(ZorevudozHost, RegistrationAndHostIdentifiers) {
    oneframe::Request r = Frame();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ("ZKT Zorevudoz3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    const std::vector<int32_t> ids = {
        0,   1,   4,   5,   6,   7,   25,  9,   26,  8,   10,  11,  15,  16,  17,  18,  19,
        20,  27,  21,  22,  986, 950, 951, 988, 977, 989, 955, 956, 957, 958, 959, 982, 961,
        960, 962, 978, 979, 963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974};
    EXPECT_EQ(ids, o.Ids());
    ASSERT_EQ(50u, o.definitions.size());
    // "Min Stroke Width" starts below its dictionary default of 3.
    EXPECT_EQ(int32_t(2.5 * 65536), o.definitions[7].u.fd.dephault);
    EXPECT_EQ(3 * 65536, o.definitions[8].u.fd.dephault);
    EXPECT_EQ(0, o.definitions[9].u.fd.precision);
    EXPECT_EQ(1, o.definitions[10].u.fd.precision);
    EXPECT_EQ(1, o.definitions[17].u.pd.dephault); // "Reduce Flicker" Off
    EXPECT_EQ(6, o.definitions[11].u.pd.dephault); // "Post Blur Quality" Pyramid
}

std::string Params(const std::string& wrapper) {
    const std::string log =
        ::testing::TempDir() + "/zorevudoz_params_" + std::to_string(getpid()) + ".json";
    const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                                wrapper + " --json params '" + kFile + "' > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Slider(int index, const char* name, int sliderMax) {
    return "\"index\": " + std::to_string(index) + ", \"name\": \"" + name +
           "\", \"type\": \"slider\", \"min\": 0, \"max\": 1000, \"slider_min\": 0, "
           "\"slider_max\": " +
           std::to_string(sliderMax) + ",";
}

// Final Cut Pro's sliders travel further; the valid range stays.
TEST(ZorevudozHost, FinalCutSliderRanges) {
    const std::string plain = Params("");
    const std::string fcp = Params("--wrapper fcp");
    EXPECT_NE(std::string::npos, plain.find(Slider(5, "Pre Blur", 20))) << plain;
    EXPECT_NE(std::string::npos, plain.find(Slider(12, "Intensity", 200))) << plain;
    EXPECT_NE(std::string::npos, fcp.find(Slider(5, "Pre Blur", 50))) << fcp;
    EXPECT_NE(std::string::npos, fcp.find(Slider(12, "Intensity", 500))) << fcp;
}

TEST(ZorevudozHost, AlphaModesShowTheLightRowsTheyUse) {
    SupervisedEffect effect(kFile, ".ab8");
    effect.Set("Alpha=Composite Under");
    effect.Expect(13, "Color");
    for (int row : {14, 15, 18, 19})
        effect.Expect(row, kOff);
    for (const char* mode : {"Alpha=Mask", "Alpha=Stencil"}) {
        effect.Set(mode);
        for (int row : {13, 14, 15, 18, 19})
            effect.Expect(row, kOff);
    }
    effect.Set("Alpha=Source Alpha");
    effect.Expect(13, "Color");
    effect.Expect(14, "Ambient Light");
    effect.Expect(15, "Ambient Follow");
    effect.Expect(18, "Apply Mode");
    effect.Expect(19, "Apply Mix");
}

TEST(ZorevudozHost, ConstantWidthShowsOneStrokeWidth) {
    SupervisedEffect effect(kFile, ".ab8");
    effect.Set("Width=Constant");
    effect.Expect(7, "Stroke Width");
    effect.Expect(8, kOff);
    effect.Set("Width=Pixel Chooser");
    effect.Expect(7, "Min Stroke Width");
    effect.Expect(8, "Max Stroke Width");
}

// Under Avid's wrapper a field render is no frame to deflicker: the rows
// stay unblended; a frame render blends them.
TEST(ZorevudozHost, FieldsAreNotDeflickered) {
    const std::string input = ::testing::TempDir() + "/zorevudoz_fields_in.png";
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const uint8_t v = ((x / 4) + (y / 4)) % 2 == 0 ? 230 : 20;
            pixels.push_back(PF_Pixel{255, v, uint8_t(255 - v), v});
        }
    PF_LayerDef world = {};
    world.width = 12;
    world.height = 8;
    world.rowbytes = 12 * 4;
    world.data = pixels.data();
    std::string error;
    ASSERT_TRUE(zkthost::PngFrame::Write(input, world, error)) << error;
    const auto render = [&](const char* fields, const char* flicker) {
        const std::string output = ::testing::TempDir() + "/zorevudoz_fields_out.png";
        std::ostringstream out, err;
        EXPECT_EQ(0, zkthost::RunHostCommandLine({"--plugins", ZKT_EFFECT_PLUGIN_DIR, "--wrapper",
                                                  "avx", "render", kFile, "-i", input, "-o", output,
                                                  "--bpc", "16", "--fields", fields, "--set",
                                                  std::string("Reduce Flicker=") + flicker},
                                                 out, err))
            << err.str();
        std::ifstream in(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(render("upper", "Off"), render("upper", "1-2-1"));
    EXPECT_NE(render("off", "Off"), render("off", "1-2-1"));
}

// An abort inside the outline answers the cancel, through the 8-bit
// fallback too, also after a command of the same process ran under Avid's
// wrapper (which ignores the host's aborts): the wrapper held for that
// command only.
TEST(ZorevudozHost, AbortAnswersTheCancel) {
    std::ostringstream out, err;
    EXPECT_EQ(
        0, zkthost::RunHostCommandLine(
               {"--plugins", ZKT_EFFECT_PLUGIN_DIR, "--wrapper", "avx", "params", kFile}, out, err))
        << err.str();
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16" : "8");
        oneframe::Request r = Frame(deep);
        r.abortAfter = 0;
        EXPECT_EQ(kEffectErrInterruptCancel, oneframe::Render(r).status);
    }
}

} // namespace
