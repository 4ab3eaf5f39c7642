// The effect's parameters on the host's timeline: each as the plug-in
// declared it, optionally keyframed. Sliders, angles, points and colours
// interpolate linearly between keyframes; every other kind holds the
// keyframe before; before the first and after the last keyframe the
// nearest keyframe holds.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zkthost {

class ParamTimeline {
public:
    // Parameter 0, the input layer, is the host's own.
    ParamTimeline();

    void Clear();
    // Appends a declared parameter; answers its index.
    int32_t Add(const PF_ParamDef& def);
    int32_t Count() const { return static_cast<int32_t>(fParams.size()); }
    bool Has(int32_t index) const { return index >= 0 && index < Count(); }

    // The declaration (its value is the value without keyframes).
    PF_ParamDef& Definition(int32_t index) { return fParams[size_t(index)].def; }
    const PF_ParamDef& Definition(int32_t index) const { return fParams[size_t(index)].def; }

    // Renames the parameter, as supervision does; every name it has carried
    // stays one it is known by.
    void Rename(int32_t index, const char* name);
    // The declared name first, then each later one, once each.
    const std::vector<std::string>& Names(int32_t index) const {
        return fParams[size_t(index)].names;
    }

    // A keyframe holds the value fields of def at time.
    void SetKeyframe(int32_t index, int32_t time, const PF_ParamDef& def);
    void ClearKeyframes(int32_t index);
    bool HasKeyframes(int32_t index) const {
        return Has(index) && !fParams[size_t(index)].keys.empty();
    }

    // The definition carrying its value at the time.
    PF_ParamDef ValueAt(int32_t index, int32_t time) const;

    // Tells the parameter's values apart: its value and keyframes.
    uint64_t Fingerprint(int32_t index) const;

private:
    struct Param {
        PF_ParamDef def;
        std::map<int32_t, PF_ParamDef> keys;
        std::vector<std::string> names;
    };
    std::vector<Param> fParams;
};

} // namespace zkthost
