/*
 * Checks the 3D scene renderer by writing settings into a key frame and comparing the motion blur,
 * shutter time, shadow and pixels that result with values worked out by hand. A small fixture owns
 * the host, key frame and destination; the renderer holds pointers into it and so must be
 * destroyed first. Settings that the constructor reads have to be in the key frame before the
 * renderer is made, while snapshot records are filled afterwards and before processing. The scenes
 * that are processed hold no layers, so the expected pixels follow from the starting colour alone.
 */
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/SphereDistortionData.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "StandInLayer.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "zktport/Statuses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;
using pixtest::kFull;

namespace {

// The parameter type picks the stored kind: Num(0) keeps a float zero although the caller wrote an
// integer, and Opt does the same for unsigned values.
ParameterValue Num(float v) {
    return ParameterValue(v);
}
ParameterValue Opt(uint32_t v) {
    return ParameterValue(v);
}

struct Scene {
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{6, 5};

    Scene() { pixtest::FillWorld(dest, EnginePixel(Pix32(200, 10, 20, 30))); }
    // The angle is in degrees. The snapshot counts expected below fit an exponent of smoothness +
    // 1: smoothness 0 gives 2 snapshots, 1 gives 4, and 7 is held at 16.
    void MotionBlur(float angle, uint32_t on, uint32_t smoothness) {
        key.fValues[283] = Num(angle);
        key.fValues[2055] = Opt(on);
        key.fValues[2059] = Opt(smoothness);
    }
    // May be called again to change the shadow between two snapshots, since it overwrites the same
    // entries. Percent ends up as an intensity out of 256, so 50 is read back as 128.
    void Shadow(float percent, float elevation, float softness, Pix32 colour = Pix32::Black) {
        key.fValues[2094] = Opt(1);
        key.fValues[14] = Num(percent);
        key.fValues[562] = Num(elevation);
        key.fValues[561] = Num(0);
        key.fValues[567] = Num(softness);
        ParameterValue c(0u);
        c.SetPix32(colour);
        key.fValues[17] = c;
    }
    // Hands out the addresses of host and dest, so the result must not outlive this Scene. In the
    // tests it is declared after the Scene and is therefore destroyed before it.
    std::unique_ptr<MultiPlane> Make() { return std::make_unique<MultiPlane>(&host, &dest, key); }
};

// Counts its clean-ups.
class ProbeLayer : public StandInLayer {
public:
    using StandInLayer::StandInLayer;
    // Counts calls, not releases: the counter also rises when an earlier clean-up has left nothing
    // to free.
    void CleanUp() override {
        BaseCleanUp();
        ++cleanUps;
    }

