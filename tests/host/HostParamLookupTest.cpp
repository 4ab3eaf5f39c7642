// How the host finds the parameters a user names and what it shows in
// layer parameters nobody set: --set names by every name a parameter has
// carried, whatever the order of the settings, never a group heading; a
// layer parameter defaulting to the effect's own layer shows the input.
#include "EffectInstance.h"
#include "ParamSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zkthost::EffectInstance;
using zkthost::HostOptions;

enum Row { kGroup = 1, kMode, kSoftness, kGroupEnd, kOwnLayer, kNoLayer, kHardness };

// What the last render found in its two layer parameters.
PF_LayerDef gOwn, gNone;

void Declare(PF_InData* in, int32_t type, const char* name, int32_t layerDefault = 0) {
    PF_ParamDef def = {};
    def.param_type = type;
    std::strcpy(def.name, name);
    if (type == PF_Param_LAYER) {
        def.u.ld.dephault = layerDefault;
    } else if (type == PF_Param_POPUP) {
        def.u.pd.num_choices = 2;
        def.u.pd.dephault = 1;
        def.u.pd.namesptr = "Levels|Threshold";
    } else if (type == PF_Param_FIX_SLIDER) {
        def.u.fd.valid_max = def.u.fd.slider_max = 100 << 16;
    }
    in->inter.add_param(in->effect_ref, -1, &def);
}

// A group "Mode" holding a popup "Mode" and a slider that supervision calls
// "Softness" in Levels mode and "Unused" (greyed) in Threshold mode; then a
// layer defaulting to the effect's own and one defaulting to none; last a
// slider "Firmness" that Levels mode calls "Unused".
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData*, PF_ParamDef* params[], PF_LayerDef*, void*) {
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        Declare(in, PF_Param_GROUP_START, "Mode");
        Declare(in, PF_Param_POPUP, "Mode");
        Declare(in, PF_Param_FIX_SLIDER, "Softness");
        Declare(in, PF_Param_GROUP_END, "");
        Declare(in, PF_Param_LAYER, "Matte", 1);
        Declare(in, PF_Param_LAYER, "Extra", 0);
        Declare(in, PF_Param_FIX_SLIDER, "Firmness");
    } else if (cmd == PF_Cmd_UPDATE_PARAMS_UI) {
        const void* suite = nullptr;
        in->pica_basicP->AcquireSuite(kPFParamUtilsSuite, 1, &suite);
        PF_ParamDef def = *params[kSoftness];
        const bool levels = params[kMode]->u.pd.value == 1;
        std::strcpy(def.name, levels ? "Softness" : "Unused");
        def.ui_flags = levels ? 0 : PF_PUI_DISABLED;
        static_cast<const PF_ParamUtilsSuite1*>(suite)->PF_UpdateParamUI(in->effect_ref, kSoftness,
                                                                         &def);
        PF_ParamDef hard = *params[kHardness];
        std::strcpy(hard.name, levels ? "Unused" : "Firmness");
        static_cast<const PF_ParamUtilsSuite1*>(suite)->PF_UpdateParamUI(in->effect_ref, kHardness,
                                                                         &hard);
    } else if (cmd == PF_Cmd_RENDER) {
        gOwn = params[kOwnLayer]->u.ld;
        gNone = params[kNoLayer]->u.ld;
    }
    return 0;
}

class HostParamLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, fHost.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(kHardness + 1, fHost.Params().Count());
    }
    bool Set(const std::vector<std::string>& settings, std::string& said) {
        std::ostringstream err;
        PF_Err status = 0;
        const bool ok = zkthost::ApplyParamSettings(fHost, settings, err, status);
        said = err.str();
        EXPECT_EQ(0, status);
        return ok;
    }
    const PF_ParamDef& Def(int32_t row) { return fHost.Params().Definition(row); }

    EffectInstance fHost{Entry};
};

TEST_F(HostParamLookup, SettingsNameTheSameParametersInAnyOrderAcrossARename) {
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"Mode=Threshold", "Softness=7"},
          std::vector<std::string>{"Softness=7", "Mode=Threshold"}}) {
        SCOPED_TRACE(settings.front());
        SetUp();
        std::string said;
        ASSERT_TRUE(Set(settings, said)) << said;
        EXPECT_EQ(2, Def(kMode).u.pd.value);
        EXPECT_EQ(7 << 16, Def(kSoftness).u.fd.value);
        EXPECT_STREQ("Unused", Def(kSoftness).name);
        EXPECT_NE(0, Def(kSoftness).ui_flags & PF_PUI_DISABLED);
    }
    // A name the parameter took from supervision names it too, before or
    // after the setting that gives it.
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"Unused=3", "Mode=Threshold"},
          std::vector<std::string>{"Mode=Threshold", "Unused=3"}}) {
        SCOPED_TRACE(settings.front());
        SetUp();
        std::string said;
        ASSERT_TRUE(Set(settings, said)) << said;
        EXPECT_EQ(3 << 16, Def(kSoftness).u.fd.value);
    }
}

