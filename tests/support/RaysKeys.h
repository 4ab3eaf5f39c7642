// A keyframe of "ZKT Rays" for the ray tests: what the test set, else the
// effect's dictionary default (exact ID, then the ID without its
// sub-index), else 0. In the build's namespace, so that a program holding
// both builds holds two distinct classes.
#pragma once

#include "RaysParameters.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescription.h"
#include "params/ParamDescriptionOwner.h"

#include <map>

ZKT_BEGIN_NAMESPACE

class RaysKeys : public zkt::BaseKeyFrame {
public:
    RaysKeys() { zkt::rays::InitRaysParameterMap(fDictionary); }

    zkt::ParameterValue GetParamValue(uint32_t id) override {
        const auto it = fValues.find(id);
        if (it != fValues.end())
            return it->second;
        if (fDictionary.exists(int32_t(id)))
            return fDictionary[int32_t(id)].GetDefaultValue();
        if (fDictionary.exists(int32_t(zkt::FoldParamID(id))))
            return fDictionary[int32_t(zkt::FoldParamID(id))].GetDefaultValue();
        return zkt::ParameterValue(0u);
    }
    void SetParamValue(uint32_t id, zkt::ParameterValue v) override { fValues[id] = v; }

    void Set(uint32_t id, float v) { fValues[id] = zkt::ParameterValue(v); }
    void Option(uint32_t id, uint32_t v) { fValues[id] = zkt::ParameterValue(v); }

    zkt::ParamDescription fDictionary;
    std::map<uint32_t, zkt::ParameterValue> fValues;
};

ZKT_END_NAMESPACE
