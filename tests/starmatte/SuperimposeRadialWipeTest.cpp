// The Star Matte's radial matte on an image's alpha: a hard outer edge, a
// solid inner disc, an inner blend wider than its radius, fields, and the
// screen of two bytes it raises the alpha with.
#include "SpikedRadialWipeRenderer.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace zkt;

constexpr SInt32 kW = 14, kH = 10;
const Vector2 kCentre(4.0f, 6.0f); // row 4, column 6

// The pixel's squared distance from the centre, averaged over its edges
// (rows taken twice as far apart in fields).
float Distance(SInt32 x, SInt32 y, bool fields = false) {
    auto sq = [](float v) { return v * v; };
    const float f = fields ? 2.0f : 1.0f;
    return (sq(float(x) - 6) + sq(float(x + 1) - 6) + sq(f * (float(y) - 4)) +
            sq(f * (float(y + 1) - 4))) /
           2;
}

PixWorld Filled(UInt8 alpha) {
    PixWorld world(kW, kH);
    world.Fill(EnginePixel(Pix32(alpha, 10, 20, 30)));
    return world;
}

TEST(SuperimposeRadialWipe, OutsideBlendZeroCutsAtTheOutsideRadius) {
    for (bool fields : {false, true}) {
        TestHost host;
        host.fFieldRendering = fields;
        PixWorld world = Filled(255);
        const float r2 = 9.0f;
        SuperimposeRadialWipe(&host, world, -1.0f, 0.0f, r2, r2, 0.0f, kCentre).Render();
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) {
                const EnginePixel& p = world.LineStart(y)[x];
                EXPECT_EQ(Distance(x, y, fields) > r2 ? 0 : 255, int(p.alpha))
                    << x << "," << y << " fields " << fields;
                EXPECT_EQ(20, int(p.green));
            }
    }
}

TEST(SuperimposeRadialWipe, InsideBlendZeroFillsTheDisc) {
    TestHost host;
    PixWorld world = Filled(0);
    const float r2 = 12.0f;
    SuperimposeRadialWipe(&host, world, r2, r2, 1e6f, 1e6f, 0.0f, kCentre).Render();
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            EXPECT_EQ(Distance(x, y) < r2 ? 255 : 0, int(world.LineStart(y)[x].alpha))
                << x << "," << y;
}

// An inside blend beyond the inside radius leaves no solid core: the weight
// is (end - d) / (end - start) in 1/256 steps, with a negative start.
TEST(SuperimposeRadialWipe, AWideInsideBlendHasNoSolidCore) {
    TestHost host;
    PixWorld world = Filled(0);
    const float start = -16.0f, end = 4.0f;
    SuperimposeRadialWipe(&host, world, start, end, 1e6f, 1e6f, 0.0f, kCentre).Render();
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const float d = Distance(x, y);
            const double want = d < end ? std::min(255.0, 256.0 * (end - d) / (end - start)) : 0.0;
            EXPECT_NEAR(want, world.LineStart(y)[x].alpha, 1.0) << x << "," << y;
            EXPECT_LT(int(world.LineStart(y)[x].alpha), 255);
        }
}

TEST(SuperimposeRadialWipe, ScreenByteAndSelectors) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) {
            const double screen = 255.0 - (255.0 - a) * (255.0 - b) / 255.0;
            ASSERT_LE(std::fabs(ScreenByte(a, b) - screen), 1.0) << a << " " << b;
        }
    EXPECT_EQ(255, ScreenByte(255, 0));
    EXPECT_EQ(0, ScreenByte(0, 0));
    // "Off|Thickness|Angle|Focus Intensity|Focus" onto the burst's list.
    const int selectors[] = {0, 2, 3, 13, 15, 15, 16};
    for (long choice = 0; choice < 7; ++choice)
        EXPECT_EQ(selectors[choice], DestinationToSelector(choice)) << choice;
}

} // namespace
