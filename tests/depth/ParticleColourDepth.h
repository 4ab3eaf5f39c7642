// A newly born particle's colour keys and its colour over life, worked out
// by one engine build from 8-bit inputs, on the 8-bit scale for comparing
// the builds.
#pragma once

#include <array>
#include <vector>

namespace depthtest {

struct ParticleColourCase {
    int startUse, midUse, endUse;
    bool useMidpoint;
    float variance;
    bool linked;
    std::array<unsigned char, 4> start, mid, end; // custom keys: alpha, red, green, blue
    float x, y;                                   // the particle's place
};

// The layer: width x height pixels by rows, alpha, red, green, blue.
struct ColourLayer {
    int width, height;
    std::vector<std::array<unsigned char, 4>> pixels;
};

// The three keys after the birth, then the colour at ages 0 to 10 of a life
// of 10 frames, each as 8-bit channels.
using Colours = std::vector<std::array<int, 4>>;
Colours ParticleColoursIn8Bits(const ParticleColourCase& c, const ColourLayer& layer);
Colours ParticleColoursIn16Bits(const ParticleColourCase& c, const ColourLayer& layer);

} // namespace depthtest
