// Z Space I's key-frame set-up inside real host calls, through the entry
// frame and the host library: a probe of the effect class fills the scene's
// and each layer's key frames and transforms as the render driver asks for
// them, and keeps what they hold.
#include "PluginEntry.h"
#include "ZSpaceSetUpRun.h"
#include "RefusedAllocations.h"
#include "ZSpaceFilter1.h"
#include "controls/AEControl.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zkt;
using namespace zspacesetup;
using namespace zkt::ZSpaceFilter1NS;

namespace {

// Follows the build's bit depth. The precision test hands it to the host options, so that the host
// runs at the depth the effect was built for.
constexpr bool kDeep = ZKT_IS_16BIT;
// Points are set in pixels but kept as fractions of the frame, so these sizes stand behind many
// expected numbers: 30,6 becomes 30 / 40 = 0.75 and 6 / 30 = 0.2. Changing the size means working
// those numbers out again.
constexpr int32_t kWidth = 40, kHeight = 30;
// One frame of the host's clock, in seconds.
constexpr float kFrame = 1.0f / 30;

// What one Render call leaves for the test. The values are copied out because the key frames are
// released before Render returns. Many fields start at a value the class should not give, such as
// true for geometrics or -1 for faces, so an answer that was never stored does not pass for a
// right one.
struct Seen {
    Records scene;
    Records layers[4];
    // Where the centre of the frame lands through each layer's transform.
    Vector3 centre[4];
    // The link mode of each layer as the probe stored it in mLinkMode, not the raw popup choice.
    UInt8 link[4] = {};
    bool called = false;
    std::string name, presetFolder;
    bool mp = false, geometrics = true, second = true, backgroundTurns = true, wrapping = true;
    SInt32 numbering = 0;
    UInt32 avxLayers = 0;
    long layerControls[4] = {}, linkControls[4] = {}, faces = -1, blurLevel = -1;
    float shutter = -1;
    bool spheres[4] = {}, full[4] = {}, background[4] = {};
    std::vector<SInt32> checkOut;
};
// Global because the host makes the effect through NewProbe, a plain function with no argument
// through which a result object could be passed.
Seen gSeen;

// How the probe runs the set-up: at the frame's time plus an offset; with
// Plane 1 only filled, not placed, as when it is not drawn; its layer key
// frames filled once before at another offset.
struct Pass {
    // The offset is in seconds, on top of the frame's own time.
    float offset = 0;
    bool plane1Drawn = true;
    // Optional, because 0 is a valid offset for the first fill and could not also mean that there
    // is none.
    std::optional<float> before;
};
Pass gRun;

// The set-up at the frame's time plus the offset.
Pass At(float offset) {
    Pass pass;
    pass.offset = offset;
    return pass;
}

// The throwing allocation of the control set-up that fails (0: none).
long gFailingAllocation = 0;

// Stands in for the effect inside real host calls. Its Render plays the part of the render driver:
// it asks the class for the key frames and transforms in the driver's order, copies what they hold
// into gSeen, and draws nothing.
class SetUpProbe : public ZSpaceFilter1 {
public:
    void InitParamObjects() override {
        if (gFailingAllocation <= 0) {
            ZSpaceFilter1::InitParamObjects();
            return;
        }
        // The failure is armed for the base class's set-up alone. The guard is a named local, so
        // it is lifted when this function is left, whether by return or by an exception.
        ScopedThrowingNewFailure failure(gFailingAllocation);
        ZSpaceFilter1::InitParamObjects();
    }
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        // This override does not call the base class's Render, so the members that the set-up
        // relies on are filled by hand, here and in the loop below.
        mDestination = &destination;
        // Ticks over ticks per second give seconds, the unit of the offsets in Pass. For frame 0
        // this is 0.
        const float now = float(GetTickCount()) / float(GetTimeScale());
        const float t = now + gRun.offset;
        KeyFrame scene(GetHost());
        // All four layers get their key frame and link mode before any transform is built, since a
        // layer linked "In Layer 1" depends on Plane 1's values and on Plane 1's own link.
        for (long i = 0; i < 4; ++i) {
            mLayerKeyFrames[size_t(i)] = new KeyFrame(GetHost());
            const SInt32 choice = GetPopupSelection(GetLinkControl(i));
            // The background's choice is stored as it is and a plane's one higher, which puts both
            // on one scale. With fresh settings a plane's choice 1 becomes 2, in the container,
            // and the background's 0 stays 0, behind everything.
            mLinkMode[size_t(i)] = UInt8(IsBackgroundLayer(i) ? choice : choice + 1);
            gSeen.link[i] = mLinkMode[size_t(i)];
        }
        // The early fill goes into the same key frames that the loop below fills again, so
        // whatever the second fill fails to overwrite shows up in TwoFillsLeaveTheSecondsValues.
        if (gRun.before)
            for (long i = 0; i < 4; ++i)
                SetupLayerKeyFrame(i, IsBackgroundLayer(i), false, now + *gRun.before);
        // The scene comes before the layers because SetupLayerMatrix takes the scene's key frame
        // as an input for the container.
        SetupSceneKeyFrame(scene, t);
        gSeen.scene = Keep(scene);
        // One matrix serves all the layers in turn, so each layer's centre has to be taken before
        // the next layer is set up.
        Matrix4 matrix(GetHost());
        for (long i = 0; i < 4; ++i) {
            // Plane 1 is filled but gets no matrix, so centre[0] keeps its initial value. The fill
            // itself cannot be left out: layers linked to Plane 1 still take their offset from its
            // key frame.
            if (i == 0 && !gRun.plane1Drawn) {
                SetupLayerKeyFrame(0, false, false, t);
                gSeen.layers[0] = Keep(*mLayerKeyFrames[0]);
                continue;
            }
            SetupLayerMatrix(scene, matrix, i, IsBackgroundLayer(i), IsSphereLayer(i), t);
            gSeen.layers[i] = Keep(*mLayerKeyFrames[size_t(i)]);
            // The point is the frame's centre in pixels, 20,15 at depth 0. With nothing moved it
            // lands on itself, so the difference is the shift the transform makes.
            gSeen.centre[i] = matrix.TransformPoint3(Vector3(kWidth / 2.0f, kHeight / 2.0f, 0));
        }
        // Must follow the last Keep and the last transform, which read the layer key frames made
        // above.
        ReleaseLayerObjects();
        gSeen.name = GetFilterName();
        gSeen.presetFolder = GetPresetSubdirName();
        gSeen.mp = IsMPFilter() != 0;
        // Both answers come back through the reference arguments, not as a return value.
        HasAVXGeometrics(gSeen.geometrics, gSeen.second);
        gSeen.numbering = ControlIndexingMethod();
        gSeen.avxLayers = GetNumberAltLayersinAVX();
        gSeen.backgroundTurns = BackgroundHasRotation();
        gSeen.wrapping = HasSphereWrapping();
        gSeen.faces = GetFacesControl(0);
        gSeen.blurLevel = GetMotionBlurLevel();
        gSeen.shutter = GetShutterAngle();
        // The list ends at -1, which is not counted as an entry, and a null list is taken as
        // empty.
        for (const SInt32* c = GetCheckOutControls(); c && *c != -1; ++c)
            gSeen.checkOut.push_back(*c);
        for (long i = 0; i < 4; ++i) {
            gSeen.layerControls[i] = GetLayerControl(i);
            gSeen.linkControls[i] = GetLinkControl(i);
            gSeen.spheres[i] = IsSphereLayer(i);
            gSeen.full[i] = HasFullGeometryControls(i);
            gSeen.background[i] = IsBackgroundLayer(i);
        }
        // Set last, so that a Render that did not run to its end leaves it false and RunSetUp
        // reports it.
        gSeen.called = true;
        return 0;
    }
};

