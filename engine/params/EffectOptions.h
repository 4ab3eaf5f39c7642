// A store of settings keyed by option ID. Option IDs share the parameter ID
// space, so an unset option answers its dictionary default.
#pragma once

#include "ParamDescriptionOwner.h"
#include "ParameterValue.h"
#include "ZktConfig.h"

#include <cstdint>
#include <map>

ZKT_BEGIN_NAMESPACE

class EffectOptions {
public:
    using OptionsMap = std::map<uint32_t, ParameterValue>;

    static constexpr int16_t kVersion = 1;

    EffectOptions() = default;
    // Binds to the effect current now, not to the other store's.
    EffectOptions(const EffectOptions& other) : fEntries(other.fEntries) {}
    // Takes the entries; the dictionary binding stays.
    EffectOptions& operator=(const EffectOptions& other) {
        fEntries = other.fEntries;
        return *this;
    }

    OptionsMap& GetOptionsMap() { return fEntries; }
    const OptionsMap& GetOptionsMap() const { return fEntries; }

    void SetOptionValue(uint32_t id, ParameterValue value) { fEntries[id] = value; }
    // The stored value, else the dictionary default (exact, then folded ID),
    // else 0.
    ParameterValue GetOptionValue(uint32_t id) const;
    bool GetOptionUsed(uint32_t id) const { return fEntries.count(id) != 0; }
    void ResetOption(uint32_t id) { fEntries.erase(id); }
    void ResetOptions() { fEntries.clear(); }
    void MergeOptions(const EffectOptions& other);

    void SetOption(uint32_t id, uint32_t v) { SetOptionValue(id, ParameterValue(v)); }
    uint32_t GetOption(uint32_t id) const { return GetOptionValue(id).GetUInt32(); }
    void SetParam(uint32_t id, float v) { SetOptionValue(id, ParameterValue(v)); }
    float GetParam(uint32_t id) const { return GetOptionValue(id).GetFloat(); }

    // The colour in the build's pixel type, kept as its 8-bit bytes.
    void SetParamColor(uint32_t id, const EnginePixel& c) {
        SetOptionValue(id, ParameterValue(Pix32(c)));
    }
    EnginePixel GetParamColor(uint32_t id) const { return GetOptionValue(id).GetColor(); }
    // 8-bit in both builds.
    void SetParamPix32(uint32_t id, const Pix32& c) { SetOptionValue(id, ParameterValue(c)); }
    Pix32 GetParamPix32(uint32_t id) const { return GetOptionValue(id).GetPix32(); }

    const ParamDescriptionOwner& GetOwner() const { return fOwner; }

private:
    ParamDescriptionOwner fOwner;
    OptionsMap fEntries;
};

ZKT_END_NAMESPACE
