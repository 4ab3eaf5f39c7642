// Z Space II's key-frame set-up inside real host calls, through the entry
// frame and the host library: a probe of the effect class fills the scene's
// and each layer's key frames and transforms as the render driver asks for
// them, and keeps what they hold.
#include "PluginEntry.h"
#include "ZSpaceFilter2.h"
#include "ZSpaceSetUpRun.h"
#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::ZSpaceFilter2NS;
using namespace zspacesetup;

namespace {

constexpr int32_t kWidth = 40, kHeight = 30;
constexpr int kLayers = 6;

struct Seen {
    Records scene;
    Records layers[kLayers];
    // Where the centre of the frame lands through each layer's transform.
    Vector3 centre[kLayers];
    bool called = false;
    std::string name, presetName;
    bool mp = false;
    SInt32 numbering = 0;
    UInt32 avxLayers = 0;
    std::map<int, SInt32> ids;
    std::vector<SInt32> checkOut;
    bool background[kLayers] = {}, sphere[kLayers] = {}, full[kLayers] = {};
    long motionBlur = -1;
    float shutter = -1;
    // The input layer control: host index, IDs, what it writes and reads.
    SInt32 inputHostIndex = -1, headerHostIndex = -1, inputIDs[2] = {0, 0};
    size_t inputRecords = 99;
    float inputValue = -1;
    bool inputIsInputLayer = false, controlAfterTheLast = true;
};
Seen gSeen;
float gSnapshotOffset = 0;

// The set-up as the render driver runs it, every layer drawn.
class SetUpProbe : public ZSpaceFilter2 {
public:
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        mDestination = &destination;
        const float t = float(GetTickCount()) / float(GetTimeScale()) + gSnapshotOffset;
        KeyFrame scene(GetHost());
        for (long i = 0; i < kLayers; ++i) {
            mLayerKeyFrames[size_t(i)] = new KeyFrame(GetHost());
            const SInt32 choice = GetPopupSelection(GetLinkControl(i));
            mLinkMode[size_t(i)] = UInt8(IsBackgroundLayer(i) ? choice : choice + 1);
        }
        SetupSceneKeyFrame(scene, t);
        gSeen.scene = Keep(scene);
        Matrix4 matrix(GetHost());
        for (long i = 0; i < kLayers; ++i) {
            SetupLayerMatrix(scene, matrix, i, IsBackgroundLayer(i), IsSphereLayer(i), t);
            gSeen.layers[i] = Keep(*mLayerKeyFrames[size_t(i)]);
            gSeen.centre[i] = matrix.TransformPoint3(Vector3(kWidth / 2.0f, kHeight / 2.0f, 0));
        }
        ReleaseLayerObjects();
        gSeen.name = GetFilterName();
        gSeen.presetName = GetPresetMatchName();
        gSeen.mp = IsMPFilter() != 0;
        gSeen.numbering = ControlIndexingMethod();
        gSeen.avxLayers = GetNumberAltLayersinAVX();
        for (int i : {-1, 0, 40, 41, 42, 43, 59, 60, 114, 115, 116, 117, 118, 200})
            gSeen.ids[i] = MapControlID(SInt16(i));
        for (const SInt32* n = GetCheckOutControls(); n && *n != -1; ++n)
            gSeen.checkOut.push_back(*n);
        for (long i = 0; i < kLayers; ++i) {
            gSeen.background[i] = IsBackgroundLayer(i);
            gSeen.sphere[i] = IsSphereLayer(i);
            gSeen.full[i] = HasFullGeometryControls(i);
        }
        gSeen.motionBlur = GetMotionBlurLevel();
        gSeen.shutter = GetShutterAngle();
        AEControl* input = GetControl(0);
        gSeen.inputIsInputLayer = dynamic_cast<AEInputLayerControl*>(input) != nullptr;
        gSeen.inputHostIndex = ResolveParamIndex(0);
        gSeen.headerHostIndex = ResolveParamIndex(1);
        gSeen.inputIDs[0] = input->GetParamID_1();
        gSeen.inputIDs[1] = input->GetParamID_2();
        KeyFrame k(GetHost());
        input->SetKeyFrameParam(&k);
        input->SetKeyFrameParamAtTime(&k, 1.0f);
        gSeen.inputRecords = k.GetRecords().size();
        gSeen.inputValue = input->GetFloatValue() + float(input->GetLongValue()) +
                           float(input->GetBooleanValue()) + input->GetValueAtTime(0.5f);
        gSeen.controlAfterTheLast = GetControl(kControlCount) != nullptr;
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

// Frame 0 of a fresh instance under the settings (zkt-host's --set forms),
// read at snapshotOffset seconds after the frame.
const Seen& RunSetUp(const std::vector<std::string>& settings, float snapshotOffset = 0,
                     const zspacesetup::RunOptions& more = {}) {
    gSeen = Seen();
    gSnapshotOffset = snapshotOffset;
    zspacesetup::RunFrame(Entry, kWidth, kHeight, settings, more);
    EXPECT_TRUE(gSeen.called);
    return gSeen;
}

const char* const kLayerNames[kLayers] = {"Plane 1", "Plane 2", "Plane 3",
                                          "Plane 4", "Plane 5", "Background"};

TEST(ZSpace2SetUp, TheClassesAnswers) {
    int32_t count = 0;
    const Seen& s = RunSetUp({}, 0, {nullptr, &count});
    EXPECT_EQ("ZKT Z Space II", s.name);
    EXPECT_EQ(s.name, s.presetName);
    EXPECT_TRUE(s.mp);
    EXPECT_EQ(3, s.numbering);
    EXPECT_EQ(5u, s.avxLayers);
    // The crop corners from 126 on, the others closed up behind them; 0
    // outside the controls, at either end.
    const std::map<int, SInt32> ids = {{-1, 0},    {0, 0},     {40, 40},  {41, 126},  {42, 127},
                                       {43, 41},   {59, 57},   {60, 128}, {114, 136}, {115, 137},
                                       {116, 104}, {117, 105}, {118, 0},  {200, 0}};
    EXPECT_EQ(ids, s.ids);
    ASSERT_EQ(60u, s.checkOut.size());
    EXPECT_EQ(5, s.checkOut.front());
    EXPECT_EQ(102, s.checkOut.back());
    for (int i = 0; i < kLayers; ++i) {
        EXPECT_EQ(i == 5, s.background[i]) << i;
        EXPECT_FALSE(s.sphere[i]) << i;
        EXPECT_EQ(i < 2, s.full[i]) << i;
    }
    EXPECT_FALSE(s.controlAfterTheLast);
    EXPECT_EQ(0, s.motionBlur);
    EXPECT_FLOAT_EQ(180, s.shutter);
    // The input layer control: the host's parameter 0, counted, writing
    // nothing, reading 0, with no parameter ID to be found by; the first
    // declared row is host parameter 1.
    EXPECT_EQ(kControlCount, count);
    EXPECT_TRUE(s.inputIsInputLayer);
    EXPECT_EQ(0, s.inputHostIndex);
    EXPECT_EQ(1, s.headerHostIndex);
    EXPECT_EQ(-1, s.inputIDs[0]);
    EXPECT_EQ(-1, s.inputIDs[1]);
    EXPECT_EQ(0u, s.inputRecords);
    EXPECT_FLOAT_EQ(0, s.inputValue);
}

// The motion blur's level is its choice, held to 16 snapshots whatever a
// damaged project stored.
TEST(ZSpace2SetUp, TheMotionBlurLevelIsHeldToSmoothest) {
    EXPECT_EQ(2, RunSetUp({"Motion Blur=Medium", "Shutter Angle=90"}).motionBlur);
    EXPECT_FLOAT_EQ(90, gSeen.shutter);
    EXPECT_EQ(4, RunSetUp({"Motion Blur=Smoothest"}).motionBlur);
    for (int32_t stored : {6, 9, 200}) {
        const Seen& s = RunSetUp({}, 0, {[&](zkthost::ParamTimeline& p) {
                                     p.Definition(kCtlMotionBlur).u.pd.value = stored;
                                 }});
        EXPECT_EQ(4, s.motionBlur) << stored;
    }
}

TEST(ZSpace2SetUp, SceneAtTheDefaults) {
    const Records& s = RunSetUp({}).scene;
    EXPECT_FLOAT_EQ(100, F(s, 1));
    EXPECT_FLOAT_EQ(100, F(s, 2));
    for (uint32_t id : {4u, 5u, 9u, 10u})
        EXPECT_FLOAT_EQ(0.5f, F(s, id)) << id;
    EXPECT_FLOAT_EQ(0, F(s, 20));
    EXPECT_FLOAT_EQ(0, F(s, 18));
    for (uint32_t id : {6u, 7u, 8u})
        EXPECT_FLOAT_EQ(0, F(s, id)) << id;
    const float camera[3] = {0.5f, 0.5f, 2};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera[i], F(s, 40 + i));
        EXPECT_EQ(4, Interpolation(s, 40 + i));
    }
    // Shadows off: only the switch; no light either.
    EXPECT_EQ(0u, U(s, 2094));
    for (uint32_t id : {14u, 17u, 561u, 562u, 567u, 2104u})
        EXPECT_FALSE(Find(s, id)) << id;
    EXPECT_EQ(0u, U(s, 2091));
    EXPECT_EQ(0u, U(s, 2092));
    EXPECT_FALSE(Find(s, 19)); // scale Z keeps its default
}