// The nothrow form gives null when the object's own memory cannot be had, so no exception leaves
// through this function.
FilterShell* NewProbe() {
    return new (std::nothrow) SetUpProbe;
}

// Has the form of a plug-in's entry point, so the host library calls it like a real one. It packs
// the arguments and sends them through the shared entry frame, with the probe in the place of the
// effect class.
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewProbe, kFilterID, nullptr);
}

// Frame 0 of a fresh instance under the settings (zkt-host's --set forms).
const Seen& RunSetUp(const std::vector<std::string>& settings, Pass run = {}) {
    // The result is the global itself, so a reference from an earlier call shows the new run's
    // values from here on. A test that compares two runs has to copy the first or finish with it
    // before the second.
    gSeen = Seen();
    // Has to be in place before RunFrame, because Render reads it during the host's calls.
    gRun = run;
    RunFrame(Entry, kWidth, kHeight, settings);
    EXPECT_TRUE(gSeen.called);
    return gSeen;
}

// The fixed answers of the class, with the two that follow controls: motion blur and shutter angle
// are checked once as set and once at their defaults.
TEST(ZSpace1SetUp, TheClassesAnswers) {
    const Seen& s = RunSetUp({"Motion Blur=Smoothest", "Shutter Angle=90"});
    EXPECT_EQ("ZKT Z Space I", s.name);
    EXPECT_EQ("ZKT Z Space I", s.presetFolder);
    EXPECT_TRUE(s.mp);
    EXPECT_FALSE(s.geometrics);
    EXPECT_FALSE(s.second);
    EXPECT_EQ(3, s.numbering);
    EXPECT_EQ(3u, s.avxLayers);
    EXPECT_FALSE(s.backgroundTurns);
    EXPECT_FALSE(s.wrapping);
    EXPECT_EQ(0, s.faces);
    EXPECT_EQ(4, s.blurLevel);
    EXPECT_FLOAT_EQ(90, s.shutter);
    // The layers' control blocks are 21 positions apart, 27, 48, 69 and 90, and each link popup
    // comes two after its layer control. A control added inside a block moves all the positions
    // behind it.
    const long layers[4] = {27, 48, 69, 90}, links[4] = {29, 50, 71, 92};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layers[i], s.layerControls[i]) << i;
        EXPECT_EQ(links[i], s.linkControls[i]) << i;
        EXPECT_FALSE(s.spheres[i]) << i;
        // Planes 1 to 3 have the full geometry controls; the fourth layer is the background and
        // has not.
        EXPECT_EQ(i < 3, s.full[i]) << i;
        EXPECT_EQ(i == 3, s.background[i]) << i;
    }
    // Fresh links: the planes in the container, the background behind.
    const UInt8 modes[4] = {2, 2, 2, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(modes[i], s.link[i]) << i;
    // Asserted, since front and back on an empty list would be undefined. The 69 entries are those
    // before the closing -1.
    ASSERT_EQ(69u, s.checkOut.size());
    EXPECT_EQ(5, s.checkOut.front());
    EXPECT_EQ(120, s.checkOut.back());
    // This second run also replaces what s refers to, so the settings made at the top must all be
    // checked above this line. The next line reads the new run through gSeen.
    EXPECT_EQ(0, RunSetUp({}).blurLevel);
    EXPECT_FLOAT_EQ(180, gSeen.shutter);
}

