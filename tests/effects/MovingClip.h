// A small clip for the time effects' cases: 4x2 opaque frames whose colours
// run with the frame, and a second layer of colours of its own, so that the
// frame a render shows can be read off its pixels.
#pragma once

#include "EffectBench.h"

#include <cstdint>

namespace movingclip {

// Red and blue run with the frame, green across the frame.
inline effectbench::Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return effectbench::Colour{255, uint8_t(4 * frame), uint8_t(30 * x + 7 * y),
                               uint8_t(255 - 4 * frame)};
}

// The second layer's colours.
inline effectbench::Colour LayerColour(int32_t x, int32_t, int32_t frame) {
    return effectbench::Colour{255, uint8_t(200 - 3 * frame), uint8_t(100 + 20 * x),
                               uint8_t(10 * frame)};
}

// The input layer from frame 0 on.
inline effectbench::InputFrame Moving() {
    effectbench::InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    return in;
}

} // namespace movingclip
