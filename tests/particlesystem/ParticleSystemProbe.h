// What the particle system's in-process tests share: the entry of a probe
// class derived from the effect, and one frame rendered by a fresh instance
// with settings, from the global set-up to the global set-down.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace particleprobe {

template <class Probe> zkt::FilterShell* NewProbe() {
    return new (std::nothrow) Probe;
}

template <class Probe>
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const zkt::PluginCall call{cmd, in, out, params, output, extra};
    return zkt::RunPluginCall(call, NewProbe<Probe>, 94, nullptr);
}

// Renders into output at the host time; no check-out stays open.
inline void RenderFrame(zkthost::EffectInstance& instance, const std::vector<std::string>& settings,
                        int32_t time, PF_LayerDef& output) {
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    for (const std::string& setting : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        EXPECT_TRUE(zkthost::ApplyParamSetting(instance, setting, err, changed)) << err.str();
    }
    instance.SetCurrentTime(time);
    EXPECT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
    instance.Send(PF_Cmd_RENDER, nullptr, &output);
    EXPECT_EQ(0, instance.OpenCheckouts());
    instance.Send(PF_Cmd_FRAME_SETDOWN);
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

} // namespace particleprobe