// IDs are not positions. The rows are taken from the places where the two part, for instance
// position 21 with ID 156, after which position 22 goes on with 21.
TEST(ZSpace1SetUp, ControlIDs) {
    // The last four rows are out of range on both sides and give 0, the same as position 0.
    const struct {
        SInt16 index;
        SInt32 id;
    } rows[] = {{0, 0},    {20, 20},   {21, 156}, {22, 21},  {42, 41},  {43, 122},
                {44, 123}, {45, 42},   {64, 124}, {65, 125}, {85, 126}, {86, 127},
                {93, 86},  {94, 88},   {95, 90},  {97, 92},  {98, 128}, {99, 129},
                {100, 94}, {126, 120}, {127, 0},  {-1, 0},   {-200, 0}, {30000, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(r.id, ControlID(r.index)) << r.index;
    // insert reports false for an ID already in the set, so two controls with one ID fail at the
    // second of them.
    std::set<SInt32> ids;
    for (SInt16 i = 0; i < kControlCount; ++i)
        EXPECT_TRUE(ids.insert(ControlID(i)).second) << i;
    // Numbers inside the range that no control may have. With 127 different IDs up to 156, gaps
    // are expected and must not be mistaken for free positions.
    for (SInt32 unused : {87, 89, 93, 121, 130, 155})
        EXPECT_EQ(0u, ids.count(unused)) << unused;
    EXPECT_EQ(156, *ids.rbegin());
}

// Checks which records are missing as well as the values. A feature that is switched off leaves
// its details unwritten, not written as 0.
TEST(ZSpace1SetUp, SceneAtTheDefaults) {
    const Records& s = RunSetUp({}).scene;
    EXPECT_FLOAT_EQ(100, F(s, 1));
    EXPECT_FLOAT_EQ(100, F(s, 2));
    // Position and pivot at the frame's centre, as fractions of its width and height.
    for (uint32_t id : {4u, 5u, 9u, 10u})
        EXPECT_FLOAT_EQ(0.5f, F(s, id)) << id;
    for (uint32_t id : {6u, 7u, 8u, 18u, 20u})
        EXPECT_FLOAT_EQ(0, F(s, id)) << id;
    EXPECT_FALSE(Find(s, 19)); // scale Z
    // The camera's place: the middle of the frame at depth 2, the same number as in the
    // background's scale factor (2 + z) / 2.
    const float camera[3] = {0.5f, 0.5f, 2};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera[i], F(s, 40 + i));
        EXPECT_EQ(4, Find(s, 40 + i)->interpolation);
    }
    // The scene's shadows are off, so the records of their intensity, colour, direction,
    // elevation, softness and quality must be missing.
    EXPECT_EQ(0u, U(s, 2094));
    for (uint32_t id : {14u, 17u, 561u, 562u, 567u, 2104u})
        EXPECT_FALSE(Find(s, id)) << id;
    // Both lights off: their switches and the shadow casting, nothing else.
    EXPECT_EQ(0u, U(s, 2091));
    EXPECT_EQ(0u, U(s, 2092));
    EXPECT_EQ(1u, U(s, 2130));
    // The range spans both spotlight blocks of 14 records each, 455 to 468 and 469 to 482.
    for (uint32_t id = 455; id <= 482; ++id)
        EXPECT_FALSE(Find(s, id)) << id;
    for (uint32_t id : {2084u, 2085u, 2078u, 2079u, 717u, 718u, 723u, 729u})
        EXPECT_FALSE(Find(s, id)) << id;
}

