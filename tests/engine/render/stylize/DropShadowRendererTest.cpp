// The drop shadow of a layer: the room it needs, its displacement at a
// scale, its density into a compositor's map and the finished shadow with
// the layer over it.
#include "render/stylize/DropShadowRenderer.h"

#include "MapGrids.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/BaseShapeRenderer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/filters/SpreadBlur.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace zkt {
inline namespace ZKT_BPC_NAMESPACE {
struct DropShadowRendererProbe {
    static SInt32 OffsetWithBlur(SInt32 offset, float shift, SInt32 blur) {
        return DropShadowRenderer::OffsetWithBlur(offset, shift, blur);
    }
};
} // namespace ZKT_BPC_NAMESPACE
} // namespace zkt

namespace {

class ShapeProbe : public BaseShapeRenderer {
public:
    using BaseShapeRenderer::BaseShapeRenderer;
    using BaseShapeRenderer::GetShadowOffset;
    using BaseShapeRenderer::SetShadowOffset;
};

class ShadowProbe : public DropShadowRenderer {
public:
    using DropShadowRenderer::DropShadowRenderer;
    using DropShadowRenderer::GetShadowOffset;
    using DropShadowRenderer::SetShadowOffset;
};

// A shadow falling right by 10 pixels of the full-size frame.
StoredKeyFrame Shadow(float softness, float angle = 0.0f, float distance = 10.0f) {
    StoredKeyFrame key;
    key.fValues = {{1, 100.0f},    {3, 100.0f}, {14, 100.0f},
                   {15, distance}, {16, angle}, {17, Pix32(255, 255, 0, 0)},
                   {23, softness}};
    return key;
}

} // namespace

TEST(DropShadowRenderer, OffsetWithBlur) {
    const struct {
        SInt32 offset;
        float shift;
        SInt32 blur, expected;
    } cases[] = {{3, 2.0f, 5, 8}, {0, 2.0f, 5, 3}, {0, -2.5f, 2, 0}, {0, 0.0f, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DropShadowRendererProbe::OffsetWithBlur(c.offset, c.shift, c.blur))
            << c.offset << " " << c.shift << " " << c.blur;
}

TEST(DropShadowRenderer, MarginsOfTheDisplacementAndThePyramidBlurs) {
    // Softness 100 at scale 1: R = 1, R80 = 80; quality 5 blurs by 108,
    // quality 6 by 152. The shadow falls right by 10.
    const struct {
        float softness;
        int quality;
        bool fields;
        float aspectY; // 960: pixels twice as high as wide
        LongRect margins;
    } cases[] = {
        {0, 5, false, 480, {0, 0, 0, 10}},
        {0, 6, false, 480, {0, 0, 0, 10}},
        {100, 5, false, 480, {108, 98, 108, 118}},
        {100, 6, false, 480, {152, 142, 152, 162}},
        {100, 5, true, 480, {54, 98, 54, 118}},   // fields halve the vertical blur
        {100, 5, false, 960, {108, 44, 108, 64}}, // the horizontal blur over the aspect
        // Without softness the spread blur has no extent at any quality.
        {0, 0, false, 480, {0, 0, 0, 10}},
        {0, 2, false, 480, {0, 0, 0, 10}},
        {0, 4, false, 480, {0, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        TestHost host;
        host.fFieldRendering = c.fields;
        host.fAspectY = c.aspectY;
        StoredKeyFrame key = Shadow(c.softness);
        PixWorld dest(20, 10);
        DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, nullptr, 1.0f,
                             BlurQuality(c.quality), 1.0f);
        LongRect m{-1, -1, -1, -1};
        r.ComputeAvoidClippingOffsets(m, 0.0f);
        EXPECT_EQ(c.margins.top, m.top) << c.softness << " q" << c.quality;
        EXPECT_EQ(c.margins.left, m.left) << c.softness << " q" << c.quality;
        EXPECT_EQ(c.margins.bottom, m.bottom) << c.softness << " q" << c.quality;
        EXPECT_EQ(c.margins.right, m.right) << c.softness << " q" << c.quality;
    }
}

TEST(DropShadowRenderer, MarginsOfTheSpreadBlurAddItsExtentTwiceSideways) {
    TestHost host;
    StoredKeyFrame key = Shadow(50.0f, 180.0f, 4.0f); // left by 4, R80 = 40
    PixWorld dest(30, 20);
    DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, nullptr, 1.0f, eGaussianHigh, 1.0f);
    LongRect m;
    r.ComputeAvoidClippingOffsets(m, 0.0f);
    const PixWorld work(30 + 4, 20 + 1); // grown by the displacement
    SInt32 eh = 0, ev = 0;
    SpreadBlur extents(&host, work, work, 40.0f, 40.0f, 14, false, 0.0f, eh, ev);
    ASSERT_GT(eh, 4);
    EXPECT_EQ(4 + eh + eh, m.left);
    EXPECT_EQ(eh - 4 + eh, m.right);
    // sin of the float pi is just below 0: a pixel of room above.
    EXPECT_EQ(1 + ev, m.top);
    EXPECT_EQ(ev - 1, m.bottom);
}

TEST(DropShadowRenderer, DisplacementUsesTheScale) {
    TestHost host;
    host.fAspectX = 720.0f;
    host.fAspectY = 540.0f;
    PixWorld frame(360, 243);
    host.SetDestination(frame); // a half-size render
    StoredKeyFrame key = Shadow(0.0f, 30.0f, 10.0f);
    PixWorld dest(16, 16);
    // The default scale is the base renderer's: the same displacement.
    ShapeProbe base(&host, key, Matrix4(&host), dest);
    ShadowProbe byDefault(&host, key, Matrix4(&host), dest, 256, nullptr, -1.0f, ePyramid, 1.0f);
    EXPECT_EQ(0.5f, byDefault.GetScale());
    base.SetShadowOffset();
    byDefault.SetShadowOffset();
    EXPECT_EQ(base.GetShadowOffset().x, byDefault.GetShadowOffset().x);
    EXPECT_EQ(base.GetShadowOffset().y, byDefault.GetShadowOffset().y);
    // A scale of its own: cos 30 x 10 x 3, sin 30 x 10 x 3.
    ShadowProbe scaled(&host, key, Matrix4(&host), dest, 256, nullptr, 3.0f, ePyramid, 1.0f);
    scaled.SetShadowOffset();
    EXPECT_NEAR(25.980762f, scaled.GetShadowOffset().x, 1e-4);
    EXPECT_NEAR(15.0f, scaled.GetShadowOffset().y, 1e-4);
    host.fFieldRendering = true;
    scaled.SetShadowOffset();
    EXPECT_NEAR(7.5f, scaled.GetShadowOffset().y, 1e-4);
}

TEST(DropShadowRenderer, DensityIntoTheCompositorsMap) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Shadow(0.0f, 0.0f, 3.0f);
    PixWorld source(4, 3);
    FillWorld(source, Pixel({kFull, 0, 0, 0}));
    Put(source, 1, 1, Pixel({0, 0, 0, 0}));
    PixWorld dest(10, 6);
    const LongPoint at{1, 2};
    DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, &at, 1.0f, ePyramid, 1.0f);
    ProcessMapCompositor map(6, 10, false);
    map.Set(9);
    r.Render(source, &map, nullptr);
    // The source, placed at (1, 2), falls right by 3.
    maptest::MapGrid expected(6, std::vector<int>(10, 0));
    for (int y = 2; y < 5; ++y)
        for (int x = 4; x < 8; ++x)
            expected[y][x] = 1024;
    expected[3][5] = 0;
    EXPECT_EQ(expected, maptest::Values(map));
    // A density map takes the alpha's place.
    ProcessMap density(3, 4, kProcessMapChannel);
    density.Set(300);
    r.Render(source, &map, &density);
    for (int y = 2; y < 5; ++y)
        for (int x = 4; x < 8; ++x)
            expected[y][x] = 300;
    EXPECT_EQ(expected, maptest::Values(map));
}

