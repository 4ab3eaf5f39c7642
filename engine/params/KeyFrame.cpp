/*
 * Keeps a keyframe's parameters as a map of records, each with a value, an interpolation code, a
 * lock and curve handles, and carries edits over to locked partners. A parameter without a record
 * is unset: its value is read from the dictionary defaults, and setting interpolation code 0
 * removes the record again. Setting a value or a handle goes through one helper that repeats the
 * change on linked records while the edited one is locked. Absolute handle positions are worked
 * out against the keyframe's own time, which is rounded to whole frames of the total.
 */
#include "KeyFrame.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

KeyFrame::KeyFrame(Host* host) : KeyFrameStorage(host) {}

// Applies f to the record of id and, if that record is locked, to those partners that have
// records. Nothing is created here, so callers that need a record must make it first. The lock is
// read after f has run.
template <class F> void KeyFrame::ForRecordAndLinks(uint32_t id, F f) {
    ParameterRecord* record = Find(id);
    if (record == nullptr)
        return;
    f(*record);
    if (record->GetLocked() == 0)
        return;
    for (uint32_t linked : GetLinkedParams(id))
        if (ParameterRecord* other = Find(linked))
            f(*other);
}

ParameterValue KeyFrame::GetParamValue(uint32_t id) {
    const ParameterRecord* record = Find(id);
    return record != nullptr ? record->GetValue() : GetDefaultValue(id);
}

void KeyFrame::SetParamValue(uint32_t id, ParameterValue v) {
    // The helper below skips unset parameters, so the record is made first; for a locked parameter
    // this also makes the partners' records, which then receive the value too.
    if (Find(id) == nullptr)
        SetParameterInterpolation(id, static_cast<uint16_t>(GetDefInterpolation()));
    ForRecordAndLinks(id, [v](ParameterRecord& r) { r.SetValue(v); });
}

// A parameter's own record decides. Without one, the first linked parameter that has a record
// answers, so an unset partner shows the lock of the set one; the default counts only when none of
// them is set.
bool KeyFrame::GetParamLock(uint32_t id) {
    if (const ParameterRecord* record = Find(id))
        return record->GetLocked() != 0;
    for (uint32_t linked : GetLinkedParams(id))
        if (const ParameterRecord* record = Find(linked))
            return record->GetLocked() != 0;
    return GetLockDefault(id) != 0;
}

// Stores lock as given rather than toggling it. Partners that have records also take this record's
// interpolation and value, whether the lock is being set or cleared.
void KeyFrame::FlipParamLock(uint32_t id, uint16_t lock) {
    ParameterRecord* record = Find(id);
    if (record == nullptr)
        return;
    record->SetLocked(lock);
    for (uint32_t linked : GetLinkedParams(id)) {
        if (ParameterRecord* other = Find(linked)) {
            other->SetLocked(lock);
            other->SetInterpolation(record->GetInterpolation());
            other->SetValue(record->GetValue());
        }
    }
}

void KeyFrame::ResetParameters(float time) {
    fRecords.clear();
    SetTime(time);
}

void KeyFrame::SetAssistParam(uint32_t id, float v) {
    // Unlike SetParamValue, this puts the default interpolation on a record that already exists as
    // well.
    SetParameterInterpolation(id, static_cast<uint16_t>(GetDefInterpolation()));
    SetParamValue(id, ParameterValue(v));
}

uint16_t KeyFrame::GetParameterInterpolation(uint32_t id) const {
    const ParameterRecord* record = Find(id);
    return record != nullptr ? record->GetInterpolation() : 0;
}

void KeyFrame::SetParameterInterpolation(uint32_t id, uint16_t code) {
    auto it = fRecords.find(id);
    if (code == 0) {
        if (it == fRecords.end())
            return;
        // Removing a locked parameter removes its partners too, so no half of a locked group is
        // left behind. The lock has to be read before the record goes.
        if (it->second.GetLocked() != 0)
            for (uint32_t linked : GetLinkedParams(id))
                fRecords.erase(linked);
        fRecords.erase(id);
        return;
    }
    const std::vector<uint32_t> links = GetLinkedParams(id);
    if (it == fRecords.end()) {
        it = fRecords.emplace(id, ParameterRecord(id, code)).first;
        // A new record that starts locked joins an unlocked partner unlocked.
        if (it->second.GetLocked() != 0) {
            for (uint32_t linked : links) {
                const ParameterRecord* other = Find(linked);
                if (other != nullptr && other->GetLocked() == 0) {
                    // Only the new record gets the code here; the unlocked partner keeps its own
                    // interpolation and value.
                    it->second.SetInterpolation(code);
                    it->second.SetLocked(0);
                    return;
                }
            }
        }
    }
    it->second.SetInterpolation(code);
    if (it->second.GetLocked() == 0)
        return;
    // A locked group is set as a whole: partners without a record are created with the same code.
    for (uint32_t linked : links) {
        if (ParameterRecord* other = Find(linked))
            other->SetInterpolation(code);
        else
            fRecords.emplace(linked, ParameterRecord(linked, code));
    }
}

