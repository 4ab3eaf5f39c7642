// A text message drawn by one engine build, its pixels on the 16-bit
// scale (0..0x8000) for comparing the builds.
#pragma once

#include <array>
#include <vector>

namespace depthtest {

using Pixels = std::vector<std::array<int, 4>>; // alpha, red, green, blue by rows

struct Message {
    int width, height;
    const char* text;
    float size;
    short styleFlags;
    unsigned char placement;
    std::array<unsigned char, 4> colour;     // alpha, red, green, blue (8 bits)
    std::array<unsigned char, 4> background; // the same
};

// 8-bit pixels widened exactly (Channel8To16).
Pixels DrawIn8Bits(const Message& message);
Pixels DrawIn16Bits(const Message& message);

// A drop shadow of a soft-edged layer, moved by whole pixels, finished with
// the layer over it (composite) or drawn alone into an image (image path).
struct Shadow {
    float down, right; // pixels
    float opacity;     // per cent
    float blurRadius;  // 80 x this in map pixels, 64 x in the image path
    float gamma;
    bool composite;
};
Pixels ShadowIn8Bits(const Shadow& shadow);
Pixels ShadowIn16Bits(const Shadow& shadow);
// A 16-bit channel as the 8-bit build stores it.
int To8Bits(int channel16);

} // namespace depthtest