    int cleanUps = 0;
};

// Republishes the band count inherited from LineGroup, so that a test can read how many bands the
// constructor chose.
class ScenesBands : public MultiPlane {
public:
    using LineGroup::GetNumSequences;
    using MultiPlane::MultiPlane;
};

TEST(MultiPlane, AnEmptySceneLeavesTheDestinationUntouched) {
    Scene s;
    auto scene = s.Make();
    // The grid has one more point than the destination has pixels in each direction: 6 x 5 pixels
    // give 7 x 6 points.
    EXPECT_EQ(7, scene->GetGridWidth());
    EXPECT_EQ(6, scene->GetGridHeight());
    EXPECT_EQ(0, scene->GetLayerCount());
    scene->Process();
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            EXPECT_EQ(pixtest::Channels(EnginePixel(Pix32(200, 10, 20, 30))),
                      pixtest::At(s.dest, y, x));
    // An index outside the layers gives null and does not throw, so callers can probe for a layer
    // as PrepareScene does.
    EXPECT_EQ(nullptr, scene->GetLayer(-1));
    EXPECT_EQ(nullptr, scene->GetLayer(0));
    EXPECT_EQ(nullptr, scene->GetLayer(5));
    EXPECT_FALSE(scene->GetCoincidentShapeFlag());
    // Processing again is allowed.
    scene->Process();
    EXPECT_FALSE(s.host.GetMemoryAlertStatus());
}

// The exponent is held between 1 and 4 first, then quality 1 takes one off but does not go below 2
// in these cases. Exponent 9 at quality 1 becomes 4, then 3, which makes 8 snapshots; exponent 3
// becomes 2, which makes 4.
TEST(MultiPlane, SnapshotCounts) {
    struct Case {
        SInt32 exponent;
        RenderQuality quality;
        SInt32 snapshots;
    } cases[] = {
        {2, 2, 4},
        {2, 1, 4},
        {3, 2, 8},
        {3, 1, 4},
        {4, 2, 16},
        {4, 1, 8},
        // Every layer keeps 16 records: larger exponents are held at 4.
        {5, 2, 16},
        {9, 1, 8},
        {-3, 2, 2},
    };
    for (const Case& c : cases) {
        Scene s;
        s.host.fQuality = c.quality;
        auto scene = s.Make();
        // The default key frame asks for no blur, so the blur seen afterwards can only come from
        // SetMotionBlur.
        ASSERT_FALSE(scene->HasMotionBlur());
        scene->SetMotionBlur(c.exponent);
        EXPECT_TRUE(scene->HasMotionBlur());
        EXPECT_EQ(c.snapshots, scene->GetNumSnapShots()) << c.exponent << " " << c.quality;
        // The second index runs up to the snapshot count, exclusive: with 4 snapshots, 3 finds a
        // block and 4 gives null. For the first index, 2 is accepted and 3 is not.
        EXPECT_NE(nullptr, scene->GetSnapshotSpotLightDataBlock(2, c.snapshots - 1));
        EXPECT_EQ(nullptr, scene->GetSnapshotSpotLightDataBlock(2, c.snapshots));
        EXPECT_EQ(nullptr, scene->GetSnapshotSpotLightDataBlock(3, 0));
    }
    Scene s;
    auto scene = s.Make();
    // Zero means off, unlike a negative exponent, which is raised to 1 and still blurs with two
    // snapshots.
    scene->SetMotionBlur(0);
    EXPECT_FALSE(scene->HasMotionBlur());
    EXPECT_EQ(nullptr, scene->GetSnapshotSpotLightDataBlock(0, 0));
}

// Blur needs both the switch and an angle other than 0. The snapshot count is worked out from the
// smoothness even when the blur stays off, hence the 4 in the last two cases.
TEST(MultiPlane, MotionBlurFromTheKeyFrame) {
    struct Case {
        float angle;
        uint32_t on, smoothness;
        RenderQuality quality;
        bool blur;
        SInt32 snapshots;
    } cases[] = {
        {180, 1, 1, 2, true, 4}, {180, 1, 7, 2, true, 16}, {180, 1, 7, 1, true, 8},
        {0, 1, 1, 2, false, 4},  {180, 0, 1, 2, false, 4},
    };
    for (const Case& c : cases) {
        Scene s;
        s.host.fQuality = c.quality;
        s.MotionBlur(c.angle, c.on, c.smoothness);
        s.Shadow(50, 30, 0);
        auto scene = s.Make();
        EXPECT_EQ(c.blur, scene->HasMotionBlur()) << c.angle << " " << c.on;
        EXPECT_EQ(c.snapshots, scene->GetNumSnapShots()) << c.smoothness;
        // 180 degrees is half a frame, and at the host's 30 that is 1/60. The shutter time follows
        // from the angle alone, so it is also set when the switch is off.
        EXPECT_FLOAT_EQ(c.angle / (30 * 360.0f), scene->GetShutterTime());
        // Both roads know the frame's shadow setting; only the one without
        // motion blur reads the whole shadow at once.
        EXPECT_TRUE(scene->HasShadows());
        // With blur the intensity stays 0 until SetSnapShotData fills a record; without it the
        // constructor has already turned 50 % into 128.
        EXPECT_EQ(c.blur ? 0 : 128, scene->GetShadowData()->intensity);
    }
    // Fields double the shutter; a host total below 1 counts as 1.
    Scene f;
    f.MotionBlur(90, 1, 1);
    f.host.fFieldRendering = true;
    EXPECT_FLOAT_EQ(90 / (30 * 360.0f) * 2, f.Make()->GetShutterTime());
    Scene t;
    t.MotionBlur(180, 1, 1);
    // With the total counted as 1, 180 / 360 leaves a shutter time of 0.5.
    t.host.InitTotal(-5);
    EXPECT_FLOAT_EQ(0.5f, t.Make()->GetShutterTime());
}

TEST(MultiPlane, SnapshotRecordsHoldTheirShadow) {
    Scene s;
    s.MotionBlur(180, 1, 0);
    auto scene = s.Make();
    ASSERT_EQ(2, scene->GetNumSnapShots());
    s.Shadow(50, 30, 0);
    scene->SetSnapShotData(0, s.key);
    s.Shadow(100, 60, 0);
    scene->SetSnapShotData(1, s.key);
    // The shadow data now shows the record written last: 100 %, not the 50 % of snapshot 0.
    EXPECT_EQ(256, scene->GetShadowData()->intensity);
    EXPECT_THROW(scene->SetSnapShotData(2, s.key), LException);
    // The slot starts at 0 so that the 2 found afterwards must have been written by
    // ExtractLightData.
    ZSpaceLayerData data;
    data.lightIndex[2] = 0;
    scene->ExtractLightData(data, 1);
    EXPECT_EQ(2, data.lightIndex[2]);
    EXPECT_THROW(scene->ExtractLightData(data, 5), LException);
    // The shadow moved: both snapshots are rendered and averaged. The empty
    // scene leaves the first as it was and the second transparent, so each
    // pixel keeps its colour at half its alpha.
    const EnginePixel before = EnginePixel(Pix32(200, 10, 20, 30));
    // Colours are averaged by alpha. Alpha 200 and 0 give 100, but red stays 10; a plain average
    // would drop it to 5, outside the tolerance.
    scene->Process();
    const double depth = kFull / 255.0;
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const EnginePixel p = s.dest.Line(y)[x];
            EXPECT_NEAR(before.alpha / 2.0, p.alpha, 1);
            EXPECT_NEAR(before.red, p.red, depth);
            EXPECT_NEAR(before.blue, p.blue, depth);
        }
}

