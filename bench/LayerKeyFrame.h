// A layer's key frame for the layer renderer's benchmarks: the rest matrix
// holds its placement; it moves right by fShift plus fSpeed pixels per
// unit of the clip's time.
#pragma once

#include "image/Matrix4.h"
#include "params/BaseKeyFrame.h"

#include <map>

namespace benchlayers {

class LayerKeyFrame : public zkt::BaseKeyFrame {
public:
    std::map<uint32_t, zkt::ParameterValue> fValues;
    zkt::Matrix4 fRest;
    float fSpeed = 0.0f;
    float fShift = 0.0f;
    float fTime = 0.0f;
    zkt::ParameterValue GetParamValue(uint32_t id) override {
        const auto it = fValues.find(id);
        return it == fValues.end() ? zkt::ParameterValue(0u) : it->second;
    }
    void SetParamValue(uint32_t id, zkt::ParameterValue v) override { fValues[id] = v; }
    void ResetParameters(float t) override { fTime = t; }
    void UpdateMatrix(zkt::Matrix4* m) override {
        const zkt::Vector2 centring = m->GetCenterOffset();
        *m = fRest;
        float move[4][4] = {
            {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {fShift + fSpeed * fTime, 0, 0, 1}};
        m->CancatenateMatrixToWorld(move);
        m->SetCenterOffset(centring);
    }
};

} // namespace benchlayers
