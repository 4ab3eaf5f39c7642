// A keyframe that answers what the test put in, and 0 for every other ID.
#pragma once

#include "params/BaseKeyFrame.h"

#include <map>

class StoredKeyFrame : public zkt::BaseKeyFrame {
public:
    std::map<uint32_t, zkt::ParameterValue> fValues;
    int fReads = 0;
    zkt::ParameterValue GetParamValue(uint32_t id) override {
        ++fReads;
        auto it = fValues.find(id);
        return it == fValues.end() ? zkt::ParameterValue(0u) : it->second;
    }
    void SetParamValue(uint32_t id, zkt::ParameterValue v) override { fValues[id] = v; }
};
