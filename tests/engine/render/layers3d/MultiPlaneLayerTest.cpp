/*
 * Exercises a scene of flat layers at several levels: single-line coverage, corner ownership,
 * whole rendered images, and hard and soft shadows between layers. A fixture owns host, key
 * values, destination, source and scene; layers are added to the scene, which is then either
 * prepared, so that a test can drive a resample task by hand, or processed into the destination.
 * The shadow fixtures build on the flat one by changing key values and making the scene again, so
 * layers have to be added after the last rebuild. Layer and shadow objects are looked up from the
 * scene by index, in the order in which they were added. Expected values are worked out with
 * integer arithmetic in the tests, so many comparisons are exact.
 */
#include "foundation/LException.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/PlaneShadowCaster.h"
#include "render/layers3d/ResampleMixedPoint.h"
#include "render/layers3d/SoftShadowCaster.h"
#include "render/layers3d/SphereShadowCaster.h"
#include "image/AlphaMap.h"
#include "render/layers3d/ZSpaceResampleTask.h"
#include "render/resampling/PolygonLightBlur.h"
#include "render/resampling/PolygonMatrix.h"
#include "render/layers3d/RectangleMapper.h"

#include "PrepareScene.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Kept small so that each pixel and corner can be checked in a loop. A row of 10 pixels has 11
// corners, hence the loops that run to x <= kWidth.
constexpr SInt32 kWidth = 10, kHeight = 8;

// Depends on the channel depth of the build, so expected colours are written as fractions of it
// and tolerances scale with it.
constexpr SInt32 kMax = kEngineChannelMax;

// Takes wide integers so that expressions such as kMax / 2 can be passed without a cast at each
// call. The order is alpha, red, green, blue, and each value has to fit the channel type because
// the cast does not clamp.
EnginePixel Colour(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    using C = decltype(EnginePixel::alpha);
    return EnginePixel(C(a), C(r), C(g), C(b));
}