// The container's locks, at the frame and a frame and a half later, where
// the keyed sliders are three quarters of the way between frames 0 and 2.
TEST(ZSpace2SetUp, TheContainersLocksAtTwoTimes) {
    const std::vector<std::string> moved = {
        "Scale X Container=80@0,40@2", "Scale Y Container=50",
        "Position XY Container=30,6",  "Position Z Container=1.5@0,3.5@2",
        "Pivot XY Container=8,3",      "Pivot Z Container=0.25",
        "Tumble Container=10",         "Spin Container=20",
        "Rotate Container=30"};
    for (float offset : {0.0f, 1.5f / 30}) {
        SCOPED_TRACE(offset);
        const float scale = offset == 0 ? 80 : 50, z = offset == 0 ? 1.5f : 3.0f;
        const Records& locked = RunSetUp(moved, offset).scene;
        EXPECT_NEAR(scale, F(locked, 1), 1e-3);
        EXPECT_NEAR(scale, F(locked, 2), 1e-3);
        EXPECT_FLOAT_EQ(0.75f, F(locked, 4));
        EXPECT_FLOAT_EQ(0.2f, F(locked, 5));
        EXPECT_NEAR(z, F(locked, 20), 1e-5);
        // Locked: the pivot is the position.
        EXPECT_FLOAT_EQ(0.75f, F(locked, 9));
        EXPECT_FLOAT_EQ(0.2f, F(locked, 10));
        EXPECT_NEAR(z, F(locked, 18), 1e-5);
        EXPECT_FLOAT_EQ(10, F(locked, 7));
        EXPECT_FLOAT_EQ(20, F(locked, 8));
        EXPECT_FLOAT_EQ(30, F(locked, 6));
        std::vector<std::string> free = moved;
        free.push_back("Lock Scale#1=0");
        free.push_back("Lock Pivot to Position#1=0");
        const Records& unlocked = RunSetUp(free, offset).scene;
        EXPECT_NEAR(scale, F(unlocked, 1), 1e-3);
        EXPECT_FLOAT_EQ(50, F(unlocked, 2));
        EXPECT_FLOAT_EQ(0.2f, F(unlocked, 9));
        EXPECT_FLOAT_EQ(0.1f, F(unlocked, 10));
        EXPECT_FLOAT_EQ(0.25f, F(unlocked, 18));
        EXPECT_FLOAT_EQ(0.75f, F(unlocked, 4));
        EXPECT_FLOAT_EQ(0.2f, F(unlocked, 5));
        EXPECT_NEAR(z, F(unlocked, 20), 1e-5);
    }
}

