// The Z Space effect base on a probe effect run through the entry frame and
// the host library: its layer layout, the control values it writes into key
// frames, and its render: link modes, the "View" choice, layers that add
// nothing, the release of every layer on every way out, the motion-blur
// snapshot times and the drawn pixels.
#include "shell/ZSpaceFilterBase.h"

#include "EffectInstance.h"
#include "PluginEntry.h"
#include "ShellHarness.h"
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "image/Matrix4.h"
#include "params/KeyFrame.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace zkt;
using zkthost::CallRecord;
using zkthost::EffectInstance;
using zkthost::HostOptions;

namespace {

// Described nowhere, so the dictionary answers 0 for each.
constexpr SInt32 kAmount = 0x7F3E0D01;
constexpr SInt32 kCheck = 0x7F3E0D02;
constexpr SInt32 kColour = 0x7F3E0D03;
constexpr SInt32 kPointX = 0x7F3E0D04;
constexpr SInt32 kPointY = 0x7F3E0D05;
// What a layer's set-up writes into its own key frame, to be read by a
// layer linked to the first.
constexpr UInt32 kMarker = 0x7F3E0D06;

// Controls: 0 input, 1 slider, 2 "View", 3..6 the layers' images, 7..10
// their "Link" popups, 11 "Faces", 12 checkbox, 13 colour, 14 point.
constexpr SInt32 kViewIndex = 2;
constexpr SInt32 kFirstLayerControl = 3;
constexpr SInt32 kFirstLinkControl = 7;
constexpr SInt32 kFacesControl = 11;
constexpr SInt16 kControls = 15;

// The arguments of the base's constructor, in its order. Planes come first, spheres start at
// firstSphere, and a layer left over after both is the background. The first fullPlanes planes and
// the first fullSpheres spheres have the full geometry controls.
struct Layout {
    long layers, planes, fullSpheres, spheres, fullPlanes, firstSphere;
};
// Two planes and two spheres use up the four layers, so there is no background; layers 0 and 2
// have full controls. The two layouts below have no spheres: their firstSphere of 999 lies past
// the last layer, and their last layer is the background.
constexpr Layout kZSpace3 = {4, 2, 1, 2, 1, 2};
constexpr Layout kZSpace1 = {4, 3, 0, 0, 3, 999};
constexpr Layout kZSpace2 = {6, 5, 0, 0, 2, 999};

// One record per set-up call, in call order. The marker is -1 where it was not read: for 'K'
// records and for layers not linked to the first.
struct SetupCall {
    char kind; // 'M' the layer matrix, 'K' the layer key frame alone
    long layer;
    float time;
    UInt8 linkMode;
    float firstLayerMarker; // a layer linked to the first: what it found there
};

// What the next effect object does, and what the render's effects saw.
struct Probe {
    // Layers 0 and 1 are planes and layer 2 is the background.
    Layout layout = {3, 2, 0, 0, 2, 999};
    std::array<long, 4> layerControl = {3, 4, 5, 6};
    std::array<long, 4> linkControl = {7, 8, 9, 10};
    std::array<float, 4> opacity = {100, 100, 100, 100};
    std::array<float, 4> scale = {100, 100, 100, 100};
    std::array<float, 4> speed = {0, 0, 0, 0}; // pixels per second to the right
    // The number of snapshots is two to this power, 4 for level 2 and 16 for level 4, but level 0
    // means no motion blur and no snapshots at all.
    long level = 0;
    float angle = 0;
    bool angleUnderAvid = false; // GetShutterAngle is answered under the Avid host
    long throwAtLayer = -1;      // SetupLayerMatrix throws for this layer
    bool clearDestination = true;
    std::function<void(ZSpaceFilterBase&, KeyFrame&)> sceneHook;

    std::vector<float> sceneTimes;
    std::vector<SetupCall> setups;
    int made = 0;
    int releasedAll = 0; // objects that ended with every layer entry null
};
// Global because the entry frame makes the effect object itself through NewProbe, out of a test's
// reach. Tests write the wishes before a render and read the records after it.
Probe gProbe;

class ZSpaceProbe : public ZSpaceFilterBase {
public:
    // The layout is read once, here. A render makes its own object, so a test may change
    // gProbe.layout after the fixture's set-up and see it in the next render.
    ZSpaceProbe()
        : ZSpaceFilterBase(gProbe.layout.layers, gProbe.layout.planes, gProbe.layout.fullSpheres,
                           gProbe.layout.spheres, gProbe.layout.fullPlanes,
                           gProbe.layout.firstSphere) {
        ++gProbe.made;
    }
    // Runs before the base's destructor, so it sees what the render itself released and not what
    // the base would clean up while being destroyed. Both the image and the key frame of a layer
    // must be null to count.
    ~ZSpaceProbe() override {
        bool empty = true;
        for (size_t i = 0; i < mLayerImages.size(); ++i)
            empty = empty && mLayerImages[i] == nullptr && mLayerKeyFrames[i] == nullptr;
        gProbe.releasedAll += empty ? 1 : 0;
    }