TEST(DropShadowRenderer, FinishedShadowUnderTheLayer) {
    TestHost host;
    host.fQuality = 0;
    StoredKeyFrame key = Shadow(0.0f, 0.0f, 2.0f);
    key.fValues[14] = 50.0f; // half the alpha scale
    PixWorld source(6, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            Put(source, y, x, Pixel({kFull, 0, kFull, 0}));
    PixWorld dest(6, 4);
    DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, nullptr, 1.0f, ePyramid, 1.0f);
    r.Render(source, nullptr, nullptr);
    EXPECT_EQ(Argb({kFull, 0, kFull, 0}), At(dest, 1, 1)); // the layer
    const Argb shadow = At(dest, 1, 3);                    // red at half alpha
    EXPECT_NEAR(kFull / 2, shadow[0], kFull / 100 + 1);
    EXPECT_EQ(kFull, shadow[1]);
    EXPECT_EQ(0, At(dest, 3, 5)[0]);
}

TEST(DropShadowRenderer, BandsMatchTheSerialRun) {
    PixWorld source(90, 60);
    for (int y = 10; y < 50; ++y)
        for (int x = 20; x < 70; ++x)
            Put(source, y, x, Pixel({kFull, kFull, 0, kFull}));
    for (int quality : {2, 5}) {
        auto run = [&](bool serial) {
            ScopedProcessorCount pin(serial ? 1 : 4);
            TestHost host;
            gLensFlareTestParms[0] = serial ? 1 : 0;
            StoredKeyFrame key = Shadow(60.0f, 40.0f, 8.0f);
            PixWorld dest(90, 60);
            DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, nullptr, 1.0f,
                                 BlurQuality(quality), 1.0f);
            r.Render(source, nullptr, nullptr);
            gLensFlareTestParms[0] = 0;
            std::vector<Argb> out;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 90; ++x)
                    out.push_back(At(dest, y, x));
            return out;
        };
        const std::vector<Argb> serial = run(true);
        EXPECT_EQ(serial, run(false)) << quality;
        EXPECT_NE(serial[0], serial[59 * 90 + 89]) << quality; // a soft shadow was drawn
    }
}