TEST(ZSpace2SetUp, TheScenesShadowsByMethod) {
    ExpectSceneShadowsByMethod(
        [](const std::vector<std::string>& settings) { return RunSetUp(settings).scene; });
    // No 3D light in this scene, whatever the shadows.
    const Records& s = RunSetUp({"Shadows#1=Better"}).scene;
    EXPECT_EQ(0u, U(s, 2091));
    EXPECT_EQ(0u, U(s, 2092));
}

// Every layer at the defaults: scale 100, opaque, centred, its pivot at its
// position, uncropped, casting and receiving; the background holds its
// tumble and spin.
TEST(ZSpace2SetUp, LayersAtTheDefaults) {
    const Seen& seen = RunSetUp({});
    for (int i = 0; i < kLayers; ++i) {
        SCOPED_TRACE(kLayerNames[i]);
        const Records& k = seen.layers[i];
        EXPECT_FLOAT_EQ(100, F(k, 1));
        EXPECT_FLOAT_EQ(100, F(k, 2));
        EXPECT_FLOAT_EQ(100, F(k, 3));
        EXPECT_FLOAT_EQ(0.5f, F(k, 4));
        EXPECT_FLOAT_EQ(0.5f, F(k, 5));
        EXPECT_FLOAT_EQ(0, F(k, 20));
        EXPECT_FLOAT_EQ(0, F(k, 6));
        for (uint32_t id : {24u, 25u, 26u, 27u})
            EXPECT_FLOAT_EQ(0, F(k, id)) << id;
        for (uint32_t id : {2124u, 2125u, 2135u})
            EXPECT_EQ(0u, U(k, id)) << id;
        EXPECT_EQ(1u, U(k, 2097));
        EXPECT_EQ(1u, U(k, 2105));
        EXPECT_FLOAT_EQ(100, F(k, 713));
        EXPECT_EQ(4, Interpolation(k, 713));
        EXPECT_EQ(4, Interpolation(k, 42));
        EXPECT_FALSE(Find(k, 19));
        if (i == 5) {
            EXPECT_EQ(4, Interpolation(k, 7));
            EXPECT_EQ(4, Interpolation(k, 8));
            EXPECT_FLOAT_EQ(0, F(k, 7));
            EXPECT_FALSE(Find(k, 9)); // the pivot keeps its defaults
            EXPECT_FALSE(Find(k, 18));
        } else {
            EXPECT_FLOAT_EQ(F(k, 4), F(k, 9));
            EXPECT_FLOAT_EQ(F(k, 5), F(k, 10));
            EXPECT_FLOAT_EQ(F(k, 20), F(k, 18));
        }
    }
}

