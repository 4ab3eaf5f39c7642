/*
 * Checks sphere layers of the 3D renderer against points worked out by ray and sphere geometry and
 * against flat marker colours. SphereRig owns a small scene with its pictures and layer data.
 * LineRig adds the buffers of one band, so that a single row can be mapped and inspected, and
 * SphereOverPlane adds a flat layer behind the sphere to receive its shadow. Layers are added
 * first, then the scene is prepared or processed, and only then are supports, line extents and
 * buffers read. Layer data is handed over by address, so it has to stay where it is while the
 * scene uses it.
 */
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/SphereShadowCaster.h"
#include "render/layers3d/SphereLight.h"
#include "render/layers3d/ZSpaceResampleTask.h"
#include "render/layers3d/ZSpaceSphereLayer.h"
#include "render/resampling/CurvyZSpaceResample.h"
#include "render/sphere/ZSpaceSphereSupport.h"

#include "../sphere/SphereScene.h"
#include "PixelNear.h"
#include "PrepareScene.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using namespace spheretest;

namespace {

// Full channel value. Dividing it by 255 gives the tolerance of one 8-bit step used by the
// approximate comparisons.
constexpr SInt32 kMax = kEngineChannelMax;

using scenetest::Colour;

// Exact comparison of the four channels, for pixels that must be left untouched or must agree
// between runs. Near is for pixels that went through filtering.
bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Within the rounding of a box average.
::testing::AssertionResult Near(const EnginePixel& a, const EnginePixel& b) {
    return scenetest::PixelNear(a, b, kMax / 255);
}

// A scene of sphere layers over the support tests' 64 x 48 destination:
// a sphere of radius 16 at the frame's centre, seen from 200 pixels.
struct SphereRig {
    // The scene is built from the addresses of the host and the destination, so these and the
    // pictures are declared before it. Members are destroyed in reverse order, so the scene goes
    // before them.
    Scene figures;
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest;
    PixWorld outside, inside;
    std::unique_ptr<MultiPlane> scene;
    // These initialisers run before the constructor body, which already fills the pictures with
    // the two colours. The colours differ in red, green and blue, so a pixel shows which face it
    // came from.
    EnginePixel outsideColour = Colour(kMax, kMax, kMax / 2, 0);
    EnginePixel insideColour = Colour(kMax, 0, kMax / 4, kMax);

    explicit SphereRig(const Scene& s = Scene())
        : figures(s), dest(s.width, s.height), outside(s.textureWidth, s.textureHeight),
          inside(s.textureWidth, s.textureHeight) {
        // Starting from transparent means that whatever alpha a test finds afterwards was drawn by
        // a layer.
        dest.Fill(EnginePixel::Transparent);
        outside.Fill(outsideColour);
        inside.Fill(insideColour);
        scene = std::make_unique<MultiPlane>(&host, &dest, key);
    }
    // The layer data of the support tests, with the opacities given.
    SphereDistortionData Sphere(RenderFace face, float outer = 256, float inner = 256,
                                Vector3 centre = Vector3(32, 24, 0)) {
        // Works on a copy of the figures, so a changed face or centre does not carry over to the
        // next sphere of the same rig.
        Scene s = figures;
        s.face = face;
        s.centre = centre;
        Layer l(s);
        // An opacity of 256 is full. The values stay floats here, and the layers cut them to whole
        // numbers later.
        l.data.SetFloat(SphereDistortionData::kOuterOpacity, outer);
        l.data.SetFloat(SphereDistortionData::kInnerOpacity, inner);
        l.data.matrix = Matrix4(&host);
        return l.data;
    }
    static ZSpaceLayerData Data(SInt32 opacity = 256) {
        ZSpaceLayerData d;
        d.fOpacity = opacity;
        d.lightCount = 0;
        // InitLights makes a light only for an ambient below 100, so with lightCount at 0 this
        // value leaves the layer unlit and the picture colours come through unchanged.
        d.lightApply[0].ambient = 100; // no light at all
        return d;
    }
    ZSpaceSphereLayer* Add(SphereDistortionData sphere, ZSpaceLayerData data = Data()) {
        // The scene receives the addresses of the stored copies. A later push_back may move the
        // elements and leave an earlier layer with a stale address, so a test that adds more than
        // one layer must reserve room in both vectors first.
        spheres.push_back(sphere);
        datas.push_back(data);
        return scene->AddSphereLayer(outside, inside, &spheres.back(), &datas.back(), false);
    }
    void Prepare() { scenetest::PrepareScene(*scene); }
    // Column first, as in the tests' (x, y) pairs. The calls that address a pixel in the engine,
    // such as ShadePixel, take the row first.
    const EnginePixel& At(SInt32 x, SInt32 y) const { return dest.LineStart(y)[x]; }