// The same moved controls are run with the locks on and then off. Locked, Y takes X's 80 in place
// of its own 50 and the pivot takes the position; free, the pivot is its own 10 / 40 = 0.25, 24 /
// 30 = 0.8 and -2.
TEST(ZSpace1SetUp, TheContainersLocks) {
    const std::vector<std::string> moved = {
        "Scale X Container=80",     "Scale Y Container=50",     "Position XY Container=30,6",
        "Position Z Container=1.5", "Pivot XY Container=10,24", "Pivot Z Container=-2"};
    // This refers into the global result, so the locked values are all checked before the second
    // run below replaces them.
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
    // Several controls share this name, and "#1" picks the first of them, the container's. Plane
    // 2's scale lock is "#3" in the tests further down.
    free.push_back("Lock Scale#1=0");
    free.push_back("Lock Pivot to Position#1=0");
    const Records& unlocked = RunSetUp(free).scene;
    EXPECT_FLOAT_EQ(80, F(unlocked, 1));
    EXPECT_FLOAT_EQ(50, F(unlocked, 2));
    EXPECT_FLOAT_EQ(0.75f, F(unlocked, 4));
    EXPECT_FLOAT_EQ(0.2f, F(unlocked, 5));
    EXPECT_FLOAT_EQ(1.5f, F(unlocked, 20));
    EXPECT_FLOAT_EQ(0.25f, F(unlocked, 9));
    EXPECT_FLOAT_EQ(0.8f, F(unlocked, 10));
    EXPECT_FLOAT_EQ(-2, F(unlocked, 18));
    EXPECT_FALSE(Find(unlocked, 19));
}

// The reference angle is set as the host shows it, 90 degrees on.
TEST(ZSpace1SetUp, TheScenesShadowsByQuality) {
    const struct {
        const char* choice;
        uint32_t quality;
    } rows[] = {{"Faster # 1", 0}, {"Faster # 2", 1}, {"Better", 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.choice);
        const Records& s =
            RunSetUp({std::string("Shadows#1=") + r.choice, "Shadow Intensity=70",
                      "Shadow Color=10,20,30", "Shadow Elevation=35", "Shadow Direction=190",
                      "Shadow Softness=4", "Lights Cast Shadows=0"})
                .scene;
        // The switch and the quality are separate records: the popup's first lit choice, "Faster #
        // 1", gives switch 1 and quality 0.
        EXPECT_EQ(1u, U(s, 2094));
        EXPECT_EQ(r.quality, U(s, 2104));
        EXPECT_FLOAT_EQ(70, F(s, 14));
        const Pix32 colour = Find(s, 17)->value.GetPix32();
        EXPECT_EQ(10, colour.red);
        EXPECT_EQ(20, colour.green);
        EXPECT_EQ(30, colour.blue);
        EXPECT_FLOAT_EQ(35, F(s, 562));
        // 190 as set in the host, less the 90 degrees between the two ways of counting, is 100.
        EXPECT_FLOAT_EQ(100, F(s, 561));
        EXPECT_FLOAT_EQ(4, F(s, 567));
        EXPECT_EQ(0u, U(s, 2130));
    }
}

// Each spotlight on by itself: its own block, the fixed values whatever
// the controls, and nothing of the other but its switch.
TEST(ZSpace1SetUp, EachSpotlightOn) {
    // The record IDs of one spotlight. sx and tx stand for the first of two neighbouring IDs, with
    // the vertical value at + 1; a, b, level and soft are records with a fixed value that no
    // setting here changes.
    struct Light {
        int n;
        uint32_t on, other, kind, sx, sz, tx, width, intensity, a, colour, b, falloff, mode, mix,
            level, soft;
    };
    // Written out for each light because the distances differ: 14 inside the main blocks, as 457
    // and 471, but 1 between 717 and 718 and 6 between 723 and 729.
    const Light lights[2] = {
        {1, 2091, 2092, 2084, 457, 459, 460, 463, 464, 465, 466, 467, 468, 2078, 456, 717, 723},
        {2, 2092, 2091, 2085, 471, 473, 474, 477, 478, 479, 480, 481, 482, 2079, 470, 718, 729}};
    for (const Light& l : lights) {
        SCOPED_TRACE(l.n);
        const std::string n = std::to_string(l.n);
        const Records& s =
            RunSetUp({"Spotlight " + n + " On=1", "Source XY Spotlight " + n + "=8,3",
                      "Source Z Spotlight " + n + "=1.25", "Target XY Spotlight " + n + "=20,15",
                      "Width Spotlight " + n + "=30", "Intensity Spotlight " + n + "=150",
                      "Color Spotlight " + n + "=200,100,50", "Falloff Spotlight " + n + "=12",
                      "Apply Mode#" + n + "=Transparency", "Apply Mix Spotlight " + n + "=70"})
                .scene;
        EXPECT_EQ(1u, U(s, l.on));
        EXPECT_EQ(0u, U(s, l.other));
        EXPECT_EQ(1u, U(s, l.kind));
        // The source 8,3 in pixels is 8 / 40 = 0.2 and 3 / 30 = 0.1, and the target 20,15 is the
        // frame's centre.
        EXPECT_FLOAT_EQ(0.2f, F(s, l.sx));
        EXPECT_FLOAT_EQ(0.1f, F(s, l.sx + 1));
        EXPECT_FLOAT_EQ(1.25f, F(s, l.sz));
        EXPECT_FLOAT_EQ(0.5f, F(s, l.tx));
        EXPECT_FLOAT_EQ(0.5f, F(s, l.tx + 1));
        EXPECT_FLOAT_EQ(30, F(s, l.width));
        EXPECT_FLOAT_EQ(150, F(s, l.intensity));
        const Pix32 colour = Find(s, l.colour)->value.GetPix32();
        EXPECT_EQ(200, colour.red);
        EXPECT_EQ(100, colour.green);
        EXPECT_EQ(50, colour.blue);
        EXPECT_FLOAT_EQ(12, F(s, l.falloff));
        EXPECT_EQ(21u, U(s, l.mode));
        EXPECT_FLOAT_EQ(70, F(s, l.mix));
        // From here to the end of the group come the fixed values, which must be there whatever
        // the controls say.
        EXPECT_FLOAT_EQ(0, F(s, l.a));
        EXPECT_FLOAT_EQ(0, F(s, l.b));
        EXPECT_FLOAT_EQ(100, F(s, l.level));
        EXPECT_FLOAT_EQ(0, F(s, l.soft));
        // The other light's block stays unwritten.
        const uint32_t otherBase = l.n == 1 ? 469 : 455;
        for (uint32_t id = otherBase; id < otherBase + 14; ++id)
            EXPECT_FALSE(Find(s, id)) << id;
    }
}

