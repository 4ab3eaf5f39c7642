#include "PixelGrids.h"
#include "image/FlatLight.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

TEST(FlatLight, SwitchesAndAmbientScaling) {
    const Pix32 white(255, 255, 255, 255);
    struct Case {
        float ambient, diffuse, specular;
        bool lit;
        Argb after; // (kFull, 200, 100, 0) lit at any position
    };
    const int c200 = 200, c100 = 100;
    const Case cases[] = {
        {100, 0, 0, false, {kFull, c200, c100, 0}},
        // 50 % is 128: channels times 128 >> 8.
        {50, 0, 0, true, {kFull, 100, 50, 0}},
        // 150 % is 384, capped at full.
        {150, 0, 0, true, {kFull, std::min(kFull, 300), 150, 0}},
        // Diffuse without a surface plane leaves the pixel.
        {100, 40, 0, true, {kFull, c200, c100, 0}},
    };
    for (const Case& c : cases) {
        FlatLight light(nullptr);
        light.SetUpAmounts(c.ambient, c.diffuse, c.specular, 10, white);
        EXPECT_EQ(c.lit, light.AnySwitchSet()) << c.ambient;
        EnginePixel p(Channel(kFull), 200, 100, 0);
        light.LightPixel(&p, 3.0f, 4.0f);
        EXPECT_EQ(c.after, Channels(p)) << c.ambient;
        EnginePixel q(Channel(kFull), 200, 100, 0);
        light.LightPixel(&q, 3.0f, 1.0f, 4.0f, 1.0f);
        EXPECT_EQ(c.after, Channels(q)) << c.ambient;
        const FlatLight copy(light);
        EXPECT_EQ(c.lit, copy.AnySwitchSet());
    }
}

} // namespace
