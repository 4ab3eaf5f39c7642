// A keyframe's records: one ParameterRecord per parameter ID.
#pragma once

#include "BaseKeyFrame.h"
#include "ParameterRecord.h"
#include "ZktConfig.h"
#include "jobs/HostDependent.h"

#include <cstdint>
#include <map>

ZKT_BEGIN_NAMESPACE

class KeyFrameStorage : public HostDependent, public BaseKeyFrame {
public:
    using RecordMap = std::map<uint32_t, ParameterRecord>;

    explicit KeyFrameStorage(Host* host) : HostDependent(host) {}
    // Records are copied as record copies are: their handles start afresh.
    KeyFrameStorage(const KeyFrameStorage& other);
    KeyFrameStorage& operator=(const KeyFrameStorage& other);
    ~KeyFrameStorage() override = default;

    // An absent ID gets a default record (value 0).
    ParameterValue GetParamValue(uint32_t id) override;
    // An absent ID gets a linear record first.
    void SetParamValue(uint32_t id, ParameterValue v) override;

    RecordMap& GetRecords() { return fRecords; }
    const RecordMap& GetRecords() const { return fRecords; }

protected:
    ParameterRecord* Find(uint32_t id);
    const ParameterRecord* Find(uint32_t id) const;

    RecordMap fRecords;
};

ZKT_END_NAMESPACE
