// Base of the engine's renderers: the host, and the effect's keyframe that
// every parameter is read from. A renderer lives for one render call and
// owns neither the keyframe nor the images it is given.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"
#include "params/BaseKeyFrame.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class BaseRenderer : public HostDependent {
public:
    BaseRenderer(Host* host, BaseKeyFrame& keyframe) : HostDependent(host), fKeyFrame(keyframe) {}
    BaseRenderer(const BaseRenderer& other) = default;
    // A renderer keeps the host and keyframe it was made with.
    void operator=(const BaseRenderer&) const {}
    ~BaseRenderer() override = default;

    BaseKeyFrame& GetKeyFrame() const { return fKeyFrame; }
    float GetParam(uint32_t id) const { return fKeyFrame.GetParamValue(id).GetFloat(); }
    // The value's four bytes as an integer: choices, check boxes, counts.
    uint32_t GetOption(uint32_t id) const { return fKeyFrame.GetParamValue(id).GetUInt32(); }
    // In the build's pixel type, converted from the stored 8-bit colour.
    EnginePixel GetParamColor(uint32_t id) const { return fKeyFrame.GetParamValue(id).GetColor(); }
    Pix32 GetParamPix32(uint32_t id) const { return fKeyFrame.GetParamValue(id).GetPix32(); }

private:
    BaseKeyFrame& fKeyFrame;
};

ZKT_END_NAMESPACE