    std::vector<SphereDistortionData> spheres = std::vector<SphereDistortionData>();
    std::vector<ZSpaceLayerData> datas = std::vector<ZSpaceLayerData>();
};

// The point of the sphere a sight line from the camera through (x, y, 0)
// meets: the near one, or the far one.
D3 SightPoint(const Scene& s, double x, double y, bool far) {
    // The ray is e + t (q - e), so t is 0 at the camera and 1 on the plane z = 0. Looking at the
    // centre from 200 away, a radius of 16 gives t = 184 / 200 = 0.92 for the near point and 216 /
    // 200 = 1.08 for the far one.
    const D3 e = FromV(s.camera), q{x, y, 0};
    double s1 = 0, s2 = 0;
    EXPECT_TRUE(RaySphere(e, q, FromV(s.centre), s.radius, s1, s2));
    return Add(e, Mul(Sub(q, e), far ? s2 : s1));
}

TEST(SphereLayer, FrontAndBackMakesTwoLayersSharingTheOuterSupport) {
    SphereRig rig;
    // Room for both Add calls of this test, so that the first sphere's data does not move when the
    // second is stored.
    rig.spheres.reserve(4);
    rig.datas.reserve(4);
    ZSpaceLayerData data = SphereRig::Data();
    // Asks for shadows on the shared data. Only the outer face may end up casting one, or the same
    // sphere would cast twice.
    data.fCastsShadows = 1;
    ZSpaceSphereLayer* outer = rig.Add(rig.Sphere(kRenderFrontAndBack, 200.9f, 100.7f), data);
    // Fatal on purpose, because the code below fetches layer 1 and casts it to a sphere layer
    // without a further check.
    ASSERT_EQ(2, rig.scene->GetLayerCount());
    rig.Prepare();
    auto* inner = static_cast<ZSpaceSphereLayer*>(rig.scene->GetLayer(1));
    EXPECT_EQ(outer, rig.scene->GetLayer(0));
    EXPECT_EQ(ZSpaceLayer::kSphereLayer, inner->fLayerKind);
    EXPECT_EQ(ZSpaceSphereLayer::kOuterFace, outer->fSphereRole);
    EXPECT_EQ(ZSpaceSphereLayer::kInnerFace, inner->fSphereRole);
    EXPECT_EQ(inner, outer->GetBackTwin());
    EXPECT_EQ(outer, inner->GetFrontTwin());
    ASSERT_NE(nullptr, outer->GetSupport());
    EXPECT_EQ(outer->GetSupport(), inner->GetSupport());
    EXPECT_TRUE(outer->fCastsSceneShadow);
    EXPECT_FALSE(inner->fCastsSceneShadow);
    // The fraction is dropped and not rounded: 200.9 becomes 200 and 100.7 becomes 100.
    EXPECT_EQ(200, outer->fOpacity);
    EXPECT_EQ(100, inner->fOpacity);
    EXPECT_EQ(0, outer->GetInnerFace());
    EXPECT_EQ(1, inner->GetInnerFace());
    EXPECT_TRUE(outer->HasMotion());
    // A single sphere in face mode Back is its inner face, at the inner
    // opacity.
    ZSpaceSphereLayer* back = rig.Add(rig.Sphere(kRenderBack, 200, 64));
    // A sphere with one face adds one layer, where the front and back sphere added two.
    EXPECT_EQ(3, rig.scene->GetLayerCount());
    EXPECT_EQ(ZSpaceSphereLayer::kSingleSphere, back->fSphereRole);
    EXPECT_EQ(1, back->GetInnerFace());
    EXPECT_EQ(64, back->fOpacity);
    // Add hands over both pictures, and the face mode selects which one the single layer reads.
    EXPECT_EQ(&rig.inside, back->GetSource());
}

TEST(SphereLayer, EachFaceReadsInsideItsOwnPicture) {
    // The crop is the outer picture's whole 360 x 180; the inner picture
    // is smaller.
    SphereRig rig;
    // Smaller than the crop in both directions, so an inner face that took over the outer limits
    // would read past the end of this picture.
    PixWorld small(100, 50);
    SphereDistortionData sphere = rig.Sphere(kRenderFrontAndBack);
    ZSpaceLayerData data = SphereRig::Data();
    // Calls the scene directly, since the rig's Add passes its own inside picture.
    ZSpaceSphereLayer* outer = rig.scene->AddSphereLayer(rig.outside, small, &sphere, &data, false);
    rig.Prepare();
    auto* inner = static_cast<ZSpaceSphereLayer*>(rig.scene->GetLayer(1));
    EXPECT_EQ(360 * 256, outer->GetCurvyResampler()->GetFix24CropRight());
    EXPECT_EQ(180 * 256, outer->GetCurvyResampler()->GetFix24CropBottom());
    // Crops are held in 1/256 of a texel. The inner face's limit is cut to its own picture, 100 *
    // 256 = 25600, where the outer one keeps 360 * 256 = 92160.
    EXPECT_EQ(100 * 256, inner->GetCurvyResampler()->GetFix24CropRight());
    EXPECT_EQ(50 * 256, inner->GetCurvyResampler()->GetFix24CropBottom());
}

TEST(SphereLayer, ASphereWithoutFiguresDrawsNothing) {
    // Radius, camera and crop all 0, as a snapshot never given is.
    for (RenderFace face : {kRenderFront, kRenderFrontAndBack}) {
        SphereRig rig;
        // The channels all differ, and none is zero, so clearing the destination, drawing on it or
        // swapping channels would show.
        const EnginePixel marker = Colour(kMax, kMax / 7, kMax / 3, kMax / 5);
        rig.dest.Fill(marker);
        SphereDistortionData empty;
        // Only the face mode is set. Both the single layer and the pair must cope with a sphere
        // that has no size.
        empty.SetFaceMode(face);
        ZSpaceLayerData data = SphereRig::Data();
        rig.scene->AddSphereLayer(rig.outside, rig.inside, &empty, &data, false);
        rig.scene->Process();
        // The coarse steps sample rows 0 to 42 and columns 0 to 60, which covers the frame without
        // visiting every pixel.
        for (SInt32 y = 0; y < 48; y += 7)
            for (SInt32 x = 0; x < 64; x += 5)
                EXPECT_TRUE(Same(marker, rig.At(x, y))) << face << " at " << x << "," << y;
    }
}

TEST(SphereLayer, TwinsFreeTheSupportOnceInEitherOrder) {
    for (bool innerFirst : {false, true}) {
        SphereRig rig;
        SphereDistortionData sphere = rig.Sphere(kRenderFrontAndBack);
        ZSpaceLayerData data = SphereRig::Data();
        // The faces are made here and not through AddSphereLayer, so the test owns them and
        // decides which is destroyed first.
        auto outer = std::make_unique<ZSpaceSphereLayer>(rig.scene.get(), rig.outside, &sphere,
                                                         &data, 0, false, nullptr);
        // The last argument ties the inner face to its front twin, from which it gets the shared
        // support.
        auto inner = std::make_unique<ZSpaceSphereLayer>(rig.scene.get(), rig.inside, &sphere,
                                                         &data, 1, false, outer.get());
        outer->RestoreSnapShot(0);
        inner->RestoreSnapShot(0);
        EXPECT_EQ(outer->GetSupport(), inner->GetSupport());
        if (innerFirst) {
            inner.reset();
            // The inner face has to unhook itself when it goes. Otherwise the snapshot set next
            // would be mirrored into a destroyed layer.
            EXPECT_EQ(nullptr, outer->GetBackTwin());
            // The outer face goes on alone.
            outer->SetSphereSnapShot(&sphere, &data, 1, false, false);
            outer.reset();
        } else {
            outer.reset();
            // The support goes with the outer face, and the inner one must see null instead of a
            // stale address. A second release in either order would show up as a crash or in a
            // memory checker, not in an expectation.
            EXPECT_EQ(nullptr, inner->GetSupport());
            inner.reset();
        }
    }
}

TEST(SphereLayer, SnapShotsAreMirroredIntoTheInnerFace) {
    SphereRig rig;
    rig.spheres.reserve(2);
    rig.datas.reserve(2);
    ZSpaceSphereLayer* outer = rig.Add(rig.Sphere(kRenderFrontAndBack, 256, 256));
    rig.Prepare();
    auto* inner = static_cast<ZSpaceSphereLayer*>(rig.scene->GetLayer(1));
    SphereDistortionData moved = rig.Sphere(kRenderFrontAndBack, 256, 77.9f, Vector3(30, 24, 0));
    ZSpaceLayerData data = SphereRig::Data();
    // Snapshot 3 is set on the outer face alone. The inner face is never given it directly, so
    // whatever it restores below came through the twin link.
    outer->SetSphereSnapShot(&moved, &data, 3, false, false);
    outer->RestoreSnapShot(3);
    inner->RestoreSnapShot(3);
    // Each face takes its own opacity from the mirrored data: 77.9 is cut to 77 for the inner
    // face, while the outer one stays at 256.
    EXPECT_EQ(77, inner->fOpacity);
    EXPECT_EQ(256, outer->fOpacity);
    EXPECT_FLOAT_EQ(30, inner->GetCurrentSphere().GetVector(SphereDistortionData::kCentre).x);
    EXPECT_EQ(outer->GetSupport(), inner->GetSupport());
    // The shared support must follow the restored snapshot too, or rows would still be mapped
    // around the old centre at x = 32.
    EXPECT_FLOAT_EQ(30, outer->GetSupport()->GetSphereCentre().x);
}

TEST(SphereLayer, SpheresWithinAHundredthAreCoincident) {
    const struct {
        float offset;
        RenderFace second;
        bool coincident;
    } cases[] = {
        {0.005f, kRenderFront, true}, {0.05f, kRenderFront, false}, {0.005f, kRenderBack, false}};
    // An offset of 0.005 counts as the same place and 0.05 does not. The third case keeps the
    // small offset but changes the face, which alone is enough to keep the layers apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " face " << c.second);
        SphereRig rig;
        rig.spheres.reserve(2);
        rig.datas.reserve(2);
        rig.Add(rig.Sphere(kRenderFront));
        rig.Add(rig.Sphere(c.second, 256, 256, Vector3(32 + c.offset, 24, 0)));
        rig.Prepare();
        // The first layer has nothing before it to coincide with. The later layer carries the
        // mark, and the scene's flag follows it.
        EXPECT_FALSE(rig.scene->GetLayer(0)->fCoincidentWithEarlier);
        EXPECT_EQ(c.coincident, rig.scene->GetLayer(1)->fCoincidentWithEarlier);
        EXPECT_EQ(c.coincident, rig.scene->GetCoincidentShapeFlag());
    }
}