// Touches neither an existing record nor the partners, unlike SetParameterInterpolation.
void KeyFrame::ActivateParam(uint32_t id, uint16_t code) {
    if (Find(id) == nullptr)
        fRecords.emplace(id, ParameterRecord(id, code));
}

void KeyFrame::FlipParameterUsed(uint32_t id) {
    if (GetParameterInterpolation(id) == 0)
        SetParameterInterpolation(id, static_cast<uint16_t>(GetDefInterpolation()));
    else
        SetParameterInterpolation(id, 0);
}

void KeyFrame::SetControlAbsolute(uint32_t id, uint16_t k, float p) {
    const float time = fTime;
    ForRecordAndLinks(id, [=](ParameterRecord& r) { r.SetControlAbsolute(k, p, time); });
}

void KeyFrame::SetControlRelative(uint32_t id, uint16_t k, float v) {
    ForRecordAndLinks(id, [=](ParameterRecord& r) { r.SetControlRelative(k, v); });
}

float KeyFrame::GetControlRelative(uint32_t id, uint16_t k) const {
    const ParameterRecord* record = Find(id);
    return record != nullptr ? record->GetControlRelative(k) : 0.0f;
}

float KeyFrame::GetControlAbsolute(uint32_t id, uint16_t k) const {
    const ParameterRecord* record = Find(id);
    return record != nullptr ? record->GetControlAbsolute(k, fTime) : 0.0f;
}

float KeyFrame::GetXYVelocityControl(uint32_t id, uint16_t k) const {
    const ParameterRecord* record = Find(id);
    return record != nullptr ? record->GetXYVelocityControl(k, fTime) : 0.0f;
}

void KeyFrame::SetXYVelocityControl(uint32_t id, uint16_t k, float x, float y) {
    // The y parameter is taken to have the ID right after x.
    SetControlRelative(id, k, x);
    SetControlRelative(id + 1, k, y);
}

void KeyFrame::ResetControl(uint32_t id, uint16_t k, float v) {
    // Partners are not reset, even when this record is locked.
    if (ParameterRecord* record = Find(id))
        record->ResetControl(k, v);
}

void KeyFrame::SetParamControl(uint32_t id, uint16_t k, float t, float p, uint16_t mode) {
    if (Find(id) == nullptr)
        return;
    // Controls 0 and 1 are the value offsets of the two handles, and 2 and 3 their time offsets,
    // so k + 2 is the time part of handle k.
    SetControlAbsolute(id, static_cast<uint16_t>(k + 2), t);
    SetControlAbsolute(id, k, p);
    if (mode != 0 && mode != 2)
        return;

    // Value offsets are compared with time offsets in units of the slider
    // range; a parameter without a range is compared unscaled.
    float range = GetMaxSliderFloat(id) - GetMinSliderFloat(id);
    if (!(range != 0.0f) || !std::isfinite(range))
        range = 1.0f;
    // The opposite handle: 0 gives 1, and 1 gives 0.
    const uint16_t j = static_cast<uint16_t>((k + 1) % 2);
    const float tk = GetControlRelative(id, static_cast<uint16_t>(k + 2));
    const float vk = GetControlRelative(id, k) / range;
    const float tj = GetControlRelative(id, static_cast<uint16_t>(j + 2));
    const float vj = GetControlRelative(id, j) / range;

    if (mode == 0) {
        // A handle of no length has no direction to follow.
        const float length = vk * vk + tk * tk;
        if (!(length > 0.0f))
            return;
        // Mode 0 turns the opposite handle to point straight away from this one but keeps its
        // length. With a range of 1, a handle of time 0.3 and value 0.4 has length 0.5; an
        // opposite of length 1 gives s = 2 and becomes -0.6, -0.8.
        const float s = std::sqrt((vj * vj + tj * tj) / length);
        SetControlRelative(id, static_cast<uint16_t>(j + 2), -tk * s);
        SetControlRelative(id, j, (-vk * s) * range);
    } else {
        // Mode 2 mirrors the handle, so the opposite one takes its length as well.
        SetControlRelative(id, static_cast<uint16_t>(j + 2), -tk);
        SetControlRelative(id, j, -vk * range);
    }
}

