// The same chooser parameters choose the same pixels in both engine builds,
// within one level of the colour scale: hard edges agree away from the
// thresholds, soft ramps within what the depth conversion moves.
#include "ChooserDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace depthtest;

Pixels8 Colours() {
    Pixels8 out;
    for (int g = 0; g < 256; ++g)
        out.push_back({255, (unsigned char)g, (unsigned char)g, (unsigned char)g});
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 15)
                out.push_back({(unsigned char)((r + g + b) % 256), (unsigned char)r,
                               (unsigned char)g, (unsigned char)b});
    return out;
}

TEST(ChooserDepths, BothBuildsChooseTheSamePixels) {
    const std::array<unsigned char, 4> grey = {255, 0, 0, 0}, ref = {255, 100, 150, 200};
    // Tolerances: one 8-bit level of the value across the ramp (a 16-bit
    // channel shifted right by 3 holds about 16.06 sixteenths of a level),
    // or a degree of hue. The 8-bit luma and the third of the blue
    // difference are cut to whole levels first, a level more.
    const ChooserCase cases[] = {
        {"luma soft", 1, 100, 200, 20, false, grey, 1024 * 32 / 320 + 1},
        {"luma hard", 1, 100, 200, 0, false, grey, 0},
        {"luma below, hard", 1, 0, 90, 0, false, grey, 0},
        {"red outside", 2, 50, 150, 10, true, grey, 1024 * 16 / 160 + 1},
        {"green hard", 3, 20, 240, 0, false, grey, 0},
        {"blue hard outside", 4, 20, 240, 0, true, grey, 0},
        {"alpha soft", 5, 64, 192, 32, false, grey, 1024 * 16 / 512 + 1},
        {"saturation", 6, 40, 200, 10, false, grey, 2 * 1024 / 40 + 1},
        {"hue", 7, 30, 150, 20, false, grey, 1024 / 20 + 1},
        {"hue outside", 7, 30, 150, 20, true, grey, 1024 / 20 + 1},
        {"lightness", 8, 60, 180, 10, false, grey, 2 * 1024 / 40 + 1},
        {"RGB difference", 9, 0, 60, 10, false, ref, 1024 * 22 / 160 + 1},
        {"HSL difference", 15, 0, 100, 20, false, ref, 1024 * 2 / 80 + 1},
        {"chroma difference", 16, 0, 100, 20, false, ref, 1024 * 2 / 80 + 1},
        {"hue difference", 17, 0, 100, 20, false, ref, 1024 * 2 / 80 + 1},
    };
    const Pixels8 pixels = Colours();
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> b8 = ChooserBlendsIn8Bits(c, pixels);
        const std::vector<int> b16 = ChooserBlendsIn16Bits(c, pixels);
        ASSERT_EQ(b8.size(), b16.size());
        int worst = 0, chosen = 0;
        for (size_t i = 0; i < b8.size(); ++i) {
            // A 16-bit channel shifted to the colour scale lies up to a level
            // above the 8-bit one (and the 8-bit luma is cut to whole levels):
            // within a level of a threshold the two may differ.
            const auto& p = pixels[i];
            double level = -1000;
            switch (c.mode) {
            case 1:
                level = (77.0 * p[1] + 150.0 * p[2] + 29.0 * p[3]) / 256;
                break;
            case 2:
            case 3:
            case 4:
                level = p[size_t(c.mode - 1)];
                break;
            case 5:
                level = p[0];
                break;
            case 8:
                level = (std::max({p[1], p[2], p[3]}) + std::min({p[1], p[2], p[3]})) / 2.0;
                break;
            default:
                break;
            }
            if (std::fabs(level - c.low) < 1 || std::fabs(level - c.high) < 1)
                continue;
            worst = std::max(worst, std::abs(b8[i] - b16[i]));
            chosen += b8[i] == 1024;
            // Fully chosen and unchosen pixels never trade places.
            EXPECT_FALSE((b8[i] == 0 && b16[i] == 1024) || (b8[i] == 1024 && b16[i] == 0)) << i;
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_GT(chosen, 10);
    }
}

} // namespace
