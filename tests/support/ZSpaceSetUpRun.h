// The Z Space effects' set-up tests: a probe of the effect class renders
// one frame of a fresh instance under zkt-host's --set forms, and keeps the
// key frames its set-up filled as records read back by parameter ID.
#pragma once

#include "ProbeFrame.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

using probeframe::RunOptions;

// Frame 0 of a fresh instance of the entry under the settings.
inline void RunFrame(PF_EntryPoint entry, int32_t width, int32_t height,
                     const std::vector<std::string>& settings, const RunOptions& more = {}) {
    probeframe::RenderOnce(entry, width, height, ZKT_IS_16BIT, settings, 0, more);
}

// A control that cannot be made ends the parameter set-up with the memory
// error, wherever among the controls it falls; the host is told of no
// parameter. failingAllocation is the probe's: the nth throwing allocation
// of its control set-up fails.
inline void ExpectARefusedControlEndsTheSetUp(PF_EntryPoint entry, int32_t width, int32_t height,
                                              long& failingAllocation) {
    for (long nth : {1L, 40L, 150L, 400L}) {
        SCOPED_TRACE(nth);
        zkthost::HostOptions options;
        options.width = width;
        options.height = height;
        options.deep = ZKT_IS_16BIT;
        zkthost::EffectInstance instance(entry, options);
        EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        failingAllocation = nth;
        const PF_Err status = instance.Send(PF_Cmd_PARAMS_SETUP);
        failingAllocation = 0;
        EXPECT_EQ(-108, status);
        EXPECT_EQ(1, instance.Params().Count()); // the host's own input layer
    }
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
