// The lit polygon resampler: how many lights it makes, where it places
// them, and that its draw is the unlit draw passed through the lights.
#include "render/resampling/PolygonLightBlur.h"
#include "render/resampling/ResampleProcess.h"

#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/ThreeDSpotLight.h"

#include "foundation/LException.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include "image/Matrix4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
        // A lit rectangle still takes the 2D road.
        EXPECT_TRUE(blur.Is2D());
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

// The layer drawn in perspective whatever its shape.
class PerspectiveLightBlur : public PolygonLightBlur {
public:
    using PolygonLightBlur::PolygonLightBlur;
    void DrawInPerspective() { SetIs2D(false); }
    void LimitLights(bool* used, SInt32* start, SInt32* end) { InitLightLimits(used, start, end); }
};

// A patterned layer moved by whole pixels onto a larger destination, under
// a spot whose cone edge crosses it.
struct Spotlit {
    static constexpr SInt32 kDW = 36, kDH = 26;
    TestHost host;
    PixWorld src{kW, kH};
    Vector2 rect[4] = {Vector2(0, 0), Vector2(kW, 0), Vector2(kW, kH), Vector2(0, kH)};
    Vector2 poly[4];
    Matrix4 camera{nullptr, 0, 0, 0, ShortRect(0, 0, kDH, kDW), 20, 15, 0, false};
    SpotLightDataBlock spots[3];
    LightApplyDataBlock applies[3];
    FindEdgesDataBlock edges[3];
    DistortionData data;

    Spotlit(SInt32 dh, SInt32 dv) {
        constexpr SInt32 step = kEngineChannelMax / 255 * 4;
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                src.LineStart(y)[x] =
                    EnginePixel(kEngineChannelMax, step * (x + 2), step * (y + 3), step * 20);
        for (SInt32 i = 0; i < 4; ++i)
            poly[i] = Vector2(rect[i].x + float(dh), rect[i].y + float(dv));
        SpotLightDataBlock& s = spots[0];
        s.lightType = 1;
        s.sourceCol = 4;
        s.sourceRow = 4;
        s.sourceHeight = 20;
        s.targetCol = 8;
        s.targetRow = 6;
        s.coneAngle = 40;
        s.endKnot = 1;
        s.deferredSetup = 1;
        s.layerFlag = 1;
        s.cameraCol = kW / 2.0f;
        s.cameraRow = kH / 2.0f;
        s.cameraHeight = 10000;
        LightApplyDataBlock& a = applies[0];
        a.lightIntensity = 256;
        a.ambient = 30;
        a.applyMix = 256;
        a.color = EnginePixel::White;
        data.shutterOpenPoly = poly;
        data.sourceRect = rect;
        data.camera = &camera;
        data.lightCount = 1;
        data.spotLightBlocks = spots;
        data.lightApplyBlocks = applies;
        data.findEdgesBlocks = edges;
    }

    std::vector<EnginePixel> Render(bool perspective, int cpus) {
        ScopedProcessorCount pin(cpus);
        PixWorld dst(kDW, kDH);
        PerspectiveLightBlur blur(&host, dst, nullptr, data);
        if (perspective)
            blur.DrawInPerspective();
        EXPECT_EQ(!perspective, blur.Is2D());
        blur.Render(src);
        std::vector<EnginePixel> out;
        for (SInt32 y = 0; y < kDH; ++y)
            out.insert(out.end(), dst.LineStart(y), dst.LineStart(y) + kDW);
        return out;
    }
};

bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

TEST(PolygonLightBlur, TheTwoDimensionalRoadLightsAsThePerspectiveOne) {
    // A whole-pixel move samples each source pixel alone on both roads, and
    // at high quality both light the pixels' corners: the lit pictures are
    // the same, and lit (neither the unlit draw nor one level everywhere).
    // Draft quality lights pixel centres on the 2D road and the truncated
    // centres in perspective; each draws in bands as on one processor.
    for (const RenderQuality quality : {RenderQuality(2), RenderQuality(1)}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        Spotlit d(5, 4);
        d.host.fQuality = quality;
        const std::vector<EnginePixel> flat = d.Render(false, 1);
        const std::vector<EnginePixel> deep = d.Render(true, 1);
        if (quality == 2) {
            EXPECT_TRUE(Same(flat, deep));
        }
        EXPECT_TRUE(Same(flat, d.Render(false, 4)));
        EXPECT_TRUE(Same(deep, d.Render(true, 4)));
        d.data.lightCount = 0;
        d.applies[0].ambient = 100;
        const std::vector<EnginePixel> unlit = d.Render(false, 1);
        SInt32 changed = 0, brighter = 0;
        for (size_t i = 0; i < flat.size(); ++i) {
            EXPECT_EQ(UInt32(unlit[i].alpha), UInt32(flat[i].alpha)) << i;
            changed += flat[i].red != unlit[i].red;
            brighter += flat[i].red > unlit[i].red;
        }
        EXPECT_GT(changed, kW * kH / 2);
        EXPECT_GT(brighter, 0);
    }
}

