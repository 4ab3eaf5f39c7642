// Z Space III's key-frame set-up inside real host calls, through the entry
// frame and the host library: a probe of the effect class fills the scene's
// and each layer's key frames and transforms as the render driver asks for
// them, and keeps what they hold.
#include "EffectInstance.h"
#include "PluginEntry.h"
#include "RefusedAllocations.h"
#include "ZSpaceFilter3.h"
#include "ZSpaceSetUpRun.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::ZSpaceFilter3NS;
using namespace zspacesetup;

namespace {

constexpr int32_t kWidth = 40, kHeight = 30;

struct Seen {
    Records scene;
    Records layers[4];
    // Where the centre of the frame lands through each layer's transform.
    Vector3 centre[4];
    bool called = false;
    // The class's answers inside the call.
    std::string name, presetFolder;
    bool mp = false, geometrics = true, second = true;
    SInt32 numbering = 0, outsideIDs[2] = {-1, -1};
    UInt32 avxLayers = 0;
    bool spheres[4] = {}, full[4] = {}, background[4] = {};
};
Seen gSeen;
// The set-up runs this long after the frame's time, as for a motion-blur
// snapshot.
float gSnapshotOffset = 0;
// The throwing allocation of the control set-up that fails (0: none).
long gFailingAllocation = 0;

// The set-up as the render driver runs it, every layer drawn.
class SetUpProbe : public ZSpaceFilter3 {
public:
    void InitParamObjects() override {
        if (gFailingAllocation <= 0) {
            ZSpaceFilter3::InitParamObjects();
            return;
        }
        ScopedThrowingNewFailure failure(gFailingAllocation);
        ZSpaceFilter3::InitParamObjects();
    }
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        mDestination = &destination;
        const float t = float(GetTickCount()) / float(GetTimeScale()) + gSnapshotOffset;
        KeyFrame scene(GetHost());
        for (long i = 0; i < 4; ++i) {
            mLayerKeyFrames[size_t(i)] = new KeyFrame(GetHost());
            mLinkMode[size_t(i)] = UInt8(GetPopupSelection(GetLinkControl(i)) + 1);
        }
        SetupSceneKeyFrame(scene, t);
        gSeen.scene = Keep(scene);
        Matrix4 matrix(GetHost());
        for (long i = 0; i < 4; ++i) {
            SetupLayerMatrix(scene, matrix, i, IsBackgroundLayer(i), IsSphereLayer(i), t);
            gSeen.layers[i] = Keep(*mLayerKeyFrames[size_t(i)]);
            gSeen.centre[i] = matrix.TransformPoint3(Vector3(kWidth / 2.0f, kHeight / 2.0f, 0));
        }
        ReleaseLayerObjects();
        gSeen.name = GetFilterName();
        gSeen.presetFolder = GetPresetSubdirName();
        gSeen.mp = IsMPFilter() != 0;
        HasAVXGeometrics(gSeen.geometrics, gSeen.second);
        gSeen.numbering = ControlIndexingMethod();
        gSeen.outsideIDs[0] = MapControlID(-1);
        gSeen.outsideIDs[1] = MapControlID(127);
        gSeen.avxLayers = GetNumberAltLayersinAVX();
        for (long i = 0; i < 4; ++i) {
            gSeen.spheres[i] = IsSphereLayer(i);
            gSeen.full[i] = HasFullGeometryControls(i);
            gSeen.background[i] = IsBackgroundLayer(i);
        }
        gSeen.called = true;
        return 0;
    }
};

FilterShell* NewProbe() {
    return new (std::nothrow) SetUpProbe;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewProbe, kFilterID, nullptr);
}

// Frame 0 of a fresh instance under the settings (zkt-host's --set forms).
const Seen& RunSetUp(const std::vector<std::string>& settings, float snapshotOffset = 0) {
    gSeen = Seen();
    gSnapshotOffset = snapshotOffset;
    zspacesetup::RunFrame(Entry, kWidth, kHeight, settings);
    EXPECT_TRUE(gSeen.called);
    return gSeen;
}

