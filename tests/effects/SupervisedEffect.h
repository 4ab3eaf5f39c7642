// One instance of an effect's plug-in file, set up as a host does, whose
// parameters are changed as the user would, each change followed by the
// effect's supervision; rows are read back as the host shows them.
#pragma once

#include "EffectInstance.h"
#include "LibraryFolder.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

// Expect's name for a row greyed out as unused.
constexpr const char* kOff = nullptr;

// An instance of the plug-in file at path.
struct HostedEffect {
    zkthost::PluginModule module;
    std::unique_ptr<zkthost::EffectInstance> instance;

    explicit HostedEffect(const std::string& path,
                          const zkthost::HostOptions& options = zkthost::HostOptions())
        : module(path) {
        EXPECT_TRUE(module.Loaded()) << module.Error();
        instance.reset(new zkthost::EffectInstance(module.Entry(), options));
        EXPECT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    ~HostedEffect() {
        instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance->Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    // Sets one value as the user would and lets the effect supervise; the
    // call log then holds the supervision's calls alone.
    void Set(const std::string& setting) {
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(zkthost::ApplyParamSetting(*instance, setting, err, changed)) << err.str();
        instance->ClearCalls();
        ASSERT_EQ(0, instance->Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    const PF_ParamDef& Def(int row) { return instance->Params().Definition(row); }
    // The host row of a parameter ID, -1 when the host shows none.
    int RowOf(int32_t id) {
        for (int row = 0; row < instance->Params().Count(); ++row)
            if (Def(row).uu.id == id)
                return row;
        return -1;
    }
    // A row enabled under name, or (name null) greyed out as unused.
    void Expect(int row, const char* name) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (name) {
            EXPECT_STREQ(name, Def(row).name);
            EXPECT_EQ(0, Def(row).ui_flags & PF_PUI_DISABLED);
        } else {
            EXPECT_STREQ("Unused", Def(row).name);
            EXPECT_NE(0, Def(row).ui_flags & PF_PUI_DISABLED);
        }
    }
    // '+' for each row shown live, '-' for each greyed out.
    std::string Live(std::initializer_list<int> rows) {
        std::string s;
        for (int row : rows)
            s += (Def(row).ui_flags & PF_PUI_DISABLED) ? '-' : '+';
        return s;
    }
};

// A deliverable effect, whose settings go to a folder of the test's own
// (the home comes first, before the plug-in loads).
struct SupervisedEffect : private RegistryHome, HostedEffect {
    // file: the host-facing file in the deliverables' folder, without its
    // extension (".ab8" for an effect built in 8 bits only).
    explicit SupervisedEffect(const std::string& file, const char* extension = ".aex")
        : HostedEffect(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + extension) {}
};

// One of the test plug-ins, with the library folder seeded at their folder
// as an install would.
struct SeededLibrary {
    SeededLibrary() { zkthost::SeedLibraryFolder(PluginFolder()); }
};
struct TestPluginEffect : private SeededLibrary, HostedEffect {
    // file: the plug-in's file name in the test plug-ins' folder.
    explicit TestPluginEffect(const std::string& file,
                              const zkthost::HostOptions& options = zkthost::HostOptions())
        : HostedEffect(PluginFolder() + "/" + file, options) {}
};