// A light at its defaults: "Normal" is 0 and the points lie above the
// layer.
TEST(ZSpace1SetUp, TheSpotlightsDefaults) {
    // Both lights are on because the records of a light that is off would be missing. A vertical
    // value of -0.05 is 1.5 pixels above the top edge of the 30-pixel frame.
    const Records& s = RunSetUp({"Spotlight 1 On=1", "Spotlight 2 On=1"}).scene;
    EXPECT_EQ(0u, U(s, 2078));
    EXPECT_EQ(0u, U(s, 2079));
    EXPECT_FLOAT_EQ(0.05f, F(s, 457));
    EXPECT_FLOAT_EQ(-0.05f, F(s, 458));
    EXPECT_FLOAT_EQ(0.1f, F(s, 460));
    EXPECT_FLOAT_EQ(0.2f, F(s, 471));
    EXPECT_FLOAT_EQ(0.25f, F(s, 474));
    EXPECT_FLOAT_EQ(-0.05f, F(s, 475));
    // The nearest 16.16 value to 0.2 is 13107 / 65536, about 0.000003 too low, which is more than
    // EXPECT_FLOAT_EQ lets through.
    for (uint32_t id : {459u, 473u})
        EXPECT_NEAR(0.2f, F(s, id), 1e-4) << id; // a 16.16 slider
    for (uint32_t id : {463u, 477u})
        EXPECT_FLOAT_EQ(20, F(s, id)) << id;
    for (uint32_t id : {464u, 478u, 456u, 470u})
        EXPECT_FLOAT_EQ(100, F(s, id)) << id;
    for (uint32_t id : {468u, 482u})
        EXPECT_FLOAT_EQ(10, F(s, id)) << id;
}

// A snapshot later than the frame: sliders and points at its time, the
// popups and checkboxes as at the frame (their later keys not reached).
TEST(ZSpace1SetUp, ASnapshotReadsTheScenesSlidersAtItsTime) {
    // Each popup and checkbox has a second key at frame 1, which the snapshot at 1.5 has passed,
    // so reading them at the snapshot's time would give the other value. The sliders stand at
    // three quarters of the way: 40 + 40 * 0.75 = 70, 100 + 100 * 0.75 = 175 and 20 + 40 * 0.75 =
    // 50.
    const Seen& s = RunSetUp({"Scale X Container=40@0,80@2", "Spotlight 1 On=1@0,0@1",
                              "Intensity Spotlight 1=100@0,200@2", "Shadows#1=Better@0,Off@1",
                              "Shadow Intensity=20@0,60@2", "Apply Mode#1=Add@0,Subtract@1"},
                             At(1.5f * kFrame));
    EXPECT_NEAR(70, F(s.scene, 1), 1e-3);
    EXPECT_EQ(1u, U(s.scene, 2091));
    EXPECT_NEAR(175, F(s.scene, 464), 1e-3);
    EXPECT_EQ(12u, U(s.scene, 2078));
    EXPECT_EQ(2u, U(s.scene, 2104));
    EXPECT_NEAR(50, F(s.scene, 14), 1e-3);
}

// The planes and the background share most defaults. They part at the pivot, which the background
// does not have, and at its turns, which are written as 0 although no control sets them.
TEST(ZSpace1SetUp, LayersAtTheDefaults) {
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
        for (uint32_t id : {6u, 7u, 8u})
            EXPECT_FLOAT_EQ(0, F(k, id)) << id;
        // The crop is kept as an inset from each edge, so the uncropped corners at 0,0 and 40,30
        // both give 0.
        for (uint32_t id : {24u, 25u, 26u, 27u})
            EXPECT_FLOAT_EQ(0, F(k, id)) << id;
        EXPECT_EQ(1u, U(k, 2124));
        EXPECT_EQ(1u, U(k, 2125));
        EXPECT_EQ(1u, U(k, 2097));
        EXPECT_EQ(1u, U(k, 2105));
        EXPECT_FLOAT_EQ(100, F(k, 713));
        EXPECT_FALSE(Find(k, 19));
        for (uint32_t id : {40u, 41u, 42u})
            EXPECT_EQ(4, Find(k, id)->interpolation) << id;
        // Layers 0 to 2 are the planes and layer 3 is the background.
        if (i < 3) {
            EXPECT_FLOAT_EQ(0.5f, F(k, 9));
            EXPECT_FLOAT_EQ(0.5f, F(k, 10));
            EXPECT_FLOAT_EQ(0, F(k, 18));
        } else {
            for (uint32_t id : {9u, 10u, 18u})
                EXPECT_FALSE(Find(k, id)) << id;
            // The same interpolation, 4, as the camera's records above carry.
            for (uint32_t id : {6u, 7u, 8u})
                EXPECT_EQ(4, Find(k, id)->interpolation) << id;
        }
    }
}