TEST(SphereLayer, InitLightsBuildsOneLightForAnAmbientBelowAHundred) {
    for (float ambient : {100.0f, 99.0f}) {
        SphereRig rig;
        ZSpaceLayerData data = SphereRig::Data();
        data.lightApply[0].ambient = ambient;
        ZSpaceSphereLayer* layer = rig.Add(rig.Sphere(kRenderFront), data);
        // Called directly without preparing the scene. The data asks for 0 lights, so a light
        // found afterwards was made because of the ambient value alone.
        layer->InitLights();
        EXPECT_EQ(ambient < 100 ? 1 : 0, layer->fLightCount) << ambient;
        EXPECT_EQ(ambient < 100, layer->GetSphereLight(0) != nullptr) << ambient;
    }
}

TEST(SphereLayer, LineExtentsComeFromTheRowSpans) {
    SphereRig rig;
    ZSpaceSphereLayer* layer = rig.Add(rig.Sphere(kRenderFront));
    rig.Prepare();
    EXPECT_EQ(0, layer->fLineUsed[0]);
    // An unused row holds an inverted extent, with the start at the width and the end at -1, so a
    // loop from start to end does nothing.
    EXPECT_EQ(64, layer->fLineStart[0]);
    EXPECT_EQ(-1, layer->fLineEnd[0]);
    ASSERT_EQ(1, layer->fLineUsed[24]);
    // The disc spans about 32 +- 16.2 on the centre line.
    EXPECT_LE(layer->fLineStart[24], 16);
    // The extent may reach up to three pixels beyond the disc's 16 to 48 but must not fall short
    // of it, since pixels outside the extent would be lost.
    EXPECT_GE(layer->fLineStart[24], 13);
    EXPECT_GE(layer->fLineEnd[24], 48);
    EXPECT_LE(layer->fLineEnd[24], 51);
}

