// The render road of the effect shell through real plug-in files: the
// source a generator gets, the user's abort, and the parameters a table
// of rows declares.
#include "EffectInstance.h"
#include "HostCommandLine.h"
#include "PluginModule.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zkthost;

namespace {

const std::string kDir = ZKT_TEST_PLUGIN_DIR;
const std::string kEightBitDir = kDir + "/Lib/ZKT3BitDepthSupport/";

// Path of a host-facing plug-in file, from its bare name without extension. ZKT_TEST_PLUGIN_DIR
// comes from the build, so the tests load the files the build put there.
std::string Aex(const std::string& name) {
    return kDir + "/" + name + ".aex";
}
// Path of the 8-bit twin: same bare name as the .aex, but in its own folder and with its own
// extension.
std::string Ab8(const std::string& name) {
    return kEightBitDir + name + ".ab8";
}

// A host world of the given depth, every pixel one colour (8-bit values;
// the deep world holds them converted: 255 is 0x8000, v is v * 257 >> 1).
class World {
public:
    // Rows are reached through rowbytes and not through width, because a row may be longer than
    // its pixels.
    World(int32_t width, int32_t height, bool deep, PF_Pixel colour) {
        EXPECT_EQ(0, HostUtilities().new_world(nullptr, width, height,
                                               deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &fWorld));
        // 255 needs its own case: 255 * 257 >> 1 is 32767, one short of the full deep value
        // 0x8000. The others follow the formula, as 9 does: 2313 >> 1 = 1156.
        auto up = [](uint8_t v) { return uint16_t(v == 255 ? 0x8000 : (v * 257) >> 1); };
        for (int32_t y = 0; y < height; ++y) {
            char* row = static_cast<char*>(fWorld.data) + ptrdiff_t(y) * fWorld.rowbytes;
            for (int32_t x = 0; x < width; ++x) {
                if (deep)
                    reinterpret_cast<PF_Pixel16*>(row)[x] = PF_Pixel16{
                        up(colour.alpha), up(colour.red), up(colour.green), up(colour.blue)};
                else
                    reinterpret_cast<PF_Pixel*>(row)[x] = colour;
            }
        }
    }
    // Each World gives its host allocation back here, so hand round the pointer from Get() and not
    // copies of the object. That pointer is good only while the World lives.
    ~World() { HostUtilities().dispose_world(nullptr, &fWorld); }
    PF_LayerDef* Get() { return &fWorld; }

private:
    PF_LayerDef fWorld = {};
};

// The input is opaque in every pixel on purpose: were its pixels handed to the generator as
// source, the probe would paint blue. Only the input's size, 5 x 3, may come through to the
// output.
TEST(RenderShell, AGeneratorGetsATransparentSourceOfTheOutputsSize) {
    const auto dir = std::filesystem::temp_directory_path() / "zkt_render_shell_e2e";
    std::filesystem::create_directories(dir);
    std::vector<PF_Pixel> opaque(5 * 3, PF_Pixel{255, 200, 100, 50});
    PF_LayerDef world = {};
    world.width = 5;
    world.height = 3;
    world.rowbytes = 5 * 4;
    world.data = opaque.data();
    std::string error;
    const std::string in = (dir / "opaque.png").string();
    ASSERT_TRUE(PngFrame::Write(in, world, error)) << error;
    for (const char* bpc : {"8", "16"}) {
        const std::string out = (dir / (std::string("generated") + bpc + ".png")).string();
        std::ostringstream o, e;
        ASSERT_EQ(0, RunHostCommandLine({"--plugins", kDir, "render", "ZKT Generator Probe", "-i",
                                         in, "-o", out, "--bpc", bpc},
                                        o, e))
            << e.str();
        PngFrame result;
        ASSERT_TRUE(result.Read(out, error)) << error;
        // Both runs are read back as 8-bit PF_Pixel, so the same expected values serve for 8 and
        // 16 bpc.
        const PF_LayerDef* back = result.World(false);
        ASSERT_EQ(5, back->width);
        ASSERT_EQ(3, back->height);
        // Red where the probe saw transparent black, blue anywhere else.
        for (int32_t y = 0; y < 3; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(back->data) + ptrdiff_t(y) * back->rowbytes);
            for (int32_t x = 0; x < 5; ++x) {
                EXPECT_EQ(255, row[x].alpha) << bpc << " bpc at " << x << "," << y;
                EXPECT_EQ(255, row[x].red) << bpc << " bpc at " << x << "," << y;
                EXPECT_EQ(0, row[x].blue) << bpc << " bpc at " << x << "," << y;
            }
        }
    }
}

// One plug-in file and the depth of the frames sent to it. RenderShellParams reads only the path;
// there the depth just feeds the test's name.
struct Build {
    std::string path;
    bool deep;
};