// The name a parameter carries now wins over the same name another
// carried before; a value given to a parameter disabled once all are in
// is taken, and the user told.
TEST_F(HostParamLookup, ANameCarriedNowWinsAndADisabledParameterIsWarnedAbout) {
    // Threshold, then Levels: the softness slider carried "Unused" before,
    // the last slider carries it now.
    std::string said;
    ASSERT_TRUE(Set({"Mode=Threshold"}, said)) << said;
    ASSERT_TRUE(Set({"Mode=Levels", "Unused=5"}, said)) << said;
    EXPECT_EQ(5 << 16, Def(kHardness).u.fd.value);
    EXPECT_EQ(0, Def(kSoftness).u.fd.value);
    EXPECT_EQ("", said);
    const struct {
        std::vector<std::string> settings;
        const char* said;
    } cases[] = {
        {{"Mode=Threshold", "Unused=3"}, "zkt-host: Unused is disabled at these settings"},
        {{"Softness=7", "Mode=Threshold"}, "zkt-host: Unused is disabled at these settings"},
        {{"Softness=7"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.front());
        SetUp();
        ASSERT_TRUE(Set(c.settings, said)) << said;
        EXPECT_EQ(c.said, said.substr(0, std::string(c.said).size()));
        EXPECT_EQ(*c.said ? 1u : 0u, said.size() > 0 ? 1u : 0u) << said;
    }
}

// A name given before the setting that moves it to another parameter
// lands where it does given after it; the parameter it reached first gets
// its own value back.
TEST_F(HostParamLookup, ANameGivenBeforeTheRenameLandsWhereItDoesAfterIt) {
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"Unused=5", "Mode=Levels"},
          std::vector<std::string>{"Mode=Levels", "Unused=5"}}) {
        SCOPED_TRACE(settings.front());
        SetUp();
        std::string said;
        // Threshold calls the softness slider "Unused"; Levels the last one.
        ASSERT_TRUE(Set({"Mode=Threshold", "Softness=2"}, said)) << said;
        ASSERT_TRUE(Set(settings, said)) << said;
        EXPECT_EQ(1, Def(kMode).u.pd.value);
        EXPECT_EQ(5 << 16, Def(kHardness).u.fd.value);
        EXPECT_EQ(2 << 16, Def(kSoftness).u.fd.value);
        EXPECT_EQ("", said);
    }
}

TEST_F(HostParamLookup, GroupHeadingsNeverMatch) {
    struct Case {
        std::vector<std::string> settings;
        bool ok;
        const char* said;
    } cases[] = {
        {{"mode=2"}, true, ""},
        {{"Mode#1=2"}, true, ""},
        {{"Mode#2=2"}, false, "the effect has no parameter Mode#2"},
        {{"Softness=9", "Hardness=1"}, false, "the effect has no parameter Hardness"},
        // The input is no setting: its image comes with -i.
        {{"input layer=2"},
         false,
         "input layer is the effect's input layer: give its image with -i"},
        // A malformed setting stops them all before any is applied.
        {{"Mode=2", "Softness"}, false, "--set takes NAME=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.front());
        SetUp();
        std::string said;
        EXPECT_EQ(c.ok, Set(c.settings, said));
        EXPECT_NE(std::string::npos, said.find(c.said)) << said;
        if (c.settings.front().front() != 'S') {
            EXPECT_EQ(c.ok ? 2 : 1, Def(kMode).u.pd.value);
        }
    }
}

TEST_F(HostParamLookup, ALayerDefaultingToTheEffectsOwnShowsTheInputAndNoneStaysEmpty) {
    // A 4x2 input, each pixel its own.
    std::vector<PF_Pixel16> pixels(8);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PF_Pixel16{0x8000, uint16_t(i * 1000), uint16_t(i), 7};
    PF_LayerDef input = {};
    input.width = 4;
    input.height = 2;
    input.rowbytes = 4 * 8;
    input.world_flags = PF_WorldFlag_DEEP;
    input.data = pixels.data();
    fHost.SetLayerSource(0, [&](int32_t, bool) { return &input; });
    fHost.Options().width = 4;
    fHost.Options().height = 2;
    fHost.Options().deep = true;
    for (uint32_t down : {1u, 2u}) {
        SCOPED_TRACE(down);
        fHost.Options().downsampleX = {1, down};
        fHost.Options().downsampleY = {1, down};
        gOwn = gNone = PF_LayerDef{};
        ASSERT_EQ(0, fHost.Send(PF_Cmd_RENDER));
        ASSERT_NE(nullptr, gOwn.data);
        EXPECT_EQ(int32_t(4 / down), gOwn.width);
        EXPECT_EQ(int32_t(2 / down), gOwn.height);
        EXPECT_NE(0, gOwn.world_flags & PF_WorldFlag_DEEP);
        // Every pixel kept, or each second one across and down.
        for (int32_t y = 0; y < gOwn.height; ++y)
            for (int32_t x = 0; x < gOwn.width; ++x) {
                const PF_Pixel16 p = reinterpret_cast<const PF_Pixel16*>(
                    static_cast<const char*>(gOwn.data) + y * gOwn.rowbytes)[x];
                const PF_Pixel16 q = pixels[size_t(y * int32_t(down) * 4 + x * int32_t(down))];
                EXPECT_EQ(q.red, p.red) << x << "," << y;
                EXPECT_EQ(q.green, p.green) << x << "," << y;
            }
        EXPECT_EQ(nullptr, gNone.data);
    }
}

} // namespace
