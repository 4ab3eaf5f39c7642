/*
 * Runs a table of particle colour cases through both engine builds on one small layer and requires
 * each channel to agree within 3 steps of the 8-bit scale. The cases vary the colour uses, the
 * midpoint, the variance and its linking, the custom keys and the particle's place. Both builds
 * return their colours in the same order, so they are compared index by index.
 */
#include "ParticleColourDepth.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace depthtest;

// Alpha and green change by row, red and blue by column. The last pixel (x 11, y 8) is {95, 220,
// 200, 35}, so no value wraps in its byte.
ColourLayer Layer() {
    ColourLayer layer{12, 9, {}};
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            layer.pixels.push_back(
                {static_cast<unsigned char>(255 - 20 * y), static_cast<unsigned char>(20 * x),
                 static_cast<unsigned char>(25 * y), static_cast<unsigned char>(200 - 15 * x)});
    return layer;
}

TEST(ParticleColourDepth, SixteenBitsAgreeWithEightBits) {
    const ParticleColourCase cases[] = {
        {0, 0, 0, true, 0.0f, true, {255, 10, 20, 30}, {200, 40, 50, 60}, {128, 70, 80, 90}, -3, 2},
        {3, 6, 4, true, 0.4f, false, {255, 10, 20, 30}, {200, 40, 50, 60}, {128, 70, 80, 90}, 0, 0},
        {1, 5, 2, true, -0.6f, false, {180, 10, 20, 30}, {255, 40, 50, 60}, {0, 70, 80, 90}, 4, -1},
        {5, 6, 5, false, 0.3f, true, {255, 200, 100, 0}, {77, 1, 2, 3}, {30, 0, 100, 200}, 0, 0},
        {5, 5, 5, true, -0.2f, false, {255, 200, 100, 0}, {200, 1, 2, 3}, {0, 0, 100, 200}, 0, 0},
        {7, 5, 5, true, 0.5f, true, {255, 0, 0, 0}, {128, 0, 0, 0}, {200, 0, 0, 0}, 0, 0},
        {8, 5, 5, false, -0.5f, true, {100, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
    };
    const ColourLayer layer = Layer();
    for (const auto& c : cases) {
        const Colours eight = ParticleColoursIn8Bits(c, layer);
        const Colours sixteen = ParticleColoursIn16Bits(c, layer);
        // One index reads both vectors below, so unequal sizes must end the test here.
        ASSERT_EQ(eight.size(), sixteen.size());
        for (size_t i = 0; i < eight.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_LE(std::abs(eight[i][k] - sixteen[i][k]), 3)
                    << "uses " << c.startUse << c.midUse << c.endUse << " colour " << i
                    << " channel " << k << ": " << eight[i][k] << " / " << sixteen[i][k];
    }
}

} // namespace