    const char* GetFilterName() const override { return "ZKT Z Space Probe"; }
    SInt16 GetNumberOfParams() const override { return kControls; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    SInt32 MapControlID(SInt16 index) override { return 0x7F3E0E00 + index; }
    bool NeedsTransparentDestImage() const override { return gProbe.clearDestination; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEFixSliderControl(1, "Amount", kAmount, 0, nullptr, nullptr, 0));
        SetControl(2, new AEPopupControl(2, "View", "Effect|One|Two|Three|Four", 5, 1, -1, false));
        for (SInt32 i = 0; i < 4; ++i)
            SetControl(kFirstLayerControl + i,
                       new AELayerControl(kFirstLayerControl + i, "Layer", 0, false));
        for (SInt32 i = 0; i < 4; ++i)
            SetControl(kFirstLinkControl + i, new AEPopupControl(kFirstLinkControl + i, "Link",
                                                                 "A|B|C|D", 4, 1, -1, false));
        SetControl(11,
                   new AEPopupControl(11, "Faces", "Front|Back|Front and Back", 3, 1, -1, false));
        SetControl(12, new AECheckboxControl(12, "Check", "On", 0, kCheck, 0, 0));
        SetControl(13, new AEColorControl(13, "Colour", kColour));
        SetControl(14, new AEPointControl(14, "Point", kPointX, kPointY, 1, nullptr, nullptr, 0));
    }