class RenderShellBuilds : public ::testing::TestWithParam<Build> {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so Entry() is not asked of a
    // module that failed to load.
    void SetUp() override {
        fModule = std::make_unique<PluginModule>(GetParam().path);
        ASSERT_TRUE(fModule->Loaded()) << fModule->Error();
    }
    // The instances are locals of the test body and are gone by now. Keep it so: they were built
    // on this module's entry and must not outlive it.
    void TearDown() override { fModule.reset(); }
    std::unique_ptr<PluginModule> fModule;
};

TEST_P(RenderShellBuilds, TheUsersAbortThroughProgressGives517) {
    const bool deep = GetParam().deep;
    // The pass with -1 is the control and must render with status 0; the pass with 0 must end with
    // 517. Each pass builds a new instance, so no abort setting carries over.
    for (int32_t abortAfter : {-1, 0}) {
        HostOptions options;
        options.width = 4;
        options.height = 2;
        options.deep = deep;
        EffectInstance instance(fModule->Entry(), options);
        World input(4, 2, deep, PF_Pixel{255, 9, 8, 7});
        // The lambda holds input by reference and answers every request with that one world,
        // whatever its arguments. So input must have the depth of the run and outlive each Send
        // that may ask for the layer.
        instance.SetLayerSource(0,
                                [&](int32_t, bool) -> const PF_LayerDef* { return input.Get(); });
        ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
        // Set after the three setup commands, so that the abort is meant for the render. Clearing
        // the calls here likewise makes the Progress record looked for below come from
        // PF_Cmd_RENDER alone.
        instance.AbortAfterProgress(abortAfter);
        instance.ClearCalls();
        World output(4, 2, deep, PF_Pixel{0, 0, 0, 0});
        // The status is kept and checked with EXPECT, so a wrong one still lets the two setdown
        // commands run.
        const PF_Err status = instance.Send(PF_Cmd_RENDER, nullptr, output.Get());
        EXPECT_EQ(abortAfter < 0 ? 0 : 517, status) << "abort after " << abortAfter;
        // Checked in both passes: without a progress report, a status of 0 in the control pass
        // would say nothing about aborting.
        bool reported = false;
        for (const CallRecord& call : instance.Calls())
            reported |= call.kind == CallRecord::Progress;
        EXPECT_TRUE(reported);
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
}

// The same fixture under a second name, since googletest instantiates by suite name and the
// parameter tests take a shorter list of builds.
class RenderShellParams : public RenderShellBuilds {};

TEST_P(RenderShellParams, TableRowsDeclareTheirParameters) {
    EffectInstance instance(fModule->Entry());
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    // Twelve rows plus the input layer at index 0, which is why the table below starts at 1. The
    // first check is the count the plug-in reports, the second the number of definitions the host
    // holds.
    ASSERT_EQ(13, instance.LastOutData().num_params);
    ASSERT_EQ(13, instance.Params().Count());
    auto def = [&](int32_t i) -> const PF_ParamDef& { return instance.Params().Definition(i); };

    struct Row {
        int32_t index;
        const char* name;
        int32_t type;
        int32_t flags;
    };
    const Row rows[] = {
        {1, "Strength", PF_Param_FIX_SLIDER, PF_ParamFlag_START_COLLAPSED},
        {2, "Direction", PF_Param_ANGLE, 0},
        {3, "Centre", PF_Param_POINT, 0},
        {4, "Tint", PF_Param_COLOR, 0},
        {5, "Shape", PF_Param_POPUP, PF_ParamFlag_SUPERVISE},
        {6, "Reverse", PF_Param_CHECKBOX, PF_ParamFlag_CANNOT_TIME_VARY},
        {7, "Fine", PF_Param_FIX_SLIDER, 0},
        {8, "Extras", PF_Param_GROUP_START, 0},
        {9, "", PF_Param_GROUP_END, 0},
        {10, "Custom", PF_Param_CHECKBOX, 0},
        // A preset row's flags are its picture number, 0x1234: its bits
        // 0x20 and 0x04 switch the defaults all the same.
        {11, "Presets", PF_Param_NO_DATA, 0x24},
        {12, "Last", PF_Param_FIX_SLIDER, 0},
    };
    // The mask 0x66 is 0x40, 0x20, 0x04 and 0x02; other flag bits are not compared. For the preset
    // row, 0x1234 & 0x66 gives 0x24, the value in the table.
    for (const Row& r : rows) {
        EXPECT_STREQ(r.name, def(r.index).name) << r.index;
        EXPECT_EQ(r.type, def(r.index).param_type) << r.name;
        // The four bits a row switches in the class-wide defaults.
        EXPECT_EQ(r.flags, def(r.index).flags & 0x66) << r.name;
    }

    // Sliders: 16.16 of the dictionary's range, v * 65536 + 0.5 truncated.
    const PF_FixedSliderDef& strength = def(1).u.fd;
    EXPECT_EQ(0, strength.valid_min);
    EXPECT_EQ(200 * 65536, strength.valid_max);
    EXPECT_EQ(100 * 65536, strength.slider_max);
    EXPECT_EQ(50 * 65536, strength.dephault);
    EXPECT_EQ(2, strength.precision);
    const PF_FixedSliderDef& fine = def(7).u.fd;
    // Adding 0.5 and truncating toward zero puts negative values one unit high: -1.5 * 65536 + 0.5
    // is -98303.5, which becomes -98303. Positive 1.5 gives 98304.5 and so exactly 98304.
    EXPECT_EQ(-98303, fine.valid_min); // -1.5
    EXPECT_EQ(98304, fine.valid_max);
    EXPECT_EQ(-49151, fine.dephault); // -0.75
    EXPECT_EQ(0, fine.precision);
    EXPECT_EQ(65536, def(12).u.fd.dephault);

    // The row's own default wins over the dictionary's 45 degrees.
    EXPECT_EQ(30 * 65536, def(2).u.ad.dephault);
    // Point defaults in percent of the layer.
    EXPECT_EQ(25 * 65536, def(3).u.td.x_dephault);
    EXPECT_EQ(75 * 65536, def(3).u.td.y_dephault);
    EXPECT_EQ(0, def(3).u.td.restrict_bounds);
    const PF_Pixel tint = def(4).u.cd.dephault;
    // Compared as ints so that a failure prints numbers; googletest would show uint8_t values as
    // characters.
    EXPECT_EQ((std::vector<int>{255, 10, 20, 30}),
              (std::vector<int>{tint.alpha, tint.red, tint.green, tint.blue}));
    // Popup: the dictionary's default 1 is the second choice.
    EXPECT_EQ(3, def(5).u.pd.num_choices);
    // Popup values count from 1 in the host, so the dictionary's 1 becomes 2, "Square" in the list
    // below.
    EXPECT_EQ(2, def(5).u.pd.dephault);
    ASSERT_NE(nullptr, def(5).u.pd.namesptr);
    EXPECT_STREQ("Round|Square|Star", def(5).u.pd.namesptr);
    // A checkbox has two texts: the parameter's name, "Reverse" in the table, and the label beside
    // the box, checked here through nameptr.
    EXPECT_EQ(1, def(6).u.bd.dephault);
    ASSERT_NE(nullptr, def(6).u.bd.nameptr);
    EXPECT_STREQ("Flip it", def(6).u.bd.nameptr);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

// The values every call sees start at the declared defaults, the colour's
// too; a point's default, in percent, lands in layer pixels.
TEST_P(RenderShellParams, EveryKindStartsAtItsDefault) {
    EffectInstance instance(fModule->Entry());
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    // The last call was PF_Cmd_SEQUENCE_SETUP, so the values must be in place before any render.
    // The point values below rest on the default options giving a 320 x 240 layer.
    const std::vector<PF_ParamDef>& call = instance.LastCallParams();
    ASSERT_EQ(13u, call.size());
    EXPECT_EQ(50 * 65536, call[1].u.fd.value);
    EXPECT_EQ(30 * 65536, call[2].u.ad.value);
    EXPECT_EQ(80 * 65536, call[3].u.td.x_value);  // 25% of 320
    EXPECT_EQ(180 * 65536, call[3].u.td.y_value); // 75% of 240
    const PF_Pixel tint = call[4].u.cd.value;
    EXPECT_EQ((std::vector<int>{255, 10, 20, 30}),
              (std::vector<int>{tint.alpha, tint.red, tint.green, tint.blue}));
    EXPECT_EQ(2, call[5].u.pd.value);
    EXPECT_EQ(1, call[6].u.bd.value);
    EXPECT_EQ(-49151, call[7].u.fd.value);
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

// googletest wants unique names of plain letters and digits, which a path is not. The depth tells
// the two .aex entries apart: AexDeep, AexEightBit, Ab8EightBit.
std::string BuildName(const ::testing::TestParamInfo<Build>& info) {
    return std::string(info.param.path.find(".aex") != std::string::npos ? "Aex" : "Ab8") +
           (info.param.deep ? "Deep" : "EightBit");
}

// The host-facing build renders deep frames itself and hands 8-bit ones to
// its twin; the twin also runs alone.
INSTANTIATE_TEST_SUITE_P(Builds, RenderShellBuilds,
                         ::testing::Values(Build{Aex("ZKT Table Probe"), true},
                                           Build{Aex("ZKT Table Probe"), false},
                                           Build{Ab8("ZKT Table Probe"), false}),
                         BuildName);
// Declared parameters are checked without rendering, so one entry per file is enough.
INSTANTIATE_TEST_SUITE_P(Builds, RenderShellParams,
                         ::testing::Values(Build{Aex("ZKT Table Probe"), false},
                                           Build{Ab8("ZKT Table Probe"), false}),
                         BuildName);

} // namespace