constexpr uint32_t LightSource(uint32_t low) {
    return (2007u << 16) | low;
}

// What the class answers the shell and the render driver.
TEST(ZSpace3SetUp, TheClassesAnswers) {
    const Seen& s = RunSetUp({});
    EXPECT_EQ("ZKT Z Space III", s.name);
    EXPECT_EQ("ZKT Z Space III", s.presetFolder);
    EXPECT_TRUE(s.mp);
    EXPECT_FALSE(s.geometrics);
    EXPECT_FALSE(s.second);
    EXPECT_EQ(3, s.numbering);
    EXPECT_EQ(0, s.outsideIDs[0]);
    EXPECT_EQ(0, s.outsideIDs[1]);
    EXPECT_EQ(3u, s.avxLayers);
    const bool spheres[4] = {false, false, true, true}, full[4] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spheres[i], s.spheres[i]) << i;
        EXPECT_EQ(full[i], s.full[i]) << i;
        EXPECT_FALSE(s.background[i]) << i;
    }
}

TEST(ZSpace3SetUp, SceneAtTheDefaults) {
    const Records& s = RunSetUp({}).scene;
    // The container at scale 100, centred, turning about its position.
    EXPECT_FLOAT_EQ(100, F(s, 1));
    EXPECT_FLOAT_EQ(100, F(s, 2));
    for (uint32_t id : {4u, 5u, 9u, 10u})
        EXPECT_FLOAT_EQ(0.5f, F(s, id)) << id;
    EXPECT_FLOAT_EQ(0, F(s, 20));
    EXPECT_FLOAT_EQ(0, F(s, 18));
    for (uint32_t id : {6u, 7u, 8u})
        EXPECT_FLOAT_EQ(0, F(s, id)) << id;
    // The camera held at its dictionary defaults.
    const float camera[3] = {0.5f, 0.5f, 2};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera[i], F(s, 40 + i));
        EXPECT_EQ(4, Find(s, 40 + i)->interpolation);
    }
    // Shadows off: nothing else of them.
    EXPECT_EQ(0u, U(s, 2094));
    for (uint32_t id : {14u, 17u, 561u, 562u, 567u, 2104u})
        EXPECT_FALSE(Find(s, id)) << id;
    // The light off, its shadow switch written all the same.
    EXPECT_EQ(0u, U(s, 2091));
    EXPECT_EQ(0u, U(s, 2130));
    for (uint32_t id : {2084u,
                        710u,
                        707u,
                        547u,
                        465u,
                        457u,
                        458u,
                        460u,
                        461u,
                        463u,
                        464u,
                        466u,
                        467u,
                        468u,
                        2078u,
                        456u,
                        717u,
                        723u,
                        LightSource(2048),
                        LightSource(3),
                        LightSource(2),
                        LightSource(1),
                        459u})
        EXPECT_FALSE(Find(s, id)) << id;
}

TEST(ZSpace3SetUp, TheContainersScaleLockAndPivot) {
    const std::vector<std::string> moved = {"Scale X Container=80", "Scale Y Container=50",
                                            "Position XY Container=30,6",
                                            "Position Z Container=1.5"};
    const Records& locked = RunSetUp(moved).scene;
    EXPECT_FLOAT_EQ(80, F(locked, 1));
    EXPECT_FLOAT_EQ(80, F(locked, 2));
    EXPECT_FLOAT_EQ(0.75f, F(locked, 4));
    EXPECT_FLOAT_EQ(0.2f, F(locked, 5));
    EXPECT_FLOAT_EQ(1.5f, F(locked, 20));
    EXPECT_FLOAT_EQ(0.75f, F(locked, 9));
    EXPECT_FLOAT_EQ(0.2f, F(locked, 10));
    EXPECT_FLOAT_EQ(1.5f, F(locked, 18));
    std::vector<std::string> free = moved;
    free.push_back("Lock Scale#1=0");
    const Records& unlocked = RunSetUp(free).scene;
    EXPECT_FLOAT_EQ(80, F(unlocked, 1));
    EXPECT_FLOAT_EQ(50, F(unlocked, 2));
}