// The line pass through a band's own buffers.
struct LineRig {
    // Declared before the task, which is set up from the rig's scene, so the task is destroyed
    // first.
    SphereRig rig;
    ZSpaceResampleTask task;
    ZSpaceSphereLayer* layer = nullptr;

    explicit LineRig(RenderFace face) {
        rig.spheres.reserve(2);
        rig.datas.reserve(2);
        layer = rig.Add(rig.Sphere(face));
        rig.Prepare();
        // Comes after Prepare, because the task's buffers are set up from the prepared scene.
        task.Setup(*rig.scene);
    }
    // The index is that of the layer in the scene, so for a front and back sphere 0 is the outer
    // face and 1 the inner.
    ZSpaceResampleLayerBuffer& Buffer(SInt32 i) { return task.GetLayerBuffer(i); }
};

TEST(SphereLineMapping, SurfacePointsLieOnTheSightLines) {
    for (RenderFace face : {kRenderFront, kRenderBack, kRenderFrontAndBack}) {
        SCOPED_TRACE(testing::Message() << "face " << face);
        LineRig r(face);
        ZSpaceResampleLayerBuffer& front = r.Buffer(0);
        // Only the pair has a second buffer. A lone back face writes its far points into the front
        // buffer, which is why the expected point depends on the face.
        ZSpaceResampleLayerBuffer* back = face == kRenderFrontAndBack ? &r.Buffer(1) : nullptr;
        const SInt32 y = 20;
        r.layer->GetSupport()->MapLayerLine(y, front, back, r.task.GetCornerBuffer());
        const Vector3 c = r.rig.figures.centre;
        // Row 20 is 4 above the centre, where the disc's half width is about sqrt(256 - 16) =
        // 15.5. Columns 20 to 44 therefore all lie well inside.
        for (SInt32 x = 20; x <= 44; x += 4) {
            const D3 nearP = SightPoint(r.rig.figures, x, y, face == kRenderBack);
            // Points are packed as three floats for each grid column, so column 20 starts at
            // element 60.
            const float* p = front.nextCornerPoints + 3 * x;
            EXPECT_NEAR(nearP.x, p[0], 0.02) << x;
            EXPECT_NEAR(nearP.y, p[1], 0.02) << x;
            EXPECT_NEAR(nearP.z, p[2], 0.02) << x;
            EXPECT_NEAR(nearP.z, front.nextDepth[x], 0.02) << x;
            // The lighting vector runs from the surface to the centre.
            const float* l = front.nextLightingPoints + 3 * x;
            EXPECT_NEAR(c.x - nearP.x, l[0], 0.02) << x;
            EXPECT_NEAR(c.z - nearP.z, l[2], 0.02) << x;
            EXPECT_EQ(r.layer, r.task.GetCornerBuffer().nextFrontLayer[x]);
            EXPECT_EQ(1, front.nextCoverage[x]);
            if (back != nullptr) {
                const D3 farP = SightPoint(r.rig.figures, x, y, true);
                EXPECT_NEAR(farP.z, back->nextDepth[x], 0.02) << x;
                EXPECT_NEAR(farP.x, back->nextCornerPoints[3 * x], 0.02) << x;
                EXPECT_EQ(1, back->nextCoverage[x]);
            }
        }
        // Outside the pair span the mask is clear.
        EXPECT_EQ(0, front.nextCoverage[0]);
        EXPECT_EQ(0, front.nextCoverage[63]);
        // The point a sub-sample asks for is the same meeting.
        Vector3 hit;
        // Takes the row before the column, the reverse of SightPoint below: row 20.5 and column
        // 30.25 are x = 30.25 and y = 20.5.
        r.layer->GetSupport()->HitPointAtPixel(&hit, 20.5f, 30.25f, face == kRenderBack);
        const D3 expected = SightPoint(r.rig.figures, 30.25, 20.5, face == kRenderBack);
        EXPECT_NEAR(expected.x, hit.x, 0.02);
        EXPECT_NEAR(expected.y, hit.y, 0.02);
        EXPECT_NEAR(expected.z, hit.z, 0.02);
    }
}