    long GetLinkControl(long layer) override { return gProbe.linkControl[size_t(layer)]; }
    long GetLayerControl(long layer) override { return gProbe.layerControl[size_t(layer)]; }
    long GetFacesControl(long) override { return kFacesControl; }
    long GetMotionBlurLevel() override { return gProbe.level; }
    // The Avid flag goes up just as the base asks for the angle, so that the doubling of the angle
    // can be seen without running the whole render as under Avid.
    float GetShutterAngle() override {
        if (gProbe.angleUnderAvid)
            xIsRunningAVX = true; // lowered at the next scene set-up
        return gProbe.angle;
    }
    // Called once for the frame time and then once per snapshot, so sceneTimes holds the frame
    // time first. The flag is lowered before anything else, as the set-ups that follow must not
    // run under Avid.
    void SetupSceneKeyFrame(KeyFrame& keyFrame, float time) override {
        xIsRunningAVX = false;
        gProbe.sceneTimes.push_back(time);
        if (gProbe.sceneHook)
            gProbe.sceneHook(*this, keyFrame);
    }
    void SetupLayerMatrix(KeyFrame&, Matrix4& matrix, long layer, bool, bool, float time) override {
        // Thrown before anything is recorded or filled, when the layer's image is already checked
        // out. The render then has to release that image while it turns the exception into
        // paramErr.
        if (layer == gProbe.throwAtLayer)
            throw LException(paramErr);
        const size_t i = size_t(layer);
        float marker = -1;
        // The first layer's key frame must still exist and be filled when a linked layer is set
        // up, even if the first layer is not drawn. Reading the marker here shows that it is.
        if (mLinkMode[i] == kLinkInLayer1)
            marker = mLayerKeyFrames[0]->GetParam(kMarker);
        gProbe.setups.push_back({'M', layer, time, mLinkMode[i], marker});
        Fill(layer, time);
        // Seen straight on at rest, then moved along the rows.
        const SInt16 w = SInt16(mDestination->Width()), h = SInt16(mDestination->Height());
        matrix = Matrix4(nullptr, 0, 0, 0, ShortRect(w, h), 0, 0, 0, false);
        // The translation sits in the fourth row, as for row vectors. At 240 pixels per second and
        // a time of 1/120 s the layer moves 2 pixels to the right.
        float shift[4][4] = {
            {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {gProbe.speed[i] * time, 0, 0, 1}};
        matrix.CancatenateMatrixToWorld(shift);
    }
    // Used where the key frame is needed but the layer is not drawn, as for a first layer that
    // others may be linked to. No matrix is made.
    void SetupLayerKeyFrame(long layer, bool, bool, float time) override {
        gProbe.setups.push_back({'K', layer, time, mLinkMode[size_t(layer)], -1});
        Fill(layer, time);
    }

private:
    // Writes what the base reads back to draw the layer: the scale under 1 and 2, the opacity
    // under 3. The marker is 40 plus the layer, so a linked layer that reads the first one's key
    // frame finds exactly 40.
    void Fill(long layer, float) {
        KeyFrame& k = *mLayerKeyFrames[size_t(layer)];
        k.SetParam(1, gProbe.scale[size_t(layer)]);
        k.SetParam(2, gProbe.scale[size_t(layer)]);
        k.SetParam(3, gProbe.opacity[size_t(layer)]);
        k.SetParam(53, 100.0f);
        k.SetParam(kMarker, 40.0f + float(layer));
    }
};

FilterShell* NewProbe() {
    return new ZSpaceProbe;
}

// The entry point handed to the simulated host. Its commands pass through the real entry frame,
// which turns exceptions into the status that Render returns.
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    return RunPluginCall(PluginCall{cmd, in, out, params, output, extra}, NewProbe, 4545, nullptr);
}

constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 4;

constexpr bool kEngineDeep = ZKT_IS_16BIT != 0;

// A host world, 8 bits per channel unless deep.
class World {
public:
    World(int32_t width, int32_t height, PF_Pixel colour, bool deep = false) {
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failed allocation is reported and the constructor goes on.
        EXPECT_EQ(0, zkthost::HostUtilities().new_world(
                         nullptr, width, height, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &fWorld));
        zkthost::HostUtilities().fill(nullptr, &colour, nullptr, &fWorld);
        fWorld.world_flags |= PF_WorldFlag_WRITEABLE;
    }
    ~World() { zkthost::HostUtilities().dispose_world(nullptr, &fWorld); }
    // The destructor disposes of the pixels, so a copy would dispose of them twice.
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    PF_LayerDef* Get() { return &fWorld; }
    // Writes 8-bit pixels without looking at the depth, so it may be used on worlds that are not
    // deep and must not be used on deep ones.
    void Set(int32_t x, int32_t y, PF_Pixel p) { reinterpret_cast<PF_Pixel*>(Row(y))[x] = p; }
    // A deep pixel read back to 8 bits (full scale 0x8000).
    PF_Pixel At(int32_t x, int32_t y) const {
        if (!(fWorld.world_flags & PF_WorldFlag_DEEP))
            return reinterpret_cast<const PF_Pixel*>(Row(y))[x];
        const PF_Pixel16 p = reinterpret_cast<const PF_Pixel16*>(Row(y))[x];
        // Values above full scale are cut to it, and adding 0x4000 before the shift rounds to
        // nearest: 0x8000 gives 255 and 0x4000 gives 128.
        auto down = [](uint16_t v) {
            return uint8_t((std::min<int>(v, 0x8000) * 255 + 0x4000) >> 15);
        };
        return PF_Pixel{down(p.alpha), down(p.red), down(p.green), down(p.blue)};
    }

private:
    // Steps by rowbytes and not by the width, because a host's rows may be padded. The offset is
    // widened before the multiplication.
    char* Row(int32_t y) const {
        return static_cast<char*>(fWorld.data) + ptrdiff_t(y) * fWorld.rowbytes;
    }
    PF_LayerDef fWorld = {};
};

// An opaque picture whose colour changes along the row.
PF_Pixel Pattern(int32_t x, int32_t y) {
    // Within 16 x 4 no channel overflows: red reaches 200, green falls to 85 and blue reaches 150.
    // Neighbours along a row differ by 12 in red and 9 in green, more than the tolerances below,
    // so a shift by one pixel is noticed.
    return PF_Pixel{255, uint8_t(20 + 12 * x), uint8_t(220 - 9 * x), uint8_t(60 + 30 * y)};
}

HostOptions Options() {
    HostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    return options;
}

class ZSpaceBase : public ::testing::Test {
protected:
    void SetUp() override {
        harness::Reset();
        // Reset before the host's first message, because an effect object reads its layout from
        // gProbe when it is made.
        gProbe = Probe();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                fPicture.Set(x, y, Pattern(x, y));
        // The host's own order: the parameters have to exist before a test changes them through
        // Def, and the sequence has to be open before a render.
        ASSERT_EQ(0, fHost.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(kControls, fHost.Params().Count());
        fHost.SetLayerSource(0, [this](int32_t, bool) { return fInput.Get(); });
    }
    void TearDown() override {
        fHost.Send(PF_Cmd_SEQUENCE_SETDOWN);
        harness::Reset();
        gProbe = Probe();
    }

    PF_ParamDef& Def(int32_t index) { return fHost.Params().Definition(index); }
    // The layer of control index shows the picture.
    void Show(int32_t index) {
        // The source hands out the same world for every control it is set on, so several layers
        // can show one picture.
        fHost.SetLayerSource(index, [this](int32_t, bool) { return fPicture.Get(); });
    }
    // A popup's 0-based choice.
    void Choose(int32_t index, int32_t choice) { Def(index).u.pd.value = choice + 1; }
    // The records are cleared first, so they describe this render alone. The host's call log and
    // the counters in gProbe are not touched; tests that compare those reset them on their own.
    PF_Err Render(World& output) {
        gProbe.sceneTimes.clear();
        gProbe.setups.clear();
        return fHost.Send(PF_Cmd_RENDER, nullptr, output.Get());
    }
    // The layer controls checked out in the last call, in order.
    std::vector<int32_t> LayerCheckouts() const {
        std::vector<int32_t> out;
        for (const CallRecord& call : fHost.Calls())
            if (call.kind == CallRecord::Checkout && call.index >= kFirstLayerControl &&
                call.index < kFirstLayerControl + 4)
                out.push_back(call.index);
        return out;
    }
    std::vector<long> MatrixLayers() const {
        std::vector<long> out;
        for (const SetupCall& c : gProbe.setups)
            if (c.kind == 'M')
                out.push_back(c.layer);
        return out;
    }

    // Members are destroyed in reverse order, so both worlds outlive fHost, whose layer sources
    // point at them.
    World fInput{kWidth, kHeight, PF_Pixel{255, 0, 0, 0}};
    World fPicture{kWidth, kHeight, PF_Pixel{255, 0, 0, 0}};
    EffectInstance fHost{Entry, Options()};
};

// ---- The layout ----

TEST(ZSpaceFilterBaseLayout, TheThreeLayouts) {
    struct Case {
        Layout layout;
        std::vector<bool> sphere, background, full;
    };
    const Case cases[] = {
        {kZSpace3,
         {false, false, true, true},
         {false, false, false, false},
         {true, false, true, false}},
        {kZSpace1,
         {false, false, false, false},
         {false, false, false, true},
         {true, true, true, false}},
        {kZSpace2,
         {false, false, false, false, false, false},
         {false, false, false, false, false, true},
         {true, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.layers * 10 + c.layout.planes);
        gProbe.layout = c.layout;
        // Made directly and without a host: the layout questions must be answerable from the
        // constructor's arguments alone.
        ZSpaceProbe effect;
        EXPECT_EQ(c.layout.planes, effect.GetPlaneCount());
        EXPECT_EQ(c.layout.spheres, effect.GetSphereCount());
        EXPECT_EQ(c.layout.layers, effect.GetLayerCount());
        for (long i = 0; i < c.layout.layers; ++i) {
            EXPECT_EQ(c.sphere[size_t(i)], effect.IsSphereLayer(i)) << i;
            EXPECT_EQ(c.background[size_t(i)], effect.IsBackgroundLayer(i)) << i;
            EXPECT_EQ(c.full[size_t(i)], effect.HasFullGeometryControls(i)) << i;
        }
        // A fresh object has nothing to release.
        effect.ReleaseLayerObjects();
        EXPECT_EQ(1, effect.IsMPFilter());
        EXPECT_EQ(3, effect.ControlIndexingMethod());
        EXPECT_EQ(5u, effect.GetNumberAltLayersinAVX());
        bool a = true, b = true;
        effect.HasAVXGeometrics(a, b);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_TRUE(effect.BackgroundHasRotation());
        EXPECT_FALSE(effect.HasSphereWrapping());
    }
    // One per layout, counted as each object leaves the loop. The count starts at 0 here because
    // the fixture's TearDown puts a fresh Probe back after its own tests.
    EXPECT_EQ(3, gProbe.releasedAll);
    EXPECT_EQ(0, ZSpaceFilterBase::ChoiceMinusOne(1));
    EXPECT_EQ(2, ZSpaceFilterBase::ChoiceMinusOne(3));
}

// ---- Control values into key frames ----

TEST_F(ZSpaceBase, ControlValuesIntoAKeyFrame) {
    // Sliders hold 16.16 fixed point, so this is 7.0. With the factor 2 given below it arrives in
    // the key frame as 14.
    Def(1).u.fd.value = 7 << 16;
    Def(13).u.cd.value = PF_Pixel{255, 200, 100, 50};
    Choose(11, 2);
    // A point is kept as fractions of the layer.
    Def(14).u.td.x_value = PF_Fixed(4 << 16);
    Def(14).u.td.y_value = PF_Fixed(3 << 16);
    bool ran = false;
    // Neither 0 nor 1, so a hook that does not get as far as the checkbox cannot pass for either
    // state.
    UInt32 checkbox = 99;
    // Runs from SetupSceneKeyFrame in the middle of a render, where the effect has its host and
    // parameters. If it did not run, its expectations would pass unseen; the ran flag guards
    // against that.
    gProbe.sceneHook = [&](ZSpaceFilterBase& effect, KeyFrame&) {
        ran = true;
        KeyFrame k(effect.GetHost());
        // No control: the dictionary default, held.
        effect.SetKeyFrameParamFromControl(k, kAmount, 0, 2.0f, 0.0f);
        EXPECT_EQ(4, k.GetParameterInterpolation(kAmount));
        EXPECT_EQ(0.0f, k.GetParam(kAmount));
        effect.SetKeyFrameParamFromControl(k, kAmount, 1, 2.0f, 0.0f);
        EXPECT_FLOAT_EQ(14.0f, k.GetParam(kAmount));

        // An index of -1 stands for no control here, as 0 does above: both coordinates take the
        // default 0 and are held.
        effect.SetKeyFramePointParamsFromControl(k, kPointX, kPointY, -1, 0.0f);
        EXPECT_EQ(4, k.GetParameterInterpolation(kPointX));
        EXPECT_EQ(4, k.GetParameterInterpolation(kPointY));
        EXPECT_EQ(0.0f, k.GetParam(kPointX));
        effect.SetKeyFramePointParamsFromControl(k, kPointX, kPointY, 14, 0.0f);
        // 4 of 16 columns is 0.25 and 3 of 4 rows is 0.75.
        EXPECT_NEAR(4.0f / kWidth, k.GetParam(kPointX), 1e-5f);
        EXPECT_NEAR(3.0f / kHeight, k.GetParam(kPointY), 1e-5f);

        effect.SetKeyFrameColorParamFromControl(k, kColour, 13, 0.0f);
        const Pix32 colour = k.GetParamValue(kColour).GetPix32();
        EXPECT_EQ(200, colour.red);
        EXPECT_EQ(100, colour.green);
        EXPECT_EQ(50, colour.blue);

        effect.SetKeyFrameChoiceParamFromControl(k, 900, 11);
        EXPECT_EQ(2u, k.GetOption(900));
        // Set beforehand to a value that is neither answer, so an unticked box has to write 0 and
        // may not just leave the option alone.
        k.SetOption(901, 5);
        effect.SetKeyFrameCheckboxParamFromControl(k, 901, 12);
        checkbox = k.GetOption(901);
    };
    for (int32_t on : {1, 0}) {
        Def(12).u.bd.value = on;
        ran = false;
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        EXPECT_TRUE(ran);
        EXPECT_EQ(UInt32(on), checkbox);
    }
}

// ---- The render ----

TEST_F(ZSpaceBase, LinkModesFromThePopups) {
    // Layers 0 and 1 planes, layer 2 the background; no layer shows
    // anything, so only the first layer's key frame is filled.
    struct Case {
        int32_t plane, background;
        bool popups;
        UInt8 planeMode, backgroundMode;
    };
    // A plane's mode is its choice plus one, while the background's is the choice itself: choice 2
    // gives a plane 3, and choice 3 gives the background 3. Without a popup, whatever the popups
    // hold, a plane gets 1 and the background 0.
    const Case cases[] = {
        {0, 0, true, 1, 0}, {1, 1, true, 2, 1}, {2, 3, true, 3, 3}, {2, 3, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane * 10 + c.background);
        Choose(kFirstLinkControl, c.plane);
        Choose(kFirstLinkControl + 2, c.background);
        gProbe.linkControl =
            c.popups ? std::array<long, 4>{7, 8, 9, 10} : std::array<long, 4>{0, -1, 0, 0};
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        // The base fills the first layer's key frame even when no layer has an image, which makes
        // it the one record to read the plane's mode from.
        ASSERT_EQ(1u, gProbe.setups.size());
        EXPECT_EQ('K', gProbe.setups[0].kind);
        EXPECT_EQ(c.planeMode, gProbe.setups[0].linkMode);
    }
    // The background's mode, seen when it is drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        Show(kFirstLayerControl + 2);
        Choose(kFirstLinkControl + 2, c.background);
        gProbe.linkControl =
            c.popups ? std::array<long, 4>{7, 8, 9, 10} : std::array<long, 4>{0, -1, 0, 0};
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        // The background alone gets a matrix. The first layer's 'K' record comes before it, so the
        // last record is the background's.
        ASSERT_EQ(std::vector<long>{2}, MatrixLayers());
        EXPECT_EQ(c.backgroundMode, gProbe.setups.back().linkMode);
    }
}

TEST_F(ZSpaceBase, TheViewChoiceDrawsEveryLayerOrOne) {
    gProbe.layout = kZSpace1;
    for (int32_t i = 0; i < 4; ++i)
        Show(kFirstLayerControl + i);
    // Layer 1 follows layer 0.
    Choose(kFirstLinkControl + 1, 2);
    struct Case {
        int32_t view;
        std::vector<int32_t> checkedOut;
        std::vector<long> matrices;
    };
    // View 0 draws all four layers. View n draws layer n - 1 and checks out its image alone: view
    // 2 asks for control 4 and sets up layer 1.
    const Case cases[] = {
        {0, {3, 4, 5, 6}, {0, 1, 2, 3}}, {1, {3}, {0}}, {2, {4}, {1}}, {4, {6}, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Choose(kViewIndex, c.view);
        fHost.ClearCalls();
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        EXPECT_EQ(c.checkedOut, LayerCheckouts());
        EXPECT_EQ(c.matrices, MatrixLayers());
        EXPECT_EQ(0, fHost.OpenCheckouts());
        // The first layer's key frame is filled at the frame time, drawn
        // or not, before the layers after it.
        ASSERT_FALSE(gProbe.setups.empty());
        EXPECT_EQ(0, gProbe.setups[0].layer);
        // The conditional binds last, so this reads as (view is 0 or 1) ? 'M' : 'K': the first
        // layer gets a matrix where it is drawn and just its key frame elsewhere.
        EXPECT_EQ(c.view == 0 || c.view == 1 ? 'M' : 'K', gProbe.setups[0].kind);
        for (const SetupCall& s : gProbe.setups)
            if (s.layer == 1) {
                EXPECT_EQ(ZSpaceFilterBase::kLinkInLayer1, s.linkMode);
                // What the first layer's set-up wrote, also after the first
                // layer went to the scene.
                EXPECT_EQ(40.0f, s.firstLayerMarker);
            }
    }
}

TEST_F(ZSpaceBase, NothingAddedLeavesTheDestinationAsTheHostGaveIt) {
    gProbe.clearDestination = false;
    // With this level and angle a scene that holds something would ask for four snapshots, so the
    // single scene time checked below shows that an empty scene skips them.
    gProbe.level = 2;
    gProbe.angle = 180;
    const PF_Pixel white = {255, 255, 255, 255};
    struct Case {
        const char* what;
        bool showFirst;
        float opacity;
        int32_t view;
    };
    const Case cases[] = {{"no layer has an image", false, 100, 0},
                          {"the view shows an empty layer", true, 100, 2},
                          {"the only layer is invisible", true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sources stay set between cases, so the layer is emptied before the case decides whether
        // to show it.
        fHost.SetLayerSource(kFirstLayerControl, nullptr);
        if (c.showFirst)
            Show(kFirstLayerControl);
        gProbe.opacity[0] = c.opacity;
        Choose(kViewIndex, c.view);
        // White and of the engine's depth. With the clearing turned off, any pixel the render
        // wrote or cleared would no longer read as opaque white.
        World output(kWidth, kHeight, white, kEngineDeep);
        EXPECT_EQ(0, Render(output));
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const PF_Pixel p = output.At(x, y);
                ASSERT_TRUE(p.alpha == 255 && p.red == 255 && p.green == 255 && p.blue == 255)
                    << x << "," << y;
            }
        // The scene asked for no snapshot.
        EXPECT_EQ(1u, gProbe.sceneTimes.size());
        EXPECT_EQ(0, fHost.OpenCheckouts());
    }
}

TEST_F(ZSpaceBase, EveryLayerIsReleasedOnEveryWayOut) {
    gProbe.layout = kZSpace1;
    for (int32_t i = 0; i < 4; ++i)
        Show(kFirstLayerControl + i);
    struct Case {
        const char* what;
        std::function<void()> set;
        PF_Err status;
        std::vector<int32_t> checkedOut;
    };
    // Layers are taken in turn, image first and set-up second. The refused control 5 is therefore
    // still logged, control 40 does not exist and leaves no entry, and a throw in the second
    // layer's set-up comes after control 4 was checked out.
    const Case cases[] = {
        {"success", [] {}, 0, {3, 4, 5, 6}},
        {"the host refuses the third layer",
         [this] { fHost.RefuseCheckout(5, PF_Err(7)); },
         PF_Err(7),
         {3, 4, 5}},
        {"the second layer's control has no host parameter",
         [] { gProbe.layerControl[1] = 40; },
         kEffectErrStructDamaged,
         {3}},
        {"the second layer's set-up throws", [] { gProbe.throwAtLayer = 1; }, paramErr, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gProbe.layerControl = {3, 4, 5, 6};
        gProbe.throwAtLayer = -1;
        fHost.ClearInjections();
        // Applied after the resets above, so a case does not inherit the failure of the one before
        // it.
        c.set();
        gProbe.releasedAll = 0;
        fHost.ClearCalls();
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(c.status, Render(output));
        EXPECT_EQ(c.checkedOut, LayerCheckouts());
        // Two separate checks: the host got back each image it had handed out, and the object
        // ended with its own layer entries null, both also after a failure.
        EXPECT_EQ(0, fHost.OpenCheckouts());
        EXPECT_EQ(1, gProbe.releasedAll);
    }
}

TEST_F(ZSpaceBase, SnapshotTimesSpreadOverTheShutter) {
    Show(kFirstLayerControl);
    gProbe.speed[0] = 30.0f;
    struct Case {
        const char* what;
        uint32_t timeScale;
        int32_t time;
        long level;
        float angle;
        bool avid;
        float t;    // the frame time
        float span; // the shutter's length in seconds
        size_t n;   // snapshots
    };
    // The first case: time 300 at scale 3000 is 0.1 s, and a step of 100 with half a turn keeps
    // the shutter open for 1/60 s. Four snapshots then lie 1/240 s apart, at 0.1, 0.10417, 0.10833
    // and 0.1125. A time scale of 0 must not be divided by; all times become 0, but the four
    // snapshots are still taken.
    const Case cases[] = {
        {"four snapshots", 3000, 300, 2, 180, false, 0.1f, 100.0f * 180 / (3000 * 360.0f), 4},
        {"sixteen", 3000, 300, 4, 90, false, 0.1f, 100.0f * 90 / (3000 * 360.0f), 16},
        {"the Avid host doubles the angle", 3000, 300, 2, 180, true, 0.1f,
         2 * 100.0f * 180 / (3000 * 360.0f), 4},
        {"no time scale", 0, 300, 2, 180, false, 0.0f, 0.0f, 4},
        {"no motion blur", 3000, 300, 0, 180, false, 0.1f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fHost.Options().timeScale = c.timeScale;
        fHost.SetCurrentTime(c.time);
        gProbe.level = c.level;
        gProbe.angle = c.angle;
        gProbe.angleUnderAvid = c.avid;
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        xIsRunningAVX = false;
        // The frame time comes first, then the snapshots. The first snapshot falls on the frame
        // time again and the last lies one spacing before the shutter closes.
        ASSERT_EQ(1 + c.n, gProbe.sceneTimes.size());
        EXPECT_FLOAT_EQ(c.t, gProbe.sceneTimes[0]);
        for (size_t s = 0; s < c.n; ++s) {
            EXPECT_NEAR(c.t + float(s) * c.span / float(c.n), gProbe.sceneTimes[1 + s], 1e-6f) << s;
        }
        // The layer follows each snapshot's time.
        std::vector<float> layerTimes;
        // One layer is shown, so there is one set-up per scene time and the two lists can be
        // compared entry by entry.
        for (const SetupCall& s : gProbe.setups)
            layerTimes.push_back(s.time);
        ASSERT_EQ(gProbe.sceneTimes.size(), layerTimes.size());
        for (size_t i = 0; i < layerTimes.size(); ++i)
            EXPECT_EQ(gProbe.sceneTimes[i], layerTimes[i]) << i;
    }
    fHost.Options().timeScale = 3000;
}

// ---- Pixels ----

// The expected output where a layer of the picture moves two pixels along
// the row per snapshot over four snapshots: the mean over the snapshots,
// colours weighted by coverage.
PF_Pixel Smeared(int32_t x, int32_t y, int32_t step, int32_t n) {
    int covered = 0;
    int sum[3] = {0, 0, 0};
    // For x = 3, step 2 and n = 4 the sources are columns 3, 1, -1 and -3. Two of them exist, so
    // alpha is 255 * 2 / 4 = 127 and red is (56 + 32) / 2 = 44.
    for (int32_t s = 0; s < n; ++s) {
        const int32_t from = x - step * s;
        if (from < 0)
            continue;
        const PF_Pixel p = Pattern(from, y);
        ++covered;
        sum[0] += p.red;
        sum[1] += p.green;
        sum[2] += p.blue;
    }
    if (covered == 0)
        return PF_Pixel{0, 0, 0, 0};
    // Alpha is divided by all the snapshots but the colours by those that covered the pixel, so a
    // thinly covered pixel keeps the picture's colour and is not darkened.
    return PF_Pixel{uint8_t(255 * covered / n), uint8_t(sum[0] / covered),
                    uint8_t(sum[1] / covered), uint8_t(sum[2] / covered)};
}

void ExpectNear(const PF_Pixel& expected, const PF_Pixel& actual, int tolerance, int32_t x,
                int32_t y) {
    EXPECT_NEAR(expected.alpha, actual.alpha, tolerance) << x << "," << y;
    // A fully transparent pixel has no colour worth comparing.
    if (expected.alpha == 0)
        return;
    EXPECT_NEAR(expected.red, actual.red, tolerance) << x << "," << y;
    EXPECT_NEAR(expected.green, actual.green, tolerance) << x << "," << y;
    EXPECT_NEAR(expected.blue, actual.blue, tolerance) << x << "," << y;
}

TEST_F(ZSpaceBase, AFullFramePlaneAtRestShowsItsLayer) {
    Show(kFirstLayerControl);
    // Starts opaque white, which is far from every colour of the picture, so a pixel that the
    // plane missed would fail the comparison.
    World output(kWidth, kHeight, PF_Pixel{255, 255, 255, 255});
    EXPECT_EQ(0, Render(output));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            ExpectNear(Pattern(x, y), output.At(x, y), 2, x, y);
}

TEST_F(ZSpaceBase, AMovingLayerTakesItsOwnSnapshotsBesideOnesThatAddNothing) {
    // Four snapshots over 1/30 s, at 240 pixels a second: two pixels apart.
    struct Case {
        const char* what;
        Layout layout;
        long moving;
        long still; // shown, but it adds nothing to the scene
        bool sphere;
    };
    // The layer that adds nothing stands before the moving one and after it, so snapshots matched
    // to the wrong layer would show up as a missing or misplaced smear.
    const Case cases[] = {
        {"an invisible plane before it", {3, 2, 0, 0, 2, 999}, 1, 0, false},
        {"an invisible plane after it", {3, 2, 0, 0, 2, 999}, 0, 1, false},
        {"an invisible sphere after it", {3, 1, 0, 1, 1, 1}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gProbe = Probe();
        gProbe.layout = c.layout;
        gProbe.level = 2;
        gProbe.angle = 360;
        gProbe.speed[size_t(c.moving)] = 240.0f;
        // A sphere is made to add nothing through its size, a plane through its opacity.
        if (c.sphere)
            gProbe.scale[size_t(c.still)] = 0; // no radius
        else
            gProbe.opacity[size_t(c.still)] = 0;
        // The host lives through all the cases, so images shown by the last one are taken away
        // first.
        for (int32_t i = 0; i < 3; ++i)
            fHost.SetLayerSource(kFirstLayerControl + i, nullptr);
        Show(kFirstLayerControl + int32_t(c.moving));
        Show(kFirstLayerControl + int32_t(c.still));
        // At time 0 the first snapshot is unshifted and the others follow at 2, 4 and 6 pixels,
        // which is what Smeared assumes.
        fHost.SetCurrentTime(0);
        World output(kWidth, kHeight, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, Render(output));
        // The frame time and the four snapshots: the layer that adds nothing must not cause
        // further ones.
        EXPECT_EQ(5u, gProbe.sceneTimes.size());
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                ExpectNear(Smeared(x, y, 2, 4), output.At(x, y), 3, x, y);
        EXPECT_EQ(0, fHost.OpenCheckouts());
    }
}

} // namespace