// The coordinates serve only as labels in the failure message; the caller picks the pixel. A
// tolerance of 0 demands an exact match in all four channels.
void ExpectPixel(const EnginePixel& expected, const EnginePixel& got, SInt32 tolerance,
                 const char* what, SInt32 x, SInt32 y) {
    EXPECT_NEAR(expected.alpha, got.alpha, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(expected.red, got.red, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(expected.green, got.green, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(expected.blue, got.blue, tolerance) << what << " at " << x << "," << y;
}

// A scene of 2D layers over a 10 x 8 destination, each a 5 x 4 source laid
// on the destination rectangle given.
struct FlatScene {
    // The scene is built on the addresses of host and dest, so it is declared last and therefore
    // destroyed first. Assigning a new PixWorld to dest keeps the address but changes the size,
    // which is why tests that do so build a new scene afterwards.
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{kWidth, kHeight};
    PixWorld source{5, 4};
    std::unique_ptr<MultiPlane> scene;

    // Builds from the key as it is at this moment. A test that needs other key values sets them
    // and then replaces the scene, which also drops the layers added so far.
    FlatScene() { scene = std::make_unique<MultiPlane>(&host, &dest, key); }

    // Describes a fully opaque layer without adding it, so that tests can alter fields or use it
    // as a motion snapshot.
    MultiPlaneLayerData Data(float left, float top, float right, float bottom) {
        MultiPlaneLayerData data;
        // Opacity runs from 0 to 256, not 255, so that a multiplication followed by a shift of 8
        // leaves a full layer unchanged.
        data.fOpacity = 256;
        const Vector2 corners[4] = {Vector2(left, top), Vector2(right, top), Vector2(right, bottom),
                                    Vector2(left, bottom)};
        // Corners go round from the top left: top right, bottom right, bottom left. The source
        // corners below follow the same order, and corner i of one is matched with corner i of the
        // other.
        data.shutterOpenPoly.SetCornersFromPoly(corners);
        const Vector2 source[4] = {Vector2(0, 0), Vector2(5, 0), Vector2(5, 4), Vector2(0, 4)};
        std::copy(source, source + 4, data.sourceRect);
        // ShortRect takes top, left, bottom, right, so the height comes before the width here,
        // unlike in the PixWorld constructors.
        data.camera = Matrix4(&host, 0, 30, 0, ShortRect(0, 0, kHeight, kWidth), 5, 4, 0, false);
        return data;
    }
    // The push goes into the camera matrix and sets the depth: layers with equal push share a
    // depth, and one pushed by 20 lies behind one pushed by 0. Without a source of its own the
    // layer shows the fixture's 5 x 4 source.
    MultiPlaneLayer* Add(float left, float top, float right, float bottom, SInt32 opacity = 256,
                         float push = 0, const PixWorld* from = nullptr) {
        MultiPlaneLayerData data = Data(left, top, right, bottom);
        data.fOpacity = opacity;
        data.fTransparency = 1;
        data.camera = Matrix4(&host, 0, 30, 0, ShortRect(0, 0, kHeight, kWidth), 5, 4, push, false);
        return scene->AddFlatLayer(from != nullptr ? *from : source, data, nullptr, false);
    }
    // For tests that inspect layers or drive a task themselves. Tests that want the finished image
    // call Process directly.
    void Prepare() { scenetest::PrepareScene(*scene); }
};

TEST(MultiPlaneLayer, FlatLayerCoverageAndCornerRows) {
    FlatScene s;
    // The fractional top and bottom show how rows are rounded outward: 1.5 becomes row 1 and 5.5
    // becomes row 6, while the whole-numbered sides stay at 2 and 7.
    MultiPlaneLayer* layer = s.Add(2, 1.5f, 7, 5.5f);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(1, s.scene->GetLayerCount());
    s.Prepare();
    ASSERT_TRUE(layer->fRectangleMapperFlag);
    // Top, left, bottom, right: rows 1 to 6 and columns 2 to 7.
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
    // One rectangle is half a pixel thin in one direction, the other three quarters of a pixel in
    // the other direction. Their remaining sides are five and six pixels long, so one thin side is
    // enough to drop a layer.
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
    // The corners of the first layer run from 1 to 6 and those of the second from 3 to 8, both
    // ends included, so they compete for corners 3 to 6.
    MultiPlaneLayer* first = s.Add(1, 1, 6, 6);
    MultiPlaneLayer* second = s.Add(3, 1, 8, 6);
    s.Prepare();
    // Only the later layer of a coplanar pair carries the mark; the scene's own flag then tells
    // that such a pair exists.
    EXPECT_FALSE(first->fCoincidentWithEarlier);
    EXPECT_TRUE(second->fCoincidentWithEarlier);
    EXPECT_TRUE(s.scene->GetCoincidentShapeFlag());
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    first->ResampleLine(2, task);
    second->ResampleLine(2, task);
    const ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    for (SInt32 x = 0; x <= kWidth; ++x) {
        // The first layer is tested first, which gives it the shared corners 3 to 6 and leaves the
        // second only 7 and 8. Corners 0, 9 and 10 belong to neither.
        const ZSpaceLayer* expected = x >= 1 && x <= 6   ? first
                                      : x <= 8 && x >= 3 ? second
                                                         : nullptr;
        EXPECT_EQ(expected, corners.nextFrontLayer[x]) << x;
    }
    // Of two layers at one depth that are not marked coincident, the one
    // recorded first keeps the corner as well.
    second->fCoincidentWithEarlier = false;
    // The arguments are the layer now holding the corner, its depth, and the depth of the
    // candidate. At equal depth the holder stays; one unit further away it loses the corner, and
    // an empty corner is taken whatever depth is passed with it.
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
    // The "lit" case keeps its corners still in each snapshot, so only the light count can make it
    // report motion.
    for (const Case& c :
         {Case{"still", 0, 0, false}, Case{"moved", 0.5f, 0, true}, Case{"lit", 0, 1, true}}) {
        FlatScene s;
        s.Add(1, 1, 6, 6);
        // Has to come before the snapshots are written, as the number of snapshots is read from
        // the scene afterwards.
        s.scene->SetMotionBlur(1);
        for (SInt32 i = 0; i < s.scene->GetNumSnapShots(); ++i) {
            // Snapshot 0 repeats the corners given to Add and later ones move right by the shift:
            // with 0.5 the left edge goes 1, 1.5, 2 and so on.
            MultiPlaneLayerData data = s.Data(1 + i * c.shift, 1, 6 + i * c.shift, 6);
            data.lightCount = c.lights;
            s.scene->SetFlatLayerSnapshot(data, 0, i);
        }
        EXPECT_EQ(c.motion, s.scene->GetLayer(0)->HasMotion()) << c.name;
    }
}

TEST(MultiPlaneLayer, AddingALayerWithoutLightShadowsClearsTheCallersFlags) {
    FlatScene s;
    // Set before the scene is made again, since the scene built by the fixture's constructor came
    // from the unchanged key.
    s.key.fValues[2130] = ParameterValue(0u);
    s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
    MultiPlaneLayerData data = s.Data(1, 1, 6, 6);
    // Starts the flags at 1 so that the zeros found afterwards can only come from AddFlatLayer,
    // which writes into the caller's data.
    for (LightApplyDataBlock& a : data.lightApply)
        a.flag = 1;
    EXPECT_NE(nullptr, s.scene->AddFlatLayer(s.source, data, nullptr, false));
    for (const LightApplyDataBlock& a : data.lightApply)
        EXPECT_EQ(0, a.flag);
    // A layer added after the layer array exists is found in it.
    s.scene->SetMotionBlur(1);
    MultiPlaneLayer* second = s.scene->AddFlatLayer(s.source, data, nullptr, false);
    // Index 1 follows the order of adding, also for a layer that arrives after SetMotionBlur.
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
        // Corner points are stored as three values for each corner, so the depth of corner x is at
        // 3 * x + 2.
        EXPECT_EQ(layer->fDepth, b.cornerPoints[3 * x + 2]);
        EXPECT_EQ(layer->fDepth, b.nextCornerPoints[3 * x + 2]);
    }
    // Compares the pointers, not the values: this layer's lighting points are the same array as
    // its corner points, so a write to one changes the other.
    EXPECT_EQ(b.cornerPoints, b.lightingPoints);
    b.nextCoverage[4] = 1;
    // The span is stored as first and end and must move to the current line together with the
    // coverage.
    b.SetNextLightSpan(2, 5);
    ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    corners.nextFrontLayer[3] = layer;
    // The corner buffer and each layer buffer rotate separately. Rotating only one of them would
    // pair the corners of one line with the coverage of another.
    task.GetCornerBuffer().RotateLines();
    b.RotateLines();
    EXPECT_EQ(1, b.coverage[4]);
    EXPECT_EQ(2, b.lightFirst);
    EXPECT_EQ(5, b.lightEnd);
    EXPECT_EQ(layer, corners.frontLayer[3]);
    // Rotating also empties the next front layers. Otherwise a layer of an earlier line would
    // compete for corners in the new one.
    EXPECT_EQ(nullptr, corners.nextFrontLayer[3]);
}

TEST(MultiPlaneLayer, ABandProducesItsRowsAndItsLastCornerRow) {
    FlatScene s;
    s.Add(1, 1, 6, 6);
    s.Prepare();
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    // Both ends are included, so this band makes rows 0 to 3. Row 3 needs the corners below it as
    // well, which is why one further corner row is resampled.
    task.SetLines(0, 3);
    // Called after the lines are set and before the band is processed, because it prepares the
    // light limits of the band's first line.
    task.PrepareFirstLightLimits();
    task.Process();
    // After the band the current row is corner row 4, inside the layer.
    const ZSpaceResampleLayerBuffer& b = task.GetLayerBuffer(0);
    for (SInt32 x = 0; x <= kWidth; ++x)
        EXPECT_EQ(x >= 1 && x < 6 ? 1 : 0, b.coverage[x]) << x;
}

TEST(ZSpaceBands, ACancelEndsTheBandAfterItsLastCompleteLine) {
    // One processor keeps the lines in order within a single band, so the progress questions
    // arrive at known lines.
    ScopedProcessorCount count(1);
    FlatScene s;
    s.dest = PixWorld(kWidth, 70);
    s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
    const EnginePixel marker = Colour(kMax, 1, 2, 3);
    // The marker's red of 1 differs from the white source, so a line that was not reached can be
    // told from one that was drawn.
    s.dest.Fill(marker);
    s.source.Fill(Colour(kMax, kMax, kMax, kMax));
    s.Add(0, 0, kWidth, 70);
    // Asked at lines 0, 32 and 64: the second answer cancels.
    s.host.fProgressAnswers = {false, true};
    s.scene->Process();
    EXPECT_EQ(kMax, s.dest.LineStart(31)[4].red);
    EXPECT_EQ(marker.red, s.dest.LineStart(32)[4].red);
    EXPECT_EQ(marker.red, s.dest.LineStart(69)[4].red);
}

TEST(ZSpaceBands, AnOpaqueLayerReplacesWhatItCoversAndNothingElse) {
    FlatScene s;
    // Each channel gets a different fraction of the maximum, so that swapped channels show up as a
    // mismatch.
    const EnginePixel marker = Colour(kMax, kMax / 7, kMax / 3, kMax / 5);
    const EnginePixel colour = Colour(kMax, kMax / 2, kMax / 4, kMax / 8);
    s.dest.Fill(marker);
    s.source.Fill(colour);
    // Five columns by four rows on whole pixel edges match the 5 x 4 source one to one. No pixel
    // is partly covered, and the tolerance can be 0.
    s.Add(2, 1, 7, 5);
    s.scene->Process();
    for (SInt32 y = 0; y < kHeight; ++y)
        for (SInt32 x = 0; x < kWidth; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 5;
            ExpectPixel(inside ? colour : marker, s.dest.LineStart(y)[x], 0, "opaque", x, y);
        }
}

TEST(ZSpaceBands, OpacityAndThePlainOverRule) {
    const EnginePixel front = Colour(kMax, kMax, 0, kMax / 2);
    const EnginePixel back = Colour(kMax, 0, kMax, kMax / 4);
    // Alone, opacity 128 halves alpha.
    {
        FlatScene s;
        s.dest.Fill(EnginePixel::Transparent);
        s.source.Fill(front);
        s.Add(1, 1, 6, 5, 128);
        s.scene->Process();
        // Opacity scales alpha and leaves the colour channels alone, so the stored colour is not
        // multiplied by alpha. With a kMax of 255 the alpha is 255 x 128 >> 8 = 127.
        const EnginePixel half = Colour((kMax * 128) >> 8, front.red, front.green, front.blue);
        ExpectPixel(half, s.dest.LineStart(2)[3], 0, "half", 3, 2);
    }
    // In front of an opaque layer: the back one, then the front one over
    // it. Two depths from two matrices; which is nearer comes from them.
    FlatScene s;
    s.dest.Fill(EnginePixel::Transparent);
    PixWorld backSource(5, 4), frontSource(5, 4);
    backSource.Fill(back);
    frontSource.Fill(front);
    // The back layer is added first, but it is the push of 20 that places it behind. The depths
    // are compared below before the image relies on them.
    MultiPlaneLayer* b = s.Add(1, 1, 6, 5, 256, 20, &backSource);
    MultiPlaneLayer* f = s.Add(1, 1, 6, 5, 128, 0, &frontSource);
    s.Prepare();
    ASSERT_LT(f->fDepth, b->fDepth);
    // Prepare was needed only to read the depths. The layers are cleaned up again because Process
    // does its own preparation, as the tests that call it alone show.
    for (SInt32 i = 0; i < 2; ++i)
        s.scene->GetLayer(i)->CleanUp();
    s.scene->Process();
    const SInt32 w = (kMax * 128) >> 8;
    // Moves the back channel toward the front one by the weight. Green has a full back and an
    // empty front, so its difference is negative and the shift rounds it downward; writing the
    // blend in another form could miss the exact match by one.
    auto over = [w](SInt32 bc, SInt32 fc) { return bc + (((fc - bc) * w) >> kBlendWeightShift); };
    // Alpha stays at kMax because the layer behind is opaque; a translucent layer over it changes
    // only the colours.
    const EnginePixel expected = Colour(kMax, over(back.red, front.red),
                                        over(back.green, front.green), over(back.blue, front.blue));
    ExpectPixel(expected, s.dest.LineStart(2)[3], 0, "over", 3, 2);
}

TEST(ZSpaceBands, OfTwoLayersAtOneDepthTheEarlierIsSeen) {
    FlatScene s;
    s.dest.Fill(EnginePixel::Transparent);
    PixWorld first(5, 4), second(5, 4);
    first.Fill(Colour(kMax, kMax, 0, 0));
    second.Fill(Colour(kMax, 0, 0, kMax));
    s.Add(1, 1, 6, 5, 256, 0, &first);
    s.Add(3, 2, 8, 6, 256, 0, &second);
    s.scene->Process();
    // Column 4, row 3 lies in both rectangles and shows the earlier layer's red. Column 7, row 5
    // lies outside the first one, so the second layer's blue proves that it was drawn at all.
    ExpectPixel(Colour(kMax, kMax, 0, 0), s.dest.LineStart(3)[4], 0, "shared", 4, 3);
    ExpectPixel(Colour(kMax, 0, 0, kMax), s.dest.LineStart(5)[7], 0, "second only", 7, 5);
}

TEST(ZSpaceBands, AnEdgeThroughAPixelCoversPartOfIt) {
    FlatScene s;
    s.dest.Fill(EnginePixel::Transparent);
    const EnginePixel colour = Colour(kMax, kMax / 2, kMax / 4, kMax / 8);
    s.source.Fill(colour);
    // Both sides fall in the middle of a pixel: column 2 is covered from 2.5 to 3, which is half
    // of it.
    s.Add(2.5f, 1, 7.5f, 5);
    s.scene->Process();
    // Column 2 is half covered, the colour stays.
    const EnginePixel edge = s.dest.LineStart(2)[2];
    // Partial coverage goes into alpha alone. If the edge were averaged with the transparent
    // background's colour, red would drop as well and fail the closer check that follows.
    EXPECT_NEAR(kMax / 2, edge.alpha, kMax / 50);
    EXPECT_NEAR(colour.red, edge.red, kMax / 100);
    ExpectPixel(colour, s.dest.LineStart(2)[4], 1, "inside", 4, 2);
}

TEST(ZSpaceBands, BandsGiveTheSerialImage) {
    // Renders the same two layers from scratch for each processor count, so nothing carries over
    // from one run to the next.
    auto render = [](int cpus) {
        ScopedProcessorCount count(cpus);
        FlatScene s;
        s.dest = PixWorld(kWidth, 40);
        s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
        s.dest.Fill(EnginePixel::Transparent);
        PixWorld a(5, 4), b(5, 4);
        a.Fill(Colour(kMax, kMax, kMax / 3, 0));
        b.Fill(Colour(kMax, 0, kMax / 3, kMax));
        // Edges at fractions of a pixel and an opacity of 200 in front of a second layer make the
        // rows depend on edge coverage and blending, not on plain copies. Both sources live until
        // Process has returned.
        s.Add(0.5f, 0.25f, 9.5f, 39.5f, 200, 0, &a);
        s.Add(2.25f, 3, 8, 37.75f, 256, 20, &b);
        s.scene->Process();
        // The pixels are copied out because dest goes away with the fixture. Copying row by row
        // through LineStart leaves out whatever lies between the rows.
        std::vector<EnginePixel> out;
        for (SInt32 y = 0; y < 40; ++y)
            out.insert(out.end(), s.dest.LineStart(y), s.dest.LineStart(y) + kWidth);
        return out;
    };
    const std::vector<EnginePixel> serial = render(1);
    for (int cpus : {4, 20}) {
        const std::vector<EnginePixel> banded = render(cpus);
        ASSERT_EQ(serial.size(), banded.size());
        // Compared byte for byte with no tolerance: a line must come out the same whichever band
        // draws it, including the first and last lines of a band.
        for (size_t i = 0; i < serial.size(); ++i)
            ASSERT_EQ(0, std::memcmp(&serial[i], &banded[i], sizeof(EnginePixel)))
                << cpus << " " << i;
    }
}

// Two layers at two depths over pixel (3, 2), resolved by a mixed point
// of the task without the band around it.
struct MixedRig {
    FlatScene s;
    PixWorld frontSource{5, 4}, backSource{5, 4};
    MultiPlaneLayer* front = nullptr;
    MultiPlaneLayer* back = nullptr;
    ZSpaceResampleTask task;

    // The back layer is added first and so has index 0, the front one index 1. Buffers and mappers
    // of the task use the same numbers.
    MixedRig(const EnginePixel& f, const EnginePixel& b) {
        frontSource.Fill(f);
        backSource.Fill(b);
        back = s.Add(1, 1, 6, 5, 256, 20, &backSource);
        front = s.Add(1, 1, 6, 5, 256, 0, &frontSource);
        for (auto* l : {back, front})
            l->fTransparencyMode = 0, l->fSourceOpaque = false;
        s.Prepare();
        task.Setup(*s.scene);
        // Does by hand what a band would have done on reaching row 2: marks pixel 3 as covered by
        // both layers and puts both mappers on that line. Without it the mixed point would have no
        // coverage or mapping to work from.
        for (SInt32 i = 0; i < 2; ++i) {
            task.GetLayerBuffer(i).coverage[3] = 1;
            task.GetMapper(i).SetLine(2);
        }
    }
    // Makes a new mixed point for each call, so one rig can resolve several times. The start pixel
    // goes in as the destination's content, and the flag tells whether it counts as background.
    EnginePixel Resolve(const EnginePixel& start, bool over) {
        ResampleMixedPoint m(*s.scene, task);
        // Row first, then column, so this is pixel (3, 2).
        m.Begin(2, 3);
        m.AddFirstCornerLayer(front);
        // AddCornerLayer returns true for a layer not yet in the list and false for a repeat. A
        // pixel whose corners share a layer thus counts it once, and the count stays at 2.
        EXPECT_TRUE(m.AddCornerLayer(back));
        EXPECT_FALSE(m.AddCornerLayer(back));
        EXPECT_EQ(2, m.GetCoveringCount());
        EnginePixel p = start;
        m.Resolve(p, over);
        return p;
    }
};

TEST(ZSpaceBands, MixedPointsUniteAlphasAndKeepTheBackground) {
    const SInt32 half = (kMax + 1) / 2;
    {
        // Red in front and blue behind, both half transparent, so the mix of the two tells which
        // one was taken as nearer.
        MixedRig rig(Colour(half, kMax, 0, 0), Colour(half, 0, 0, kMax));
        ASSERT_LT(rig.front->fDepth, rig.back->fDepth);
        const EnginePixel p = rig.Resolve(EnginePixel::Transparent, false);
        // The union 1 - (1 - a)(1 - a) of the shaded alphas (a half, less
        // the resampling's rounding), not their sub-sample average.
        EnginePixel shaded;
        rig.front->SampleMapped(3, shaded, rig.task.GetMapper(1));
        const double a = double(shaded.alpha) / kMax;
        EXPECT_NEAR(kMax / 2, shaded.alpha, ZKT_IS_16BIT ? 8 : 1);
        // With a kMax of 255 and a shaded alpha of 127, a is 0.498 and the union 1 - 0.502 x 0.502
        // = 0.748, or about 191. An average of the two alphas would give only 127.
        EXPECT_NEAR((1 - (1 - a) * (1 - a)) * kMax, p.alpha, ZKT_IS_16BIT ? 2 : 1);
        EXPECT_GT(p.red, p.blue); // the front layer in front
    }
    // All transparent: the background, or (without one) alpha 0 and the
    // colour channels as they were.
    MixedRig rig(Colour(0, kMax, 0, 0), Colour(0, 0, 0, kMax));
    const EnginePixel background = Colour(kMax, kMax / 3, kMax / 5, kMax / 7);
    ExpectPixel(background, rig.Resolve(background, true), 1, "background", 3, 2);
    // The same start pixel without the background rule: its alpha is replaced by 0, while its red
    // stays.
    const EnginePixel kept = rig.Resolve(background, false);
    EXPECT_EQ(0, kept.alpha);
    EXPECT_EQ(background.red, kept.red);
    // A layer is recorded as processed even if it was fully transparent at the pixel.
    EXPECT_TRUE(rig.task.GetProcessed().Contains(rig.front));
}

TEST(ZSpaceBands, QualityOneTakesTheNearestPixelHalvesUp) {
    FlatScene s;
    // Set before the layer is added and the scene prepared, so that both see this quality.
    s.host.fQuality = 1;
    PixWorld grid(5, 4);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 5; ++x)
            pixtest::WritablePixel(grid, y, x) = Colour(kMax, 10 * y, 10 * x, 0);
    MultiPlaneLayer* layer = s.Add(1, 1, 6, 5, 256, 0, &grid);
    s.Prepare();
    ZSpaceResampleTask task;
    task.Setup(*s.scene);
    ZSpaceResampleLayerBuffer& b = task.GetLayerBuffer(0);
    // Coordinates are in 1/256 of a pixel. 0x180 is 384, exactly 1.5, and goes up to 2; 0x27f is
    // 639, just under 2.5, and goes down to 2. Red holds ten times the row and green ten times the
    // column, so 20 means index 2 for both.
    b.resample->pointLineA[2] = Fixed24Point{0x180, 0x27f};
    EnginePixel p;
    layer->SampleCorners(2, p, b, true);
    EXPECT_EQ(20, p.red);   // row 2
    EXPECT_EQ(20, p.green); // column 2
    // -0x81 is -129/256, just past minus one half, and rounds to row -1. At -0x80 the half would
    // go up to row 0 and still hit the source.
    b.resample->pointLineA[2] = Fixed24Point{-0x81, 0};
    layer->SampleCorners(2, p, b, true);
    EXPECT_EQ(0, p.alpha); // row -1: outside
}

TEST(MixedPointShadows, UnionsAndPairShadows) {
    using M = ResampleMixedPoint;
    // The union is 255 minus the product of what both let through, divided by 255. For 128 and 128
    // that is 127 x 127 / 255 = 63, giving 192; for 200 and 200 it is 55 x 55 / 255 = 11, giving
    // 244. An amount of 0 leaves the other as it is.
    EXPECT_EQ(192u, M::ShadowUnion(128, 128));
    EXPECT_EQ(244u, M::ShadowUnion(200, 200));
    EXPECT_EQ(77u, M::ShadowUnion(0, 77));
    EXPECT_EQ(255u, M::ShadowUnion(255, 10));
    const struct {
        UInt32 kind, u;
        bool front;
        UInt32 expected;
    } cases[] = {
        {0, 50, true, 50},   // no shadow kind keeps the amount
        {1, 0, true, 10},    // kind 1: the first byte in front
        {1, 0, false, 20},   //         the second behind
        {2, 0, true, 20},    // kind 2: the other way round
        {2, 0, false, 10},   //
        {3, 0, true, 50},    // kind 3: s4 + s1 in front
        {3, 0, false, 55},   //         s3 + s2 behind
        {1, 128, true, 133}, // united with what was there: 255 - 127 x 245 / 255
    };
    // The four amounts are the same in each case and differ from one another, so the result shows
    // which of them was picked.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, M::PairShadow(c.kind, c.u, c.front, 10, 20, 35, 40))
            << c.kind << " " << c.u << " " << c.front;
    // The sums of kind 3 stay within a byte.
    EXPECT_EQ(255u, M::PairShadow(3, 0, true, 200, 0, 0, 100));
    // 180 + 180 is 360, which would wrap to 104 in a byte; the sum of 100 and 200 in the check
    // before would wrap to 44. Both have to stop at 255.
    EXPECT_EQ(255u, M::PairShadow(3, 0, false, 0, 180, 180, 0));
}

// A scene whose shadow light comes from the camera's side (elevation 90,
// just off the vertical): a caster's shadow lies straight behind it.
struct ShadowScene {
    FlatScene s;
    // The base fixture has already made a scene from the plain key, so the values are set first
    // and the scene is then replaced. Callers change further values in the same way.
    explicit ShadowScene(float intensity = 100.0f) {
        s.key.fValues[2094] = 1u;
        s.key.fValues[14] = intensity;
        s.key.fValues[562] = 90.0f;
        s.key.fValues[561] = 0.0f;
        s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
        s.dest.Fill(EnginePixel::Transparent);
        s.source.Fill(Colour(kMax, kMax, kMax, kMax));
    }
    // Describes a layer that both casts and receives shadows. A shadow-only layer still casts but
    // is not itself seen, which leaves the receiver's pixels free to be measured.
    MultiPlaneLayerData Layer(float left, float top, float right, float bottom, float push,
                              SInt32 opacity, bool shadowOnly) {
        MultiPlaneLayerData data = s.Data(left, top, right, bottom);
        data.camera =
            Matrix4(&s.host, 0, 30, 0, ShortRect(0, 0, kHeight, kWidth), 5, 4, push, false);
        data.fOpacity = opacity;
        data.fTransparency = 1;
        data.fCastsShadows = 1;
        data.fReceivesShadows = 1;
        data.fShadowOnly = shadowOnly ? 1 : 0;
        return data;
    }
    // Takes the data by value, since AddFlatLayer writes into what it is given and the callers
    // pass temporaries.
    void Add(MultiPlaneLayerData data) { s.scene->AddFlatLayer(s.source, data, nullptr, false); }
    // A wide receiver far behind.
    void AddReceiver() { Add(Layer(-20, -20, kWidth + 20, kHeight + 20, 20, 256, false)); }
    // Column first, unlike the shadow methods, which take the row first: Red(5, 4) and
    // ShadowAmount(4, 5) name the same pixel.
    SInt32 Red(SInt32 x, SInt32 y) const { return s.dest.LineStart(y)[x].red; }
};

TEST(ZSpaceBands, ALoneLayerOrTwoAtOneDepthNeverShadowThemselves) {
    const EnginePixel colour = Colour(kMax, kMax / 2, kMax / 4, kMax / 8);
    for (SInt32 layers : {1, 2}) {
        SCOPED_TRACE(layers);
        ShadowScene scene;
        scene.s.source.Fill(colour);
        // The layers are the same in place and depth, and each both casts and receives. A
        // comparison that treated equal depth as "in front" would darken the colour, which is
        // checked exactly.
        for (SInt32 i = 0; i < layers; ++i)
            scene.Add(scene.Layer(1, 1, 6, 5, 0, 256, false));
        scene.s.scene->Process();
        // Of two coincident layers the front one lies on the light's side.
        ExpectPixel(colour, scene.s.dest.LineStart(2)[3], 0, "front", 3, 2);
    }
}

TEST(ZSpaceBands, AShadowOnlyCasterDarkensByItsOpacityAndTheIntensity) {
    // The fixture's layers share one turned camera whatever their corners,
    // so the receiver's middle lies in the shadow of the shadow-only
    // caster's whole source.
    const struct {
        SInt32 opacity;
        double intensity;
        SInt32 expected; // out of 256 of the receiver's channel at the centre
    } cases[] = {
        {256, 100, 0},   // full amount, full intensity: black
        {128, 100, 129}, // amount 255 x 128 >> 8 = 127: 256 - 127
        {256, 50, 128},  // full amount at intensity 128: 256 - 128
        {0, 100, 256},   // an invisible caster throws nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        ShadowScene scene(float(c.intensity));
        // The caster is added first and becomes layer 0, the receiver layer 1. The caster's push
        // of 0 against the receiver's 20 keeps it between the light and the receiver.
        scene.Add(scene.Layer(2, 1, 8, 7, 0, c.opacity, true));
        scene.AddReceiver();
        scene.s.scene->Process();
        // The receiver is white, so its channel is directly the part of the light that gets
        // through. For an opacity of 128 and a kMax of 255 this is 255 x 129 / 256, about 128.5.
        const double expected = double(kMax) * c.expected / 256.0;
        for (SInt32 y : {3, 4})
            for (SInt32 x : {4, 5})
                EXPECT_NEAR(expected, scene.Red(x, y), kMax / 255 + 1) << x << "," << y;
    }
}

TEST(ZSpaceBands, OverlappingSceneShadowsUnite) {
    // Two half-opaque shadow-only casters: 127 and 127 unite to
    // 255 - 128 x 128 / 255 = 191 (the union's shifted form).
    ShadowScene scene;
    scene.Add(scene.Layer(2, 1, 8, 7, 0, 128, true));
    // A different push gives this caster its own depth, so the two are separate casters and not a
    // coincident pair. Both stay in front of the receiver at 20.
    scene.Add(scene.Layer(2, 1, 8, 7, 5, 128, true));
    scene.AddReceiver();
    scene.s.scene->Process();
    // Multiplying by 32897 and shifting by 23 divides by 255 without a division: 16384 gives 64,
    // and 255 - 64 = 191. Even 255 x 255 x 32897 fits in 32 unsigned bits.
    const UInt32 u = 255 - ((128u * 128u * 32897u) >> 23);
    ASSERT_EQ(191u, u);
    EXPECT_NEAR(kMax * (256.0 - 191.0) / 256.0, scene.Red(5, 4), kMax / 255 + 2);
}

TEST(CastShadow, SaturatesTo24Dot8AndCurvedReceiversNeverShade) {
    // 8388608 is 2 to the 23rd, and times 256 it is one more than the largest 32-bit integer. It
    // is therefore the smallest whole number that has to be clamped.
    EXPECT_EQ(2147483647, SaturatedFixed24(8388608.0));
    EXPECT_EQ(2147483647, SaturatedFixed24(1e30));
    EXPECT_EQ(-2147483647 - 1, SaturatedFixed24(-1e30));
    EXPECT_EQ(384, SaturatedFixed24(1.5));
    EXPECT_EQ(-384, SaturatedFixed24(-1.5));
    PlaneOnSphereShadowCaster onSphere;
    SphereOnSphereShadowCaster sphereOnSphere;
    for (PointShadowCaster* c :
         std::initializer_list<PointShadowCaster*>{&onSphere, &sphereOnSphere}) {
        // The 9s make a write visible: the zeros below can come only from LineShadow storing them.
        UInt8 a = 9, b = 9;
        c->LineShadow(1, 1, 0, &a, &b, nullptr);
        EXPECT_EQ(0, a);
        EXPECT_EQ(0, b);
        EXPECT_EQ(0u, c->PixelShadow(1, 1, nullptr));
        EXPECT_FALSE(c->IsPointShadowed(Vector3(0, 0, 0)));
        EXPECT_EQ(0, c->CasterAlphaAt(0, 0));
    }
    // Both start as true, so the test has to clear them itself to pass.
    bool front = true, back = true;
    sphereOnSphere.FrontBackTest(front, back, Vector3(1, 2, 3));
    EXPECT_FALSE(front);
    EXPECT_FALSE(back);
    CastShadow shadow;
    // Setup without a host or layers must end in an exception and not in a half-built shadow.
    EXPECT_THROW(shadow.Setup(nullptr, nullptr, nullptr, ShortRect(), Vector3(), 0, 0, 0),
                 LException);
}

// A soft scene shadow (a light of 2 degrees) of a shadow-only caster on
// the wide receiver; elevation as given.
struct SoftScene : ShadowScene {
    // Replaces the scene once more, after the light's size and the elevation are set, and only
    // then adds the layers. Key 567 counts tenths of a degree: 20 stands for 2 degrees here and
    // 100 for 10 in the footprint test.
    explicit SoftScene(float elevation = 90.0f, SInt32 opacity = 256) {
        s.key.fValues[567] = 20.0f;
        s.key.fValues[562] = elevation;
        s.scene = std::make_unique<MultiPlane>(&s.host, &s.dest, s.key);
        Add(Layer(2, 1, 8, 7, 0, opacity, true));
        AddReceiver();
    }
    // Layer 1 is the receiver, and the shadow is kept with the layer it falls on, not with its
    // caster. Read it after Process.
    const CastShadow* Record() const { return s.scene->GetLayer(1)->SceneCastShadow(0); }
};

TEST(SoftShadows, AnOpaqueCasterBlackensItsUmbraAndWeightsScaleTheAmount) {
    SoftScene scene;
    scene.s.scene->Process();
    const CastShadow* record = scene.Record();
    ASSERT_NE(nullptr, record);
    ASSERT_TRUE(record->IsSoft());
    EXPECT_FALSE(record->GetStraddles());
    const SoftShadowCaster* soft = record->GetSoftCaster(0);
    ASSERT_NE(nullptr, soft);
    // The second soft caster exists only when the light lies on both sides of the caster's plane;
    // otherwise the first one carries the whole opacity as its weight.
    EXPECT_EQ(nullptr, record->GetSoftCaster(1));
    EXPECT_EQ(256, soft->GetWeight());
    EXPECT_EQ(255u, soft->ShadowAmount(4, 5));
    EXPECT_EQ(0, scene.Red(5, 4));
    // Every amount the full weight gives, scaled by 128 and by 0.
    ZSpaceLayer* caster = scene.s.scene->GetLayer(0);
    ZSpaceLayer* receiver = scene.s.scene->GetLayer(1);
    const ZSpaceShadowData& data = *scene.s.scene->GetShadowData();
    // The weighted casters below receive a pointer to this one, so it is set up before them and
    // outlives them.
    PlaneOnPlaneShadowCaster main;
    main.Setup(&scene.s.host, caster, receiver, scene.s.dest.Box(), data.lightPoint);
    // The weight is applied last, as amount x weight >> 8: a full 255 becomes 127 at 128 and 0 at
    // 0. Comparing each pixel also covers the penumbra, where the amounts lie between.
    for (SInt32 weight : {128, 0}) {
        SoftShadowCaster weighted;
        weighted.Setup(&scene.s.host, caster, receiver, scene.s.dest.Box(), data.samples, &main,
                       weight, caster->GetPlane(), false);
        for (SInt32 y = 0; y < kHeight; ++y)
            for (SInt32 x = 0; x < kWidth; ++x)
                EXPECT_EQ((soft->ShadowAmount(y, x) * UInt32(weight)) >> 8,
                          weighted.ShadowAmount(y, x))
                    << weight << " at " << x << "," << y;
    }
    // Outside a row's candidate span both line bytes are 0.
    SInt32 start = 0, end = 0;
    ASSERT_TRUE(soft->CandidateSpan(4, start, end));
    UInt8 gated = 9, ungated = 9;
    // The span's end is the first column outside it. If the span reaches the right edge of the
    // destination there is no such pixel, and the check is left out.
    if (end < kWidth) {
        soft->LineShadow(4, end, 0, &gated, &ungated);
        EXPECT_EQ(0, gated);
        EXPECT_EQ(0, ungated);
    }
    soft->LineShadow(4, 5, 0, &gated, &ungated);
    EXPECT_EQ(255, gated);
    EXPECT_EQ(255, ungated);
    // Split shadows answer only in the second bytes.
    UInt8 q[4] = {9, 9, 9, 9};
    // The four bytes start at 9, so the zeros in places 0 and 2 show that the first byte of each
    // pair is written and not just left alone.
    record->ShadowLineSplit(4, 5, 0, &q[0], &q[1], &q[2], &q[3], nullptr);
    EXPECT_EQ(0, q[0]);
    EXPECT_EQ(0, q[2]);
}

TEST(SoftShadows, FootprintsBetweenFiveAndNinetyPixelsBlendBoxAndIntegration) {
    // A light of 10 degrees: the vertices' footprints reach past 5 source
    // pixels in the penumbra. Between 1280 and 23040 (1/256 pixel) the
    // amount is the box coverage b moved toward the integration i by
    // t = (L - 1280) x 256 / 21760, at most 255; smaller ones (or thinner
    // than 1024) take the box or the pixel's quad.
    ShadowScene scene;
    scene.s.key.fValues[567] = 100.0f;
    scene.s.key.fValues[562] = 60.0f;
    scene.s.scene = std::make_unique<MultiPlane>(&scene.s.host, &scene.s.dest, scene.s.key);
    scene.Add(scene.Layer(2, 1, 8, 7, 0, 256, true));
    scene.AddReceiver();
    scene.s.scene->Process();
    const CastShadow* record = scene.s.scene->GetLayer(1)->SceneCastShadow(0);
    ASSERT_NE(nullptr, record);
    const SoftShadowCaster* soft = record->GetSoftCaster(0);
    ASSERT_NE(nullptr, soft);
    // The crop limits must come from the caster, layer 0, because the mapped points are positions
    // in the caster's source.
    const BaseResample* sampler = scene.s.scene->GetLayer(0)->fResampler;
    ASSERT_NE(nullptr, sampler);
    SInt32 blended = 0;
    for (SInt32 y = 0; y < kHeight; ++y)
        for (SInt32 x = 0; x < kWidth; ++x) {
            // One mapped position for each vertex of the light: together they outline the patch of
            // the caster that this pixel looks through.
            Fixed24Point mapped[ShadowLightSamples::kMaxVertices];
            bool all = true;
            for (SInt32 k = 0; k < soft->GetVertexCount() && all; ++k)
                all = soft->VertexCaster(k).MapPixelToCaster(y, x, mapped[k]);
            // A vertex whose ray does not reach the caster leaves no complete footprint, so this
            // formula does not apply to the pixel.
            if (!all)
                continue;
            // The bounding box of the mapped vertices, in 1/256 pixel. Its longer side chooses the
            // method and the blend weight, its shorter side rules out slivers.
            SInt32 left = mapped[0].h, right = left, top = mapped[0].v, bottom = top;
            for (SInt32 k = 1; k < soft->GetVertexCount(); ++k) {
                left = std::min(left, mapped[k].h);
                right = std::max(right, mapped[k].h);
                top = std::min(top, mapped[k].v);
                bottom = std::max(bottom, mapped[k].v);
            }
            const UInt32 w = UInt32(right - left), h = UInt32(bottom - top);
            const UInt32 longer = std::max(w, h), shorter = std::min(w, h);
            if (shorter < 1024 || longer < 1280 || longer > 23040)
                continue;
            // Limits on the left and top belong to the crop, those on the right and bottom do not.
            // A box ending exactly at the right limit is therefore partly inside.
            const bool inside =
                right < sampler->GetFix24CropRight() && sampler->GetFix24CropLeft() <= left &&
                bottom < sampler->GetFix24CropBottom() && sampler->GetFix24CropTop() <= top;
            const bool outside =
                right < sampler->GetFix24CropLeft() || sampler->GetFix24CropRight() <= left ||
                bottom < sampler->GetFix24CropTop() || sampler->GetFix24CropBottom() <= top;
            ResampleBox box;
            box.left = left;
            box.right = right;
            box.top = top;
            box.bottom = bottom;
            box.width = w;
            box.height = h;
            box.partlyInside = inside ? 0 : 1;
            // A box fully outside has no alpha to sample and counts as 0. Otherwise the mean alpha
            // over the box is brought down to a byte, so that it can be mixed with the
            // integration's amount.
            const SInt32 b =
                outside ? 0 : SInt32(EngineChannelToByte(UInt32(sampler->MixOneBoxAlpha(&box))));
            const SInt32 i = SInt32(soft->IntegrateShadow(y, x, mapped));
            // For a longer side of 12160 the weight is 10880 x 256 / 21760 = 128, halfway. A box
            // amount of 100 and an integration of 200 then give 150.
            const SInt32 t = SInt32((longer - 1280) * 256 / 21760);
            SInt32 expected = std::clamp(((i - b) * t >> 8) + b, 0, 255);
            if (expected > 254)
                expected = 255;
            EXPECT_EQ(UInt32(expected), soft->ShadowAmount(y, x)) << x << "," << y;
            ++blended;
        }
    // Without this the test would pass if no pixel had a footprint in the blended range.
    EXPECT_GT(blended, 0);
}

TEST(SoftShadows, ALightOnBothSidesOfTheCasterPlaneSplitsTheOpacity) {
    // A light of 2 degrees whose centre lies in the caster's plane: the
    // plane's normal n and the light's direction (cos e, 0, -sin e) meet at
    // a right angle where tan e = n.x / n.z.
    SoftScene probe;
    // The plane's normal is known only once the scene has been processed, so a first scene is run
    // just to read it.
    probe.s.scene->Process();
    const Vector3 n = probe.s.scene->GetLayer(0)->GetPlane()->normal;
    const float elevation = float(std::atan2(n.x, n.z) * 180.0 / 3.14159265358979);
    for (SInt32 opacity : {256, 200}) {
        SCOPED_TRACE(opacity);
        // Half a degree away from the exact angle still leaves part of the 2 degree light on each
        // side of the plane. The checks below need both weights to be above 0.
        SoftScene scene(elevation + 0.5f, opacity);
        scene.s.scene->Process();
        const CastShadow* record = scene.Record();
        ASSERT_NE(nullptr, record);
        ASSERT_TRUE(record->GetStraddles());
        const SoftShadowCaster* a = record->GetSoftCaster(0);
        const SoftShadowCaster* b = record->GetSoftCaster(1);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        // The two casters share out the opacity according to the light on their side, and no part
        // of it may be lost in rounding: 200 has to come back as exactly 200.
        EXPECT_EQ(opacity, a->GetWeight() + b->GetWeight());
        EXPECT_GT(a->GetWeight(), 0);
        EXPECT_GT(b->GetWeight(), 0);
        for (SInt32 y = 0; y < kHeight; ++y)
            for (SInt32 x = 0; x < kWidth; ++x)
                EXPECT_EQ(std::min<UInt32>(255, a->PixelShadow(y, x) + b->PixelShadow(y, x)),
                          record->ShadowAt(y, x, nullptr));
    }
}

TEST(SoftShadows, OnTheJobQueueTheIntegrationKeepsItsGridOnTheStack) {
    // The flag is the scene's own doing-MP state.
    for (SInt32 cpus : {1, 4}) {
        SCOPED_TRACE(cpus);
        // Stays in force until the end of the loop body, so the scene is both built and processed
        // with this processor count.
        ScopedProcessorCount count(cpus);
        SoftScene scene;
        scene.s.scene->Process();
        const SoftShadowCaster* soft = scene.Record()->GetSoftCaster(0);
        ASSERT_NE(nullptr, soft);
        EXPECT_EQ(scene.s.scene->GetDoingMP(), soft->UsesJobQueue());
        // Both ways of integrating have to agree exactly, or the image would change with the
        // number of processors. The null argument leaves out the mapped vertices that the
        // footprint test passes in.
        for (SInt32 x = 0; x < kWidth; ++x)
            EXPECT_EQ(soft->IntegrateShadow(4, x, nullptr), soft->IntegrateShadowMP(4, x, nullptr));
    }
}

TEST(PlaneShadowGeometry, CornersBehindTheLightAndCoincidentLayers) {
    ShadowScene scene;
    scene.Add(scene.Layer(2, 1, 8, 7, 0, 256, false));
    scene.AddReceiver();
    scene.s.scene->Process();
    ZSpaceLayer* caster = scene.s.scene->GetLayer(0);
    ZSpaceLayer* receiver = scene.s.scene->GetLayer(1);
    Vector3 onCaster, onReceiver;
    caster->MapToWorld(onCaster, 4, 5);
    receiver->MapToWorld(onReceiver, 4, 5);
    // The light positions below are placed along z, so this makes sure that the caster has the
    // smaller z and is the nearer one.
    ASSERT_LT(onCaster.z, onReceiver.z);
    const ShortRect box = scene.s.dest.Box();
    // Behind the caster, the light sees every corner's ray go away from the
    // receiver: no corner is valid, no shadow.
    General3Point light;
    light.kind = General3Point::kCartesian;
    // Halfway between the two layers: the receiver lies on one side of the light and the caster on
    // the other, so none of the caster's corners can be projected onto the receiver.
    light.point = Vector3(onCaster.x, onCaster.y, (onCaster.z + onReceiver.z) / 2);
    PlaneOnPlaneShadowCaster between;
    between.Setup(&scene.s.host, caster, receiver, box, light);
    EXPECT_EQ(4, between.GetBehindCount());
    EXPECT_TRUE(between.IsPartial());
    EXPECT_EQ(0u, between.PixelShadow(4, 5, nullptr));
    // In front: every corner valid, and the spans cover the shadow.
    light.point = Vector3(onCaster.x, onCaster.y, onCaster.z - 40);
    PlaneOnPlaneShadowCaster front;
    front.Setup(&scene.s.host, caster, receiver, box, light);
    EXPECT_EQ(0, front.GetBehindCount());
    EXPECT_EQ(4, front.GetValidCount());
    EXPECT_FALSE(front.IsPartial());
    SInt32 start = 0, end = 0;
    ASSERT_TRUE(front.CandidateSpan(4, start, end));
    // The span is a range of candidates that may be wider than the shadow but must not be
    // narrower, so the test only asks that it contains column 5.
    EXPECT_LE(start, 5);
    EXPECT_GT(end, 5);
    EXPECT_EQ(255u, front.PixelShadow(4, 5, nullptr));
    UInt8 nearByte = 9, farByte = 0;
    front.LineShadow(4, 5, 0, &nearByte, &farByte, nullptr);
    EXPECT_EQ(9, nearByte); // never written
    EXPECT_EQ(255, farByte);
}

TEST(PlaneShadowGeometry, CoincidentLayersTakeEveryCornerAndTheLayerOrder) {
    ShadowScene scene;
    scene.Add(scene.Layer(1, 1, 6, 5, 0, 256, false));
    scene.Add(scene.Layer(1, 1, 6, 5, 0, 256, false));
    scene.s.scene->Process();
    ZSpaceLayer* first = scene.s.scene->GetLayer(0);
    ZSpaceLayer* second = scene.s.scene->GetLayer(1);
    PlaneOnPlaneShadowCaster caster;
    // Caster and receiver lie in one plane, where a ray from the light cannot tell them apart. All
    // four corners must still count as valid.
    caster.Setup(&scene.s.host, first, second, scene.s.dest.Box(),
                 scene.s.scene->GetShadowData()->lightPoint);
    EXPECT_EQ(4, caster.GetValidCount());
    // Clipped to both layers' own spans.
    SInt32 start = 0, end = 0;
    // Row 7 lies below both layers, which end at 5, so there is no span. Row 3 is inside, and its
    // span may not reach past the caster's own line limits.
    EXPECT_FALSE(caster.CandidateSpan(7, start, end));
    ASSERT_TRUE(caster.CandidateSpan(3, start, end));
    EXPECT_GE(start, first->fLineStart[3]);
    EXPECT_LE(end, first->fLineEnd[3]);
}

TEST(PlaneShadowGeometry, AnAffineShadowMapsByTheMapperAsByTheMatrix) {
    // A shadow rectangle from (1.5, 0.8) to (11.1, 7.2) showing a 12 x 8
    // source: the pixel centre (x + 0.5, y + 0.5) shows source column
    // (x + 0.5 - 1.5) x 12 / 9.6 and row (y + 0.5 - 0.8) x 8 / 6.4. The
    // mapper's centre tables (line entry plus column entry) and the
    // matrix both give it.
    const Vector2 quad[4] = {Vector2(1.5f, 0.8f), Vector2(11.1f, 0.8f), Vector2(11.1f, 7.2f),
                             Vector2(1.5f, 7.2f)};
    const Vector2 source[4] = {Vector2(0, 0), Vector2(12, 0), Vector2(12, 8), Vector2(0, 8)};
    RectangleMapper mapper;
    mapper.Build(quad, 0, 0, 12, 8, kHeight, kWidth, false, true, true);
    PolygonLightMatrix matrix;
    matrix.Setup(quad, nullptr, ShortRect(0, 0, kHeight, kWidth), source);
    ASSERT_FALSE(matrix.IsDegenerate());
    for (SInt32 y = 0; y < kHeight; ++y)
        for (SInt32 x = 0; x < kWidth; ++x) {
            // Both scales are 1.25. Pixel column 2 gives (2.5 - 1.5) x 1.25 = 1.25, or 320 in
            // 1/256 pixel, and row 3 gives 2.7 x 1.25 = 3.375, or 864. The tolerance of 2 leaves
            // room for rounding in both table entries that are added.
            const double h = (x + 0.5 - 1.5) * 12 / 9.6, v = (y + 0.5 - 0.8) * 8 / 6.4;
            EXPECT_NEAR(h * 256, mapper.CentreLineColumns()[y] + mapper.CentreColumnOffsets()[x], 2)
                << x << "," << y;
            EXPECT_NEAR(v * 256, mapper.CentreLineRows()[y] + mapper.CentreRowOffsets()[x], 2)
                << x << "," << y;
            float sh = 0, sv = 0;
            // Takes and returns different orders: row before column going in, source column before
            // source row coming out.
            matrix.MapPoint(float(y) + 0.5f, float(x) + 0.5f, sh, sv);
            EXPECT_NEAR(h, sh, 1e-3);
            EXPECT_NEAR(v, sv, 1e-3);
        }
}

TEST(PlaneShadowGeometry, FirstSetAndClearCells) {
    const struct {
        UInt8 flags[4];
        SInt32 setRow, setColumn, clearRow, clearColumn;
    } cases[] = {
        {{0, 0, 0, 0}, 2, 0, 0, 0}, {{1, 1, 1, 1}, 0, 0, 2, 0}, {{0, 0, 0, 1}, 1, 1, 0, 0},
        {{1, 1, 0, 1}, 0, 0, 1, 0}, {{0, 1, 1, 0}, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, a value that is not among the expected ones, so an output left unwritten
        // is noticed.
        SInt32 row = -1, column = -1;
        // The four flags are a 2 x 2 grid stored row by row, so index 3 is row 1, column 1. A
        // search that finds nothing ends at row 2, column 0, one row past the grid.
        FindFirstSetCell(c.flags, row, column);
        EXPECT_EQ(c.setRow, row);
        EXPECT_EQ(c.setColumn, column);
        FindFirstClearCell(c.flags, row, column);
        EXPECT_EQ(c.clearRow, row);
        EXPECT_EQ(c.clearColumn, column);
    }
    // Two sphere surfaces screen each other; a full near one ends it.
    EXPECT_EQ(255u, SphereOnPlaneShadowCaster::Screen(255, 0));
    // The same union as for the mixed points: 255 - 127 x 127 / 255 = 192.
    EXPECT_EQ(192u, SphereOnPlaneShadowCaster::Screen(128, 128));
    EXPECT_EQ(77u, SphereOnPlaneShadowCaster::Screen(0, 77));
}

TEST(ShadowSources, ABlurOfZeroUsesTheCastersOwnAlphaAndAMapIsKept) {
    ShadowScene scene;
    scene.Add(scene.Layer(2, 1, 8, 7, 0, 256, false));
    // Read through GetAddedLayer because the scene is not processed in this test.
    ZSpaceLayer* layer = scene.s.scene->GetAddedLayer(0);
    EXPECT_EQ(nullptr, layer->GetShadowSourceAlpha(0));
    EXPECT_EQ(nullptr, layer->GetShadowSourceAlpha(3));
    // Flat layers build no scene-shadow source.
    layer->MakeSceneShadowSource();
    EXPECT_EQ(nullptr, layer->GetSceneShadowSource());

    // The layer pointer from the first scene must not be used once the scene is replaced, so it is
    // fetched again below.
    scene.s.key.fValues[723] = 2.0f;
    scene.s.scene = std::make_unique<MultiPlane>(&scene.s.host, &scene.s.dest, scene.s.key);
    scene.Add(scene.Layer(2, 1, 8, 7, 0, 256, false));
    layer = scene.s.scene->GetAddedLayer(0);
    AlphaMap* map = layer->GetShadowSourceAlpha(0);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(5, map->width);
    EXPECT_EQ(4, map->height);
    // A second request returns the same map, so the blur is worked out once for a layer and the
    // pointer stays valid between calls.
    EXPECT_EQ(map, layer->GetShadowSourceAlpha(0));
    // An opaque source stays opaque at its middle.
    EXPECT_EQ(kMax, SInt32(map->rows[2][2]));
}

TEST(PolygonMatrix, ZeroDenominatorMapsFarAwayAndSaturates) {
    PolygonMatrix m; // every coefficient 0
    float h = 0, v = 0;
    m.MapPoint(3.0f, 4.0f, h, v);
    // A denominator of 0 gives 2 to the 23rd in place of a division. In 24.8 form that is one past
    // the largest 32-bit integer, so MapCorner has to clamp it; wrapping would turn a point far to
    // one side into one far to the other.
    EXPECT_EQ(8388608.0f, h);
    EXPECT_EQ(8388608.0f, v);
    const Fixed24Point p = m.MapCorner(3, 4);
    EXPECT_EQ(2147483647, p.v);
    EXPECT_EQ(2147483647, p.h);
}

} // namespace