TEST(ZSpace3SetUp, TheScenesShadowsByMethod) {
    ExpectSceneShadowsByMethod(
        [](const std::vector<std::string>& settings) { return RunSetUp(settings).scene; });
}

TEST(ZSpace3SetUp, TheLightOn) {
    const Records& s =
        RunSetUp({"Light On#5=1", "Light Type=Zorov Evazu", "Source=Directional", "Cone Width=30",
                  "Sweep Angle=115", "Edge/Specular Falloff=12", "Intensity=150",
                  "Specular Intensity=40", "Light Color=200,100,50", "Apply Mode#5=Transparency",
                  "Apply Mix=70", "Shadow Softess=3", "Light Elevation=20", "Light Direction=170",
                  "Light Distance=2.5", "Light Casts Shadows=1", "Source XY Spotlight 1=8,3",
                  "Target XY Spotlight 1=20,15"})
            .scene;
    EXPECT_EQ(1u, U(s, 2091));
    EXPECT_EQ(1u, U(s, 2130));
    EXPECT_EQ(2u, U(s, 2084));
    EXPECT_FLOAT_EQ(30 * 0.02f, F(s, 710));
    EXPECT_FLOAT_EQ(30, F(s, 463));
    EXPECT_FLOAT_EQ(25, F(s, 707));
    EXPECT_FLOAT_EQ(6, F(s, 547));
    EXPECT_FLOAT_EQ(12, F(s, 468));
    EXPECT_FLOAT_EQ(150, F(s, 464));
    EXPECT_FLOAT_EQ(40, F(s, 465));
    const Pix32 colour = Find(s, 466)->value.GetPix32();
    EXPECT_EQ(200, colour.red);
    EXPECT_EQ(100, colour.green);
    EXPECT_EQ(50, colour.blue);
    EXPECT_FLOAT_EQ(0, F(s, 467));
    EXPECT_EQ(21u, U(s, 2078));
    EXPECT_FLOAT_EQ(70, F(s, 456));
    EXPECT_FLOAT_EQ(100, F(s, 717));
    EXPECT_FLOAT_EQ(3, F(s, 723));
    EXPECT_EQ(1u, U(s, LightSource(2048)));
    EXPECT_FLOAT_EQ(20, F(s, LightSource(3)));
    EXPECT_FLOAT_EQ(80, F(s, LightSource(2)));
    EXPECT_FLOAT_EQ(2.5f, F(s, LightSource(1)));
    EXPECT_FLOAT_EQ(2.5f, F(s, 459));
    EXPECT_FLOAT_EQ(0.2f, F(s, 457));
    EXPECT_FLOAT_EQ(0.1f, F(s, 458));
    EXPECT_FLOAT_EQ(0.5f, F(s, 460));
    EXPECT_FLOAT_EQ(0.5f, F(s, 461));
}

// The light at its defaults, and the cone width written whatever the type.
TEST(ZSpace3SetUp, TheLightsDefaults) {
    const Records& s = RunSetUp({"Light On#5=1"}).scene;
    EXPECT_EQ(0u, U(s, 2084));
    EXPECT_EQ(0u, U(s, LightSource(2048)));
    EXPECT_FLOAT_EQ(0.05f, F(s, 457));
    EXPECT_FLOAT_EQ(-0.05f, F(s, 458));
    EXPECT_FLOAT_EQ(0.1f, F(s, 460));
    EXPECT_FLOAT_EQ(-0.05f, F(s, 461));
    EXPECT_FLOAT_EQ(0.5f, F(s, 459));
    EXPECT_FLOAT_EQ(60, F(s, LightSource(3)));
    EXPECT_FLOAT_EQ(45, F(s, LightSource(2)));
    EXPECT_FLOAT_EQ(20, F(s, 463));
    EXPECT_FLOAT_EQ(0.4f, F(s, 710));
    EXPECT_FLOAT_EQ(0, F(s, 707));
    EXPECT_FLOAT_EQ(100, F(s, 464));
    EXPECT_FLOAT_EQ(0, F(s, 465));
    EXPECT_FLOAT_EQ(10, F(s, 468));
    EXPECT_FLOAT_EQ(5, F(s, 547));
    EXPECT_EQ(0u, U(s, 2078));
    EXPECT_FLOAT_EQ(100, F(s, 456));
    EXPECT_EQ(0u, U(s, 2130));
}