std::vector<EnginePixel> Pixels(const PixWorld& w) {
    std::vector<EnginePixel> out;
    for (SInt32 y = 0; y < w.Height(); ++y)
        out.insert(out.end(), w.LineStart(y), w.LineStart(y) + w.Width());
    return out;
}

TEST(PolygonLightBlur, AMotionBlurredLayerIsLitByItsLightingSnapshot) {
    // A trapezoid moving over four snapshots, summed through the lit
    // matrices (the nearest ones at draft quality): a black light at full
    // intensity leaves the smear its alpha and no colour, a white one
    // leaves its opaque part unchanged, and bands draw as one processor.
    const Vector2 trapezoid[4] = {Vector2(2, 1), Vector2(18, 2), Vector2(19, 14), Vector2(1, 13)};
    QuadriLateral snapshots[4];
    for (SInt32 i = 0; i < 4; ++i) {
        Vector2 moved[4];
        for (SInt32 k = 0; k < 4; ++k)
            moved[k] = Vector2(trapezoid[k].x + float(i), trapezoid[k].y);
        snapshots[i].SetCornersFromPoly(moved);
    }
    for (const RenderQuality quality : {RenderQuality(2), RenderQuality(1)})
        for (const bool black : {true, false}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", black " << black);
            Draw d(1);
            d.host.fQuality = quality;
            d.applies[0].color = black ? EnginePixel::Black : EnginePixel::White;
            d.data.shutterOpenPoly = snapshots[0].corners;
            d.data.snapshotPolygons = snapshots;
            d.data.motionBlur = true;
            d.data.numSnapShots = 4;
            d.data.binarySplit = 2;
            std::vector<EnginePixel> lit[2];
            for (const int cpus : {1, 4}) {
                ScopedProcessorCount pin(cpus);
                PixWorld dst(kW, kH);
                PolygonLightBlur blur(&d.host, dst, nullptr, d.data);
                ASSERT_FALSE(blur.Is2D());
                blur.Render(d.src);
                lit[cpus == 4] = Pixels(dst);
            }
            EXPECT_TRUE(Same(lit[0], lit[1]));
            PixWorld plain(kW, kH);
            d.data.lightCount = 0;
            PolygonBlur(&d.host, plain, nullptr, d.data, true, false).Render(d.src);
            const std::vector<EnginePixel> unlit = Pixels(plain);
            SInt32 smeared = 0;
            for (size_t i = 0; i < unlit.size(); ++i) {
                EXPECT_EQ(UInt32(unlit[i].alpha), UInt32(lit[0][i].alpha)) << i;
                smeared += unlit[i].alpha > 0 && unlit[i].alpha < kEngineChannelMax;
                if (black && unlit[i].alpha > 0) {
                    EXPECT_LE(UInt32(lit[0][i].red), UInt32(kEngineChannelMax) / 100) << i;
                }
            }
            EXPECT_GT(smeared, kH);
            // The light colours the faint edges too; where the smear is
            // whole a white light leaves it as it is.
            for (size_t i = 0; i < unlit.size() && !black; ++i)
                if (unlit[i].alpha == kEngineChannelMax) {
                    EXPECT_EQ(0, std::memcmp(&unlit[i], &lit[0][i], sizeof(unlit[i]))) << i;
                }
        }
}