// Scale is tried on Plane 2 and the pivot on Plane 3, so a lock read from the wrong plane shows.
// In the numbered names the container counts first, which makes "#3" Plane 2 and "#4" Plane 3.
TEST(ZSpace1SetUp, ThePlanesScaleLockAndPivot) {
    const Seen& locked =
        RunSetUp({"Scale X Plane 2=150", "Scale Y Plane 2=80", "Position XY Plane 3=10,6",
                  "Position Z Plane 3=0.5", "Pivot XY Plane 3=30,24", "Pivot Z Plane 3=2"});
    EXPECT_FLOAT_EQ(150, F(locked.layers[1], 1));
    EXPECT_FLOAT_EQ(150, F(locked.layers[1], 2));
    const Records& pinned = locked.layers[2];
    // Locked, the pivot is the position, 10 / 40, 6 / 30 and 0.5, and its own controls at 30,24
    // and 2 have no effect.
    EXPECT_FLOAT_EQ(0.25f, F(pinned, 9));
    EXPECT_FLOAT_EQ(0.2f, F(pinned, 10));
    EXPECT_FLOAT_EQ(0.5f, F(pinned, 18));
    const Seen& s =
        RunSetUp({"Lock Scale#3=0", "Scale X Plane 2=150", "Scale Y Plane 2=80",
                  "Lock Pivot to Position#4=0", "Position XY Plane 3=10,6",
                  "Position Z Plane 3=0.5", "Pivot XY Plane 3=30,24", "Pivot Z Plane 3=2"});
    EXPECT_FLOAT_EQ(150, F(s.layers[1], 1));
    EXPECT_FLOAT_EQ(80, F(s.layers[1], 2));
    const Records& k = s.layers[2];
    // Unlocked, the pivot is 30 / 40 = 0.75 and 24 / 30 = 0.8, while the position records below
    // stay where they were.
    EXPECT_FLOAT_EQ(0.75f, F(k, 9));
    EXPECT_FLOAT_EQ(0.8f, F(k, 10));
    EXPECT_FLOAT_EQ(2, F(k, 18));
    EXPECT_FLOAT_EQ(0.25f, F(k, 4));
    EXPECT_FLOAT_EQ(0.2f, F(k, 5));
    EXPECT_FLOAT_EQ(0.5f, F(k, 20));
}

// The background: one scale for both, no turns, no pivot; on link
// "Background" its scale grows with its depth as (2 + z) / 2, 0 from the
// camera on; on "Free" it is the control's.
TEST(ZSpace1SetUp, TheBackgroundsDepthCompensation) {
    // Scale 50 at depth 1 gives 50 * (2 + 1) / 2 = 75, and 80 at -1 gives 80 * 1 / 2 = 40. At -3
    // the factor would be -0.5, but the scale stops at 0, so the picture is never mirrored.
    const struct {
        const char* link;
        float z, scale, expected;
    } rows[] = {{"Background", 0, 100, 100}, {"Background", 2, 100, 200},
                {"Background", 1, 50, 75},   {"Background", -1, 80, 40},
                {"Background", -2, 100, 0},  {"Background", -3, 100, 0},
                {"Free", 2, 60, 60},         {"In Container", 2, 60, 60}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.link) + " " + std::to_string(r.z));
        const Records& k =
            RunSetUp({std::string("Link#4=") + r.link,
                      "Position Z Background=" + std::to_string(r.z),
                      "Scale Background=" + std::to_string(r.scale), "Position XY Background=10,6"})
                .layers[3];
        EXPECT_NEAR(r.expected, F(k, 1), 1e-3);
        EXPECT_NEAR(r.expected, F(k, 2), 1e-3);
        // The compensation changes the scale alone; the depth is recorded as set.
        EXPECT_FLOAT_EQ(r.z, F(k, 20));
        EXPECT_FLOAT_EQ(0.25f, F(k, 4));
        for (uint32_t id : {6u, 7u, 8u})
            EXPECT_FLOAT_EQ(0, F(k, id)) << id;
        for (uint32_t id : {9u, 10u, 18u})
            EXPECT_FALSE(Find(k, id)) << id;
    }
}

