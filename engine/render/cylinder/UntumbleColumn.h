// One map column of an untumbled cylinder: the surface point its rays meet
// (the same on every line) and the source column it shows.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct UntumbleColumn {
    SInt32 x = 0; // 24.8, negative left of the axis
    float xFloat = 0;
    SInt32 z = 0; // 24.8 depth
    float zFloat = 0;
    SInt32 angle = 0;   // 16.16 radians, before the far-half correction
    SInt32 sourceH = 0; // 24.8
};

ZKT_END_NAMESPACE
