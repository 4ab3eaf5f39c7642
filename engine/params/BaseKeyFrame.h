// What renderers see of a keyframe: values by parameter ID. Kinds that keep
// no records answer what they like; the shell's KeyFrame answers unset IDs
// with their dictionary defaults.
#pragma once

#include "ParamDescriptionOwner.h"
#include "ParameterValue.h"
#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class Matrix4;

class BaseKeyFrame : public ParamDescriptionOwner {
public:
    BaseKeyFrame() = default;
    BaseKeyFrame(const BaseKeyFrame&) = default;
    BaseKeyFrame& operator=(const BaseKeyFrame&) = default;
    virtual ~BaseKeyFrame() = default;

    virtual ParameterValue GetParamValue(uint32_t id) = 0;
    virtual void SetParamValue(uint32_t, ParameterValue) {}
    // Kinds that keep no locks answer false.
    virtual bool GetParamLock(uint32_t) { return false; }
    virtual void ResetParameters(float) {}
    // After a time change: kinds that animate a layer's transform refresh
    // the matrix here.
    virtual void UpdateMatrix(Matrix4*) {}

    float GetParam(uint32_t id) { return GetParamValue(id).GetFloat(); }
    void SetParam(uint32_t id, float v) { SetParamValue(id, ParameterValue(v)); }
    uint32_t GetOption(uint32_t id) { return GetParamValue(id).GetUInt32(); }
    void SetOption(uint32_t id, uint32_t v) { SetParamValue(id, ParameterValue(v)); }
};

ZKT_END_NAMESPACE
