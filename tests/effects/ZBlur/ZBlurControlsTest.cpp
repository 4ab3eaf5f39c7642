// Z-Blur's controls as the host shows them: 44 parameters in the table's
// order, the popups' 1-based defaults, the sliders whose valid ranges pass
// their slider ranges, a "Z Layer" that starts with no layer in every host,
// and the one 8-bit file that registers the effect.
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <filesystem>

namespace {

const std::string kFile = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT ZBlur.ab8";

// Host rows of the controls, counted from 0. They are consecutive, and the id check below relies
// on that, so a control inserted among them moves every later number here.
constexpr int kView = 2, kBlurType = 3, kZLayer = 4, kZChannel = 5, kMaxBlur = 6, kAspect = 7,
              kFocal = 8, kDepth = 9, kInvert = 10, kSmooth = 11, kGamma = 12, kMix = 13;

TEST(ZBlurControls, TableOrderAndDefaults) {
    SupervisedEffect e("ZKT ZBlur", ".ab8");
    // Fatal, because the checks after it address parameters by row.
    ASSERT_EQ(44, e.instance->Params().Count());
    // Listed in row order: entry i must sit at row kView + i, so 811 is expected at row 2 and 520
    // at row 13, which is kMix.
    const int32_t ids[] = {811, 802, 801, 812, 803, 804, 805, 806, 807, 808, 809, 520};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kView + i, e.RowOf(ids[i])) << ids[i];
    EXPECT_EQ(14, e.RowOf(0x610021));
    EXPECT_EQ(15, e.RowOf(0x610022));
    EXPECT_EQ(43, e.RowOf(0x61001C));
    EXPECT_EQ(-1, e.RowOf(0x400001)); // no motion tracker

    // "Normal", "Faster" and "Luminance", counted from 1.
    const struct {
        int row, def, choices;
        const char* items;
    } popups[] = {{kView, 1, 3, "Normal|In-Focus Zone|Z Map"},
                  {kBlurType, 1, 2, "Faster|Smoother"},
                  {kZChannel, 5, 7, "Alpha|Red|Green|Blue|Luminance|Lightness|Brightness"}};
    for (const auto& p : popups) {
        const PF_ParamDef& d = e.Def(p.row);
        EXPECT_EQ(PF_Param_POPUP, d.param_type) << p.row;
        EXPECT_EQ(p.def, d.u.pd.dephault) << p.row;
        EXPECT_EQ(p.choices, d.u.pd.num_choices) << p.row;
        ASSERT_TRUE(d.u.pd.namesptr);
        EXPECT_STREQ(p.items, d.u.pd.namesptr);
    }

    // Values in the user's units. Only Max Blur and Smooth accept typed values past the slider's
    // end: 400 against 100, and 1000 against 10.
    const struct {
        int row;
        double min, max, sliderMin, sliderMax, def;
    } sliders[] = {
        {kMaxBlur, 0, 400, 0, 100, 20}, {kAspect, -1, 1, -1, 1, 0},   {kFocal, 0, 100, 0, 100, 50},
        {kDepth, 0, 100, 0, 100, 20},   {kSmooth, 0, 1000, 0, 10, 0}, {kGamma, 0.2, 5, 0.2, 5, 1},
        {kMix, 0, 100, 0, 100, 0},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(e.Def(s.row).name);
        const PF_FixedSliderDef& d = e.Def(s.row).u.fd;
        // The host stores these sliders as 16.16 fixed point. Gamma's 0.2 becomes 13107.2, which
        // no integer holds, so a difference of one step is allowed.
        EXPECT_NEAR(s.min * 65536, d.valid_min, 1);
        EXPECT_NEAR(s.max * 65536, d.valid_max, 1);
        EXPECT_NEAR(s.sliderMin * 65536, d.slider_min, 1);
        EXPECT_NEAR(s.sliderMax * 65536, d.slider_max, 1);
        EXPECT_NEAR(s.def * 65536, d.dephault, 1);
        EXPECT_EQ(2, d.precision);
    }
    EXPECT_EQ(PF_Param_CHECKBOX, e.Def(kInvert).param_type);
    EXPECT_EQ(0, e.Def(kInvert).u.bd.dephault);
    EXPECT_EQ(PF_Param_LAYER, e.Def(kZLayer).param_type);
    // For a layer parameter 0 means no layer, while -1 would preselect the layer the effect is
    // applied to.
    EXPECT_EQ(0, e.Def(kZLayer).u.ld.dephault);
    EXPECT_STREQ("Z Layer", e.Def(kZLayer).name);
    EXPECT_STREQ("Apply Pixel Chooser", e.Def(15).name);
}

TEST(ZBlurControls, TheMakersHostDeclaresNoLayerEither) {
    // Declared before the effect, so it is in place when the plug-in loads and is destroyed after
    // it.
    RegistryHome home;
    zkthost::HostOptions options;
    options.makerHost = true;
    HostedEffect e(kFile, options);
    ASSERT_EQ(44, e.instance->Params().Count());
    EXPECT_EQ(PF_Param_LAYER, e.Def(kZLayer).param_type);
    EXPECT_EQ(0, e.Def(kZLayer).u.ld.dephault);
}

TEST(ZBlurControls, OneEightBitFileRegistersTheEffect) {
    EXPECT_FALSE(std::filesystem::exists(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT ZBlur.aex"));
    const auto pipl = zkthost::ReadPluginPipl(kFile);
    // Fatal, since the fields are read through this result below.
    ASSERT_TRUE(pipl);
    EXPECT_EQ("ZKT Z-Blur", pipl->name);
    EXPECT_EQ("ZKT3 Color & Blurs", pipl->category);
    EXPECT_EQ("ZKT3Z-Blur", pipl->matchName);
    EXPECT_EQ(0x4008011u, pipl->globalFlags);
    EXPECT_EQ(0x180E01u, pipl->version);
    RegistryHome home;
    zkthost::PluginModule module(kFile);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    // Runs on the module's entry point, so it is declared after the module and destroyed before
    // it.
    zkthost::EffectInstance e(module.Entry(), zkthost::HostOptions());
    ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
    // The flags reported at global setup must equal those in the PiPL above, as After Effects
    // compares the two; change both together.
    EXPECT_EQ(0x4008011u, uint32_t(e.LastOutData().out_flags));
}

} // namespace
