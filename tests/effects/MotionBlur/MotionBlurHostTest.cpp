// "ZKT Motion Blur" as the host sees it before it renders: both builds'
// PiPL and flags, the about text, the 58 controls with their host IDs,
// kinds, ranges, defaults and item texts, and the supervision of "Apply
// Mix" and of the foreground controls through the host's suite.
#include "BuildIdentity.h"
#include "EffectInstance.h"
#include "PluginModule.h"
#include "RegistryHome.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace zkthost;

// Loads both builds of the plug-in without rendering a frame and checks what they declare and how
// their controls react. The first tests compare registration and the control list with tables
// indexed by row, the position in which the effect adds a control. Supervision is then checked
// twice: through the zkt-host program, whose printed list is searched, and directly on a hosted
// instance, where a mask layer is attached and removed again. The name here is the file's, written
// without the space that the effect's own name has, and the paths are built from it.
constexpr char kFile[] = "ZKT MotionBlur";

TEST(MotionBlurHost, BothBuildsAnswerTheirPiplsFlags) {
    // The last two values are the flags of the two builds and differ in the single bit 0x02000000.
    ExpectBothBuilds({kFile, "ZKT Motion Blur", "ZKT3 Color & Blurs", "ZKT3Motion Blur", 0x180E01u,
                      0x06008017u, 0x04008017u});
}

