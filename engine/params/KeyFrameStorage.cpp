/*
 * Keeps a keyframe's records in a map ordered by ID; reading through GetParamValue can insert one,
 * while Find only looks.
 */
#include "KeyFrameStorage.h"

ZKT_BEGIN_NAMESPACE

KeyFrameStorage::KeyFrameStorage(const KeyFrameStorage& other)
    : HostDependent(other), BaseKeyFrame(other), fRecords(other.fRecords) {}

KeyFrameStorage& KeyFrameStorage::operator=(const KeyFrameStorage& other) {
    HostDependent::operator=(other);
    // Copy-construct every record, so that handles start afresh here too.
    RecordMap copy(other.fRecords);
    // The copy is complete before the swap, so a throw while copying leaves the old records in
    // place.
    fRecords.swap(copy);
    return *this;
}

ParameterValue KeyFrameStorage::GetParamValue(uint32_t id) {
    // An inserted record keeps parameter ID 0 and code kNoKey, whatever key it sits under.
    return fRecords[id].GetValue();
}

void KeyFrameStorage::SetParamValue(uint32_t id, ParameterValue v) {
    auto it = fRecords.find(id);
    if (it == fRecords.end())
        it = fRecords.emplace(id, ParameterRecord(id, ParameterRecord::kLinear)).first;
    it->second.SetValue(v);
}

ParameterRecord* KeyFrameStorage::Find(uint32_t id) {
    auto it = fRecords.find(id);
    return it == fRecords.end() ? nullptr : &it->second;
}

const ParameterRecord* KeyFrameStorage::Find(uint32_t id) const {
    auto it = fRecords.find(id);
    return it == fRecords.end() ? nullptr : &it->second;
}

ZKT_END_NAMESPACE