void KeyFrame::SetXYControl(uint16_t k, uint32_t idX, uint32_t idY, float x, float y,
                            uint16_t mode) {
    SetControlAbsolute(idX, k, x);
    SetControlAbsolute(idY, k, y);
    if (mode != 0 && mode != 2)
        return;
    // The same two modes as in SetParamControl, but the direction lies in the x-y plane: both
    // offsets are compared unscaled and the time offsets stay as they are.
    const uint16_t j = static_cast<uint16_t>((k + 1) % 2);
    const float xk = GetControlRelative(idX, k);
    const float yk = GetControlRelative(idY, k);
    const float xj = GetControlRelative(idX, j);
    const float yj = GetControlRelative(idY, j);
    if (mode == 0) {
        const float length = yk * yk + xk * xk;
        if (!(length > 0.0f))
            return;
        const float s = std::sqrt((yj * yj + xj * xj) / length);
        SetControlRelative(idX, j, -xk * s);
        SetControlRelative(idY, j, -yk * s);
    } else {
        SetControlRelative(idX, j, -xk);
        SetControlRelative(idY, j, -yk);
    }
}

float KeyFrame::SnapToFrame(float t) const {
    const float total = static_cast<float>(GetTotal());
    // With a total of 30, a time of 0.51 is 15.3 frames, rounds to 15 and gives 0.5.
    return std::round(total * t) / total;
}

void KeyFrame::SetTime(float t) {
    if (!(t >= 0.0f))
        t = 0.0f; // negative or NaN
    else if (t > 1.0f)
        t = 1.0f;
    fTime = SnapToFrame(t);
}

void KeyFrame::ConvertTime() {
    fTime = SnapToFrame(fTime);
}

void KeyFrame::ScaleKeyFrameTime(float s) {
    const float total = static_cast<float>(GetTotal());
    fTime = std::round(total * fTime * s) / total;
    for (auto& entry : fRecords) {
        ParameterRecord& r = entry.second;
        if (r.GetInterpolation() != ParameterRecord::kCurve)
            continue;
        // The limits keep handle 0 at or after the keyframe's time and handle 1 at or before it.
        // Value offsets are not scaled.
        r.SetControlRelative(2, std::max(s * r.GetControlRelative(2), 0.0f));
        r.SetControlRelative(3, std::min(s * r.GetControlRelative(3), 0.0f));
    }
}

void KeyFrame::MergeKeyFrame(const KeyFrame& other) {
    for (const auto& entry : other.fRecords)
        fRecords[entry.first] = entry.second; // whole: handles included
}

void KeyFrame::CloneParameter(uint32_t id, KeyFrame& source) {
    const ParameterRecord& from = source.fRecords[id];
    fRecords[id] = from;
    if (from.GetLocked() == 0)
        return;
    // Partners are found through the source, so a partner it has no record for keeps whatever this
    // keyframe holds.
    for (uint32_t linked : source.GetLinkedParams(id))
        if (const ParameterRecord* other = source.Find(linked))
            fRecords[linked] = *other;
}

void KeyFrame::ReNumberFilterIDs(const std::map<uint32_t, uint32_t>& ids) {
    for (const auto& pair : ids) {
        auto it = fRecords.find(pair.first);
        if (it == fRecords.end())
            continue;
        // A new ID of 0 means the parameter is dropped.
        if (pair.second == 0) {
            fRecords.erase(it);
            continue;
        }
        // The old record goes before the new one is stored, so that an ID
        // mapped onto itself keeps its record.
        ParameterRecord moved(it->second);
        moved.SetParameterID(pair.second);
        fRecords.erase(it);
        // emplace leaves an existing entry alone, so a record already under the new ID must go
        // first for the moved one to replace it.
        fRecords.erase(pair.second);
        fRecords.emplace(pair.second, moved);
    }
}

ZKT_END_NAMESPACE