TEST(SphereLineMapping, BothFacesWithoutABackBufferWriteNothing) {
    LineRig r(kRenderFrontAndBack);
    ZSpaceResampleLayerBuffer& front = r.Buffer(0);
    ZSpaceResampleBuffer& corners = r.task.GetCornerBuffer();
    // A row of the grid has one more point than the 64 pixels. The values 7 and 123 are ones the
    // mapping would not leave behind, so a partial write is noticed.
    std::fill(front.nextCoverage, front.nextCoverage + 65, UInt8(7));
    std::fill(front.nextDepth, front.nextDepth + 65, 123.0f);
    // Row 24 runs through the sphere's centre, so it is the missing back buffer and not an empty
    // row that stops the mapping.
    r.layer->GetSupport()->MapLayerLine(24, front, nullptr, corners);
    for (SInt32 x = 0; x <= 64; ++x) {
        EXPECT_EQ(7, front.nextCoverage[x]);
        EXPECT_EQ(123.0f, front.nextDepth[x]);
        EXPECT_EQ(nullptr, corners.nextFrontLayer[x]);
    }
}

TEST(SphereLineMapping, MasksOfUncoveredAndLastGridRows) {
    LineRig r(kRenderFront);
    ZSpaceResampleLayerBuffer& front = r.Buffer(0);
    ZSpaceResampleBuffer& corners = r.task.GetCornerBuffer();
    // A row the sphere misses: the mask is cleared and nothing is mapped.
    std::fill(front.nextCoverage, front.nextCoverage + 65, UInt8(7));
    // The sphere covers rows 8 to 40 or so, which leaves row 0 clear of it.
    r.layer->GetSupport()->MapLayerLine(0, front, nullptr, corners);
    for (SInt32 x = 0; x < 64; ++x) {
        EXPECT_EQ(0, front.nextCoverage[x]);
        EXPECT_EQ(nullptr, corners.nextFrontLayer[x]);
    }
    // The last grid row (the destination's height) keeps its mask; with
    // the sphere reaching it, its hit points are still computed.
    Scene low;
    // Reaches down to about row 52, so grid row 48 crosses the sphere. The rig's usual sphere ends
    // near row 40 and would miss it.
    low.centre = Vector3(32, 40, 0);
    low.radius = 12;
    SphereRig rig(low);
    ZSpaceSphereLayer* layer = rig.Add(rig.Sphere(kRenderFront, 256, 256, low.centre));
    rig.Prepare();
    ZSpaceResampleTask task;
    task.Setup(*rig.scene);
    ZSpaceResampleLayerBuffer& b = task.GetLayerBuffer(0);
    std::fill(b.nextCoverage, b.nextCoverage + 65, UInt8(7));
    std::fill(b.nextDepth, b.nextDepth + 65, 123.0f);
    layer->GetSupport()->MapLayerLine(48, b, nullptr, task.GetCornerBuffer());
    EXPECT_EQ(7, b.nextCoverage[32]);
    // The depth has replaced the 123 while the mask still holds its 7, so the points are computed
    // even though the mask is left alone. The pixel row above needs them as its lower corners.
    EXPECT_NEAR(SightPoint(low, 32, 48, false).z, b.nextDepth[32], 0.02);
}