// Both popups are spelled out as two yes-or-no records each, casts and receives, light 1 and light
// 2, and each layer is run through all four choices of both.
TEST(ZSpace1SetUp, ShadowsAndLightsOfEachLayer) {
    const char* shadows[4] = {"Off", "Cast and Receive", "Cast Only", "Receive Only"};
    const uint32_t casts[4] = {0, 1, 1, 0}, receives[4] = {0, 1, 0, 1};
    const char* lights[4] = {"Off", "Light 1 Only", "Light 2 Only", "Lights 1 and 2"};
    const uint32_t one[4] = {0, 1, 0, 1}, two[4] = {0, 0, 1, 1};
    for (int layer = 0; layer < 4; ++layer)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::to_string(layer) + " " + shadows[c] + " / " + lights[c]);
            const Records& k =
                RunSetUp({"Shadows#" + std::to_string(layer + 2) + "=" + shadows[c],
                          "Lights#" + std::to_string(layer + 1) + "=" + lights[(c + 1) % 4]})
                    .layers[layer];
            EXPECT_EQ(casts[c], U(k, 2105));
            EXPECT_EQ(receives[c], U(k, 2097));
            EXPECT_EQ(one[(c + 1) % 4], U(k, 2124));
            EXPECT_EQ(two[(c + 1) % 4], U(k, 2125));
        }
}

TEST(ZSpace1SetUp, CropAndAmbient) {
    // The bottom-right corner becomes an inset from the far edges: 30,15 gives 1 - 30 / 40 = 0.25
    // and 1 - 15 / 30 = 0.5. For the background 20,24 gives 0.5 and 0.2, the latter with a small
    // rounding error that needs the tolerance.
    const Seen& s = RunSetUp({"Crop Top-Left Plane 2=4,3", "Crop Bot-Right Plane 2=30,15",
                              "Ambient Light Plane 2=35", "Crop Bot-Right Background=20,24"});
    const Records& k = s.layers[1];
    EXPECT_FLOAT_EQ(0.1f, F(k, 24));
    EXPECT_FLOAT_EQ(0.1f, F(k, 25));
    EXPECT_FLOAT_EQ(0.25f, F(k, 26));
    EXPECT_FLOAT_EQ(0.5f, F(k, 27));
    EXPECT_FLOAT_EQ(35, F(k, 713));
    EXPECT_FLOAT_EQ(0.5f, F(s.layers[3], 26));
    EXPECT_NEAR(0.2f, F(s.layers[3], 27), 1e-6);
}

// Where the frame's centre lands: a layer's own position, then Plane 1's
// offset from the centre when it is linked "In Layer 1", then the
// container's when Plane 1 is in it, also when Plane 1 is not drawn.
TEST(ZSpace1SetUp, TransformsByLink) {
    // Measured from the centre 20,15, the container is moved by 4,0 and Plane 1 by 10,3. These are
    // the amounts added to Plane 3's own 12,9 in the rows below.
    const std::vector<std::string> placed = {
        "Position XY Container=24,15", "Position XY Plane 1=30,18", "Position XY Plane 3=12,9"};
    // Puts the shared positions in front of a case's own links and returns the whole list.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), placed.begin(), placed.end());
        return more;
    };
    const struct {
        const char *plane1, *plane3;
        float x, y; // Plane 3's centre
    } rows[] = {{"Free", "Free", 12, 9},
                {"Free", "In Container", 12 + 4, 9},
                {"Free", "In Layer 1", 12 + 10, 9 + 3},
                {"In Container", "In Layer 1", 12 + 10 + 4, 9 + 3}};
    // The expected places are the same whether Plane 1 is drawn or not, which shows that its
    // offset comes from its key frame and link and not from a matrix made earlier.
    for (bool drawn : {true, false})
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.plane1) + " / " + r.plane3 + (drawn ? "" : ", not drawn"));
            Pass run;
            run.plane1Drawn = drawn;
            const Seen& s = RunSetUp(
                with({std::string("Link#1=") + r.plane1, std::string("Link#3=") + r.plane3}), run);
            EXPECT_NEAR(r.x, s.centre[2].x, 1e-3);
            EXPECT_NEAR(r.y, s.centre[2].y, 1e-3);
            // centre[0] is not filled when Plane 1 is left undrawn. Otherwise it is 30, or 34 with
            // the container's shift.
            if (drawn) {
                EXPECT_NEAR(30 + (std::string(r.plane1) == "In Container" ? 4 : 0), s.centre[0].x,
                            1e-3);
            }
        }
}

// A snapshot a frame and a half later: sliders and points three quarters of
// the way between their keys at frames 0 and 2; popups, checkboxes and the
// crop's bottom-right corner keep the frame's.
TEST(ZSpace1SetUp, ASnapshotReadsTheLayersSlidersAtItsTime) {
    // The lock is on at frame 0 and off at frame 1. Since it keeps the frame's state, Scale Y
    // follows X to 70 and its own 10 does not count.
    const Seen& s =
        RunSetUp({"Scale X Plane 2=40@0,80@2", "Position XY Plane 2=8,6@0,16,12@2",
                  "Crop Top-Left Plane 2=0,0@0,8,6@2", "Crop Bot-Right Plane 2=40,30@0,20,15@1",
                  "Shadows#3=Cast Only@0,Receive Only@1", "Lights#2=Light 2 Only@0,Off@1",
                  "Lock Scale#3=1@0,0@1", "Scale Y Plane 2=10"},
                 At(1.5f * kFrame));
    const Records& k = s.layers[1];
    EXPECT_NEAR(70, F(k, 1), 1e-3);
    EXPECT_NEAR(70, F(k, 2), 1e-3);
    // Three quarters from 8 to 16 is 14, and 14 / 40 = 0.35; from 6 to 12 it is 10.5, and 10.5 /
    // 30 = 0.35.
    EXPECT_NEAR(0.35f, F(k, 4), 1e-5);
    EXPECT_NEAR(0.35f, F(k, 5), 1e-5);
    EXPECT_NEAR(0.15f, F(k, 24), 1e-5);
    EXPECT_NEAR(0.15f, F(k, 25), 1e-5);
    // The corner at frame 0 is the full 40,30, hence no inset. Read at the snapshot's time it
    // would be 20,15 and give 0.5.
    EXPECT_FLOAT_EQ(0, F(k, 26));
    EXPECT_FLOAT_EQ(0, F(k, 27));
    EXPECT_EQ(1u, U(k, 2105));
    EXPECT_EQ(0u, U(k, 2097));
    EXPECT_EQ(0u, U(k, 2124));
    EXPECT_EQ(1u, U(k, 2125));
}