// Equal records mean that nothing moves, so Process drops the blur and renders once. Averaging
// would show here as well: the empty second snapshot would halve the alpha from 200 to 100.
TEST(MultiPlane, MotionBlurWithoutMotionRendersOnce) {
    Scene s;
    s.MotionBlur(180, 1, 1);
    s.Shadow(50, 30, 0);
    auto scene = s.Make();
    for (SInt32 i = 0; i < scene->GetNumSnapShots(); ++i)
        scene->SetSnapShotData(i, s.key);
    scene->Process();
    EXPECT_FALSE(scene->HasMotionBlur());
    EXPECT_EQ(pixtest::Channels(EnginePixel(Pix32(200, 10, 20, 30))), pixtest::At(s.dest, 2, 3));
}

TEST(MultiPlane, SceneShadowSetUp) {
    // 100 % gives 256; elevation 90 is taken at 89.999; softness 0 builds
    // no sample set; with no layer casting, the scene has no shadows.
    Scene s;
    // An elevation of exactly 90 would make the horizontal part of the direction vanish; at 89.999
    // its cosine is still about 0.0000175.
    s.Shadow(100, 90, 0);
    auto scene = s.Make();
    EXPECT_TRUE(scene->HasShadows());
    EXPECT_EQ(256, scene->GetShadowData()->intensity);
    scene->Process();
    EXPECT_FALSE(scene->HasShadows());
    const General3Point& light = scene->GetShadowData()->lightPoint;
    const double off = std::cos(89.999 * 3.14159265358979 / 180);
    EXPECT_NEAR(off, light.direction.x, 2e-7);
    EXPECT_NEAR(-1, light.direction.z, 1e-6);
    // The light stands 1000000 units out along its direction, so x is about 17.45. The tolerance
    // is wide because a tiny float has been scaled up.
    EXPECT_NEAR(off * 1000000, light.point.x, 0.2);
    EXPECT_EQ(0, scene->GetShadowData()->samples.VertexCount());
    EXPECT_TRUE(scene->GetHasBlackShadow());
#if ZKT_IS_16BIT
    // The 16-bit build works on a scale of 32768, so the intensity of 256 is multiplied by 128.
    EXPECT_EQ(32768u, scene->GetShadowIntensity());
    EXPECT_EQ(256u, scene->GetShadowFactor());
#else
    EXPECT_EQ(256u, scene->GetShadowIntensity());
    EXPECT_EQ(256u * 65794, scene->GetShadowFactor());
#endif

    Scene soft;
    // One colour channel above zero, here red 90, is enough for the shadow not to count as black.
    // Softness 20 builds a sample set where softness 0 built none.
    soft.Shadow(40, 30, 20, Pix32(255, 90, 0, 0));
    soft.key.fValues[2104] = Opt(0);
    auto softScene = soft.Make();
    softScene->Process();
    EXPECT_EQ(4, softScene->GetShadowData()->samples.VertexCount());
    EXPECT_FLOAT_EQ(2, softScene->GetShadowData()->samples.Size());
    EXPECT_FALSE(softScene->GetHasBlackShadow());
    // A shadow of 0 % is no shadow.
    Scene none;
    none.Shadow(0, 30, 0);
    EXPECT_FALSE(none.Make()->HasShadows());
}

