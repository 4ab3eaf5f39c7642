// The Z Space effects' set-up tests: a probe of the effect class renders
// one frame of a fresh instance under zkt-host's --set forms, and keeps the
// key frames its set-up filled as records read back by parameter ID.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zspacesetup {

// One key frame's records: value and interpolation by parameter ID.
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
inline uint16_t Interpolation(const Records& r, uint32_t id) {
    const auto v = Find(r, id);
    EXPECT_TRUE(v) << "no parameter " << id;
    return v ? v->interpolation : 0;
}

// A frame of the engine build's depth, for the input and the output.
struct World {
    PF_LayerDef def = {};
    World(int32_t width, int32_t height) {
        zkthost::HostUtilities().new_world(nullptr, width, height,
                                           ZKT_IS_16BIT ? PF_NewWorldFlag_DEEP_PIXELS : 0, &def);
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

// Frame 0 of a fresh instance of the entry under the settings.
inline void RunFrame(PF_Err (*entry)(int32_t, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*,
                                     void*),
                     int32_t width, int32_t height, const std::vector<std::string>& settings,
                     const RunOptions& more = {}) {
    using namespace zkthost;
    HostOptions options;
    options.width = width;
    options.height = height;
    options.deep = ZKT_IS_16BIT;
    World input(width, height), output(width, height);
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
    EXPECT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, &output.def));
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

// The scene's shadows by method, each with its values set: the switch on,
// the quality the method's choice less one, the values as set (the
// reference angle as the host shows it, 90 degrees on). sceneOf renders
// the settings and answers the scene key frame's records.
inline void
ExpectSceneShadowsByMethod(const std::function<Records(const std::vector<std::string>&)>& sceneOf) {
    const struct {
        const char* choice;
        uint32_t quality;
    } rows[] = {{"Faster # 1", 0}, {"Faster # 2", 1}, {"Better", 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.choice);
        const Records s = sceneOf({std::string("Shadows#1=") + r.choice, "Shadow Intensity=70",
                                   "Shadow Color=10,20,30", "Shadow Elevation=35",
                                   "Shadow Direction=190", "Shadow Softness=4"});
        EXPECT_EQ(1u, U(s, 2094));
        EXPECT_EQ(r.quality, U(s, 2104));
        EXPECT_FLOAT_EQ(70, F(s, 14));
        const auto colour = Find(s, 17);
        ASSERT_TRUE(colour);
        EXPECT_EQ(10, colour->value.GetPix32().red);
        EXPECT_EQ(20, colour->value.GetPix32().green);
        EXPECT_EQ(30, colour->value.GetPix32().blue);
        EXPECT_FLOAT_EQ(35, F(s, 562));
        EXPECT_FLOAT_EQ(100, F(s, 561));
        EXPECT_FLOAT_EQ(4, F(s, 567));
    }
}

} // namespace zspacesetup
