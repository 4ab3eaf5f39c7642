// One parameter's description: value range, slider range, default, type
// code, display precision, linked (master) parameter and a few flags.
#pragma once

#include "ParameterValue.h"
#include "ZktConfig.h"

#include <cstdint>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

class ParamDescriptor {
public:
    // An undescribed parameter: an animatable integer option of value 0.
    ParamDescriptor() : fPrecision(2), fType(14), fAnimatable(1) {}

    // Integer options and choices. Precision has no meaning for them; it is 0.
    explicit ParamDescriptor(uint32_t v) : fType(14) { fDefault.SetUInt32(v); }
    ParamDescriptor(uint32_t v, bool anim) : fType(14), fAnimatable(anim ? 1 : 0) {
        fDefault.SetUInt32(v);
    }
    ParamDescriptor(uint32_t v, uint8_t type, bool anim)
        : fPrecision(2), fType(type), fAnimatable(anim ? 1 : 0) {
        fDefault.SetUInt32(v);
    }

    // Numbers whose slider shows the whole range.
    ParamDescriptor(float min, float max, float def, uint8_t type, uint8_t container)
        : fMin(min), fMax(max), fSliderMin(min), fSliderMax(max), fPrecision(2), fType(type),
          fContainerOverride(container), fAnimatable(1), fDefault(def) {}

    ParamDescriptor(float min, float max, float smin, float smax, float def, uint8_t type,
                    uint8_t container)
        : fMin(min), fMax(max), fSliderMin(smin), fSliderMax(smax), fPrecision(2), fType(type),
          fContainerOverride(container), fAnimatable(1), fDefault(def) {}

    // Linked numbers; the eighth argument is accepted and not kept.
    ParamDescriptor(float min, float max, float smin, float smax, float def, uint8_t type,
                    uint32_t master, uint32_t, uint8_t container)
        : fMin(min), fMax(max), fSliderMin(smin), fSliderMax(smax), fMaster(master), fPrecision(2),
          fType(type), fContainerOverride(container), fAnimatable(1), fDefault(def) {}

    // Colours.
    ParamDescriptor(const Pix32& def, uint8_t type, uint8_t container)
        : fPrecision(2), fType(type), fContainerOverride(container), fAnimatable(1), fDefault(def) {
    }

    // A point given with a master parameter; the point argument (a Vector2)
    // is accepted and not kept.
    template <class Point, class = std::enable_if_t<std::is_class<Point>::value>>
    ParamDescriptor(uint32_t v, uint32_t master, const Point&) : fMaster(master), fType(20) {
        fDefault.SetUInt32(v);
    }

    float GetMinValue() const { return fMin; }
    float GetMaxValue() const { return fMax; }
    float GetMinSliderValue() const { return fSliderMin; }
    float GetMaxSliderValue() const { return fSliderMax; }
    uint32_t GetMasterParamNo() const { return fMaster; }
    uint16_t GetPrecision() const { return fPrecision; }
    uint8_t GetParameterType() const { return fType; }
    uint8_t GetLockDefault() const { return fLockDefault; }
    uint8_t GetContainerOverride() const { return fContainerOverride; }
    uint8_t GetAnimatable() const { return fAnimatable; }
    int32_t GetBroadcastMessage() const { return fBroadcast; }
    ParameterValue GetDefaultValue() const { return fDefault; }

    void SetPrecision(uint32_t p) { fPrecision = static_cast<uint16_t>(p); }
    void SetBroadcastMessage(int32_t m) { fBroadcast = m; }
    void SetContainerOverride(uint8_t c) { fContainerOverride = c; }

private:
    float fMin = 0.0f;
    float fMax = 0.0f;
    float fSliderMin = 0.0f;
    float fSliderMax = 0.0f;
    uint32_t fMaster = 0;
    uint16_t fPrecision = 0;
    uint8_t fType = 0;
    uint8_t fLockDefault = 0;
    uint8_t fContainerOverride = 0;
    uint8_t fAnimatable = 0;
    int32_t fBroadcast = 4;
    ParameterValue fDefault;
};

ZKT_END_NAMESPACE
