/*
 * Keeps a table of parameters, each a declaration plus keyframes sorted by time, and works out a
 * parameter's value at a requested time. Add and Rename fill the table and the names each entry is
 * known by, while SetKeyframe stores a whole definition of which only the value union is read
 * back. ValueAt holds or blends the neighbouring keyframes. Fingerprint hashes type, value and
 * keyframes so that two states can be compared.
 */
#include "ParamTimeline.h"

#include <cmath>
#include <cstring>

namespace zkthost {

namespace {

// Works in double, so the difference of two far-apart int32 values cannot overflow. Halves round
// away from zero: 0 to 5 at t 0.5 gives 2.5, stored as 3.
int32_t Lerp(int32_t a, int32_t b, double t) {
    return static_cast<int32_t>(std::lround(a + (static_cast<double>(b) - a) * t));
}

uint8_t LerpByte(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (double(b) - a) * t));
}

// The value part of def between a and b.
void Interpolate(PF_ParamDef& def, const PF_ParamDef& a, const PF_ParamDef& b, double t) {
    switch (def.param_type) {
    case PF_Param_SLIDER:
        def.u.sd.value = Lerp(a.u.sd.value, b.u.sd.value, t);
        break;
    case PF_Param_FIX_SLIDER:
        def.u.fd.value = Lerp(a.u.fd.value, b.u.fd.value, t);
        break;
    case PF_Param_FLOAT_SLIDER:
        def.u.fs.value = a.u.fs.value + (b.u.fs.value - a.u.fs.value) * t;
        break;
    case PF_Param_ANGLE:
        def.u.ad.value = Lerp(a.u.ad.value, b.u.ad.value, t);
        break;
    case PF_Param_POINT:
        def.u.td.x_value = Lerp(a.u.td.x_value, b.u.td.x_value, t);
        def.u.td.y_value = Lerp(a.u.td.y_value, b.u.td.y_value, t);
        break;
    case PF_Param_COLOR:
        def.u.cd.value.alpha = LerpByte(a.u.cd.value.alpha, b.u.cd.value.alpha, t);
        def.u.cd.value.red = LerpByte(a.u.cd.value.red, b.u.cd.value.red, t);
        def.u.cd.value.green = LerpByte(a.u.cd.value.green, b.u.cd.value.green, t);
        def.u.cd.value.blue = LerpByte(a.u.cd.value.blue, b.u.cd.value.blue, t);
        break;
    default:
        // A kind that is not blended, such as a checkbox or popup, keeps the earlier keyframe's
        // whole union until the next keyframe is reached.
        def.u = a.u;
        break;
    }
}

// FNV-1a over the bytes.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

// The fields that hold the value of each kind.
void MixValue(uint64_t& hash, const PF_ParamDef& def) {
    // Only value fields go in, so a change to a slider's limits leaves the hash alone.
    const PF_ParamDefUnion& u = def.u;
    switch (def.param_type) {
    case PF_Param_LAYER:
        Mix(hash, &u.ld.layer_ref, sizeof u.ld.layer_ref);
        break;
    case PF_Param_SLIDER:
        Mix(hash, &u.sd.value, sizeof u.sd.value);
        break;
    case PF_Param_FIX_SLIDER:
        Mix(hash, &u.fd.value, sizeof u.fd.value);
        break;
    case PF_Param_FLOAT_SLIDER:
        Mix(hash, &u.fs.value, sizeof u.fs.value);
        break;
    case PF_Param_ANGLE:
        Mix(hash, &u.ad.value, sizeof u.ad.value);
        break;
    case PF_Param_CHECKBOX:
        Mix(hash, &u.bd.value, sizeof u.bd.value);
        break;
    case PF_Param_BUTTON:
        Mix(hash, &u.button_d.value, sizeof u.button_d.value);
        break;
    case PF_Param_COLOR:
        Mix(hash, &u.cd.value, sizeof u.cd.value);
        break;
    case PF_Param_POINT:
        Mix(hash, &u.td.x_value, sizeof u.td.x_value);
        Mix(hash, &u.td.y_value, sizeof u.td.y_value);
        break;
    case PF_Param_POPUP:
        Mix(hash, &u.pd.value, sizeof u.pd.value);
        break;
    case PF_Param_PATH:
        Mix(hash, &u.path_d.path_id, sizeof u.path_d.path_id);
        break;
    case PF_Param_ARBITRARY_DATA:
        Mix(hash, &u.arb_d.value, sizeof u.arb_d.value);
        break;
    default:
        break;
    }
}

} // namespace

