// The road of a glow without its blur: the light screened onto the source,
// mixed back toward the source through a channel map, and composited over
// the output; checked against the same steps in double precision.
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixWorld.h"
#include "render/filters/PixMapApply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr double kFull = 32768.0;
#else
constexpr double kFull = 255.0;
#endif

constexpr SInt32 kW = 37, kH = 11;

double Level(unsigned seed, int x, int y, int c) {
    unsigned v =
        seed ^ (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(c) * 83492791u);
    v = v * 1103515245u + 12345u;
    return double((v >> 8) % 256u) / 255.0;
}

EngineChannel Store(double unit) {
    return EngineChannel(std::lround(unit * kFull));
}

void Fill(PixWorld& w, unsigned seed, bool opaque) {
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            EnginePixel& p = w.LineStart(y)[x];
            p = EnginePixel(opaque ? Store(1.0) : Store(Level(seed, x, y, 0)),
                            Store(Level(seed, x, y, 1)), Store(Level(seed, x, y, 2)),
                            Store(Level(seed, x, y, 3)));
        }
}

double Unit(EngineChannel c) {
    return double(c) / kFull;
}

TEST(GlowRoad, ScreenMixBackAndCompositeFollowTheModel) {
    PixWorld source(kW, kH), light(kW, kH), mask(kW, kH), output(kW, kH);
    Fill(source, 1, true);
    Fill(light, 2, true);
    Fill(mask, 3, false);
    Fill(output, 4, true);
    PixWorld original(kW, kH);
    Fill(original, 2, true);

    // Screen at full opacity and mix: the light becomes source screen light.
    PixMapApply apply(source, light, ePixelApplyScreen, kBlendWeightFull, kBlendWeightFull);
    ASSERT_TRUE(apply.Apply(false));

    // The mask's alpha says how much of the glow stays.
    ChannelProcessMap map(kH, kW, false, true);
    map.MakeChannelMap(mask, kMapChannelAlpha);
    map.MixPixMaps(source, light, 0);

    CompositePixMaps(light, output, nullptr, 256.0f, true);

    // Each step rounds once in the engine; three steps of half a level.
    const double tolerance = 2.0 / 255.0;
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const EnginePixel& s = source.LineStart(y)[x];
            const EnginePixel& l = original.LineStart(y)[x];
            const double m = Unit(mask.LineStart(y)[x].alpha);
            const EnginePixel& out = output.LineStart(y)[x];
            const EngineChannel sc[3] = {s.red, s.green, s.blue};
            const EngineChannel lc[3] = {l.red, l.green, l.blue};
            const EngineChannel oc[3] = {out.red, out.green, out.blue};
            for (int c = 0; c < 3; ++c) {
                const double a = Unit(sc[c]), b = Unit(lc[c]);
                const double screened = a + b - a * b;
                const double expected = a + (screened - a) * m;
                EXPECT_NEAR(Unit(oc[c]), expected, tolerance) << x << "," << y << " channel " << c;
            }
            EXPECT_EQ(out.alpha, EngineChannel(kFull));
        }
}

} // namespace