// Each layer at the defaults: scale 100, centred, its pivot at its
// position, uncropped, lit, "Normal" at 100, casting and receiving.
TEST(ZSpace3SetUp, LayersAtTheDefaults) {
    const Seen& seen = RunSetUp({});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        const Records& k = seen.layers[i];
        EXPECT_FLOAT_EQ(100, F(k, 1));
        EXPECT_FLOAT_EQ(100, F(k, 2));
        EXPECT_FLOAT_EQ(100, F(k, 3));
        EXPECT_FLOAT_EQ(0.5f, F(k, 4));
        EXPECT_FLOAT_EQ(0.5f, F(k, 5));
        EXPECT_FLOAT_EQ(0, F(k, 20));
        EXPECT_FLOAT_EQ(F(k, 4), F(k, 9));
        EXPECT_FLOAT_EQ(F(k, 5), F(k, 10));
        EXPECT_FLOAT_EQ(F(k, 20), F(k, 18));
        for (uint32_t id : {24u, 25u, 26u, 27u})
            EXPECT_FLOAT_EQ(0, F(k, id)) << id;
        EXPECT_EQ(1u, U(k, 2124));
        EXPECT_EQ(0u, U(k, 2125));
        EXPECT_EQ(0u, U(k, 2135));
        EXPECT_FLOAT_EQ(100, F(k, 713));
        EXPECT_EQ(0u, U(k, 2122));
        EXPECT_FLOAT_EQ(100, F(k, 703));
        EXPECT_EQ(i < 2 ? 1u : 0u, U(k, 2097)); // spheres cast only
        EXPECT_EQ(1u, U(k, 2105));
        EXPECT_EQ(4, Find(k, 40)->interpolation);
        if (i >= 2) {
            EXPECT_EQ(0u, U(k, 2048));
            EXPECT_FLOAT_EQ(100, F(k, 103));
        } else {
            EXPECT_FALSE(Find(k, 2048));
            EXPECT_FALSE(Find(k, 103));
        }
    }
}

TEST(ZSpace3SetUp, PlaneOnesScaleLockAndFreePivot) {
    const Seen& locked = RunSetUp({"X Scale Plane 1=70", "Y Scale Plane 1=40"});
    EXPECT_FLOAT_EQ(70, F(locked.layers[0], 1));
    EXPECT_FLOAT_EQ(70, F(locked.layers[0], 2));
    const Seen& s =
        RunSetUp({"Lock Scale#2=0", "X Scale Plane 1=70", "Y Scale Plane 1=40",
                  "Lock Pivot to Position#1=0", "Position XY Plane 1=10,6",
                  "Position Z Plane 1=0.5", "Pivot XY Plane 1=30,24", "Pivot Z Plane 1=2"});
    const Records& k = s.layers[0];
    EXPECT_FLOAT_EQ(70, F(k, 1));
    EXPECT_FLOAT_EQ(40, F(k, 2));
    EXPECT_FLOAT_EQ(0.75f, F(k, 9));
    EXPECT_FLOAT_EQ(0.8f, F(k, 10));
    EXPECT_FLOAT_EQ(2, F(k, 18));
    EXPECT_FLOAT_EQ(0.25f, F(k, 4));
    EXPECT_FLOAT_EQ(0.2f, F(k, 5));
    EXPECT_FLOAT_EQ(0.5f, F(k, 20));
}

