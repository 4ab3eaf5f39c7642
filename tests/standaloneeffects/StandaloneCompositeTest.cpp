// The standalone effects' compositing popup: its apply-mode items are menu
// positions, so the last one ("50 50 Mix") lays the light over the source
// as an even mix.
#include "StandaloneComposite.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zkt;

namespace {

// Under, Over and None come before the apply-mode menu.
constexpr SInt32 kMenuStart = 3;

TEST(StandaloneComposite, FiftyFiftyMixIsTheMeanOfOpaquePixels) {
    const SInt32 full = kEngineChannelMax;
    auto px = [](SInt32 r, SInt32 g, SInt32 b) {
        return EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(r), EngineChannel(g),
                           EngineChannel(b));
    };
    PixWorld source(2, 1), light(2, 1);
    source.Fill(px(full / 5, full / 2, full));
    light.Fill(px(full, full / 10, 0));
    CompositeLight(source, light, kMenuStart + eCompositeApply5050Mix);
    const EnginePixel& p = *light.PixelPtr(0, 0);
    const SInt32 tolerance = full / 255;
    EXPECT_EQ(full, SInt32(p.alpha));
    EXPECT_LE(std::abs(SInt32(p.red) - (full / 5 + full) / 2), tolerance);
    EXPECT_LE(std::abs(SInt32(p.green) - (full / 2 + full / 10) / 2), tolerance);
    EXPECT_LE(std::abs(SInt32(p.blue) - full / 2), tolerance);
}

} // namespace
