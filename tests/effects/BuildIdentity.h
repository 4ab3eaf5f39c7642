// What both builds of an effect answer the host before it renders: the PiPL,
// GLOBAL_SETUP's flags and version, and the about text's first line.
#pragma once

#include "EffectInstance.h"
#include "PiplReader.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Only the flags may differ between the two builds: flags16 belongs to the .aex file and flags8 to
// the .ab8 file.
struct BuildIdentity {
    std::string file; // the deliverable's file name without its extension
    std::string name, category, matchName;
    uint32_t version;
    uint32_t flags16, flags8;
};

// The ASSERTs return from this function only, so a failure in the .aex build skips the .ab8 build
// while the calling test carries on.
inline void ExpectBothBuilds(const BuildIdentity& id) {
    const std::string dir = ZKT_EFFECT_PLUGIN_DIR;
    const struct {
        std::string path;
        uint32_t flags;
    } builds[] = {{dir + "/" + id.file + ".aex", id.flags16},
                  {dir + "/Lib/ZKT3BitDepthSupport/" + id.file + ".ab8", id.flags8}};
    for (const auto& b : builds) {
        SCOPED_TRACE(b.path);
        // Declared before the module and the instance, so it is destroyed after both.
        RegistryHome home;
        zkthost::PluginModule module(b.path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        ASSERT_TRUE(module.Pipl());
        const zkthost::PiplInfo& p = *module.Pipl();
        EXPECT_EQ(id.name, p.name);
        EXPECT_EQ(id.category, p.category);
        EXPECT_EQ(id.matchName, p.matchName);
        EXPECT_EQ(id.version, p.version);
        EXPECT_EQ(b.flags, p.globalFlags);
        zkthost::EffectInstance instance(module.Entry());
        ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        // The flags from GLOBAL_SETUP must equal those in the PiPL, as After Effects expects the
        // two to agree.
        EXPECT_EQ(int32_t(b.flags), instance.LastOutData().out_flags);
        EXPECT_EQ(id.version, instance.LastOutData().my_version);
        ASSERT_EQ(0, instance.Send(PF_Cmd_ABOUT));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(0u, instance.ReturnMessage().rfind(id.name + "3.0\n", 0))
            << instance.ReturnMessage();
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
}
