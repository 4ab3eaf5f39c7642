// One parameter inside a keyframe: its value, how it interpolates toward the
// next key, its lock to its linked partners and the handles of a curved key.
#pragma once

#include "ParamDescriptionOwner.h"
#include "ParameterValue.h"
#include "Stream.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class ParameterRecord : public ParamDescriptionOwner {
public:
    // Interpolation codes: what an earlier key does toward the next.
    enum : uint16_t { kNoKey = 0, kHold = 4, kLinear = 5, kEaseIn = 6, kEaseOut = 7, kCurve = 8 };
    // Controls: 0, 1 value offsets of the outgoing and incoming handle; 2, 3
    // their time offsets; 4, 5 the velocity controls.
    static constexpr int kControlCount = 6;

    ParameterRecord();
    // Value and lock come from the dictionary.
    ParameterRecord(uint32_t id, uint16_t interpolation);
    // Controls are not copied: a copy starts from the initial handles.
    ParameterRecord(const ParameterRecord& other);
    ParameterRecord& operator=(const ParameterRecord& other) = default;

    void InitControls();

    ParameterValue GetValue() const { return fValue; }
    void SetValue(ParameterValue v) { fValue = v; }
    float GetFloat() const { return fValue.GetFloat(); }
    void SetFloat(float f) { fValue.SetFloat(f); }
    // The colour in the build's pixel type; the cell stays 8-bit.
    EnginePixel GetColor() const { return fValue.GetColor(); }
    void SetColor(const EnginePixel& c) { fValue.SetPix32(Pix32(c)); }

    uint16_t GetInterpolation() const { return fInterpolation; }
    void SetInterpolation(uint16_t code) { fInterpolation = code; }
    uint16_t GetLocked() const { return fLocked; }
    void SetLocked(uint16_t lock) { fLocked = lock; }
    uint32_t GetParameterID() const { return fParamID; }
    void SetParameterID(uint32_t id) { fParamID = id; }
    uint32_t GetMasterParamNo() const { return ParamDescriptionOwner::GetMasterParamNo(fParamID); }

    // Indices past the six controls read 0 and are not written.
    float GetControlRelative(uint16_t index) const {
        return index < kControlCount ? fControls[index] : 0.0f;
    }
    void SetControlRelative(uint16_t index, float v) {
        if (index < kControlCount)
            fControls[index] = v;
    }
    float GetControlAbsolute(uint16_t index, float time) const;
    void SetControlAbsolute(uint16_t index, float position, float time);
    float GetXYVelocityControl(uint16_t index, float x) const;
    void ResetControl(uint16_t index, float v);

    // The newest layout, always; the ID is the caller's key, not written.
    void Write(Stream& stream, uint32_t id) const;
    // The layout of the stream's version; failures are in the stream status.
    void Read(Stream& stream, uint32_t id);

    void InterpolateParameter(const ParameterRecord& earlier, const ParameterRecord& later,
                              uint32_t id, float t);
    void InterpolateNumber(const ParameterRecord& earlier, const ParameterRecord& later, float t);
    void InterpolateColor(const ParameterRecord& earlier, const ParameterRecord& later, float t);

private:
    float fControls[kControlCount];
    uint16_t fInterpolation;
    uint16_t fLocked;
    uint32_t fParamID;
    ParameterValue fValue;
};

ZKT_END_NAMESPACE
