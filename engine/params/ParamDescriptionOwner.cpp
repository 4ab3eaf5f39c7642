/*
 * Binds each new owner to the dictionary of the filter ID on top of the stack and answers its
 * lookups from there. The right ID must be pushed before an object is constructed, because the
 * binding is taken once and does not follow later pushes or pops. Dictionaries are made on first
 * request and owned by the registry, so owners hold plain pointers.
 */
#include "ParamDescriptionOwner.h"

#include "ParameterRecord.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

std::deque<int32_t>& gFilterIDStack() {
    // Made on first use so that objects built by other static initialisers
    // still find the bottom entry.
    static std::deque<int32_t> stack{0};
    return stack;
}

ParamDescriptionMap& gParamDescriptions() {
    static ParamDescriptionMap registry;
    return registry;
}

void PushFilterIDforParameters(int32_t filterID) {
    gFilterIDStack().push_back(filterID);
}

int32_t PopFilterIDforParameters() {
    std::deque<int32_t>& stack = gFilterIDStack();
    int32_t top = stack.back();
    // The bottom entry stays: an unbalanced pop must not leave later
    // bindings without a filter ID.
    if (stack.size() > 1)
        stack.pop_back();
    return top;
}

int32_t CurrentFilterIDforParameters() {
    return gFilterIDStack().back();
}

ParamDescription* GetParamDescriptionForFilter(ParamDescriptionMap& registry, uint32_t filterID) {
    // The slot is a reference into the map, so a new dictionary is stored in the registry itself.
    std::unique_ptr<ParamDescription>& slot = registry[filterID];
    if (!slot)
        slot = std::make_unique<ParamDescription>();
    return slot.get();
}

ParamDescriptionOwner::ParamDescriptionOwner()
    : fDescription(GetParamDescriptionForFilter(
          gParamDescriptions(), static_cast<uint32_t>(CurrentFilterIDforParameters()))) {}

ParameterValue ParamDescriptionOwner::GetDefaultValue(uint32_t id) const {
    // For ID 0x2005 the entry 0x2005 is tried first, then 0x0005, and then the result is integer
    // 0.
    const ParamDescription::Map& map = fDescription->GetMap();
    auto it = map.find(static_cast<int32_t>(id));
    if (it == map.end())
        it = map.find(static_cast<int32_t>(FoldParamID(id)));
    if (it == map.end())
        return ParameterValue(0u);
    return it->second.GetDefaultValue();
}

int32_t ParamDescriptionOwner::GetBroadcastMessage(uint32_t id) const {
    const ParamDescription::Map& map = fDescription->GetMap();
    auto it = map.find(static_cast<int32_t>(FoldParamID(id)));
    return it == map.end() ? 4 : it->second.GetBroadcastMessage();
}

uint8_t ParamDescriptionOwner::HasExactType(uint32_t id, uint8_t type) const {
    const ParamDescription::Map& map = fDescription->GetMap();
    auto it = map.find(static_cast<int32_t>(id));
    return (it != map.end() && it->second.GetParameterType() == type) ? 1 : 0;
}

uint8_t ParamDescriptionOwner::IsColorParameter(uint32_t id) const {
    return HasExactType(id, 12);
}

uint8_t ParamDescriptionOwner::IsSplineAnimationParameter(uint32_t id) const {
    return HasExactType(id, 16);
}

std::vector<uint32_t> ParamDescriptionOwner::GetLinkedParams(uint32_t id) const {
    std::vector<uint32_t> linked;
    // With masters 1 to 2, 2 to 3 and 3 to 1, ID 1 yields 2, 3. An ID 4 whose master is 1 yields
    // 1, 2, 3 and stops when 1 comes up again.
    for (uint32_t next = GetMasterParamNo(id); next != 0 && next != id;
         next = GetMasterParamNo(next)) {
        if (std::find(linked.begin(), linked.end(), next) != linked.end())
            break;
        linked.push_back(next);
    }
    return linked;
}

namespace {
float EaseWeight(float w) {
    // A weight of 0.075 becomes 0.075 * sqrt(0.25) = 0.0375. Weights must not be negative, as the
    // root would be NaN.
    if (w < 0.3)
        w = static_cast<float>(w * std::sqrt(w / 0.3));
    return w;
}
} // namespace

float MixParameterDefault(float value, float weight, int16_t paramID) {
    // A record of the parameter gives its default, describing it as a record does.
    ParameterRecord record(static_cast<uint32_t>(static_cast<int32_t>(paramID)),
                           ParameterRecord::kLinear);
    // The record was bound to the dictionary current at this call. With default 4, value 10 and
    // weight 0.5 the result is 7.
    float d = record.GetFloat();
    float w = EaseWeight(weight);
    return (1 - w) * d + w * value;
}

float MixParameterDefault(float a, float weight, int16_t, float b) {
    float w = EaseWeight(weight);
    return (1 - w) * b + w * a;
}

ZKT_END_NAMESPACE
