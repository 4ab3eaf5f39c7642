// MultiTone Mix's enable rules seen from the host: a tone's colour is live
// only while the tone uses its colour, the source 1 and source 3 levels
// only while their tone is on; names never change.
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace zkthost;

namespace {

enum Row {
    kBlackColour = 3,
    kColour1 = 5,
    kMidColour = 7,
    kColour3 = 9,
    kWhiteColour = 11,
    kLevel1 = 12,
    kMidLevel = 13,
    kLevel3 = 14
};

struct Effect {
    RegistryHome home;
    PluginModule module{std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT MultiTone.aex"};
    std::unique_ptr<EffectInstance> instance;
    Effect() {
        EXPECT_TRUE(module.Loaded()) << module.Error();
        instance.reset(new EffectInstance(module.Entry(), HostOptions()));
        EXPECT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    ~Effect() {
        instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance->Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    void Set(const std::string& setting) {
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(ApplyParamSetting(*instance, setting, err, changed)) << err.str();
        ASSERT_EQ(0, instance->Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    // Live rows as a string of '+' and '-' over the rows asked.
    std::string Live(std::initializer_list<int> rows) {
        std::string s;
        for (int row : rows)
            s += (instance->Params().Definition(row).ui_flags & PF_PUI_DISABLED) ? '-' : '+';
        return s;
    }
};

TEST(MultiToneSupervision, EachToneKindDecidesItsColourAndLevel) {
    Effect e;
    const std::initializer_list<int> rows = {kBlackColour, kColour1, kMidColour, kColour3,
                                             kWhiteColour, kLevel1,  kMidLevel,  kLevel3};
    // Defaults: the midpoint is Layer 1, so its colour is unused.
    e.Set("Input Channel=Red");
    EXPECT_EQ("++-+++++", e.Live(rows));
    e.Set("Source 1=Off");
    EXPECT_EQ("+--++-++", e.Live(rows));
    e.Set("Source 1=Color 1");
    EXPECT_EQ("++-+++++", e.Live(rows));
    // Off leaves the midpoint's level: it still places tones 1 and 3.
    e.Set("Midpoint Source=Off");
    EXPECT_EQ("++-+++++", e.Live(rows));
    e.Set("Midpoint Source=Midpoint Color");
    EXPECT_EQ("++++++++", e.Live(rows));
    e.Set("Source 3=Layer 2");
    EXPECT_EQ("+++-++++", e.Live(rows));
    e.Set("Source 3=Off");
    EXPECT_EQ("+++-+++-", e.Live(rows));
    e.Set("Black Source=Layer 1");
    e.Set("White Source=Layer 2");
    EXPECT_EQ("-++--++-", e.Live(rows));
    for (int row : rows)
        EXPECT_STRNE("Unused", e.instance->Params().Definition(row).name) << row;
}

} // namespace
