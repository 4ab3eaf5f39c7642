// Small helpers the procedural bump surfaces share.
#pragma once

#include "ZktConfig.h"
#include "foundation/ArrayUtilities.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"

#include <cstdint>
#include <initializer_list>

ZKT_BEGIN_NAMESPACE

// The noise coordinate's step per cell: span / (cells / periods), with an
// integer division. A map too small for its periods steps 0, not by
// a division by zero.
inline float NoiseStep(float span, int cells, int periods) {
    if (periods < 1)
        return 0.0f;
    const int perPeriod = cells / periods;
    return perPeriod < 1 ? 0.0f : span / float(perPeriod);
}

// A value read below its declared minimum (a key frame that bypassed the
// dictionary), or NaN, is held at the minimum.
inline float AtLeast(float v, float minimum) {
    return v >= minimum ? v : minimum;
}

// The values of ids, each with the instance's group, appended to key.
inline void StreamParams(BaseKeyFrame& keyFrame, RenderKey& key, int instance,
                         std::initializer_list<uint32_t> ids) {
    const uint32_t group = uint32_t(instance) << 12;
    for (uint32_t id : ids)
        key << keyFrame.GetParamValue(id | group);
}

ZKT_END_NAMESPACE
