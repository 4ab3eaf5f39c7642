#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/ZSpaceResampleTask.h"
#include "render/resampling/PolygonMatrix.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zkt;

namespace {

constexpr SInt32 kWidth = 10, kHeight = 8;

// A scene of 2D layers over a 10 x 8 destination, each a 5 x 4 source laid
// on the destination rectangle given.
struct FlatScene {
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{kWidth, kHeight};
    PixWorld source{5, 4};
    std::unique_ptr<MultiPlane> scene;

    FlatScene() { scene = std::make_unique<MultiPlane>(&host, &dest, key); }

    MultiPlaneLayerData Data(float left, float top, float right, float bottom) {
        MultiPlaneLayerData data;
        data.fOpacity = 256;
        const Vector2 corners[4] = {Vector2(left, top), Vector2(right, top), Vector2(right, bottom),
                                    Vector2(left, bottom)};
        data.shutterOpenPoly.SetCornersFromPoly(corners);
        const Vector2 source[4] = {Vector2(0, 0), Vector2(5, 0), Vector2(5, 4), Vector2(0, 4)};
        std::copy(source, source + 4, data.sourceRect);
        data.camera = Matrix4(&host, 0, 30, 0, ShortRect(0, 0, kHeight, kWidth), 5, 4, 0, false);
        return data;
    }
    MultiPlaneLayer* Add(float left, float top, float right, float bottom) {
        MultiPlaneLayerData data = Data(left, top, right, bottom);
        return scene->AddFlatLayer(source, data, nullptr, false);
    }
    // What the scene does before its bands: every layer readied. The layer
    // array comes with the snapshots.
    void Prepare() {
        if (scene->GetLayer(0) == nullptr)
            scene->SetMotionBlur(1);
        for (SInt32 i = 0; i < scene->GetLayerCount(); ++i) {
            ZSpaceLayer* layer = scene->GetLayer(i);
            layer->FindCoincidentLayers();
            layer->InitLights();
            layer->PrepareSnapShot();
        }
    }
};

TEST(MultiPlaneLayer, FlatLayerCoverageAndCornerRows) {
    FlatScene s;
    MultiPlaneLayer* layer = s.Add(2, 1.5f, 7, 5.5f);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(1, s.scene->GetLayerCount());
    s.Prepare();
    ASSERT_TRUE(layer->fRectangleMapperFlag);
    EXPECT_EQ(ShortRect(1, 2, 6, 7), layer->GetBounds());
    // Lines 1 .. 6 both included; columns [2, 7).
    for (SInt32 y = 0; y < kHeight; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(y >= 1 && y <= 6, layer->fLineUsed[y] != 0);
        if (layer->fLineUsed[y] != 0) {
            EXPECT_EQ(2, layer->GetLineStart(y));
            EXPECT_EQ(7, layer->GetLineEnd(y));
        }
    }
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    ZSpaceResampleLayerBuffer& buffer = task.GetLayerBuffer(0);
    layer->ResampleLine(3, task);
    for (SInt32 x = 0; x <= kWidth; ++x) {
        SCOPED_TRACE(x);
        // Pixel column 7 (the end) is outside, corner 7 (the last) is written.
        EXPECT_EQ(x >= 2 && x < 7 ? 1 : 0, buffer.nextCoverage[x]);
        EXPECT_EQ(x >= 2 && x <= 7 ? layer : nullptr, corners.nextFrontLayer[x]);
    }
    // Above the layer, and on its bounds' bottom row: nothing.
    corners.RotateLines();
    for (SInt32 y : {0, 6}) {
        layer->ResampleLine(y, task);
        for (SInt32 x = 0; x <= kWidth; ++x) {
            EXPECT_EQ(0, buffer.nextCoverage[x]) << y << " " << x;
            EXPECT_EQ(nullptr, corners.nextFrontLayer[x]) << y << " " << x;
        }
    }
}

TEST(MultiPlaneLayer, LayersNarrowerThanAPixelAreNotDrawn) {
    for (const auto& r : {FloatRect(2, 1, 2.5f, 6), FloatRect(2, 1, 8, 1.75f)}) {
        FlatScene s;
        MultiPlaneLayer* layer = s.Add(r.left, r.top, r.right, r.bottom);
        s.Prepare();
        for (SInt32 y = 0; y < kHeight; ++y)
            EXPECT_EQ(0, layer->fLineUsed[y]) << r.left << " " << y;
    }
}

TEST(MultiPlaneLayer, TheEarlierOfTwoLayersInOnePlaneKeepsTheCorner) {
    FlatScene s;
    MultiPlaneLayer* first = s.Add(1, 1, 6, 6);
    MultiPlaneLayer* second = s.Add(3, 1, 8, 6);
    s.Prepare();
    EXPECT_FALSE(first->fCoincidentWithEarlier);
    EXPECT_TRUE(second->fCoincidentWithEarlier);
    EXPECT_TRUE(s.scene->GetCoincidentShapeFlag());
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    first->ResampleLine(2, task);
    second->ResampleLine(2, task);
    const ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    for (SInt32 x = 0; x <= kWidth; ++x) {
        const ZSpaceLayer* expected = x >= 1 && x <= 6   ? first
                                      : x <= 8 && x >= 3 ? second
                                                         : nullptr;
        EXPECT_EQ(expected, corners.nextFrontLayer[x]) << x;
    }
    // Of two layers at one depth that are not marked coincident, the one
    // recorded first keeps the corner as well.
    second->fCoincidentWithEarlier = false;
    EXPECT_FALSE(second->TakesCorner(first, first->fDepth, second->fDepth));
    EXPECT_TRUE(second->TakesCorner(first, first->fDepth + 1, second->fDepth));
    EXPECT_TRUE(second->TakesCorner(nullptr, 0, second->fDepth));
}

TEST(MultiPlaneLayer, MotionByCornersOrLights) {
    struct Case {
        const char* name;
        float shift;
        SInt32 lights;
        bool motion;
    };
    for (const Case& c :
         {Case{"still", 0, 0, false}, Case{"moved", 0.5f, 0, true}, Case{"lit", 0, 1, true}}) {
        FlatScene s;
        s.Add(1, 1, 6, 6);
        s.scene->SetMotionBlur(1);
        for (SInt32 i = 0; i < s.scene->GetNumSnapShots(); ++i) {
            MultiPlaneLayerData data = s.Data(1 + i * c.shift, 1, 6 + i * c.shift, 6);
            data.lightCount = c.lights;
            s.scene->SetFlatLayerSnapshot(data, 0, i);
        }
        EXPECT_EQ(c.motion, s.scene->GetLayer(0)->HasMotion()) << c.name;
    }
}

TEST(MultiPlaneLayer, AddingALayerWithoutLightShadowsClearsTheCallersFlags) {
    FlatScene s;
    s.key.fValues[2130] = ParameterValue(0u);
    s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
    MultiPlaneLayerData data = s.Data(1, 1, 6, 6);
    for (LightApplyDataBlock& a : data.lightApply)
        a.flag = 1;
    EXPECT_NE(nullptr, s.scene->AddFlatLayer(s.source, data, nullptr, false));
    for (const LightApplyDataBlock& a : data.lightApply)
        EXPECT_EQ(0, a.flag);
    // A layer added after the layer array exists is found in it.
    s.scene->SetMotionBlur(1);
    MultiPlaneLayer* second = s.scene->AddFlatLayer(s.source, data, nullptr, false);
    EXPECT_EQ(second, s.scene->GetLayer(1));
}

TEST(MultiPlaneLayer, BandBuffersRotate) {
    FlatScene s;
    MultiPlaneLayer* layer = s.Add(1, 1, 6, 6);
    s.Prepare();
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    ZSpaceResampleLayerBuffer& b = task.GetLayerBuffer(0);
    // A 2D layer's corner points all lie at its depth.
    for (SInt32 x = 0; x <= kWidth; ++x) {
        EXPECT_EQ(layer->fDepth, b.cornerPoints[3 * x + 2]);
        EXPECT_EQ(layer->fDepth, b.nextCornerPoints[3 * x + 2]);
    }
    EXPECT_EQ(b.cornerPoints, b.lightingPoints);
    b.nextCoverage[4] = 1;
    b.SetNextLightSpan(2, 5);
    ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    corners.nextFrontLayer[3] = layer;
    task.GetCornerBuffer().RotateLines();
    b.RotateLines();
    EXPECT_EQ(1, b.coverage[4]);
    EXPECT_EQ(2, b.lightFirst);
    EXPECT_EQ(5, b.lightEnd);
    EXPECT_EQ(layer, corners.frontLayer[3]);
    EXPECT_EQ(nullptr, corners.nextFrontLayer[3]);
}

TEST(MultiPlaneLayer, ABandProducesItsRowsAndItsLastCornerRow) {
    FlatScene s;
    s.Add(1, 1, 6, 6);
    s.Prepare();
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    task.SetLines(0, 3);
    task.PrepareFirstLightLimits();
    task.Process();
    EXPECT_FALSE(task.WasCancelled());
    // After the band the current row is corner row 4, inside the layer.
    const ZSpaceResampleLayerBuffer& b = task.GetLayerBuffer(0);
    for (SInt32 x = 0; x <= kWidth; ++x)
        EXPECT_EQ(x >= 1 && x < 6 ? 1 : 0, b.coverage[x]) << x;
    // A cancel seen at line 0 ends the band at once.
    std::atomic<bool> cancel{true};
    task.SetCancelFlag(&cancel);
    task.Process();
    EXPECT_TRUE(task.WasCancelled());
}

TEST(PolygonMatrix, ZeroDenominatorMapsFarAwayAndSaturates) {
    PolygonMatrix m; // every coefficient 0
    float h = 0, v = 0;
    m.MapPoint(3.0f, 4.0f, h, v);
    EXPECT_EQ(8388608.0f, h);
    EXPECT_EQ(8388608.0f, v);
    const Fixed24Point p = m.MapCorner(3, 4);
    EXPECT_EQ(2147483647, p.v);
    EXPECT_EQ(2147483647, p.h);
}

} // namespace
