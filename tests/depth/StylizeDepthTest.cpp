// The stylize renderers in both engine builds: one picture and one set of
// parameters give the same result within the depth conversion.
#include "StylizeDepthDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace depthtest;

// Channels as 8-bit amounts: alpha, and the colours weighted by it.
std::array<double, 4> Amounts(const std::array<int, 4>& p) {
    const double a = p[0] / 32768.0;
    return {255 * a, 255 * a * p[1] / 32768.0, 255 * a * p[2] / 32768.0, 255 * a * p[3] / 32768.0};
}

Pixels Picture(int w, int h) {
    Pixels p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back({std::min(255, 120 + 4 * x), (x * 9 + y * 2) % 256, (y * 7 + 30) % 256,
                         (x * 3 + y * 5 + 60) % 256});
    return p;
}

TEST(StylizeDepths, TheSixteenBitResultMatchesTheEightBitOne) {
    const int w = 48, h = 36;
    const Pixels in = Picture(w, h);
    struct Case {
        Stylize which;
        const char* name;
        double tolerance;
    } cases[] = {
        // Four corners, each truncated, and the intensity step.
        {Stylize::kMisalignment, "misalignment", 6.0},
        {Stylize::kChromaKey, "chroma key", 3.0},
        {Stylize::kPoster, "poster", 2.0},
        // The trilinear mix and two moves toward the source.
        {Stylize::kSoftPoster, "soft poster", 3.0},
        // Blurs, overdrive, luma opacity and the screen apply each round.
        {Stylize::kRoughGlow, "rough glow", 6.0},
    };
    for (const Case& c : cases) {
        const Pixels p8 = StylizeIn8Bits(c.which, in, w, h);
        const Pixels p16 = StylizeIn16Bits(c.which, in, w, h);
        ASSERT_EQ(p8.size(), p16.size());
        double worst = 0;
        int changed = 0;
        for (size_t i = 0; i < p8.size(); ++i) {
            const auto a8 = Amounts(p8[i]), a16 = Amounts(p16[i]);
            changed += p8[i] != p8[0];
            for (int ch = 0; ch < 4; ++ch)
                worst = std::max(worst, std::fabs(a8[ch] - a16[ch]));
        }
        EXPECT_GT(changed, 100) << c.name;
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

} // namespace
