// The wipe's mix back of a partly wiped foreground over the background
// through the blend. Cases are written in 8-bit values; the 16-bit build
// runs them on the converted values and agrees within the depth conversion.
#include "image/RGBMix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace zkt;

namespace {

using CV = decltype(EnginePixelBase::alpha);
using Argb = std::array<int, 4>;

EnginePixelBase Px(const Argb& p) {
    EnginePixelBase out;
    out.alpha = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[0])) : p[0]);
    out.red = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[1])) : p[1]);
    out.green = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[2])) : p[2]);
    out.blue = CV(ZKT_IS_16BIT ? Channel8To16(UInt8(p[3])) : p[3]);
    return out;
}
Argb To8(const EnginePixelBase& p) {
    auto c = [](int v) { return ZKT_IS_16BIT ? int(Channel16To8(UInt16(v))) : v; };
    return {c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
void ExpectNear(const Argb& expect, const EnginePixelBase& got, const char* what) {
    const Argb g = To8(got);
    const int tolerance = ZKT_IS_16BIT ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::abs(expect[k] - g[k]), tolerance)
            << what << " channel " << k << ": " << g[k] << " for " << expect[k];
}

CompositeDataBlock Block(PixelApplyMode a, PixelApplyMode b = ePixelApplyNormal,
                         UInt32 applyMix = 256) {
    CompositeDataBlock d;
    d.fMixApplyMode = a;
    d.fMixToApplyMode = b;
    d.fApplyMix = applyMix;
    return d;
}

Argb WithAlpha(Argb p, int a) {
    p[0] = a;
    return p;
}

EnginePixelBase Mixback(const RGBMix& mix, const Argb& fg, const Argb& bg) {
    EnginePixelBase f = Px(fg);
    mix.CompositePixelMixbackFromAlpha(f, Px(bg));
    return f;
}

const Argb kFg = {0, 200, 100, 50};
const Argb kOpaqueBg = {255, 20, 40, 60};

} // namespace

TEST(RGBMixMixback, NormalModeRunsFromBackgroundToForeground) {
    RGBMix mix(Block(ePixelApplyNormal));
    struct Case {
        int alpha;
        Argb bg, expected;
    };
    const Case cases[] = {
        {0, kOpaqueBg, kOpaqueBg},
        {255, kOpaqueBg, {255, 200, 100, 50}},
        // Normal leaves the blend the opaque foreground; half is the blend.
        {128, kOpaqueBg, {255, 200, 100, 50}},
        {192, kOpaqueBg, {255, 200, 100, 50}},
        // Below half toward the background by (256 - 2a) / 256.
        {64, kOpaqueBg, {255, 110, 70, 55}},
        // A transparent background: the opaque foreground from half on,
        // fading toward transparency below.
        {128, {0, 20, 40, 60}, {255, 200, 100, 50}},
        {200, {0, 20, 40, 60}, {255, 200, 100, 50}},
        {64, {0, 20, 40, 60}, {127, 110, 70, 55}},
    };
    for (const Case& c : cases)
        ExpectNear(c.expected, Mixback(mix, WithAlpha(kFg, c.alpha), c.bg),
                   std::to_string(c.alpha).c_str());
}

TEST(RGBMixMixback, HalfAlphaShowsTheBlendOfTheModes) {
    const EnginePixelBase opaqueFg = Px(WithAlpha(kFg, 255)), bg = Px(kOpaqueBg);
    // One mode.
    {
        RGBMix mix(Block(ePixelApplyMultiply));
        EnginePixelBase blend;
        mix.SingleApplyPixel(blend, opaqueFg, bg, ePixelApplyMultiply, true, 0);
        const Argb b = To8(blend);
        ExpectNear({255, b[1], b[2], b[3]}, Mixback(mix, WithAlpha(kFg, 128), kOpaqueBg),
                   "multiply");
        // A quarter: halfway from the blend to the background.
        const Argb quarter = {255, b[1] + (((20 - b[1]) * 128) >> 8),
                              b[2] + (((40 - b[2]) * 128) >> 8), b[3] + (((60 - b[3]) * 128) >> 8)};
        ExpectNear(quarter, Mixback(mix, WithAlpha(kFg, 64), kOpaqueBg), "multiply quarter");
    }
    // Two modes cross-faded by the mix amount.
    {
        RGBMix mix(Block(ePixelApplyScreen, ePixelApplyMultiply, 64));
        EnginePixelBase first, second;
        mix.SingleApplyPixel(first, opaqueFg, bg, ePixelApplyScreen, true, 0);
        mix.SingleApplyPixel(second, opaqueFg, bg, ePixelApplyMultiply, true, 0);
        const Argb s = To8(first), m = To8(second);
        Argb expected = {255, 0, 0, 0};
        for (int k = 1; k < 4; ++k)
            expected[k] = m[k] + (((s[k] - m[k]) * 64) >> 8);
        ExpectNear(expected, Mixback(mix, WithAlpha(kFg, 128), kOpaqueBg), "two modes");
        ExpectNear({255, 200, 100, 50}, Mixback(mix, WithAlpha(kFg, 255), kOpaqueBg),
                   "two modes full");
        ExpectNear(kOpaqueBg, Mixback(mix, WithAlpha(kFg, 0), kOpaqueBg), "two modes none");
    }
}