// Planes 1 and 2 keep separate scales under their locks and may pivot
// apart from their position; the others scale as one and turn about their
// position. Read at the frame and a frame and a half later.
TEST(ZSpace2SetUp, ScalesAndPivotsByLayerKindAtTwoTimes) {
    for (float offset : {0.0f, 1.5f / 30}) {
        SCOPED_TRACE(offset);
        const float x = offset == 0 ? 70 : 40; // 70 at frame 0, 30 at frame 2
        std::vector<std::string> settings = {"Scale X Plane 1=70@0,30@2", "Scale Y Plane 1=40",
                                             "Scale X Plane 2=70@0,30@2", "Scale Y Plane 2=40",
                                             "Lock Scale#3=0"};
        for (const char* layer : {"Plane 3", "Plane 4", "Plane 5", "Background"})
            settings.push_back(std::string("Scale ") + layer + "=70@0,30@2");
        for (const char* layer : {"Plane 2", "Plane 3", "Plane 4", "Plane 5"}) {
            settings.push_back(std::string("Position XY ") + layer + "=10,6");
            settings.push_back(std::string("Position Z ") + layer + "=0.5");
            settings.push_back(std::string("Tumble ") + layer + "=15");
        }
        settings.push_back("Lock Pivot to Position#3=0");
        settings.push_back("Pivot XY Plane 2=30,24");
        settings.push_back("Pivot Z Plane 2=2");
        settings.push_back("Rotate Background=25");
        const Seen& s = RunSetUp(settings, offset);
        // Plane 1 locked: Y follows X; Plane 2 unlocked: its own Y.
        EXPECT_NEAR(x, F(s.layers[0], 1), 1e-3);
        EXPECT_NEAR(x, F(s.layers[0], 2), 1e-3);
        EXPECT_NEAR(x, F(s.layers[1], 1), 1e-3);
        EXPECT_FLOAT_EQ(40, F(s.layers[1], 2));
        for (int i = 2; i < kLayers; ++i) {
            EXPECT_NEAR(x, F(s.layers[i], 1), 1e-3) << i;
            EXPECT_NEAR(x, F(s.layers[i], 2), 1e-3) << i;
        }
        // Plane 2's own pivot; planes 3 to 5 about their position.
        const Records& p2 = s.layers[1];
        EXPECT_FLOAT_EQ(0.75f, F(p2, 9));
        EXPECT_FLOAT_EQ(0.8f, F(p2, 10));
        EXPECT_FLOAT_EQ(2, F(p2, 18));
        EXPECT_FLOAT_EQ(0.25f, F(p2, 4));
        EXPECT_FLOAT_EQ(0.2f, F(p2, 5));
        EXPECT_FLOAT_EQ(0.5f, F(p2, 20));
        for (int i = 2; i < 5; ++i) {
            const Records& k = s.layers[i];
            EXPECT_FLOAT_EQ(0.25f, F(k, 9)) << i;
            EXPECT_FLOAT_EQ(0.2f, F(k, 10)) << i;
            EXPECT_FLOAT_EQ(0.5f, F(k, 18)) << i;
            EXPECT_FLOAT_EQ(15, F(k, 7)) << i;
        }
        // The background rotates, with no tumble of its own.
        EXPECT_FLOAT_EQ(25, F(s.layers[5], 6));
        EXPECT_FLOAT_EQ(0, F(s.layers[5], 7));
    }
}

