// What the key effects' output modes make of a keyed pixel, on the 8-bit
// scale, for their case tables.
#pragma once

#include "EffectBench.h"

namespace effectbench {

// "Mask Transparent Pixels": opaque, the colour blended toward pure red by
// (255 - alpha) / 2 / 255.
inline Colour RubyMask(Colour c, int alpha) {
    const float k = float(255 - alpha) / 510.0f;
    return Colour{255, uint8_t(c.red + (255 - c.red) * k), uint8_t(c.green * (1 - k)),
                  uint8_t(c.blue * (1 - k))};
}

} // namespace effectbench
