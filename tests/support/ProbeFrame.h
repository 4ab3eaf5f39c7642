// One frame of a probed effect class inside real host calls: a fresh
// instance over entry, set up, given zkt-host's --set forms one by one,
// rendered once at a host time from a blank input and set down again.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace probeframe {

// A host world of the size and depth, disposed with the object.
struct World {
    PF_LayerDef def = {};
    World(int32_t width, int32_t height, bool deep) {
        zkthost::HostUtilities().new_world(nullptr, width, height,
                                           deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &def);
    }
    ~World() { zkthost::HostUtilities().dispose_world(nullptr, &def); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
};

// What a run may do besides: change the host's parameters after the
// settings, and report the parameter count the effect declared.
struct RunOptions {
    std::function<void(zkthost::ParamTimeline&)> edit;
    int32_t* paramCount = nullptr;
};

inline void RenderOnce(PF_EntryPoint entry, int32_t width, int32_t height, bool deep,
                       const std::vector<std::string>& settings, int32_t hostTime = 0,
                       const RunOptions& more = {}) {
    using namespace zkthost;
    HostOptions options;
    options.width = width;
    options.height = height;
    options.deep = deep;
    World input(width, height, deep), output(width, height, deep);
    EffectInstance instance(entry, options);
    instance.SetLayerSource(0, [&](int32_t, bool) { return &input.def; });
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    if (more.paramCount)
        *more.paramCount = instance.Params().Count();
    EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    for (const std::string& setting : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        EXPECT_TRUE(ApplyParamSetting(instance, setting, err, changed)) << err.str();
    }
    if (more.edit)
        more.edit(instance.Params());
    instance.SetCurrentTime(hostTime);
    EXPECT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, &output.def));
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

} // namespace probeframe