// Host IDs, names, kinds and the sliders' ranges in both builds.
TEST(MotionBlurHost, ControlsInOrder) {
    const std::string dir = ZKT_EFFECT_PLUGIN_DIR;
    for (const std::string& path :
         {dir + "/" + kFile + ".aex", dir + "/Lib/ZKT3BitDepthSupport/" + kFile + ".ab8"}) {
        SCOPED_TRACE(path);
        // The order of these objects matters: they are destroyed in reverse, so the instance goes
        // before the module whose entry point it calls, and the registry home goes last.
        RegistryHome home;
        PluginModule module(path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        EffectInstance instance(module.Entry());
        // Global setup has to come before the parameters are set up, as in the host.
        ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        // Asserted, not just expected, because the loops below read rows up to 57.
        ASSERT_EQ(58, instance.Params().Count());
        // The IDs are neither consecutive nor ascending. The host uses them to match the controls
        // of saved projects, so a changed ID would lose stored values even if names and order
        // stayed the same.
        const int32_t ids[] = {0,        1,        801,      874,      808,      834,      809,
                               829,      876,      877,      831,      835,      830,      846,
                               847,      881,      845,      844,      0x400828, 0x400015, 0x400001,
                               0x40082A, 0x400002, 0x40000A, 0x40082F, 0x400006, 0x400007, 0x400829,
                               0x610021, 0x610022, 0x610001, 0x610002, 0x61001D, 0x610003, 0x610023,
                               0x610004, 0x610005, 0x610007, 0x610009, 0x61000A, 0x61001F, 0x61000C,
                               0x61000B, 0x61000D, 0x61000E, 0x61000F, 0x610010, 0x610011, 0x610012,
                               0x610013, 0x610014, 0x610015, 0x610016, 0x610017, 0x610018, 0x610019,
                               0x61001A, 0x61001C};
        // Starts at 1 because row 0 is the input layer, which the effect does not add itself.
        for (int32_t i = 1; i < 58; ++i)
            EXPECT_EQ(ids[i], instance.Params().Definition(i).uu.id) << i;
        // min and max limit what can be typed, smin and smax what the slider reaches: "Motion Blur
        // Amt" takes -10 to 20 but slides from -2 to 10. Values are in the control's units; in
        // 16.16 the default 2 is stored as 131072.
        const struct {
            int32_t row;
            const char* name;
            double min, max, smin, smax, def;
            int precision;
        } sliders[] = {
            {4, "Motion Blur Amt", -10, 20, -2, 10, 2, 2},
            {5, "Smear Falloff", 0, 100, 0, 100, 50, 2},
            {6, "Velocity Limit", 0, 1000, 0, 100, 100, 1},
            {10, "FG Motion Blur Amt", -10, 20, -2, 10, 0, 2},
            {11, "FG Smear Falloff", 0, 100, 0, 100, 0, 2},
            {12, "FG Velocity Limit", 0, 2000, 0, 200, 100, 1},
            {13, "Blur Threshold", 0, 200, 0, 50, 0, 1},
            {14, "Maximum Deviation", 0, 255, 0, 255, 255, 1},
            {16, "Apply Mix", 0, 100, 0, 100, 100, 1},
            {17, "Mix with Original", -1000, 1000, -300, 300, 0, 1},
        };
        for (const auto& s : sliders) {
            const PF_ParamDef& d = instance.Params().Definition(s.row);
            SCOPED_TRACE(s.name);
            EXPECT_STREQ(s.name, d.name);
            // The type is asserted first because u is a union, and u.fd means something only for
            // this kind of slider.
            ASSERT_EQ(PF_Param_FIX_SLIDER, d.param_type);
            // 16.16 as the shell converts: half up, then toward zero, so a
            // negative bound lies 1/65536 above its value.
            constexpr double kStep = 1.0 / 65536.0;
            EXPECT_NEAR(s.min, d.u.fd.valid_min / 65536.0, kStep);
            EXPECT_NEAR(s.max, d.u.fd.valid_max / 65536.0, kStep);
            EXPECT_NEAR(s.smin, d.u.fd.slider_min / 65536.0, kStep);
            EXPECT_NEAR(s.smax, d.u.fd.slider_max / 65536.0, kStep);
            EXPECT_NEAR(s.def, d.u.fd.dephault / 65536.0, kStep);
            EXPECT_EQ(s.precision, d.u.fd.precision);
        }
        // Items are separated by "|" and compared to the letter, so the trailing spaces in "Green
        // ", "Alpha " and "Hue " belong to the expected text. A null list leaves the text
        // unchecked; "Apply Mode" has its 27 items counted below instead.
        const struct {
            int32_t row;
            const char* name;
            int choice; // the host's, from 1
            const char* items;
        } popups[] = {
            {3, "Blur Type", 1, "Blur|Smear"},
            {8, "FG Mask Channel", 4, "Red|Green|Blue|Luma|Alpha"},
            {9, "FG Blur Type", 1, "Blur|Smear"},
            {15, "Apply Mode", 1, nullptr},
            {28, "Pixel Chooser", 1,
             "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source"},
            {29, "Apply Pixel Chooser", 1, "Post-Effect|Pre-Effect|Both"},
            {46, "Channel", 1,
             "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL Diff|Chroma "
             "Diff|Hue Diff"},
        };
        for (const auto& p : popups) {
            const PF_ParamDef& d = instance.Params().Definition(p.row);
            SCOPED_TRACE(p.name);
            EXPECT_STREQ(p.name, d.name);
            ASSERT_EQ(PF_Param_POPUP, d.param_type);
            EXPECT_EQ(p.choice, d.u.pd.dephault);
            // A null pointer must stop the test here, before the text is compared.
            ASSERT_TRUE(d.u.pd.namesptr);
            if (p.items) {
                EXPECT_STREQ(p.items, d.u.pd.namesptr);
            }
        }
        EXPECT_EQ(27, instance.Params().Definition(15).u.pd.num_choices);
        // The source starts on the effect's own layer, the mask on none.
        EXPECT_EQ(PF_Param_LAYER, instance.Params().Definition(2).param_type);
        EXPECT_EQ(-1, instance.Params().Definition(2).u.ld.dephault);
        EXPECT_EQ(PF_Param_LAYER, instance.Params().Definition(7).param_type);
        EXPECT_EQ(0, instance.Params().Definition(7).u.ld.dephault);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
}

// Runs zkt-host through the shell and returns all it prints, errors included, so a failed check
// can show them. Each setting becomes a quoted --set argument, because names contain spaces; a
// setting with a single quote in it would break the command.
std::string Params(const std::vector<std::string>& sets) {
    // The process ID keeps test processes that run side by side from sharing a log. Calls within
    // one process reuse the file, which the shell empties each time.
    const std::string log =
        ::testing::TempDir() + "/motionblur_params_" + std::to_string(getpid()) + ".txt";
    std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR
                          "' --json params '" +
                          std::string(kFile) + "'";
    for (const std::string& s : sets)
        command += " --set '" + s + "'";
    command += " > '" + log + "' 2>&1";
    // A fatal assertion is not possible in a function that returns a value, so a failed run is
    // recorded and the output is still returned.
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// zkt-host's list after supervision: "Apply Mix" greyed out as "Unused"
// under "Normal", live again under another mode.
TEST(MotionBlurHost, ApplyMixFollowsTheApplyModeThroughZktHost) {
    const std::string normal = Params({"Apply Mode=Normal"});
    // The search depends on the exact spacing of the printed JSON, and on row 16 staying the place
    // of "Apply Mix".
    EXPECT_NE(std::string::npos, normal.find("\"index\": 16, \"name\": \"Unused\"")) << normal;
    const std::string screen = Params({"Apply Mode=Screen"});
    EXPECT_NE(std::string::npos, screen.find("\"index\": 16, \"name\": \"Apply Mix\"")) << screen;
}

TEST(MotionBlurHost, SupervisionOfApplyMixAndTheForegroundControls) {
    for (const char* extension : {".aex", ".ab8"}) {
        SCOPED_TRACE(extension);
        const std::string path =
            std::string(ZKT_EFFECT_PLUGIN_DIR) +
            (std::string(extension) == ".aex" ? "/" : "/Lib/ZKT3BitDepthSupport/") + kFile +
            extension;
        RegistryHome home;
        HostedEffect effect(path);
        // Set explicitly, then changed to "Add", so that row 16 is seen both off and back under
        // its own name.
        effect.Set("Apply Mode=Normal");
        effect.Expect(16, kOff);
        effect.Set("Apply Mode=Add");
        effect.Expect(16, "Apply Mix");
        // No mask layer: the five foreground rows greyed out, names kept.
        const int rows[] = {8, 9, 10, 11, 12};
        const char* names[] = {"FG Mask Channel", "FG Blur Type", "FG Motion Blur Amt",
                               "FG Smear Falloff", "FG Velocity Limit"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(names[i], effect.Def(rows[i]).name);
            EXPECT_NE(0, effect.Def(rows[i]).ui_flags & PF_PUI_DISABLED) << rows[i];
        }
        // A mask layer makes them live.
        PF_LayerDef mask = {};
        // Four rows of four pixels; at four bytes each a row takes the 16 bytes given as rowbytes.
        std::vector<PF_Pixel> pixels(16);
        mask.width = mask.height = 4;
        mask.rowbytes = 16;
        mask.data = pixels.data();
        // The source hands out a pointer to the local mask, which in turn points into pixels, so
        // both must live as long as the source is set.
        effect.instance->SetLayerSource(7, [&mask](int32_t, bool) { return &mask; });
        // The effect looks at the layer again when it receives this command; attaching the source
        // alone does not send it.
        ASSERT_EQ(0, effect.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        // One sign per row in the order given, plus for a live control and minus for a greyed-out
        // one.
        EXPECT_EQ("+++++", effect.Live({8, 9, 10, 11, 12}));
        for (int i = 0; i < 5; ++i)
            EXPECT_STREQ(names[i], effect.Def(rows[i]).name);
        // Taking the source away must grey the rows out again. It also drops the pointer to mask,
        // which is destroyed before the effect declared above it.
        effect.instance->SetLayerSource(7, nullptr);
        ASSERT_EQ(0, effect.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        EXPECT_EQ("-----", effect.Live({8, 9, 10, 11, 12}));
    }
}

} // namespace
