/*
 * Reads fall back to the owner's defaults without storing them, and a merge lets the other store's
 * entries win where both hold an ID.
 */
#include "EffectOptions.h"

ZKT_BEGIN_NAMESPACE

constexpr int16_t EffectOptions::kVersion;

ParameterValue EffectOptions::GetOptionValue(uint32_t id) const {
    auto it = fEntries.find(id);
    if (it != fEntries.end())
        return it->second;
    return fOwner.GetDefaultValue(id);
}

void EffectOptions::MergeOptions(const EffectOptions& other) {
    for (const auto& entry : other.fEntries)
        fEntries[entry.first] = entry.second;
}

ZKT_END_NAMESPACE