TEST(SphereLineMapping, TheFrontFaceWinsCornersOnlyWhenClearlyNearer) {
    LineRig r(kRenderFront);
    ZSpaceResampleLayerBuffer& front = r.Buffer(0);
    ZSpaceResampleBuffer& corners = r.task.GetCornerBuffer();
    const SInt32 y = 24, x = 32;
    r.layer->GetSupport()->MapLayerLine(y, front, nullptr, corners);
    // The first pass only measures the layer's own depth, from which the stored depths of the
    // cases are built.
    const float depth = front.nextDepth[x];
    // Merely an address that differs from the layer's. It is stored and compared, and must not be
    // used as a layer.
    ZSpaceLayer* other = reinterpret_cast<ZSpaceLayer*>(&r);
    const struct {
        float stored;
        bool wins;
    } cases[] = {{depth + 0.0005f, false}, {depth, false}, {depth + 0.002f, true}};
    for (const auto& c : cases) {
        // Put back for each case, since a pass that wins overwrites both the layer and the depth.
        corners.nextFrontLayer[x] = other;
        corners.nextFrontDepth[x] = c.stored;
        // Smaller depths are nearer. A lead of 0.0005 or none leaves the corner with its holder,
        // and a lead of 0.002 takes it, so rounding between nearly equal surfaces does not change
        // the owner.
        r.layer->GetSupport()->MapLayerLine(y, front, nullptr, corners);
        EXPECT_EQ(c.wins ? static_cast<ZSpaceLayer*>(r.layer) : other, corners.nextFrontLayer[x])
            << c.stored - depth;
    }
}

TEST(SphereLayer, LowQualityTakesTheNearestTexelAndNothingOutside) {
    LineRig r(kRenderFront);
    r.rig.host.fQuality = 1;
    ZSpaceResampleLayerBuffer& b = r.Buffer(0);
    // The first column lies past the last, which leaves the range of lit columns empty and the
    // texel's colour unchanged.
    b.lightFirst = 64;
    b.lightEnd = -1;
    const SInt32 w = r.rig.figures.textureWidth * 256;
    const struct {
        SInt32 h;
        bool inside;
    } cases[] = {{-129, false}, {-128, true}, {w - 129, true}, {w - 128, false}};
    // The limits fit rounding to the nearest texel by adding 128 and dividing by 256 downwards:
    // -128 gives texel 0 and -129 gives -1. At the other end w - 129 gives the last texel and w -
    // 128 the one after it.
    for (const auto& c : cases) {
        // Sets the texture position by hand, at row 10, in place of the one the line mapping would
        // compute.
        b.resample->pointLineA[32] = Fixed24Point{10 * 256, c.h};
        // Neither expected result equals this colour, so a pixel outside the picture must really
        // be written as transparent and not just skipped.
        EnginePixel out = Colour(1, 2, 3, 4);
        r.layer->ShadePixel(24, 32, out, b);
        EXPECT_TRUE(Same(c.inside ? r.rig.outsideColour : EnginePixel::Transparent, out)) << c.h;
    }
}

