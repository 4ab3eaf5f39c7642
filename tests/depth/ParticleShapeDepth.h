// One particle drawn by one engine build through its shape, from 8-bit
// inputs, the frame widened to the 16-bit scale for comparing the builds.
#pragma once

#include "DepthDraw.h"

#include <array>

namespace depthtest {

struct ParticleShapeCase {
    int shape;  // a particle shape, or -1 for an 8 x 4 custom frame
    bool mixed; // through a normal-mode mixer
    float size; // of the frame's width
    float x, y; // the particle; its one trail point lies 9 left and 4 up
    float character;
    std::array<unsigned char, 4> colour, background; // alpha, red, green, blue
};

Pixels ParticleShapeIn8Bits(const ParticleShapeCase& c);
Pixels ParticleShapeIn16Bits(const ParticleShapeCase& c);

} // namespace depthtest
