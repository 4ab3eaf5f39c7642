// A pixel chooser's blends over one line of 8-bit pixels, made by one engine
// build (the 16-bit build widens the pixels exactly).
#pragma once

#include <array>
#include <vector>

namespace depthtest {

struct ChooserCase {
    const char* name;
    long mode;
    float low, high, softness;
    bool invert;
    std::array<unsigned char, 4> colour; // reference colour: alpha, red, green, blue
    int tolerance;                       // largest difference of the two builds' blends
};

using Pixels8 = std::vector<std::array<unsigned char, 4>>; // alpha, red, green, blue

std::vector<int> ChooserBlendsIn8Bits(const ChooserCase& c, const Pixels8& pixels);
std::vector<int> ChooserBlendsIn16Bits(const ChooserCase& c, const Pixels8& pixels);

} // namespace depthtest
