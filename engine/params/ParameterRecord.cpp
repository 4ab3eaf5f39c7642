/*
 * Holds, streams and blends one parameter's value within a key. The dictionary entry for the ID
 * decides whether the four-byte cell is handled as a colour or a float, both in streaming and in
 * interpolation, so the record must be bound to the right dictionary first. Write and Read have to
 * agree on the field order: value, interpolation code, lock, then the controls, which are present
 * only for codes from kCurve up. Blending stores its result in the record it is called on.
 */
#include "ParameterRecord.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

constexpr int ParameterRecord::kControlCount;

ParameterRecord::ParameterRecord() : fInterpolation(kNoKey), fLocked(0), fParamID(0), fValue(0.0f) {
    InitControls();
    // Only the two value offsets differ from the initial handles, and a copy of this record does
    // not keep them.
    fControls[0] = -0.2f;
    fControls[1] = 0.2f;
}

ParameterRecord::ParameterRecord(uint32_t id, uint16_t interpolation)
    : fInterpolation(interpolation), fLocked(GetLockDefault(id)), fParamID(id),
      fValue(GetDefaultValue(id)) {
    InitControls();
}

ParameterRecord::ParameterRecord(const ParameterRecord& other)
    : ParamDescriptionOwner(other), fInterpolation(other.fInterpolation), fLocked(other.fLocked),
      fParamID(other.fParamID), fValue(other.fValue) {
    // The defaulted assignment does copy the controls, so assigning a record and copy-constructing
    // one give different handles.
    InitControls();
}

void ParameterRecord::InitControls() {
    static const float kInitial[kControlCount] = {0.0f, -0.0f, 0.1f, -0.1f, 0.1f, -0.1f};
    std::copy(kInitial, kInitial + kControlCount, fControls);
}

float ParameterRecord::GetControlAbsolute(uint16_t index, float time) const {
    float base = index < 2 ? GetFloat() : time;
    // With value 3 and control 0 at 0.5, a curved key answers 3.5; under other codes the handle
    // sits on the key and the answer is 3.
    return base + (fInterpolation == kCurve ? GetControlRelative(index) : 0.0f);
}

void ParameterRecord::SetControlAbsolute(uint16_t index, float position, float time) {
    // Offsets are stored relative to the key, so a handle moves along when the value or time
    // changes later.
    SetControlRelative(index, position - (index < 2 ? GetFloat() : time));
    // The outgoing handle never points back in time, the incoming one never forward.
    fControls[2] = std::max(fControls[2], 0.0f);
    fControls[3] = std::min(fControls[3], 0.0f);
}

float ParameterRecord::GetXYVelocityControl(uint16_t index, float x) const {
    return GetControlRelative(index) + (index >= 4 ? x : 0.0f);
}

void ParameterRecord::ResetControl(uint16_t index, float v) {
    if (index >= kControlCount)
        return;
    fControls[index] = v;
    fControls[(index + 1) % 2] = -fControls[index];
}

void ParameterRecord::Write(Stream& stream, uint32_t id) const {
    if (IsColorParameter(id))
        stream << fValue.GetUInt32(); // alpha is the low byte: blue comes first
    else
        stream << fValue.GetFloat();
    stream << fInterpolation << fLocked;
    if (fInterpolation >= kCurve)
        for (float c : fControls)
            stream << c;
}

void ParameterRecord::Read(Stream& stream, uint32_t id) {
    fParamID = id;
    const int16_t version = stream.GetStreamVersion();
    if (IsColorParameter(id)) {
        uint32_t v = fValue.GetUInt32();
        stream >> v;
        fValue.SetUInt32(v);
    } else {
        float f = fValue.GetFloat();
        stream >> f;
        fValue.SetFloat(f);
    }
    stream >> fInterpolation;
    // Before version 13 two single bytes stand where the 16-bit lock is now; they are skipped and
    // the lock keeps its earlier value.
    if (version < 13) {
        uint8_t ignored;
        stream >> ignored >> ignored;
    } else {
        stream >> fLocked;
    }
    if (fInterpolation >= kCurve) {
        // Streams up to version 13 carry no velocity controls, so 4 and 5 stay as they were.
        const int count = version <= 13 ? 4 : 6;
        for (int i = 0; i < count; ++i)
            stream >> fControls[i];
    }
    // Version 13 wrote stray locks on parameters that have no partner.
    if (fLocked && GetParamInfo().exists(static_cast<int32_t>(id)) &&
        ParamDescriptionOwner::GetMasterParamNo(id) == 0 && version == 13)
        fLocked = 0;
}

void ParameterRecord::InterpolateParameter(const ParameterRecord& earlier,
                                           const ParameterRecord& later, uint32_t id, float t) {
    if (IsColorParameter(id))
        InterpolateColor(earlier, later, t);
    else
        InterpolateNumber(earlier, later, t);
}

void ParameterRecord::InterpolateNumber(const ParameterRecord& earlier,
                                        const ParameterRecord& later, float t) {
    if (earlier.fInterpolation == kCurve || later.fInterpolation == kCurve) {
        float lo = GetMinFloat(fParamID);
        float hi = GetMaxFloat(fParamID);
        SetFloat(std::min(std::max(lo, 0.0f), hi));
        return;
    }
    // Both values are read before anything is stored, so this record may itself be one of the
    // keys.
    const float a = earlier.GetFloat();
    const float b = later.GetFloat();
    // From 10 to 20 at t = 0.5, linear gives 15, ease-in 12.5 and ease-out 17.5. A code without a
    // case leaves this record's value unchanged.
    switch (earlier.fInterpolation) {
    case kHold:
        SetFloat(a);
        break;
    case kLinear:
        SetFloat(a + t * (b - a));
        break;
    case kEaseIn:
        SetFloat(a + (t * (b - a)) * t);
        break;
    case kEaseOut:
        SetFloat(a + (1 - (t - 1) * (t - 1)) * (b - a));
        break;
    default:
        break;
    }
}

namespace {
// c1 + trunc((c2 - c1) * w), wrapping in the channel's width.
template <class Channel> Channel Mix(Channel c1, Channel c2, float w) {
    // For 200 to 100 at weight 0.25 the step is -25; the unsigned addition wraps round to 175.
    int32_t step = pixdetail::TruncToInt32(float(int32_t(c2) - int32_t(c1)) * w);
    return Channel(uint32_t(c1) + uint32_t(step));
}
} // namespace

void ParameterRecord::InterpolateColor(const ParameterRecord& earlier, const ParameterRecord& later,
                                       float t) {
    float w;
    switch (earlier.fInterpolation) {
    case kHold:
        w = 0.0f;
        break;
    case kEaseIn:
        w = t * t;
        break;
    case kEaseOut:
        w = 1 - (t - 1) * (t - 1);
        break;
    // Unlike numbers, colours blend in a straight line for curved keys and for codes without a
    // case.
    default:
        w = t;
        break;
    }
    // The 16-bit build mixes its own channels and stores the 8-bit result.
    const EnginePixel c1 = earlier.GetColor();
    const EnginePixel c2 = later.GetColor();
    EnginePixel mixed = c1;
    mixed.red = Mix(c1.red, c2.red, w);
    mixed.green = Mix(c1.green, c2.green, w);
    mixed.blue = Mix(c1.blue, c2.blue, w);
    // Alpha is not mixed: the result gets the channel maximum whatever the two keys hold.
    mixed.alpha = EngineChannel(kEngineChannelMax);
    SetColor(mixed);
}

ZKT_END_NAMESPACE
