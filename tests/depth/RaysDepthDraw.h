// A ray burst drawn by one engine build, its pixels on the 16-bit scale.
#pragma once

#include "DepthDraw.h"

namespace depthtest {

struct RaysScene {
    float count;
    unsigned shape;
    bool glow;
    bool matteOnly;
    unsigned gradient;
    bool angularSplits;
};

// 96 x 72 frame, drawn on transparent.
Pixels RaysIn8Bits(const RaysScene& scene);
Pixels RaysIn16Bits(const RaysScene& scene);

} // namespace depthtest
