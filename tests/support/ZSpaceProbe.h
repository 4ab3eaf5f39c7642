// What the Z Space effects' set-up probes share: a key frame's records kept
// by parameter ID, read back as floats or integers, and one frame of a fresh
// instance run through the host library under zkt-host's --set forms.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zspaceprobe {

struct Record {
    zkt::ParameterValue value;
    uint16_t interpolation;
};
using Records = std::map<uint32_t, Record>;

inline Records Keep(zkt::KeyFrame& k) {
    Records r;
    for (const auto& [id, record] : k.GetRecords())
        r[id] = {record.GetValue(), record.GetInterpolation()};
    return r;
}

inline std::optional<Record> Find(const Records& r, uint32_t id) {
    const auto at = r.find(id);
    return at == r.end() ? std::nullopt : std::optional<Record>(at->second);
}
inline float F(const Records& r, uint32_t id) {
    const auto v = Find(r, id);
    EXPECT_TRUE(v) << "no parameter " << id;
    return v ? v->value.GetFloat() : -12345.0f;
}
inline uint32_t U(const Records& r, uint32_t id) {
    const auto v = Find(r, id);
    EXPECT_TRUE(v) << "no parameter " << id;
    return v ? v->value.GetUInt32() : 12345u;
}

// A host world of the engine build's depth.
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

// Frame 0 of a fresh instance of the entry under the settings, the input
// on its own layer.
inline void RenderOneFrame(PF_Err (*entry)(int32_t, PF_InData*, PF_OutData*, PF_ParamDef*[],
                                           PF_LayerDef*, void*),
                           int32_t width, int32_t height, bool deep,
                           const std::vector<std::string>& settings) {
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
    EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    for (const std::string& setting : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        EXPECT_TRUE(ApplyParamSetting(instance, setting, err, changed)) << err.str();
    }
    EXPECT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, &output.def));
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

// A control that cannot be made ends the parameter set-up with the memory
// error, wherever among the controls it falls (the nth throwing allocation,
// set in failing while the set-up runs); the host is told of no parameter.
inline void ExpectARefusedControlEndsTheSetUp(PF_Err (*entry)(int32_t, PF_InData*, PF_OutData*,
                                                              PF_ParamDef*[], PF_LayerDef*, void*),
                                              int32_t width, int32_t height, bool deep,
                                              long& failing) {
    for (long nth : {1L, 40L, 150L, 400L}) {
        SCOPED_TRACE(nth);
        zkthost::HostOptions options;
        options.width = width;
        options.height = height;
        options.deep = deep;
        zkthost::EffectInstance instance(entry, options);
        EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        failing = nth;
        const PF_Err status = instance.Send(PF_Cmd_PARAMS_SETUP);
        failing = 0;
        EXPECT_EQ(-108, status);
        EXPECT_EQ(1, instance.Params().Count()); // the host's own input layer
    }
}

} // namespace zspaceprobe