TEST(SphereLayer, ASphereOverAFlatBackgroundAndItsInnerFace) {
    // Opaque front face: the texture inside the outline, the destination
    // outside it.
    {
        SphereRig rig;
        const EnginePixel marker = Colour(kMax, kMax / 7, kMax / 3, kMax / 5);
        rig.dest.Fill(marker);
        rig.Add(rig.Sphere(kRenderFront));
        rig.scene->Process();
        EXPECT_TRUE(Near(rig.outsideColour, rig.At(32, 24)));
        // About 11.7 from the centre, since sqrt(10 * 10 + 6 * 6) = 11.66, so still inside the
        // radius of 16. The point (32, 4) below is 20 away and outside.
        EXPECT_TRUE(Near(rig.outsideColour, rig.At(22, 30)));
        EXPECT_TRUE(Same(marker, rig.At(2, 2)));
        EXPECT_TRUE(Same(marker, rig.At(32, 4)));
        // The outline is partly covered.
        const EnginePixel& edge = rig.At(32, 8);
        // Row 8 is the top of the outline, 16 above the centre. An opaque texture mixed with an
        // opaque marker has to stay opaque, whatever the coverage.
        EXPECT_EQ(kMax, edge.alpha);
    }
    // Back alone: the inner picture at the inner opacity.
    {
        SphereRig rig;
        rig.Add(rig.Sphere(kRenderBack, 256, 128));
        rig.scene->Process();
        const EnginePixel& p = rig.At(32, 24);
        // Half opacity over a transparent destination gives half alpha. The colour channels keep
        // their full values, so they are not multiplied by alpha.
        EXPECT_EQ((kMax * 128) >> 8, p.alpha);
        EXPECT_NEAR(rig.insideColour.blue, p.blue, kMax / 255);
        EXPECT_NEAR(rig.insideColour.red, p.red, kMax / 255);
    }
    // Both faces with an invisible outer face: the inner one shows.
    {
        SphereRig rig;
        // Inner faces must still be drawn when the outer one has opacity 0, and the outer face
        // must not hide them by its depth.
        rig.Add(rig.Sphere(kRenderFrontAndBack, 0, 256));
        rig.scene->Process();
        EXPECT_TRUE(Near(rig.insideColour, rig.At(32, 24)));
    }
    // Both faces opaque: the outer one hides the inner.
    {
        SphereRig rig;
        rig.Add(rig.Sphere(kRenderFrontAndBack, 256, 256));
        rig.scene->Process();
        EXPECT_TRUE(Near(rig.outsideColour, rig.At(32, 24)));
    }
}

TEST(SphereLayer, OfTwoSpheresTheNearerIsSeenAndBandsGiveTheSerialImage) {
    // Filled by the run with one processor, and the runs with 4 and 20 are compared with it.
    std::vector<EnginePixel> serial;
    for (int cpus : {1, 4, 20}) {
        ScopedProcessorCount count(cpus);
        SphereRig rig;
        rig.spheres.reserve(2);
        rig.datas.reserve(2);
        // The second sphere stands nearer, half over the first.
        rig.Add(rig.Sphere(kRenderFront, 256, 256, Vector3(28, 24, 0)));
        // The camera is on the negative side of z, so -30 is nearer although this sphere is added
        // second.
        SphereDistortionData nearer = rig.Sphere(kRenderFront, 256, 256, Vector3(40, 24, -30));
        // Stored by hand because Add would give it the outside picture. With the inside picture on
        // it, the colour of a pixel tells which sphere was seen.
        rig.spheres.push_back(nearer);
        rig.datas.push_back(SphereRig::Data());
        rig.scene->AddSphereLayer(rig.inside, rig.inside, &rig.spheres.back(), &rig.datas.back(),
                                  false);
        rig.scene->Process();
        // This pixel lies inside both spheres, 12 from the centre of the first, so depth decides
        // it. Column 16 below is covered by the first sphere only.
        EXPECT_TRUE(Near(rig.insideColour, rig.At(40, 24)));
        EXPECT_TRUE(Near(rig.outsideColour, rig.At(16, 24)));
        std::vector<EnginePixel> image;
        for (SInt32 y = 0; y < rig.dest.Height(); ++y)
            image.insert(image.end(), rig.dest.LineStart(y), rig.dest.LineStart(y) + 64);
        if (serial.empty()) {
            serial = image;
            continue;
        }
        // Bands must agree to the last bit, so there is no tolerance, and the first differing
        // pixel ends the test.
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_TRUE(Same(serial[i], image[i])) << cpus << " cpus, pixel " << i;
    }
}

// The sphere of the rig over a flat layer filling the frame, pushed back
// by push; the light points of the cases are placed from the layer's
// measured depth.
struct SphereOverPlane {
    // Comes before the plane, whose size is read from the rig's destination.
    SphereRig rig;
    PixWorld plane{rig.dest.Width(), rig.dest.Height()};
    ZSpaceLayer* sphere = nullptr;
    ZSpaceLayer* receiver = nullptr;
    float planeZ = 0;