// Alpha stays as it was in every case. A channel loses the shadow amount times what the shadow
// colour lacks in that channel: blue 100 under full shadow of blue 128 becomes 100 * 128 / 255,
// about 50.
TEST(MultiPlane, ApplyShadow) {
    struct Case {
        Pix32 colour;
        UInt32 amount; // out of 255
        Pix32 in, out;
    } cases[] = {
        {Pix32::Black, 0, Pix32(200, 100, 50, 25), Pix32(200, 100, 50, 25)},
        {Pix32::Black, 255, Pix32(200, 100, 50, 25), Pix32(200, 0, 0, 0)},
        // s = 128: a white channel becomes 255 - 128.
        {Pix32::Black, 128, Pix32(255, 255, 255, 100), Pix32(255, 127, 127, 50)},
        // Coloured: full amount gives the colour-multiplied pixel.
        {Pix32(255, 255, 0, 128), 255, Pix32(255, 255, 200, 100), Pix32(255, 255, 0, 50)},
        {Pix32(255, 255, 0, 0), 128, Pix32(255, 255, 255, 100), Pix32(255, 255, 127, 50)},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Shadow(100, 30, 0, c.colour);
        auto scene = s.Make();
        scene->Process();
#if ZKT_IS_16BIT
        // The same tints on the 16-bit scale (amount out of 32768).
        EnginePixel p(c.in);
        // 255 has to map to 32768 by itself, because 255 * 128 = 32640 would fall short of full
        // shadow. 128 becomes 16384, exactly half, while 128 of 255 is slightly more; the colour
        // tolerance of 160 absorbs such differences.
        const UInt32 amount = c.amount == 255 ? 32768 : c.amount * 128;
        scene->ApplyShadow(&p, amount);
        const EnginePixel expected(c.out);
        EXPECT_NEAR(expected.red, p.red, 160) << int(c.amount);
        EXPECT_NEAR(expected.green, p.green, 160) << int(c.amount);
        EXPECT_NEAR(expected.blue, p.blue, 160) << int(c.amount);
        EXPECT_EQ(expected.alpha, p.alpha);
#else
        EnginePixel p(c.in);
        scene->ApplyShadow(&p, c.amount);
        EXPECT_EQ(pixtest::Channels(c.out), pixtest::Channels(p)) << int(c.amount);
#endif
    }
}

// Several processors get two bands each, up to 32: 3 give 6, and 20 give 32 instead of 40. A
// single processor gets one band and no multiprocessing.
TEST(MultiPlane, BandsStayWithinTheLineGroup) {
    for (int cpus : {1, 3, 20}) {
        // Has to come before the scene, so that the count is in force when the bands are chosen,
        // and still is when the scene is destroyed.
        ScopedProcessorCount count(cpus);
        TestHost host;
        StoredKeyFrame key;
        PixWorld dest(8, 384);
        ScenesBands scene(&host, &dest, key);
        EXPECT_EQ(cpus > 1, scene.GetDoingMP()) << cpus;
        EXPECT_EQ(cpus == 1 ? 1 : std::min(2 * cpus, 32), scene.GetNumSequences()) << cpus;
    }
}