// Plane 2 and the spheres have one scale, and Sphere 2 no pivot of its own;
// Sphere 1's pivot is its own once unlocked.
TEST(ZSpace3SetUp, OneScaleAndThePivotsOfTheOtherLayers) {
    const Seen& s = RunSetUp(
        {"Scale Plane 2=60", "Scale Sphere 1=30", "Scale Sphere 2=20", "Position XY Plane 2=4,3",
         "Position XY Sphere 2=36,27", "Position Z Sphere 2=1", "Lock Pivot to Position#2=0",
         "Position XY Sphere 1=20,3", "Pivot XY Sphere 1=8,9", "Pivot Z Sphere 1=0.25"});
    const float scales[3] = {60, 30, 20};
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(scales[i - 1], F(s.layers[i], 1)) << i;
        EXPECT_FLOAT_EQ(scales[i - 1], F(s.layers[i], 2)) << i;
    }
    for (int i : {1, 3}) {
        const Records& k = s.layers[i];
        EXPECT_FLOAT_EQ(F(k, 4), F(k, 9)) << i;
        EXPECT_FLOAT_EQ(F(k, 5), F(k, 10)) << i;
        EXPECT_FLOAT_EQ(F(k, 20), F(k, 18)) << i;
    }
    EXPECT_FLOAT_EQ(0.9f, F(s.layers[3], 4));
    EXPECT_FLOAT_EQ(1, F(s.layers[3], 18));
    const Records& sphere = s.layers[2];
    EXPECT_FLOAT_EQ(0.2f, F(sphere, 9));
    EXPECT_FLOAT_EQ(0.3f, F(sphere, 10));
    EXPECT_FLOAT_EQ(0.25f, F(sphere, 18));
    EXPECT_FLOAT_EQ(0.5f, F(sphere, 4));
    EXPECT_FLOAT_EQ(0.1f, F(sphere, 5));
}

TEST(ZSpace3SetUp, ShadowModesOfPlanesAndSpheres) {
    const struct {
        const char* setting;
        int layer;
        uint32_t casts, receives;
    } rows[] = {{"Shadows#2=Off", 0, 0, 0},          {"Shadows#2=Cast Only", 0, 1, 0},
                {"Shadows#3=Receive Only", 1, 0, 1}, {"Shadows#3=Cast and Receive", 1, 1, 1},
                {"Casts Shadows#1=0", 2, 0, 0},      {"Casts Shadows#2=1", 3, 1, 0}};
    for (const auto& r : rows) {
        const Records& k = RunSetUp({r.setting}).layers[r.layer];
        EXPECT_EQ(r.casts, U(k, 2105)) << r.setting;
        EXPECT_EQ(r.receives, U(k, 2097)) << r.setting;
    }
}

// The crop corners as margins, the light, ambient and apply mode of a
// layer, and a sphere's wrapping.
TEST(ZSpace3SetUp, CropLightApplyModeAndWrapping) {
    const Seen& s = RunSetUp({"Crop Top-Left Plane 2=4,3", "Crop Bot-Right Plane 2=30,24",
                              "Light On#2=0", "Ambient Light Plane 2=35", "Apply Mode#2=50 50 Mix",
                              "Apply Mix Plane 2=25", "Wrapping#2=Tile",
                              "Wrap Percentage Sphere 2=40", "Crop Bot-Right Sphere 1=20,15"});
    const Records& k = s.layers[1];
    EXPECT_FLOAT_EQ(0.1f, F(k, 24));
    EXPECT_FLOAT_EQ(0.1f, F(k, 25));
    EXPECT_FLOAT_EQ(0.25f, F(k, 26));
    EXPECT_FLOAT_EQ(0.2f, F(k, 27));
    EXPECT_EQ(0u, U(k, 2124));
    EXPECT_FLOAT_EQ(35, F(k, 713));
    EXPECT_EQ(26u, U(k, 2122));
    EXPECT_FLOAT_EQ(25, F(k, 703));
    EXPECT_EQ(4u, U(s.layers[3], 2048));
    EXPECT_FLOAT_EQ(40, F(s.layers[3], 103));
    EXPECT_FLOAT_EQ(0.5f, F(s.layers[2], 26));
    EXPECT_FLOAT_EQ(0.5f, F(s.layers[2], 27));
    EXPECT_FLOAT_EQ(0, F(s.layers[2], 24));
}

