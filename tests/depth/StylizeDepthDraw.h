// The stylize renderers run by one engine build over an 8-bit picture, the
// results on the 16-bit scale (0..0x8000) for comparing the builds.
#pragma once

#include "DepthDraw.h"

namespace depthtest {

enum class Stylize { kMisalignment, kChromaKey, kPoster, kSoftPoster, kRoughGlow };

// input holds width * height pixels (alpha, red, green, blue, 8 bits) by rows.
Pixels StylizeIn8Bits(Stylize which, const Pixels& input, int width, int height);
Pixels StylizeIn16Bits(Stylize which, const Pixels& input, int width, int height);

} // namespace depthtest
