// The lit polygon resampler: how many lights it makes, where it places
// them, and that its draw is the unlit draw passed through the lights.
#include "render/resampling/PolygonLightBlur.h"

#include "render/layers3d/ThreeDSpotLight.h"

#include "TestHost.h"

#include "image/Matrix4.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

constexpr SInt32 kW = 24, kH = 16;

struct Draw {
    TestHost host;
    PixWorld src{kW, kH}, dst{kW, kH};
    Vector2 rect[4] = {Vector2(0, 0), Vector2(kW, 0), Vector2(kW, kH), Vector2(0, kH)};
    Matrix4 camera{nullptr, 0, 0, 0, ShortRect(0, 0, kH, kW), 20, 15, 0, false};
    SpotLightDataBlock spots[3];
    LightApplyDataBlock applies[3];
    FindEdgesDataBlock edges[3];
    DistortionData data;

    explicit Draw(SInt32 lights) {
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                src.LineStart(y)[x] = EnginePixel::White;
        for (SInt32 i = 0; i < 3; ++i) {
            SpotLightDataBlock& s = spots[i];
            s.sourceCol = kW / 2.0f;
            s.sourceRow = kH / 2.0f;
            s.sourceHeight = 10000;
            s.targetCol = kW / 2.0f;
            s.targetRow = kH / 2.0f;
            s.coneAngle = 60;
            s.endKnot = 1;
            s.deferredSetup = 1;
            s.cameraCol = kW / 2.0f;
            s.cameraRow = kH / 2.0f;
            s.cameraHeight = 10000;
            LightApplyDataBlock& a = applies[i];
            a.lightIntensity = 256;
            a.ambient = 100;
            a.applyMix = 256;
            a.color = EnginePixel::Black;
        }
        data.shutterOpenPoly = rect;
        data.sourceRect = rect;
        data.camera = &camera;
        data.lightCount = lights;
        data.spotLightBlocks = spots;
        data.lightApplyBlocks = applies;
        data.findEdgesBlocks = edges;
    }
};

TEST(PolygonLightBlur, LightCount) {
    struct Case {
        SInt32 lights;
        float ambient;
        SInt32 want;
    };
    // No light but a darkening ambient: one light; exactly 100: none.
    for (const Case& c : {Case{0, 50, 1}, Case{0, 100, 0}, Case{2, 100, 2}, Case{3, 20, 3}}) {
        Draw d(c.lights);
        d.applies[0].ambient = c.ambient;
        PolygonLightBlur blur(&d.host, d.dst, nullptr, d.data);
        EXPECT_EQ(c.want, blur.GetLightCount()) << c.lights << " " << c.ambient;
        for (SInt32 i = 0; i < c.want; ++i)
            EXPECT_NE(nullptr, dynamic_cast<ThreeDSpotLight*>(blur.GetLight(i)));
        EXPECT_TRUE(blur.IsLit());
        EXPECT_EQ(c.want > 0, !blur.Is2D());
    }
}

TEST(PolygonLightBlur, PlacesTheTargets) {
    Draw d(2);
    d.spots[0].lightType = 1;
    d.spots[0].targetRow = 5;
    d.spots[0].targetCol = 7;
    d.spots[1].lightType = 0; // no cone: the target is not read
    d.spots[1].targetRow = 5;
    PolygonLightBlur blur(&d.host, d.dst, nullptr, d.data);
    EXPECT_FLOAT_EQ(5, blur.GetPlacedSpot(0).targetRow);
    EXPECT_FLOAT_EQ(7, blur.GetLightPoint(0).x);
    EXPECT_FLOAT_EQ(5, blur.GetLightPoint(0).y);
    EXPECT_FLOAT_EQ(0, blur.GetLightPoint(0).z);
    EXPECT_FLOAT_EQ(0, blur.GetPlacedSpot(1).targetRow);
    EXPECT_FLOAT_EQ(0, blur.GetLightPoint(1).y);
}

TEST(PolygonLightBlur, DrawsThroughTheLights) {
    // A black light at full intensity straight above: the lit layer is
    // black where the plain draw is white; a white light leaves it white.
    for (const bool black : {true, false}) {
        Draw d(1);
        d.applies[0].color = black ? EnginePixel::Black : EnginePixel::White;
        PolygonLightBlur blur(&d.host, d.dst, nullptr, d.data);
        ASSERT_EQ(1, blur.GetLightCount());
        blur.Render(d.src);
        for (SInt32 y = 1; y < kH - 1; ++y)
            for (SInt32 x = 1; x < kW - 1; ++x) {
                const EnginePixel p = d.dst.LineStart(y)[x];
                if (black)
                    EXPECT_LE(UInt32(p.red), UInt32(kEngineChannelMax) / 100) << x << " " << y;
                else
                    EXPECT_EQ(UInt32(kEngineChannelMax), UInt32(p.red)) << x << " " << y;
                EXPECT_EQ(UInt32(kEngineChannelMax), UInt32(p.alpha)) << x << " " << y;
            }
    }
}

} // namespace