// Filled twice on the same key frames, at two times and with the locks
// changing between, the layers hold exactly what one fill at the second
// time gives.
TEST(ZSpace1SetUp, TwoFillsLeaveTheSecondsValues) {
    // With both locks off, Y and the pivot have moving values of their own, so leftovers of the
    // first fill would differ from the second's in these records too.
    const std::vector<std::string> keyed = {"Scale X Plane 2=40@0,80@2",
                                            "Scale Y Plane 2=30@0,90@2",
                                            "Lock Scale#3=0",
                                            "Lock Pivot to Position#3=0",
                                            "Pivot XY Plane 2=4,3@0,36,27@2",
                                            "Pivot Z Plane 2=0@0,2@2",
                                            "Position XY Plane 2=8,6@0,16,12@2",
                                            "Position Z Plane 2=-1@0,1@2",
                                            "Crop Top-Left Plane 2=0,0@0,8,6@2",
                                            "Scale Background=50@0,150@2"};
    Pass twice;
    twice.offset = 1.5f * kFrame;
    twice.before = 0.25f * kFrame;
    // A copy, unlike the reference below, because the next run overwrites the global result.
    const Seen first = RunSetUp(keyed, twice);
    const Seen& once = RunSetUp(keyed, At(1.5f * kFrame));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Equal sizes, together with finding each ID of one in the other, mean that both hold the
        // same set of records. A record left over from the first fill would break the count.
        ASSERT_EQ(once.layers[i].size(), first.layers[i].size());
        for (const auto& [id, record] : once.layers[i]) {
            const auto other = Find(first.layers[i], id);
            ASSERT_TRUE(other) << id;
            EXPECT_EQ(record.value.GetUInt32(), other->value.GetUInt32()) << id;
            EXPECT_EQ(record.interpolation, other->interpolation) << id;
        }
    }
    // Fixed numbers as well, so that two runs which agree on a wrong value do not pass: 30 + 60 *
    // 0.75 = 75 for Y and 50 + 100 * 0.75 = 125 for the background.
    EXPECT_NEAR(70, F(once.layers[1], 1), 1e-3);
    EXPECT_NEAR(75, F(once.layers[1], 2), 1e-3);
    EXPECT_NEAR(125, F(once.layers[3], 1), 1e-3);
}

// Whatever default precision an earlier effect of the process left, the
// sliders show one decimal but the depth sliders two, and the set-up leaves
// the default at 1.
TEST(ZSpace1SetUp, PrecisionsWhateverTheProcessLeft) {
    zkthost::HostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.deep = kDeep;
    // Driven by hand instead of through RunSetUp, because the default precision has to be changed
    // between the global and the parameter set-up.
    zkthost::EffectInstance instance(Entry, options);
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    // 3 is neither of the two precisions expected below, so a slider that merely takes over the
    // process's default is found out.
    AEControl::SetDefaultPrecision(3);
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    EXPECT_EQ(1, AEControl::GetDefaultPrecision());
    const std::set<int32_t> twoDecimals = {8, 14, 35, 41, 56, 62, 77, 83, 96, 106, 118};
    // Asserted before the loop, which reads the definitions 0 to 126 by number.
    ASSERT_EQ(127, instance.Params().Count());
    int sliders = 0;
    for (int32_t i = 0; i < 127; ++i) {
        const PF_ParamDef& def = instance.Params().Definition(i);
        if (def.param_type != PF_Param_FIX_SLIDER)
            continue;
        ++sliders;
        EXPECT_EQ(twoDecimals.count(i) ? 2 : 1, def.u.fd.precision) << i;
    }
    // Guards the loop against passing with too few sliders seen, since controls of other types are
    // skipped without a check.
    EXPECT_EQ(40, sliders);
}

// A control that cannot be made ends the parameter set-up, wherever in the
// 127 it falls.
TEST(ZSpace1SetUp, AControlThatCannotBeMadeEndsTheSetUp) {
    // The probe's InitParamObjects reads this counter at each set-up, which is how the chosen
    // allocation comes to fail inside the real host call. At 0 or below it runs the set-up
    // undisturbed.
    ExpectARefusedControlEndsTheSetUp(Entry, kWidth, kHeight, gFailingAllocation);
}

} // namespace