uint64_t ParamTimeline::Fingerprint(int32_t index) const {
    uint64_t hash = 14695981039346656037ull;
    if (!Has(index))
        return hash;
    const Param& p = fParams[size_t(index)];
    Mix(hash, &p.def.param_type, sizeof p.def.param_type);
    MixValue(hash, p.def);
    // The map walks in time order, so the order in which keyframes were set does not matter.
    for (const auto& key : p.keys) {
        Mix(hash, &key.first, sizeof key.first);
        PF_ParamDef value = p.def;
        value.u = key.second.u;
        MixValue(hash, value);
    }
    return hash;
}

ParamTimeline::ParamTimeline() {
    Clear();
}

void ParamTimeline::Clear() {
    fParams.clear();
    PF_ParamDef input;
    std::memset(&input, 0, sizeof input);
    input.param_type = PF_Param_LAYER;
    // One entry is left behind, so the first Add answers 1.
    fParams.push_back(Param{input, {}, {std::string()}});
}

namespace {

std::string NameOf(const char* name) {
    const void* end = std::memchr(name, 0, PF_MAX_EFFECT_PARAM_NAME_LEN + 1);
    return std::string(name, end ? static_cast<const char*>(end) - name
                                 : PF_MAX_EFFECT_PARAM_NAME_LEN + 1);
}

} // namespace

int32_t ParamTimeline::Add(const PF_ParamDef& def) {
    fParams.push_back(Param{def, {}, {NameOf(def.name)}});
    return Count() - 1;
}

void ParamTimeline::Rename(int32_t index, const char* name) {
    if (!Has(index) || !name)
        return;
    Param& p = fParams[size_t(index)];
    // Cut to leave the last byte for the terminator, so the list below holds the same text as the
    // definition.
    const std::string now = NameOf(name).substr(0, sizeof p.def.name - 1);
    std::memset(p.def.name, 0, sizeof p.def.name);
    std::memcpy(p.def.name, now.data(), now.size());
    // Renamed from A to B and back to A, the list stays A, B.
    for (const std::string& known : p.names)
        if (known == now)
            return;
    p.names.push_back(now);
}

void ParamTimeline::SetKeyframe(int32_t index, int32_t time, const PF_ParamDef& def) {
    if (Has(index))
        fParams[size_t(index)].keys[time] = def;
}

void ParamTimeline::ClearKeyframes(int32_t index) {
    if (Has(index))
        fParams[size_t(index)].keys.clear();
}

PF_ParamDef ParamTimeline::ValueAt(int32_t index, int32_t time) const {
    const Param& p = fParams[size_t(index)];
    PF_ParamDef def = p.def;
    def.uu.change_flags = 0;
    if (p.keys.empty())
        return def;
    // Finds the first keyframe at or after time. With keyframes at 10 and 20, time 25 finds none
    // and holds the value of 20, time 5 holds that of 10, and time 15 blends the two at t 0.5.
    auto after = p.keys.lower_bound(time);
    if (after == p.keys.end()) {
        def.u = std::prev(after)->second.u;
    } else if (after->first == time || after == p.keys.begin()) {
        def.u = after->second.u;
    } else {
        auto before = std::prev(after);
        const double t = double(time - before->first) / double(after->first - before->first);
        Interpolate(def, before->second, after->second, t);
    }
    return def;
}

} // namespace zkthost
