// One instance of an effect's real plug-in file, set up as a host does,
// whose parameters are changed as the user would, each change followed by
// the effect's supervision; rows are read back as the host shows them.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

struct SupervisedEffect {
    RegistryHome home;
    zkthost::PluginModule module;
    std::unique_ptr<zkthost::EffectInstance> instance;

    // file: the host-facing file in the deliverables' folder, without its
    // extension (".ab8" for an effect built in 8 bits only).
    explicit SupervisedEffect(const std::string& file, const char* extension = ".aex")
        : module(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + extension) {
        EXPECT_TRUE(module.Loaded()) << module.Error();
        instance.reset(new zkthost::EffectInstance(module.Entry(), zkthost::HostOptions()));
        EXPECT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    ~SupervisedEffect() {
        instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance->Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    void Set(const std::string& setting) {
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(zkthost::ApplyParamSetting(*instance, setting, err, changed)) << err.str();
        ASSERT_EQ(0, instance->Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    // '+' for each row shown live, '-' for each greyed out.
    std::string Live(std::initializer_list<int> rows) {
        std::string s;
        for (int row : rows)
            s += (instance->Params().Definition(row).ui_flags & PF_PUI_DISABLED) ? '-' : '+';
        return s;
    }
};