    explicit SphereOverPlane(float push) {
        rig.Add(rig.Sphere(kRenderFront));
        MultiPlaneLayerData data;
        data.fOpacity = 256;
        data.fTransparency = 1;
        const float w = float(rig.dest.Width()), h = float(rig.dest.Height());
        // Clockwise from the top left. The same corners serve as the layer's shape and as its
        // source, so the picture is laid over the frame without scaling.
        const Vector2 corners[4] = {Vector2(0, 0), Vector2(w, 0), Vector2(w, h), Vector2(0, h)};
        data.shutterOpenPoly.SetCornersFromPoly(corners);
        std::copy(corners, corners + 4, data.sourceRect);
        const ShortRect box(0, 0, SInt16(h), SInt16(w));
        // Seen straight on, moved back by push.
        Matrix4 camera(&rig.host, 0, 0, 0, box, 0, 0, 0, false);
        // The translation sits in the last row, so push moves the layer along z and away from the
        // camera.
        float move[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, push, 1}};
        camera.CancatenateMatrixToWorld(move);
        data.camera = camera;
        plane.Fill(rig.outsideColour);
        rig.scene->AddFlatLayer(plane, data, nullptr, false);
        rig.Prepare();
        sphere = rig.scene->GetLayer(0);
        receiver = rig.scene->GetLayer(1);
        Vector3 p;
        // Row first again: the middle of the frame is (24, 32). The depth is measured here because
        // the cases place their lights relative to it.
        receiver->MapToWorld(p, h / 2, w / 2);
        planeZ = p.z;
    }
    std::unique_ptr<SphereOnPlaneShadowCaster> Cast(const Vector3& light) {
        General3Point g;
        g.kind = General3Point::kCartesian;
        g.point = light;
        auto c = std::make_unique<SphereOnPlaneShadowCaster>();
        // Setup takes the light and the two layers and has to come before Build. The caster is
        // returned ready to be asked.
        c->Setup(&rig.host, sphere, receiver, rig.dest.Box(), g, nullptr, 0);
        c->Build();
        return c;
    }
};

TEST(SphereShadowSetUp, SpanModesAndTheLightInside) {
    // The sphere (radius 16 at depth 0) well in front of the layer.
    SphereOverPlane far(100);
    // The sphere's far side is at depth 16, so this guarantees a gap between it and the layer,
    // which the case with the light in between relies on.
    ASSERT_GT(far.planeZ, 20);
    {
        // Light in front (the rows it shades need a camera's projection:
        // the scene probe's cases show them): the rays near the middle pass
        // well inside the sphere, those of the corner far outside.
        auto c = far.Cast(Vector3(32, 24, -100));
        EXPECT_EQ(SphereOnPlaneShadowCaster::kClear, c->GetSpanMode());
        EXPECT_FALSE(c->IsLightInside());
        // The full penumbra factor is 256, while a full PixelShadow in the last case is 255.
        EXPECT_EQ(256u, c->PenumbraFactor(24, 32));
        EXPECT_EQ(0u, c->PenumbraFactor(1, 1));
        bool front = false, back = false;
        Vector3 onPlane;
        far.receiver->MapToWorld(onPlane, 24.5f, 32.5f);
        // The light is outside the sphere, so the ray to this point crosses the surface twice
        // before it reaches the layer, and both the near and the far crossing are reported.
        c->FrontBackTest(front, back, onPlane);
        EXPECT_TRUE(front);
        EXPECT_TRUE(back);
        EXPECT_TRUE(c->IsPointShadowed(onPlane));
    }
    {
        // The light behind the layer: the layer comes between it and the
        // sphere, and no row holds a span.
        auto c = far.Cast(Vector3(32, 24, far.planeZ + 50));
        EXPECT_EQ(SphereOnPlaneShadowCaster::kPlaneBeforeSphere, c->GetSpanMode());
        // A first row after the last means that there is no row to shade.
        EXPECT_GT(c->GetFirstRow(), c->GetLastRow());
        EXPECT_EQ(0u, c->PixelShadow(24, 32, nullptr));
    }
    {
        // The light between the sphere and the layer, facing the sphere:
        // every receiver point lies behind it, every row is empty.
        auto c = far.Cast(Vector3(32, 24, (16 + far.planeZ) / 2));
        EXPECT_GT(c->GetFirstRow(), c->GetLastRow());
    }
    {
        // Inside the sphere: every row the layer covers keeps its span, and
        // the near surface alone hides the light.
        auto c = far.Cast(Vector3(32, 24, 0));
        EXPECT_TRUE(c->IsLightInside());
        for (SInt32 y : {0, 24, 47}) {
            SInt32 first = 0, end = 0;
            c->GetRowSpan(y, first, end);
            // Rows 0, 24 and 47 are the top, middle and bottom of the frame. Each span has to
            // contain the layer's own extent, as no direction from inside the sphere avoids its
            // surface.
            EXPECT_LE(first, far.receiver->fLineStart[size_t(y)]) << y;
            EXPECT_GE(end, far.receiver->fLineEnd[size_t(y)]) << y;
        }
        // Even a pixel near the corner is fully dark, where the light in front left the corner at
        // 0.
        EXPECT_EQ(255u, c->PixelShadow(2, 2, nullptr));
    }
    // A layer through the sphere's centre: the sphere cuts it.
    SphereOverPlane cut(0);
    // Without any push the layer's depth must lie within the radius of the sphere's centre at
    // depth 0, or the two would not intersect.
    ASSERT_LT(std::fabs(cut.planeZ), 16);
    EXPECT_EQ(SphereOnPlaneShadowCaster::kSphereCutsPlane,
              cut.Cast(Vector3(32, 24, -100))->GetSpanMode());
}

} // namespace