TEST(MultiPlane, ASphereOfAnUnknownFaceModeIsRefused) {
    Scene s;
    auto scene = s.Make();
    SphereDistortionData sphere;
    ZSpaceLayerData sphereData;
    for (SInt32 face : {-1, 3}) {
        // The cast turns -1 into 4294967295, so the two values test a huge setting and one just
        // past the accepted modes.
        sphere.settings[SphereDistortionData::kFaceMode] = UInt32(face);
        // Caught by hand because the error code matters too; ADD_FAILURE is reached only if
        // nothing was thrown.
        try {
            scene->AddSphereLayer(s.dest, s.dest, &sphere, &sphereData, false);
            ADD_FAILURE() << face;
        } catch (const LException& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode()) << face;
        }
    }
    EXPECT_THROW(scene->AddSphereLayer(s.dest, s.dest, nullptr, &sphereData, false), LException);
    // A refused sphere leaves no half-built layer behind in the scene.
    EXPECT_EQ(0, scene->GetLayerCount());
}

TEST(ZSpaceLayer, TheBaseKeepsWhatTheDataSays) {
    Scene s;
    s.Shadow(50, 30, 0);
    auto scene = s.Make();
    PixWorld source(4, 3);
    pixtest::FillWorld(source, EnginePixel(Pix32(255, 1, 2, 3)));
    ZSpaceLayerData data;
    // Opacity 256 alone makes the layer fully opaque, even though transparency 2 marks its source
    // as not opaque. The second layer below has the reverse: an opaque source at opacity 100.
    data.fOpacity = 256;
    data.fTransparency = 2;
    data.fCastsShadows = 1;
    data.fReceivesShadows = 1;
    data.fIsLit = 1;
    ProbeLayer layer(scene.get(), source, &data, 3, true);
    EXPECT_EQ(3, layer.fLayerIndex);
    EXPECT_TRUE(layer.fFullyOpaque);
    EXPECT_TRUE(layer.fMasked);
    EXPECT_FALSE(layer.fSourceOpaque);
    EXPECT_TRUE(layer.fCastsSceneShadow);
    EXPECT_TRUE(layer.fMayReceiveSceneShadow);
    EXPECT_TRUE(layer.fLightsCastShadowsOnIt);
    // The grid width comes from the scene's destination, 6 + 1, and not from the source, which is
    // 4 wide.
    EXPECT_EQ(7, layer.fGridWidth);
    EXPECT_EQ(4, layer.fSourceWidth);
    EXPECT_EQ(3, layer.fSourceHeight);
    EXPECT_EQ(&s.host, layer.fHost);
    EXPECT_EQ(nullptr, layer.GetBlendCompositor());
    // The copy is the layer's own.
    ASSERT_NE(&source, layer.GetSource());
    pixtest::Put(source, 0, 0, EnginePixel(Pix32(0, 0, 0, 0)));
    EXPECT_EQ(pixtest::Channels(EnginePixel(Pix32(255, 1, 2, 3))),
              pixtest::At(*layer.GetSource(), 0, 0));

    // No pixels: sizes 0. A second clean-up releases nothing.
    data.fTransparency = 1;
    data.fOpacity = 100;
    data.fReceivesShadows = 1;
    Scene dark;
    auto unshadowed = dark.Make();
    const PixWorld none;
    ProbeLayer empty(unshadowed.get(), none, &data, 0, true);
    EXPECT_EQ(0, empty.fSourceWidth);
    EXPECT_EQ(0, empty.fSourceHeight);
    EXPECT_TRUE(empty.fSourceOpaque);
    EXPECT_FALSE(empty.fFullyOpaque);
    EXPECT_FALSE(empty.fMayReceiveSceneShadow); // the scene has no shadow
    // Gives the first clean-up an array to free, so that the second one meets a pointer that is
    // already null.
    empty.fCoincident.reset(new UInt8[2]());
    empty.CleanUp();
    empty.CleanUp();
    EXPECT_EQ(2, empty.cleanUps);
    EXPECT_EQ(nullptr, empty.fCoincident);
}

} // namespace