TEST(PolygonLightBlur, ACompositorLayerWaitsForItsLights) {
    // A flat layer of the scene takes its light count, polygon and camera
    // from its record and makes no lights until the scene asks.
    TestHost host;
    PixWorld dst(kW, kH);
    MultiPlaneLayerData layer;
    const Vector2 rect[4] = {Vector2(0, 0), Vector2(kW, 0), Vector2(kW, kH), Vector2(0, kH)};
    layer.shutterOpenPoly.SetCornersFromPoly(rect);
    std::copy(rect, rect + 4, layer.sourceRect);
    layer.camera = Matrix4(nullptr, 0, 0, 0, ShortRect(0, 0, kH, kW), 20, 15, 0, false);
    layer.lightCount = 2;
    PolygonLightBlur blur(&host, dst, nullptr, &layer);
    EXPECT_TRUE(blur.IsLit());
    EXPECT_EQ(2, blur.GetLightCount());
    EXPECT_EQ(nullptr, blur.GetLight(0));
    ASSERT_NE(nullptr, blur.GetShutterOpenPolyMatrix());
    const SInt32 ids[2] = {4, 7};
    blur.InitLights(layer.spotLights, layer.lightApply, layer.findEdges, ids);
    for (SInt32 i = 0; i < 2; ++i)
        EXPECT_NE(nullptr, dynamic_cast<ThreeDSpotLight*>(blur.GetLight(i)));
    EXPECT_EQ(nullptr, blur.GetLight(2));
    // No record: nothing to draw, and a clear error.
    PolygonLightBlur none(&host, dst, nullptr, static_cast<MultiPlaneLayerData*>(nullptr));
    EXPECT_THROW(none.Render(dst), LException);
}

TEST(PolygonLightBlur, AMapLineIsComputedOverTheLitRangeToo) {
    // The process computes columns 10 .. 12 of every map line while the
    // lights may reach the whole width (as the union of motion-blur
    // snapshots lets them): a line the cone crosses gets its corners over
    // the cone's columns as well; a line no light reaches keeps to 10 .. 12.
    Spotlit d(5, 4);
    PixWorld dst(Spotlit::kDW, Spotlit::kDH);
    PerspectiveLightBlur blur(&d.host, dst, nullptr, d.data);
    blur.DrawInPerspective();
    ResampleProcess process(blur, d.src, nullptr);
    std::vector<char> all(size_t(Spotlit::kDH) + 1, 1);
    std::vector<SInt32> zero(all.size(), 0), full(all.size(), Spotlit::kDW);
    for (SInt32 i = 0; i < Spotlit::kDH; ++i) {
        process.LineUsedArray()[i] = true;
        process.LineStartArray()[i] = 10;
        process.LineEndArray()[i] = 12;
    }
    bool* used = reinterpret_cast<bool*>(all.data());
    blur.LimitLights(used, zero.data(), full.data());
    PolygonMatrix& matrix = *blur.GetShutterOpenPolyMatrix();
    matrix.SetMapLineBounds(&process, process.GetMap(0));
    process.SetLineMatrix(&matrix);
    ResampleTask task;
    task.SetUp(&process);
    const Fixed24Point marker{-7, -7};
    const auto* light = dynamic_cast<ThreeDSpotLight*>(blur.GetLight(0));
    ASSERT_NE(nullptr, light);
    // The cone crosses line 12 beyond both ends of 10 .. 12 and misses line
    // 22, below the layer's lit part.
    for (const SInt32 line : {12, 22}) {
        std::vector<Fixed24Point> points(size_t(Spotlit::kDW) + 1, marker);
        // The band of that one line, which lights its own lines.
        task.ResampleLines(line, line);
        matrix.ComputeMapLine(line, &task, process.GetMap(0), points.data(), true);
        SInt32 first = 10, last = 12;
        if (line == 12) {
            ASSERT_TRUE(light->LineLit(line));
            EXPECT_LT(light->LineLeft(line), 10);
            EXPECT_GT(light->LineRight(line), 13);
            first = light->LineLeft(line);
            last = light->LineRight(line);
        } else {
            EXPECT_FALSE(light->LineLit(line));
        }
        for (SInt32 x = 0; x <= Spotlit::kDW; ++x) {
            const Fixed24Point want = x >= first && x <= last ? matrix.MapCorner(line, x) : marker;
            EXPECT_EQ(want.v, points[size_t(x)].v) << line << " " << x;
            EXPECT_EQ(want.h, points[size_t(x)].h) << line << " " << x;
        }
    }
}

} // namespace
