// The rest of one frame of an instance whose parameters are set up: the
// sequence set-up, each setting followed by the user-change call, the frame
// rendered into output, and every set-down; answers the render's status.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

inline PF_Err RenderSettledFrame(zkthost::EffectInstance& instance,
                                 const std::vector<std::string>& settings, PF_LayerDef& output) {
    EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    for (const std::string& setting : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        EXPECT_TRUE(zkthost::ApplyParamSetting(instance, setting, err, changed)) << err.str();
        EXPECT_EQ(0, instance.Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    EXPECT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
    const PF_Err status = instance.Send(PF_Cmd_RENDER, nullptr, &output);
    instance.Send(PF_Cmd_FRAME_SETDOWN);
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return status;
}
