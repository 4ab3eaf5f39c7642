// Binding to the dictionary of the effect that is current when an object is
// made. The current effect is the top of a process-wide stack of filter IDs
// that each plug-in's entry point pushes around a host call.
#pragma once

#include "ParamDescription.h"
#include "ParameterValue.h"
#include "ZktConfig.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

using ParamDescriptionMap = std::map<uint32_t, std::unique_ptr<ParamDescription>>;

// The stack holds 0 from engine load; objects made outside a host call bind
// to dictionary 0.
std::deque<int32_t>& gFilterIDStack();
ParamDescriptionMap& gParamDescriptions();

void PushFilterIDforParameters(int32_t filterID);
int32_t PopFilterIDforParameters();
int32_t CurrentFilterIDforParameters();
ParamDescription* GetParamDescriptionForFilter(ParamDescriptionMap& registry, uint32_t filterID);

// Copy-number bits 12..15 share one descriptor.
constexpr uint32_t FoldParamID(uint32_t id) {
    return id & 0xFFFF0FFFu;
}

class ParamDescriptionOwner {
public:
    ParamDescriptionOwner();
    ParamDescriptionOwner(const ParamDescriptionOwner& other) = default;
    // The binding is for life: assignment keeps this owner's dictionary.
    ParamDescriptionOwner& operator=(const ParamDescriptionOwner&) { return *this; }

    ParamDescription& GetParamInfo() const { return *fDescription; }

    // Exact ID, then folded ID, else 0; never describes the ID.
    ParameterValue GetDefaultValue(uint32_t id) const;
    float GetDefFloat(uint32_t id) const { return GetDefaultValue(id).GetFloat(); }

    // These look up the folded ID and describe it when it was not.
    float GetMinFloat(uint32_t id) const { return Folded(id).GetMinValue(); }
    float GetMaxFloat(uint32_t id) const { return Folded(id).GetMaxValue(); }
    float GetMinSliderFloat(uint32_t id) const { return Folded(id).GetMinSliderValue(); }
    float GetMaxSliderFloat(uint32_t id) const { return Folded(id).GetMaxSliderValue(); }
    uint8_t GetLockDefault(uint32_t id) const { return Folded(id).GetLockDefault(); }
    uint8_t GetContainerOverride(uint32_t id) const { return Folded(id).GetContainerOverride(); }
    uint8_t GetAnimatable(uint32_t id) const { return Folded(id).GetAnimatable(); }
    uint32_t GetMasterParamNo(uint32_t id) const { return Folded(id).GetMasterParamNo(); }
    uint8_t GetParameterType(uint32_t id) const { return Folded(id).GetParameterType(); }
    uint16_t GetPrecision(uint32_t id) const { return Folded(id).GetPrecision(); }

    // 4 when the folded ID is not described; never describes it.
    int32_t GetBroadcastMessage(uint32_t id) const;
    // Exact ID only.
    uint8_t IsColorParameter(uint32_t id) const;
    uint8_t IsSplineAnimationParameter(uint32_t id) const;

    // The IDs linked to id: its master, that one's master and so on, up to
    // (not including) id itself or 0. A walk that enters a ring it does not
    // belong to ends once it would visit an ID a second time.
    std::vector<uint32_t> GetLinkedParams(uint32_t id) const;

private:
    ParamDescriptor& Folded(uint32_t id) const {
        return (*fDescription)[static_cast<int32_t>(FoldParamID(id))];
    }
    uint8_t HasExactType(uint32_t id, uint8_t type) const;

    ParamDescription* fDescription;
};

// Blends a value toward the parameter's default; weights below 0.3 fall off
// faster, meeting the straight line at 0.3.
float MixParameterDefault(float value, float weight, int16_t paramID);
float MixParameterDefault(float a, float weight, int16_t, float b);

ZKT_END_NAMESPACE