// Where the frame's centre lands: a layer's own position, then Plane 1's
// offset from the centre when it is linked "In Layer 1", then the
// container's when the parent is in it.
TEST(ZSpace3SetUp, TransformsByLink) {
    const std::vector<std::string> placed = {
        "Position XY Container=24,15", "Position XY Plane 1=30,18", "Position XY Plane 2=12,9"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), placed.begin(), placed.end());
        return more;
    };
    const struct {
        const char *plane1, *plane2;
        float x, y; // Plane 2's centre
    } rows[] = {{"Free", "Free", 12, 9},
                {"Free", "In Container", 12 + 4, 9},
                {"Free", "In Layer 1", 12 + 10, 9 + 3},
                {"In Container", "In Layer 1", 12 + 10 + 4, 9 + 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.plane1) + " / " + r.plane2);
        const Seen& s =
            RunSetUp(with({std::string("Link#1=") + r.plane1, std::string("Link#2=") + r.plane2}));
        EXPECT_NEAR(r.x, s.centre[1].x, 1e-3);
        EXPECT_NEAR(r.y, s.centre[1].y, 1e-3);
        const bool contained = std::string(r.plane1) == "In Container";
        EXPECT_NEAR(30 + (contained ? 4 : 0), s.centre[0].x, 1e-3);
    }
}

// A snapshot a frame and a half later: the sliders and points take their
// values there (three quarters of the way between their keys at frames 0
// and 2), the popups, checkboxes and the crop's bottom-right corner keep
// the frame's (their later keys at frame 1 not reached).
TEST(ZSpace3SetUp, ASnapshotReadsTheSlidersAtItsTime) {
    const Seen& s =
        RunSetUp({"Scale Plane 2=40@0,80@2", "Position XY Plane 2=8,6@0,16,12@2",
                  "Crop Top-Left Plane 2=0,0@0,8,6@2", "Crop Bot-Right Plane 2=40,30@0,20,15@1",
                  "Shadows#3=Cast Only@0,Receive Only@1", "Light On#2=1@0,0@1",
                  "Apply Mode#2=Add@0,Subtract@1"},
                 1.5f / 30);
    const Records& k = s.layers[1];
    EXPECT_NEAR(70, F(k, 1), 1e-3);
    EXPECT_NEAR(0.35f, F(k, 4), 1e-5);
    EXPECT_NEAR(0.35f, F(k, 5), 1e-5);
    EXPECT_NEAR(0.15f, F(k, 24), 1e-5);
    EXPECT_NEAR(0.15f, F(k, 25), 1e-5);
    EXPECT_FLOAT_EQ(0, F(k, 26));
    EXPECT_FLOAT_EQ(0, F(k, 27));
    EXPECT_EQ(1u, U(k, 2105)); // cast only
    EXPECT_EQ(0u, U(k, 2097));
    EXPECT_EQ(1u, U(k, 2124));
    EXPECT_EQ(12u, U(k, 2122));
}

// A control that cannot be made ends the parameter set-up, wherever in the
// 127 it falls.
TEST(ZSpace3SetUp, AControlThatCannotBeMadeEndsTheSetUp) {
    ExpectARefusedControlEndsTheSetUp(Entry, kWidth, kHeight, gFailingAllocation);
}

} // namespace
