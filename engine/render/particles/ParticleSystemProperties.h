// Settings that hold for a whole particle system, filled by the effect and
// read by the colour picking of each particle's birth.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

struct ParticleSystemProperties {
    // Scales of the random brightness change of each colour key: positive
    // changes move red, green and blue toward full scale, negative toward 0.
    float startBrightnessVariance = 0;
    float midBrightnessVariance = 0;
    float endBrightnessVariance = 0;
    // One random brightness value serves all three keys.
    bool sameBrightnessVariation = false;
};

ZKT_END_NAMESPACE
