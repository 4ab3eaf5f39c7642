// The colour effects through their real files: each 8-bit build loaded by
// itself renders what the gasket hands it; a chooser view replaces the
// output; an error once the choosers are set up leaves the output as the
// host gave it (it is not cleared first); the host parameter IDs follow
// each effect's table; Tritone supervises its midpoint through the host's
// parameter utilities.
#include "EffectRender.h"
#include "HostCommandLine.h"
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace effectrender;

// Renders with the layer's check-out refused for one parameter.
Outcome RenderRefusing(const std::string& path, const std::vector<std::string>& settings, bool deep,
                       int32_t refuse) {
    Frame frame;
    frame.refuse = refuse;
    return Render(path, settings, deep, frame);
}

struct Effect {
    const char* file;
    std::vector<std::string> settings; // changes the frame
    std::vector<std::string> other;    // changes it otherwise
    std::vector<int32_t> ownIDs;       // host IDs of the effect's own controls
    bool controlsPopup = false;        // the chooser's "Controls" popup follows its intensity
};

const Effect kEffects[] = {
    {"ZKT Bright-Contr", {"Brightness=40", "Contrast=20"}, {"Brightness=-60"}, {0, 1, 2, 3, 4, 5}},
    {"ZKT Levels-Gamma",
     {"Input Black=30", "Gamma=1.7"},
     {"Output White=90"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"ZKT Hue-Sat-Light", {"Hue=100"}, {"Saturation=-80"}, {0, 1, 2, 6, 3, 4, 5}},
    {"ZKT Color Balance",
     {"Red Balance=120"},
     {"Type=Linear", "Blue Balance=-90"},
     {0, 1, 2, 3, 4, 5, 6}},
    {"ZKT Invert-Sol", {"Channels=RGB"}, {"Channels=Hue"}, {0, 1, 2, 3}},
    {"ZKT Tritone",
     {"Black Color=20,40,60"},
     {"Use Midpoint Color=0", "Repeats=3"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"ZKT Correct Sel",
     {"Reverse Color Range=1", "Color Range=0", "Blend=0", "Contrast=100"},
     {"Color Matching=RGB", "Hue=90"},
     {0, 1, 21, 2, 3, 4, 5, 6, 15, 7, 9, 10, 11, 16, 12, 13, 14, 17, 18, 19, 20, 22}},
    {"ZKT Color Correct", {"Contrast=60"}, {"Hue=45"}, {0, 1, 2, 3, 4, 9, 5, 6, 7, 8}},
    {"ZKT Unsharp Mask",
     {"Radius=3", "Amount=150"},
     {"Threshold=40"},
     {0, 1, 2, 3, 4, 5, 7, 6},
     true},
};

void PrintTo(const Effect& e, std::ostream* os) {
    *os << e.file;
}

class ColourEffects : public ::testing::TestWithParam<Effect> {};

std::string Name(const ::testing::TestParamInfo<Effect>& info) {
    return oneframe::TestName(info.param.file);
}

TEST_P(ColourEffects, TheEightBitBuildAloneRendersWhatTheGasketHandsIt) {
    const Effect& e = GetParam();
    ExpectTwinRendersAsTheGasket(e.file, e.settings);
}

TEST_P(ColourEffects, AChooserViewReplacesTheOutput) {
    const Effect& e = GetParam();
    for (bool deep : {false, true}) {
        std::vector<std::string> a = e.settings, b = e.other;
        for (auto* s : {&a, &b})
            s->push_back("Pixel Chooser=View Chosen Pixels");
        b.push_back("Mix with Original=60");
        const Outcome viewA = Render(Aex(e.file), a, deep);
        const Outcome viewB = Render(Aex(e.file), b, deep);
        const Outcome plain = Render(Aex(e.file), e.settings, deep);
        ASSERT_EQ(0, viewA.status) << viewA.message;
        ASSERT_EQ(0, viewB.status) << viewB.message;
        ASSERT_EQ(0, plain.status) << plain.message;
        EXPECT_EQ(viewA.bytes, viewB.bytes) << deep;
        EXPECT_NE(viewA.bytes, plain.bytes) << deep;
    }
}

TEST_P(ColourEffects, HostParameterIDsFollowTheEffectsTable) {
    const Effect& e = GetParam();
    const Outcome o = Render(Aex(e.file), {}, true);
    ASSERT_EQ(0, o.status) << o.message;
    std::vector<int32_t> want = e.ownIDs;
    for (int32_t id : {986, 950, 951, 988, 977, 989, 955, 956, 957, 958, 959, 982, 961, 960, 962,
                       978, 979, 963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974}) {
        want.push_back(id);
        if (id == 988 && e.controlsPopup)
            want.push_back(952);
    }
    // The input layer is the host's parameter 0 and carries no ID of its own.
    ASSERT_FALSE(o.ids.empty());
    std::vector<int32_t> got(o.ids.begin() + 1, o.ids.end());
    want.erase(want.begin());
    EXPECT_EQ(want, got);
}

// The chooser's layer cannot be checked out: the status is set while the
// choosers are set up, and the render returns it without writing. The
// output still holds what the host put there: it was not cleared.
TEST_P(ColourEffects, AnErrorOnceTheChoosersAreSetUpLeavesTheOutput) {
    const Effect& e = GetParam();
    // The chooser's "Layer" is its 19th control, after the effect's own.
    const int32_t layer = int32_t(e.ownIDs.size()) + 18 + (e.controlsPopup ? 1 : 0);
    for (bool deep : {false, true}) {
        const Outcome o = RenderRefusing(Aex(e.file), e.settings, deep, layer);
        EXPECT_EQ(zkthost::kHostRefused, o.status) << deep;
        EXPECT_EQ(std::vector<uint8_t>(o.bytes.size(), 0x5A), o.bytes) << deep;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ColourEffects, ::testing::ValuesIn(kEffects), Name);

// The midpoint's controls are greyed while the midpoint colour is off, by
// the host's parameter utilities.
TEST(Tritone, UseMidpointColorEnablesItsControls) {
    for (int on : {0, 1}) {
        const Outcome o =
            Render(Aex("ZKT Tritone"), {"Use Midpoint Color=" + std::to_string(on)}, true);
        ASSERT_EQ(0, o.status) << o.message;
        bool suite = false;
        std::vector<int32_t> updated;
        for (const zkthost::CallRecord& c : o.calls) {
            if (c.kind == zkthost::CallRecord::AcquireSuite && c.name == "PF Param Utils Suite" &&
                c.index == 1)
                suite = true;
            if (c.kind == zkthost::CallRecord::UpdateParamUI && (c.index == 3 || c.index == 6)) {
                updated.push_back(c.index);
                EXPECT_EQ(on ? 0 : PF_PUI_DISABLED, c.flags & PF_PUI_DISABLED) << c.index;
            }
        }
        EXPECT_TRUE(suite);
        EXPECT_EQ((std::vector<int32_t>{3, 6}), updated) << on;
    }
}

// Every pixel chosen by Correct Selected Color, and a visible correction.
std::vector<std::string> AllChosen(std::vector<std::string> more) {
    std::vector<std::string> s = {"Reverse Color Range=1", "Color Range=0", "Blend=0"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// The colour bytes of an 8-bit frame (alpha left out).
std::vector<uint8_t> Colours(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i % 4 != 0)
            out.push_back(bytes[i]);
    return out;
}

// "Post Correct" blurs and then corrects: the threshold leaves only black
// and white. "Pre Correct" blurs the thresholded image: greys appear.
TEST(CorrectSelected, PostCorrectBlursBeforeTheCorrection) {
    const std::string file = Aex("ZKT Correct Sel");
    for (const char* quality : {"Pyramid", "Gaussian Low"}) {
        auto with = [&](const char* order) {
            return AllChosen({"Contrast=100", "Blur Amount=300", std::string("Blur=") + order,
                              std::string("Blur Quality=") + quality});
        };
        const Outcome post = Render(file, with("Post Correct"), false);
        const Outcome pre = Render(file, with("Pre Correct"), false);
        const Outcome sharp = Render(file, AllChosen({"Contrast=100"}), false);
        ASSERT_EQ(0, post.status) << post.message;
        ASSERT_EQ(0, pre.status) << pre.message;
        int greys = 0;
        for (uint8_t v : Colours(post.bytes))
            EXPECT_TRUE(v == 0 || v == 255) << quality << " " << int(v);
        for (uint8_t v : Colours(pre.bytes))
            greys += v != 0 && v != 255;
        EXPECT_GT(greys, 0) << quality;
        EXPECT_NE(sharp.bytes, post.bytes) << quality;
    }
}

// The finer Gaussian qualities take at most 28 steps at low host quality,
// that is "Gaussian Medium"; "Gaussian Low" takes 50 at both.
TEST(CorrectSelected, BlurQualitiesAtLowAndHighHostQuality) {
    const std::string file = Aex("ZKT Correct Sel");
    for (bool deep : {false, true}) {
        auto blur = [&](const char* quality, int32_t host) {
            Frame frame;
            frame.quality = host;
            const Outcome o =
                Render(file, AllChosen({"Blur Amount=400", std::string("Blur Quality=") + quality}),
                       deep, frame);
            EXPECT_EQ(0, o.status) << o.message;
            return o.bytes;
        };
        const auto higherHigh = blur("Gaussian Higher", PF_Quality_HI);
        const auto higherLow = blur("Gaussian Higher", PF_Quality_LO);
        const auto mediumHigh = blur("Gaussian Medium", PF_Quality_HI);
        EXPECT_EQ(mediumHigh, higherLow) << deep;
        EXPECT_NE(higherHigh, higherLow) << deep;
        EXPECT_EQ(blur("Gaussian Low", PF_Quality_HI), blur("Gaussian Low", PF_Quality_LO)) << deep;
    }
}

// "Opaque Source" does not reach the Gaussian blur; "Off" or an amount of 0
// blurs nothing.
TEST(CorrectSelected, OpaqueSourceAndNoBlur) {
    const std::string file = Aex("ZKT Correct Sel");
    auto bytes = [&](std::vector<std::string> more) {
        const Outcome o = Render(file, AllChosen(std::move(more)), false);
        EXPECT_EQ(0, o.status) << o.message;
        return o.bytes;
    };
    EXPECT_EQ(bytes({"Blur Amount=300", "Blur Quality=Gaussian Low", "Opaque Source=1"}),
              bytes({"Blur Amount=300", "Blur Quality=Gaussian Low", "Opaque Source=0"}));
    const auto none = bytes({});
    EXPECT_EQ(none, bytes({"Blur Amount=300", "Blur=Off"}));
    EXPECT_NE(none, bytes({"Blur Amount=300"}));
}

// "Blur Amount" is greyed and named "Unused" while "Blur" is "Off".
TEST(CorrectSelected, BlurOffDisablesTheBlurAmount) {
    for (const char* blur : {"Off", "Pre Correct", "Post Correct"}) {
        const bool off = std::string(blur) == "Off";
        const Outcome o = Render(Aex("ZKT Correct Sel"),
                                 {"Blur=Off", "Hue=20", std::string("Blur=") + blur}, true);
        ASSERT_EQ(0, o.status) << o.message;
        int updates = 0;
        for (const zkthost::CallRecord& c : o.calls)
            if (c.kind == zkthost::CallRecord::UpdateParamUI && c.index == 17) {
                ++updates;
                EXPECT_EQ(off ? PF_PUI_DISABLED : 0, c.flags & PF_PUI_DISABLED) << blur;
                EXPECT_EQ(off ? "Unused" : "Blur Amount", c.name) << blur;
            }
        EXPECT_EQ(1, updates) << blur;
    }
}

// Mix beyond the sharpening: -100 gives twice the sharpened frame less the
// source, held to the channel range.
TEST(UnsharpMask, NegativeMixGoesBeyondTheSharpening) {
    const std::string file = Aex("ZKT Unsharp Mask");
    const std::vector<uint8_t> source = SourceBytes();
    const Outcome sharp = Render(file, {"Radius=2", "Amount=150"}, false);
    const Outcome beyond =
        Render(file, {"Radius=2", "Amount=150", "Mix with Original=-100"}, false);
    ASSERT_EQ(0, sharp.status) << sharp.message;
    ASSERT_EQ(0, beyond.status) << beyond.message;
    ASSERT_NE(source, sharp.bytes);
    for (size_t i = 0; i < source.size(); ++i) {
        const int want = std::clamp(2 * int(sharp.bytes[i]) - int(source[i]), 0, 255);
        EXPECT_NEAR(want, int(beyond.bytes[i]), 1) << i;
    }
}

// At an ordinary amount the 16-bit build sharpens as the 8-bit one does.
// The 8-bit blur comes out up to about a level and a half low, which the
// sharpening multiplies by 1 + 3 x 120 / 100: under eight levels apart
// (an amount on the wrong scale would leave the 16-bit frame unsharpened).
TEST(UnsharpMask, BothDepthsSharpenAlike) {
    const std::string file = Aex("ZKT Unsharp Mask");
    const std::vector<std::string> settings = {"Radius=2", "Amount=120"};
    const Outcome eight = Render(file, settings, false);
    const Outcome sixteen = Render(file, settings, true);
    ASSERT_EQ(0, eight.status) << eight.message;
    ASSERT_EQ(0, sixteen.status) << sixteen.message;
    ASSERT_NE(SourceBytes(), eight.bytes);
    ASSERT_EQ(eight.bytes.size() * 2, sixteen.bytes.size());
    for (size_t i = 0; i < eight.bytes.size(); ++i) {
        uint16_t v = 0;
        std::memcpy(&v, sixteen.bytes.data() + 2 * i, 2);
        EXPECT_NEAR(int(eight.bytes[i]), (int(v) * 255 + 16384) / 32768, 8) << i;
    }
}

// Reduce Flicker filters the frame after the sharpening; each filter is
// its own.
TEST(UnsharpMask, ReduceFlickerFiltersTheFrame) {
    const std::string file = Aex("ZKT Unsharp Mask");
    for (bool deep : {false, true}) {
        auto bytes = [&](const char* flicker) {
            const Outcome o =
                Render(file, {"Amount=100", std::string("Reduce Flicker=") + flicker}, deep);
            EXPECT_EQ(0, o.status) << o.message;
            return o.bytes;
        };
        const auto off = bytes("Off");
        EXPECT_NE(off, bytes("1-2-1")) << deep;
        EXPECT_NE(bytes("1-2-1"), bytes("2-3-2")) << deep;
        EXPECT_NE(off, bytes("1-1-1")) << deep;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// zkt-host's layer parameters and host options, through a real effect.
class HostRenderOptions : public ::testing::Test {
protected:
    void SetUp() override {
        fDir = fScratch.path();
        fInput = Write("in.png", 0);
        fOther = Write("other.png", 90);
    }
    std::string Write(const std::string& file, int shift) {
        std::vector<PF_Pixel> pixels;
        for (int i = 0; i < 12; ++i)
            pixels.push_back(PF_Pixel{uint8_t(255 - 20 * i), uint8_t(20 * i + shift),
                                      uint8_t(100 + shift), uint8_t(250 - 7 * i)});
        PF_LayerDef world = {};
        world.width = 4;
        world.height = 3;
        world.rowbytes = 16;
        world.data = pixels.data();
        std::string error;
        const std::string path = fDir + "/" + file;
        EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
        return path;
    }
    // Renders "ZKT Brightness-Contrast" into out; the exit code.
    int Run(const std::string& out, std::vector<std::string> extra, std::string* err = nullptr) {
        std::vector<std::string> args = {"--plugins", kFolder, "render", "ZKT Brightness-Contrast",
                                         "-i",        fInput,  "-o",     fDir + "/" + out};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream o, e;
        const int code = zkthost::RunHostCommandLine(args, o, e);
        if (err)
            *err = e.str();
        return code;
    }
    ScratchFolder fScratch;
    std::string fDir, fInput, fOther;
};

TEST_F(HostRenderOptions, ALayerParameterShowsItsOwnImage) {
    const std::vector<std::string> view = {"--set", "Pixel Chooser=View Matte Source"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), view.begin(), view.end());
        return more;
    };
    ASSERT_EQ(0, Run("plain.png", view));
    ASSERT_EQ(0, Run("same.png", with({"--layer", "Layer=" + fInput})));
    ASSERT_EQ(0, Run("shown.png", with({"--layer", "layer=" + fOther})));
    EXPECT_EQ(ReadFile(fDir + "/plain.png"), ReadFile(fDir + "/same.png"));
    EXPECT_NE(ReadFile(fDir + "/plain.png"), ReadFile(fDir + "/shown.png"));
}

// A downsampled render writes a frame of the downsampled size, as its input
// comes, never less than a pixel a side, and with the picture in it.
TEST_F(HostRenderOptions, ADownsampledRenderIsOfTheDownsampledSize) {
    const struct {
        const char* downsample;
        int32_t width, height;
    } kCases[] = {{"2", 2, 1}, {"1,3", 4, 1}, {"3,2", 1, 1}, {"8", 1, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.downsample);
        ASSERT_EQ(0, Run("small.png", {"--downsample", c.downsample}));
        zkthost::PngFrame frame;
        std::string error;
        ASSERT_TRUE(frame.Read(fDir + "/small.png", error)) << error;
        EXPECT_EQ(c.width, frame.Width());
        EXPECT_EQ(c.height, frame.Height());
        const PF_LayerDef* world = frame.World(false);
        ASSERT_NE(nullptr, world);
        EXPECT_NE(0, static_cast<const PF_Pixel*>(world->data)->alpha);
    }
    // A blend whose second layer comes downsampled too renders.
    std::ostringstream o, e;
    EXPECT_EQ(0, zkthost::RunHostCommandLine({"--plugins", kFolder, "render", "ZKT Boost Blend",
                                              "-i", fInput, "-o", fDir + "/blend.png", "--layer",
                                              "Blend Layer=" + fOther, "--downsample", "2"},
                                             o, e))
        << e.str();
    zkthost::PngFrame blend;
    std::string error;
    ASSERT_TRUE(blend.Read(fDir + "/blend.png", error)) << error;
    EXPECT_EQ(2, blend.Width());
    EXPECT_EQ(1, blend.Height());
}

// A far pixel aspect stretches blur radii past the blurs' reach: the
// effects still render, blurring as far as the blur goes.
TEST_F(HostRenderOptions, FarPixelAspectsWithBlursRender) {
    const struct {
        const char* effect;
        const char* setting;
    } kCases[] = {
        {"ZKT Correct Sel", "Blur Matte=200"},
        {"ZKT Posterize", "Post Blur=200"},
        {"ZKT Brightness-Contrast", "Choke Matte=200"},
    };
    for (const auto& c : kCases)
        for (const char* aspect : {"1/1000", "65535/1"}) {
            SCOPED_TRACE(std::string(c.effect) + ", " + aspect);
            std::ostringstream o, e;
            EXPECT_EQ(0, zkthost::RunHostCommandLine({"--plugins", kFolder, "render", c.effect,
                                                      "-i", fInput, "-o", fDir + "/far.png",
                                                      "--set", c.setting, "--aspect", aspect},
                                                     o, e))
                << e.str();
        }
}

TEST_F(HostRenderOptions, HostOptionsAreTakenOrRefusedWithAMessage) {
    EXPECT_EQ(0, Run("a.png", {"--downsample", "2", "--fields", "upper", "--quality", "low",
                               "--aspect", "10/11"}));
    EXPECT_EQ(0, Run("b.png", {"--downsample", "2,3", "--fields", "off", "--quality", "high"}));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } kBad[] = {
        {{"--downsample", "0"}, "--downsample takes"},
        {{"--downsample", "2,x"}, "--downsample takes"},
        {{"--fields", "both"}, "--fields takes"},
        {{"--fields", "lower", "--time-step", "1001"}, "--fields needs an even --time-step"},
        {{"--quality", "best"}, "--quality takes"},
        {{"--aspect", "1"}, "--aspect takes"},
        {{"--aspect", "0/1"}, "--aspect takes"},
        {{"--layer", "Layer"}, "--layer takes"},
        {{"--layer", "Nothing=in.png"}, "no layer parameter Nothing"},
        {{"--layer", "Layer=/nonexistent/x.png"}, "no image"},
        {{"--quality"}, "needs a value"},
    };
    for (const auto& c : kBad) {
        std::string err;
        EXPECT_NE(0, Run("bad.png", c.args, &err)) << c.args[0];
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

} // namespace