TEST(ZSpace2SetUp, ShadowRolesOfTheLayers) {
    const struct {
        const char* role;
        uint32_t casts, receives;
    } rows[] = {
        {"Off", 0, 0}, {"Cast and Receive", 1, 1}, {"Cast Only", 1, 0}, {"Receive Only", 0, 1}};
    for (int layer = 0; layer < kLayers; ++layer)
        for (const auto& r : rows) {
            // The container's popup is Shadows#1.
            const std::string setting =
                "Shadows#" + std::to_string(layer + 2) + "=" + std::string(r.role);
            const Records& k = RunSetUp({setting}).layers[layer];
            EXPECT_EQ(r.casts, U(k, 2105)) << setting;
            EXPECT_EQ(r.receives, U(k, 2097)) << setting;
        }
}

// The crop's top-left corner is read at the snapshot's time, its
// bottom-right corner at its current value.
TEST(ZSpace2SetUp, TheCropCornersAtASnapshot) {
    const Seen& s =
        RunSetUp({"Crop Top-Left Plane 4=0,0@0,8,6@2", "Crop Bot-Right Plane 4=40,30@0,20,15@1",
                  "Crop Bot-Right Background=30,24", "Opacity Plane 4=100@0,20@2"},
                 1.5f / 30);
    const Records& k = s.layers[3];
    EXPECT_NEAR(0.15f, F(k, 24), 1e-5);
    EXPECT_NEAR(0.15f, F(k, 25), 1e-5);
    EXPECT_FLOAT_EQ(0, F(k, 26));
    EXPECT_FLOAT_EQ(0, F(k, 27));
    EXPECT_NEAR(40, F(k, 3), 1e-3);
    EXPECT_FLOAT_EQ(0.25f, F(s.layers[5], 26));
    EXPECT_FLOAT_EQ(0.2f, F(s.layers[5], 27));
}

// In its own link mode the background grows by (Z + d) / d, d = 2: doubled
// at Z = 2, unchanged at 0, gone at -2 and beyond.
TEST(ZSpace2SetUp, TheBackgroundsDepthScalesIt) {
    const struct {
        const char* z;
        float scale;
    } rows[] = {{"2", 100}, {"0", 50}, {"-1", 25}, {"-2", 0}, {"-3", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.z);
        const Seen& s =
            RunSetUp({"Scale Background=50", std::string("Position Z Background=") + r.z});
        EXPECT_FLOAT_EQ(r.scale, F(s.layers[5], 1));
        EXPECT_FLOAT_EQ(r.scale, F(s.layers[5], 2));
    }
    // Linked otherwise, the depth moves it but leaves its scale alone.
    const Seen& free = RunSetUp({"Link#5=Free", "Scale Background=50", "Position Z Background=2"});
    EXPECT_FLOAT_EQ(50, F(free.layers[5], 1));
}

// Where the frame's centre lands: a layer's own position, then Plane 1's
// offset from the centre when it is linked "In Layer 1", then the
// container's when Plane 1 is in it.
TEST(ZSpace2SetUp, TransformsByLink) {
    const std::vector<std::string> placed = {
        "Position XY Container=24,15", "Position XY Plane 1=30,18", "Position XY Plane 4=12,9"};
    const struct {
        const char *plane1, *plane4;
        float x, y;
    } rows[] = {{"Free", "Free", 12, 9},
                {"Free", "In Container", 12 + 4, 9},
                {"Free", "In Layer 1", 12 + 10, 9 + 3},
                {"In Container", "In Layer 1", 12 + 10 + 4, 9 + 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.plane1) + " / " + r.plane4);
        std::vector<std::string> settings = placed;
        settings.push_back(std::string("Link#1=") + r.plane1);
        settings.push_back(std::string("Link4=") + r.plane4);
        const Seen& s = RunSetUp(settings);
        EXPECT_NEAR(r.x, s.centre[3].x, 1e-3);
        EXPECT_NEAR(r.y, s.centre[3].y, 1e-3);
    }
}

} // namespace
