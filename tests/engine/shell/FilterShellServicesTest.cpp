// The services effects call on the shell, on an effect of standard
// controls run through the entry frame and the host library: keyframes at
// other times, single values into a keyframe, integrals from time 0, the
// control list's accessors, copies of the definitions, resized layers, the
// camera suite, the main window's context and strokes in the effect's
// window, and the base answers of the effect interface.
#include "shell/FilterShell.h"

#include "EffectEvents.h"
#include "EffectInstance.h"
#include "PluginEntry.h"
#include "ShellHarness.h"
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "params/KeyFrame.h"
#include "shell/AEHost.h"
#include "zktport/DeviceContext.h"

#include <gtest/gtest.h>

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
constexpr SInt32 kSpeed = 0x7F3E0B01;
constexpr SInt32 kDirection = 0x7F3E0B02;
constexpr SInt32 kMode = 0x7F3E0B03;
constexpr SInt32 kInvert = 0x7F3E0B04;
constexpr SInt32 kTint = 0x7F3E0B05;
constexpr SInt32 kCentreX = 0x7F3E0B06;
constexpr SInt32 kCentreY = 0x7F3E0B07;
constexpr SInt32 kOtherLayer = 0x7F3E0B08;
constexpr SInt32 kMakersOnly = 0x7F3E0B09;

// Control index i has parameter ID kIDs[i]; host index i, except the last
// control, which only the maker's host shows.
constexpr SInt32 kIDs[] = {0,     kSpeed,   kDirection,  kMode,      kInvert,
                           kTint, kCentreX, kOtherLayer, kMakersOnly};
// Counted from the table, here 9 with the input layer at 0, so the host shows kControls - 1 = 8 of
// them. A new control needs an entry in the table and a SetControl call at the same index.
constexpr SInt16 kControls = sizeof kIDs / sizeof kIDs[0];

// Runs inside each call, after the command's dispatch, and as the render.
std::function<void(FilterShell&)> gAfter;
// The tests' functions capture locals by reference, so both hooks must be emptied before those
// locals go out of scope: every command sent to the effect runs gAfter.
std::function<void(FilterShell&)> gRender;

// An effect whose controls are ordinary and whose behaviour comes from the two hooks, so each test
// can run its own code with a live shell while the call's parameters and host data are in place.
class ServicesEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Services Test"; }
    SInt16 GetNumberOfParams() const override { return kControls; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    // Outside the table the index itself is the answer, so -1 stays -1 and the array is not read
    // beyond its ends.
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kControls ? kIDs[index] : index;
    }
    // Controls go in by rising index from 0, because SetControl refuses one that comes out of
    // order. The index given to SetControl and the one given to the control's constructor must
    // agree.
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEFixSliderControl(1, "Speed", kSpeed, 0, nullptr, nullptr, 0));
        SetControl(2, new AEAngleControl(2, "Direction", kDirection, nullptr, 0));
        SetControl(3, new AEPopupControl(3, "Mode", "A|B|C", 3, 1, kMode, false));
        SetControl(4, new AECheckboxControl(4, "Invert", "On", 0, kInvert, 0, 0));
        SetControl(5, new AEColorControl(5, "Tint", kTint));
        SetControl(6, new AEPointControl(6, "Centre", kCentreX, kCentreY, 1, nullptr, nullptr, 0));
        SetControl(7, new AELayerControl(7, "Other Layer", 0, false));
        auto* hidden = new AEFixSliderControl(8, "Hidden", kMakersOnly, 0, nullptr, nullptr, 0);
        // This leaves control 8 in the shell's list but without a host index. It stands last, so
        // control index and host index stay equal for the other eight.
        hidden->SetMakersHostOnly(true);
        SetControl(8, hidden);
    }
    // The base runs first so that the hook sees the shell as the command left it, for instance
    // with the keyframe built for an event.
    void Execute() override {
        FilterShell::Execute();
        if (gAfter)
            gAfter(*this);
    }
    // The hook runs before the base render, inside the dispatch, where the render's keyframe and
    // host are at hand. The base's result is returned, so Rendering can expect status 0.
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        if (gRender)
            gRender(*this);
        return FilterShell::Render(source, destination);
    }
};

FilterShell* NewServicesEffect() {
    return new ServicesEffect;
}

// Has the signature the host library calls, and packs the arguments together with the factory that
// makes the effect. The factory is bound here, so another effect class needs an entry function of
// its own.
PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    return RunPluginCall(PluginCall{cmd, in, out, params, output, extra}, NewServicesEffect, 4343,
                         nullptr);
}

// A host world of one colour.
class World {
public:
    // The check is an EXPECT because a googletest ASSERT returns from its function, which a
    // constructor does not allow.
    World(int32_t width, int32_t height, PF_Pixel colour) {
        EXPECT_EQ(0, zkthost::HostUtilities().new_world(nullptr, width, height, 0, &fWorld));
        zkthost::HostUtilities().fill(nullptr, &colour, nullptr, &fWorld);
    }
    // The pixels belong to this object. Pass on the pointer from Get() and not a copy of the
    // object, as each copy would dispose of the same pixels.
    ~World() { zkthost::HostUtilities().dispose_world(nullptr, &fWorld); }
    PF_LayerDef* Get() { return &fWorld; }
    void Set(int32_t x, int32_t y, PF_Pixel p) {
        // Rows are rowbytes apart, which may be more than width * sizeof(PF_Pixel), so the row is
        // found in bytes and the column in pixels. There is no range check: x and y must lie
        // inside the world.
        reinterpret_cast<PF_Pixel*>(static_cast<char*>(fWorld.data) + y * fWorld.rowbytes)[x] = p;
    }

private:
    PF_LayerDef fWorld = {};
};

HostOptions Options() {
    HostOptions options;
    options.timeScale = 2500; // a frame lasts 0.04 s
    options.timeStep = 100;
    // Equal to timeStep, so the shell sees whole frames. Twice the step would mean field
    // rendering.
    options.localTimeStep = 100;
    // The size of fInput and of the output world that Rendering makes; change them together.
    options.width = 4;
    options.height = 3;
    return options;
}

class ShellServices : public ::testing::Test {
protected:
    // Clears the shared state first, then sends the set-up commands in the host's order. The hooks
    // must be empty before the first command, since each one runs gAfter.
    void SetUp() override {
        harness::Reset();
        gAfter = nullptr;
        gRender = nullptr;
        // The default flags are shared by all controls and one test changes them. They are saved
        // here and put back in TearDown, so that later tests build their controls with the same
        // flags.
        fSavedDefaultFlags = AEControl::GetDefaultParamFlags();
        ASSERT_EQ(0, fHost.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(kControls - 1, fHost.Params().Count()); // the last one has no host index
        fHost.SetLayerSource(0, [this](int32_t, bool) { return fInput.Get(); });
    }
    // The hooks are emptied before the sequence set-down is sent, because that command runs gAfter
    // too and a test's captured locals are gone by now.
    void TearDown() override {
        gAfter = nullptr;
        gRender = nullptr;
        AEControl::ReplaceDefaultParamFlags(fSavedDefaultFlags);
        fHost.Send(PF_Cmd_SEQUENCE_SETDOWN);
        harness::Reset();
    }

    // A reference to the host's own definition, so writing to it changes the value the effect is
    // given next.
    PF_ParamDef& Def(int32_t index) { return fHost.Params().Definition(index); }
    // A slider or angle (both 16.16) keyframe at a frame.
    void Key(int32_t index, int32_t frame, double value) {
        // Starts from a copy of the control's definition, so the keyframe keeps its type and
        // settings and differs in the value alone.
        PF_ParamDef def = Def(index);
        // 16.16 fixed point, rounded to nearest: 7.0 becomes 7 * 65536 = 458752.
        def.u.fd.value = static_cast<PF_Fixed>(std::lround(value * 65536.0));
        // 100 time units to a frame, as timeStep in Options: frame 10 is time 1000.
        fHost.Params().SetKeyframe(index, frame * 100, def);
    }
    void Constant(int32_t index, double value) {
        Def(index).u.fd.value = static_cast<PF_Fixed>(std::lround(value * 65536.0));
    }
    // Runs the function inside a call of the command at the frame.
    void During(int32_t command, int32_t frame, const std::function<void(FilterShell&)>& f) {
        // The time must be set before the command is sent, because the host passes it along with
        // the call.
        fHost.SetCurrentTime(frame * 100);
        bool ran = false;
        gAfter = [&](FilterShell& shell) {
            f(shell);
            ran = true;
        };
        fHost.Send(command);
        gAfter = nullptr;
        // Without this check a command that never reached the effect would pass, since the
        // expectations inside f would not have run. The status of Send is not looked at.
        ASSERT_TRUE(ran);
    }
    // Runs the function as the effect's render at the frame.
    void Rendering(int32_t frame, const std::function<void(FilterShell&)>& f) {
        // Like During, but through gRender, for the services that need the host a render provides,
        // such as keyframe checkouts.
        fHost.SetCurrentTime(frame * 100);
        bool ran = false;
        gRender = [&](FilterShell& shell) {
            f(shell);
            ran = true;
        };
        // The effect's base render still runs after the function and needs a real output of the
        // input's size.
        World output(4, 3, PF_Pixel{0, 0, 0, 0});
        EXPECT_EQ(0, fHost.Send(PF_Cmd_RENDER, nullptr, output.Get()));
        gRender = nullptr;
        ASSERT_TRUE(ran);
    }

    // Declared before fHost on purpose: members are destroyed in reverse order, so the host is
    // gone before the world that its layer source hands out.
    World fInput{4, 3, PF_Pixel{255, 10, 20, 30}};
    EffectInstance fHost{Entry, Options()};
    SInt32 fSavedDefaultFlags = 0;
};

TEST_F(ShellServices, EventsReadTheUsersValuesNotTheDefaults) {
    Constant(1, 7.0);
    zkthost::EffectWindow window;
    struct Case {
        int32_t type;
        float speed; // in the shell's keyframe after the event
    };
    // Context events build no keyframe: the value is the dictionary's 0.
    for (const Case& c : {Case{PF_Event_DRAW, 7.0f}, Case{PF_Event_DO_CLICK, 7.0f},
                          Case{PF_Event_NEW_CONTEXT, 0.0f}}) {
        // Neither expected value, so an event that did not reach the hook fails the test instead
        // of passing as 0.
        float speed = -1.0f;
        gAfter = [&](FilterShell& shell) { speed = shell.GetFloatParam(kSpeed); };
        zkthost::EventRequest request;
        request.type = c.type;
        // Row 1 is the Speed control; the events are addressed to it.
        request.paramIndex = 1;
        zkthost::SendEvent(fHost, window, request);
        // The hook refers to this iteration's speed, so it must be gone before the loop body ends.
        gAfter = nullptr;
        EXPECT_FLOAT_EQ(c.speed, speed) << c.type;
    }
}

// The two keys make a ramp from 0 to 10 over ten frames, so the speed read back is the frame
// number itself and a wrong time shows at once.
TEST_F(ShellServices, KeyframesAtAFrameOrASecondsValue) {
    Key(1, 0, 0.0);
    Key(1, 10, 10.0);
    Rendering(7, [&](FilterShell& shell) {
        KeyFrame& own = shell.GetKeyFrame();
        EXPECT_FLOAT_EQ(7.0f, own.GetParamValue(kSpeed).GetFloat());

        // Forgets the checkouts made before this point, so that the count below covers
        // CheckoutKeyframe alone.
        fHost.ClearCalls();
        shell.CheckoutKeyframe(3);
        // Every control was checked out at frame 3, counted from time 0.
        int checkouts = 0;
        for (const CallRecord& call : fHost.Calls())
            if (call.kind == CallRecord::Checkout) {
                ++checkouts;
                // Frame 3 * 100 units. Had it been counted from the current frame 7, the time
                // would be 1000.
                EXPECT_EQ(300, call.time);
            }
        // Eight, with the input layer among them. The hidden control has no host index and so is
        // not checked out.
        EXPECT_EQ(kControls - 1, checkouts);
        KeyFrame& three = shell.GetKeyFrame();
        // The checked-out keyframe is a second object that GetKeyFrame answers until the check-in;
        // the render's own keyframe stays alive beside it.
        EXPECT_NE(&own, &three);
        EXPECT_FLOAT_EQ(3.0f, three.GetParamValue(kSpeed).GetFloat());
        EXPECT_EQ(4, three.GetParameterInterpolation(kSpeed)); // hold
        EXPECT_EQ(0, shell.RegisteredParamCount());

        // 0.2 s is frame 5; nothing is checked out for it.
        fHost.ClearCalls();
        shell.CheckoutKeyframeAbsoluteTime(0.2f);
        EXPECT_FLOAT_EQ(5.0f, shell.GetKeyFrame().GetParamValue(kSpeed).GetFloat());
        EXPECT_EQ(4, shell.GetKeyFrame().GetParameterInterpolation(kSpeed));

        // One check-in after two checkouts leads back to the render's own keyframe, so checkouts
        // need not be paired one for one.
        shell.CheckinKeyframe();
        EXPECT_EQ(&own, &shell.GetKeyFrame());
    });

    // Without a host there is nothing to check out.
    During(PF_Cmd_USER_CHANGED_PARAM, 7, [](FilterShell& shell) {
        // This command gives the shell no host, unlike the render above. Both checkouts must then
        // leave the current keyframe in place.
        KeyFrame& own = shell.GetKeyFrame();
        shell.CheckoutKeyframe(3);
        shell.CheckoutKeyframeAbsoluteTime(0.2f);
        EXPECT_EQ(&own, &shell.GetKeyFrame());
    });
}

TEST_F(ShellServices, SingleControlValuesIntoAKeyframe) {
    Key(1, 0, 0.0);
    Key(1, 10, 10.0);
    Def(3).u.pd.value = 3;
    Def(4).u.bd.value = 1;
    Def(5).u.cd.value = PF_Pixel{255, 200, 100, 50};
    Rendering(7, [&](FilterShell& shell) {
        // A keyframe of the test's own, filled under IDs that no control uses, so a value found
        // there can have come from nowhere but the call under test.
        KeyFrame keyFrame(shell.GetHost());
        // The arguments after the ID are the control, a factor and a time in seconds: 0.2 / 0.04
        // is frame 5, the ramp is 5 there, and 5 * 2.0 gives 10.
        shell.SetKeyFrameValue(keyFrame, 901, 1, 2.0f, 0.2f); // frame 5
        EXPECT_FLOAT_EQ(10.0f, keyFrame.GetParamValue(901).GetFloat());

        shell.SetKeyFrameColor(keyFrame, 902, 5, 0.2f);
        const Pix32 tint = keyFrame.GetParamValue(902).GetPix32();
        EXPECT_EQ(200, tint.red);
        EXPECT_EQ(100, tint.green);
        EXPECT_EQ(50, tint.blue);

        float x = 0, y = 0;
        // No position was set for the point, so the two ways of reading it are compared with each
        // other and not with a fixed number.
        shell.GetPointControlAtTime(6, 0.2f, x, y);
        shell.SetKeyFramePointValue(keyFrame, 903, 904, 6, 0.2f);
        EXPECT_FLOAT_EQ(x, keyFrame.GetParamValue(903).GetFloat());
        EXPECT_FLOAT_EQ(y, keyFrame.GetParamValue(904).GetFloat());

        // The host counts the popup's choices from 1, so its value 3 is stored as 2.
        shell.SetKeyFrameOption(keyFrame, 905, 3);
        EXPECT_EQ(2, keyFrame.GetParamValue(905).GetLong()); // choices count from 0
        shell.SetKeyFrameOption(keyFrame, 906, -1);
        EXPECT_EQ(0, keyFrame.GetParameterInterpolation(906)); // no record made

        shell.SetKeyFrameCheckbox(keyFrame, 907, 4);
        EXPECT_EQ(1, keyFrame.GetParamValue(907).GetLong());
    });
    Def(4).u.bd.value = 0;
    Rendering(7, [&](FilterShell& shell) {
        KeyFrame keyFrame(shell.GetHost());
        // Puts a 5 there first, so the 0 below proves that an unchecked box overwrites the record
        // and does not merely leave it out.
        keyFrame.SetParamValue(907, ParameterValue(5));
        shell.SetKeyFrameCheckbox(keyFrame, 907, 4);
        EXPECT_EQ(0, keyFrame.GetParamValue(907).GetLong());
    });
}

TEST_F(ShellServices, IntegralsOfValuesFromTimeZero) {
    Constant(1, 2.0);
    Constant(2, 3.0);
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        // At time 0 the span is empty, so the result is exactly 0 whatever the value is.
        EXPECT_EQ(0.0f, shell.ControlIntegralToCurrentTimeInSeconds(1));
        EXPECT_EQ(0.0f, shell.XYControlIntegralToCurrentTimeInSeconds(1, 2).y);
    });
    // Three frames of 0.04 s at the value 2.
    During(PF_Cmd_USER_CHANGED_PARAM, 3, [](FilterShell& shell) {
        EXPECT_NEAR(0.24f, shell.ControlIntegralToCurrentTimeInSeconds(1), 1e-6);
        EXPECT_NEAR(0.24f, shell.ParameterIntegralToCurrentTimeInSeconds(kSpeed), 1e-6);
        // An ID that no control has; its integral is 0 and no error.
        EXPECT_EQ(0.0f, shell.ParameterIntegralToCurrentTimeInSeconds(0x7F3E0BFF));
        // The values are multiplied before integrating: 2 * 3 over 0.12 s is 0.72.
        EXPECT_NEAR(0.72f, shell.ParameterProductIntegralToCurrentTimeInSeconds(kSpeed, kDirection),
                    1e-6);
        // Without a second control the product is the first alone.
        EXPECT_NEAR(0.24f, shell.ParameterProductIntegralToCurrentTimeInSeconds(kSpeed, 0x7F3E0BFF),
                    1e-6);
        // The fallback works one way: a missing second control counts as a factor of 1, but a
        // missing first one makes the whole result 0.
        EXPECT_EQ(0.0f, shell.ParameterProductIntegralToCurrentTimeInSeconds(0x7F3E0BFF, kSpeed));
    });

    // A rising value: the trapezoids of 0 .. 10 over ten frames are exact.
    Key(1, 0, 0.0);
    Key(1, 10, 10.0);
    During(PF_Cmd_USER_CHANGED_PARAM, 10, [](FilterShell& shell) {
        // The area under the ramp is 10 frames * 10 / 2 = 50, times 0.04 s a frame is 2. A plain
        // sum of the values at each frame's start would give 45 and fail.
        EXPECT_NEAR(50 * 0.04f, shell.ControlIntegralToCurrentTimeInSeconds(1), 1e-5);
    });
}

// Angles start at the top and turn clockwise, with y pointing down: the travel is (sin, -cos)
// times speed times time. At 90 degrees that is (10, 0), at 0 degrees (0, -10).
TEST_F(ShellServices, TravelAtASpeedInADirection) {
    Constant(1, 10.0);
    struct Case {
        double degrees;
        float first, second; // x, then y (down is positive)
    };
    // 25 frames of 0.04 s: one second at speed 10.
    for (const Case& c : {Case{90, 10, 0}, Case{0, 0, -10}, Case{180, 0, 10}, Case{270, -10, 0}}) {
        Constant(2, c.degrees);
        During(PF_Cmd_USER_CHANGED_PARAM, 25, [&](FilterShell& shell) {
            const Vector2 byIndex = shell.XYControlIntegralToCurrentTimeInSeconds(1, 2);
            // Vector2 holds the horizontal part in y and the vertical part in x, so the table's
            // first number is compared with y.
            EXPECT_NEAR(c.first, byIndex.y, 1e-4) << c.degrees; // first component
            EXPECT_NEAR(c.second, byIndex.x, 1e-4) << c.degrees;
            const Vector2 byID = shell.XYIntegralToCurrentTimeInSeconds(kSpeed, kDirection);
            // Exact equality, since looking the controls up by ID must lead to the same
            // calculation as naming them by index.
            EXPECT_EQ(byIndex.y, byID.y);
            EXPECT_EQ(byIndex.x, byID.x);
            // A missing direction gives no travel at all, unlike the product integral above, which
            // goes on with the first control.
            const Vector2 none = shell.XYIntegralToCurrentTimeInSeconds(kSpeed, 0x7F3E0BFF);
            EXPECT_EQ(0.0f, none.y);
            EXPECT_EQ(0.0f, none.x);
        });
    }
}

TEST_F(ShellServices, TheAvidWrappersDoubledStepHalvesIntegrals) {
    Constant(1, 2.0);
    Constant(2, 90.0);
    During(PF_Cmd_USER_CHANGED_PARAM, 3, [](FilterShell& shell) {
        // The flag is global, so it is set just around the two calls and cleared before the
        // expectations. 2 * 0.12 s would be 0.24; half of it is 0.12.
        xIsRunningAVX = true;
        const float integral = shell.ControlIntegralToCurrentTimeInSeconds(1);
        const Vector2 travelled = shell.XYControlIntegralToCurrentTimeInSeconds(1, 2);
        xIsRunningAVX = false;
        EXPECT_NEAR(0.12f, integral, 1e-6);
        // At 90 degrees all of the travel lies in the horizontal part, which is y.
        EXPECT_NEAR(0.12f, travelled.y, 1e-6);
    });
}

TEST_F(ShellServices, TheControlListAndItsHostIndexes) {
    Constant(1, 7.0);
    Def(3).u.pd.value = 3;
    Def(4).u.bd.value = 1;
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        AEControl** list = shell.GetControlList();
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(shell.GetControl(3), list[3]);
        EXPECT_EQ(3, shell.HostControlIndex(3));
        EXPECT_EQ(-1, shell.HostControlIndex(8)); // not shown by this host
        EXPECT_EQ(-1, shell.HostControlIndex(kControls));
        // What -1 turns into as an unsigned index. It must fail the range check like any other
        // index past the end.
        EXPECT_EQ(-1, shell.HostControlIndex(0xFFFFFFFFu));

        EXPECT_TRUE(shell.GetCheckboxOption(kInvert));
        // The host's choice 3, counted from 0 as in the keyframe.
        EXPECT_EQ(2, shell.GetPopupOption(kMode));
        EXPECT_FLOAT_EQ(7.0f, shell.GetParam(kSpeed));
        EXPECT_EQ(0.0f, shell.GetParam(0x7F3E0BFF));

        // Setting the list restarts the numbering: control 1 is out of order.
        shell.SetControlList(list);
        EXPECT_EQ(list, shell.GetControlList());
        AEControl* extra = new AEFixSliderControl(1, "Extra", 0x7F3E0BFE, 0, nullptr, nullptr, 0);
        // 512 is the refusal: after SetControlList the next index expected is 0 again.
        EXPECT_EQ(512, shell.SetControl(1, extra));
        // A refused control is not put in the list and stays the caller's to delete.
        delete extra;
    });
}

TEST_F(ShellServices, ControlsStartCollapsedOrPlain) {
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        // The setting is shared and is read when a control is constructed, which is why a new
        // control is made after each change. Controls that exist already keep their flags.
        FilterShell::StartControlsCollapsed(false);
        EXPECT_EQ(0, AEControl::GetDefaultParamFlags());
        AEFixSliderControl plain(1, "Plain", kSpeed, 0, nullptr, nullptr, 0);
        EXPECT_EQ(0, plain.GetParamFlags() & PF_ParamFlag_START_COLLAPSED);

        FilterShell::StartControlsCollapsed(true);
        EXPECT_EQ(PF_ParamFlag_START_COLLAPSED, AEControl::GetDefaultParamFlags());
        AEFixSliderControl collapsed(1, "Collapsed", kSpeed, 0, nullptr, nullptr, 0);
        EXPECT_NE(0, collapsed.GetParamFlags() & PF_ParamFlag_START_COLLAPSED);

        // Clears the flag on one control while the default is still collapsed: IsControlCollapsed
        // must go by the control's own flags and not by the default.
        shell.GetControl(1)->ClearParamFlag(PF_ParamFlag_START_COLLAPSED);
        shell.GetControl(2)->AddParamFlag(PF_ParamFlag_START_COLLAPSED);
        EXPECT_FALSE(shell.IsControlCollapsed(1));
        EXPECT_TRUE(shell.IsControlCollapsed(2));
        // An index outside the list answers false, below 0 as well as from kControls on.
        EXPECT_FALSE(shell.IsControlCollapsed(-1));
        EXPECT_FALSE(shell.IsControlCollapsed(kControls));
    });
}

TEST_F(ShellServices, CopiesOfTheDefinitionsTheHostShows) {
    Constant(1, 7.0);
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        // Ten definitions, more than the nine asked for, so a copy that ran one too far would
        // still land in the vector.
        std::vector<PF_ParamDef> copies(kControls + 1);
        // A pattern that no copy leaves behind by chance, which makes a slot that was not written
        // recognisable.
        std::memset(copies.data(), 0x5C, copies.size() * sizeof(PF_ParamDef));
        shell.MakeParamListCopy(shell.GetParams(), copies.data(), shell.GetNumberOfParams());
        for (int32_t h = 0; h < kControls - 1; ++h)
            EXPECT_EQ(0, std::memcmp(&copies[size_t(h)], shell.GetParams()[h], sizeof(PF_ParamDef)))
                << h;
        // The hidden control has no host index: nothing beyond is written.
        const PF_ParamDef& beyond = copies[kControls - 1];
        // Slot 8 still holds the fill pattern although nine definitions were asked for: eight have
        // a host index and eight were copied.
        EXPECT_EQ(0x5C5C5C5C, beyond.param_type);
    });
}

TEST_F(ShellServices, ALayerResizedToABox) {
    World other(2, 1, PF_Pixel{255, 0, 0, 0});
    other.Set(1, 0, PF_Pixel{255, 255, 255, 255});
    World uniform(3, 2, PF_Pixel{255, 40, 80, 120});
    const PF_LayerDef* source = other.Get();
    // The lambda refers to the variable source, so assigning to it below changes the layer without
    // setting the source again.
    fHost.SetLayerSource(7, [&](int32_t, bool) { return source; });
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        // The layer's own size: its pixels as they are.
        PixWorld same;
        // The box is top, left, bottom, right: 1 row by 2 columns, the layer's own size.
        shell.GetResizeLayer(7, same, ShortRect(0, 0, 1, 2));
        ASSERT_EQ(2, same.Width());
        ASSERT_EQ(1, same.Height());
        EXPECT_EQ(0, Pix32(same.Pixel(0, 0)).red);
        // Pixel takes the row first, so this is the right-hand pixel, the white one.
        EXPECT_EQ(255, Pix32(same.Pixel(0, 1)).red);
    });
    // The layer is checked out from the host for each call and must be given back, whichever way
    // the pixels are made.
    EXPECT_EQ(0, fHost.OpenCheckouts());

    source = uniform.Get();
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        // Another size: resampled, so one colour stays that colour.
        PixWorld resized;
        shell.GetResizeLayer(7, resized, ShortRect(0, 0, 5, 8));
        ASSERT_EQ(8, resized.Width());
        ASSERT_EQ(5, resized.Height());
        for (SInt32 row = 0; row < 5; ++row)
            for (SInt32 column = 0; column < 8; ++column) {
                const Pix32 p(resized.Pixel(row, column));
                // Resampling may round by one step, so the colour is allowed to be off by 1.
                EXPECT_NEAR(40, p.red, 1);
                EXPECT_NEAR(120, p.blue, 1);
            }
    });
    EXPECT_EQ(0, fHost.OpenCheckouts());

    source = nullptr; // no layer named
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [](FilterShell& shell) {
        PixWorld untouched;
        // With no layer to read, the world is left as it was, with width 0. A caller can tell by
        // that.
        shell.GetResizeLayer(7, untouched, ShortRect(0, 0, 5, 8));
        EXPECT_EQ(0, untouched.Width());
    });
    // The source refers to this test's locals, so it is removed before they go: TearDown still
    // sends a command.
    fHost.SetLayerSource(7, nullptr);
}

TEST_F(ShellServices, TheCameraIsAskedForButNotRead) {
    During(PF_Cmd_USER_CHANGED_PARAM, 0, [this](FilterShell& shell) {
        // Leaves just the calls that GetAECamera makes, so that the count below must be exactly
        // one.
        fHost.ClearCalls();
        EXPECT_EQ(0, shell.GetAECamera());
    });
    int asked = 0;
    for (const CallRecord& call : fHost.Calls())
        if (call.kind == CallRecord::AcquireSuite && call.name == kPFCameraSuite && call.index == 1)
            ++asked;
    EXPECT_EQ(1, asked);

    // The host offers the suite; its composition has no camera.
    const void* suite = nullptr;
    ASSERT_EQ(0, fHost.LastInData().pica_basicP->AcquireSuite(kPFCameraSuite, 1, &suite));
    // Starts as a pointer that is not null, so a host that wrote nothing would not pass for one
    // that answered no camera.
    void* camera = &camera;
    ASSERT_EQ(0, static_cast<const PF_CameraSuite1*>(suite)->PF_GetEffectCamera(
                     fHost.LastInData().effect_ref, 0, &camera));
    EXPECT_EQ(nullptr, camera);
}

TEST_F(ShellServices, TheMainWindowsContextDuringAnEvent) {
    zkthost::EffectWindow window;
    // A value that is neither the window's handle nor null, so both outcomes below must have been
    // written by the hook.
    HWND seen = reinterpret_cast<HWND>(&window);
    gAfter = [&](FilterShell& shell) {
        HDC dc = shell.GetHDC();
        seen = dc ? WindowFromDC(dc) : nullptr;
        // GetHDC hands out a context that the caller must release, to the window it belongs to.
        if (dc)
            ReleaseDC(WindowFromDC(dc), dc);
    };
    zkthost::EventRequest request;
    request.type = PF_Event_DRAW;
    request.paramIndex = 1;
    zkthost::SendEvent(fHost, window, request);
    EXPECT_EQ(window.Window(), seen);

    // Without an extra argument, or a host without a main window: none.
    fHost.Send(PF_Cmd_USER_CHANGED_PARAM);
    EXPECT_EQ(nullptr, seen);
    // An event context filled in by hand, which names the effect window but comes from a host that
    // has no main window.
    PF_EventContext context = {PF_Window_EFFECT, 1, 0, 0};
    PF_EventExtra extra = {};
    extra.context = &context;
    extra.e_type = PF_Event_DRAW;
    // The step before left seen null, so it is set again; otherwise the next check would pass
    // without the hook running.
    seen = window.Window();
    fHost.Send(PF_Cmd_EVENT, &extra);
    EXPECT_EQ(nullptr, seen);
    gAfter = nullptr;
}

TEST_F(ShellServices, StrokesInTheEventsWindow) {
    zkthost::EffectWindow window;
    gAfter = [](FilterShell& shell) {
        // Vector2 takes the horizontal part first, and the parts are rounded to whole pixels.
        shell.DrawCrossHair(Vector2(30.4f, 20.6f)); // h 30, v 21
        // The second argument is half a side: 10 either way from the centre makes a side of 20.
        shell.DrawSquare(Vector2(100.0f, 50.0f), 10.0f);
        // ShortPoint takes the vertical part first, so this is a horizontal stroke in row 80 from
        // column 10 to 60, followed by its colour.
        shell.AEDrawLine(ShortPoint(80, 10), ShortPoint(80, 60), true, 255, 0, 0);
    };
    zkthost::EventRequest request;
    request.type = PF_Event_DRAW;
    request.paramIndex = 1;
    zkthost::SendEvent(fHost, window, request);
    gAfter = nullptr;
    // Reads one pixel as a box of 1 by 1, top and left first, and masks off the top byte, which is
    // not part of the colour.
    auto at = [&](int16_t h, int16_t v) {
        return window.Pixels(PF_Rect{v, h, int16_t(v + 1), int16_t(h + 1)}).at(0) & 0xFFFFFF;
    };
    constexpr uint32_t kWhite = 0xFFFFFF;
    constexpr uint32_t kRed = 0xFF0000; // B, G, R
    // The cross hair's two strokes of 5 pixels each way.
    for (int16_t d : {-5, -1, 0, 1, 4}) {
        EXPECT_EQ(kWhite, at(30, int16_t(21 + d))) << d;
        EXPECT_EQ(kWhite, at(int16_t(30 + d), 21)) << d;
    }
    // One step off both strokes, which shows that they are one pixel wide here.
    EXPECT_NE(kWhite, at(31, 22));
    // The square's outline from (90, 40) to (110, 60), not its inside.
    for (int16_t d : {0, 5, 19}) {
        EXPECT_EQ(kWhite, at(int16_t(90 + d), 40)) << d;
        EXPECT_EQ(kWhite, at(110, int16_t(40 + d))) << d;
        EXPECT_EQ(kWhite, at(int16_t(110 - d), 60)) << d;
        EXPECT_EQ(kWhite, at(90, int16_t(60 - d))) << d;
    }
    EXPECT_NE(kWhite, at(100, 50));
    EXPECT_EQ(kRed, at(10, 80));
    EXPECT_EQ(kRed, at(40, 80));

    // Outside an event there is no window to draw in.
    gAfter = [](FilterShell& shell) { shell.DrawCrossHair(Vector2(5.0f, 5.0f)); };
    fHost.Send(PF_Cmd_USER_CHANGED_PARAM);
    gAfter = nullptr;
}

TEST_F(ShellServices, TheFrameSetupsOriginReachesTheRender) {
    // The harness's effect is used because the one above has no frame set-up of its own.
    harness::gEffect.frameSetup = true; // twice as wide, origin (3, 4)
    EffectInstance instance(harness::Entry, Options());
    instance.SetLayerSource(0, [this](int32_t, bool) { return fInput.Get(); });
    // Differs from both results expected below, so a render that did not reach the hook would
    // show.
    LongPoint origin{-1, -1};
    harness::gEffect.before = [&](FilterShell& shell) {
        if (shell.GetCommand() == PF_Cmd_RENDER)
            origin = shell.ExtentOriginOffset();
    };
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
    EXPECT_TRUE(instance.LastFrameSetup().answered);
    // Twice the input's width of 4; the height is left at 3.
    EXPECT_EQ(8, instance.LastFrameSetup().width);
    EXPECT_EQ(3, instance.LastFrameSetup().height);
    // The output must have the size that the set-up answered, not the input's.
    World output(8, 3, PF_Pixel{0, 0, 0, 0});
    ASSERT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, output.Get()));
    EXPECT_EQ(3, origin.h);
    EXPECT_EQ(4, origin.v);

    ASSERT_EQ(0, instance.Send(PF_Cmd_FRAME_SETDOWN));
    EXPECT_FALSE(instance.LastFrameSetup().answered);
    World plain(4, 3, PF_Pixel{0, 0, 0, 0});
    ASSERT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, plain.Get()));
    // origin still held (3, 4) from the first render, so the zeros were written by this one: the
    // set-down forgets the earlier answer.
    EXPECT_EQ(0, origin.h);
    EXPECT_EQ(0, origin.v);
}

// An effect that overrides only what it must.
class PlainEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Plain Test"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    // A flag of its own, so the test can see that the effect's flags are added to the shell's.
    SInt32 GetMyOutFlags() const override { return PF_OutFlag_WIDE_TIME_INPUT; }
    void InitParamObjects() override { SetControl(0, new AEInputLayerControl); }
};

FilterShell* NewPlainEffect() {
    return new PlainEffect;
}

// Needed beside Entry because an instance is given an entry function, and that function fixes
// which effect is made.
PF_Err PlainEntry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                  PF_LayerDef* output, void* extra) {
    return RunPluginCall(PluginCall{cmd, in, out, params, output, extra}, NewPlainEffect, 4344,
                         nullptr);
}

// What an effect gets from the interface without overriding: no dialog,
// no sequence data of its own, its input copied to its output, control
// numbers as parameter IDs and its name as its preset folder's.
TEST_F(ShellServices, TheInterfacesBaseAnswers) {
    EffectInstance instance(PlainEntry, Options());
    instance.SetLayerSource(0, [this](int32_t, bool) { return fInput.Get(); });
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(FilterShell::kShellOutFlags | PF_OutFlag_WIDE_TIME_INPUT,
              instance.LastOutData().out_flags);
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
    EXPECT_EQ(0, instance.LastOutData().out_flags & PF_OutFlag_SEND_DO_DIALOG);
    // Without a dialog the command answers 1, which reaches the host as the status. The flag
    // checked above keeps the host from sending it.
    EXPECT_EQ(1, instance.Send(PF_Cmd_DO_DIALOG));

    World output(4, 3, PF_Pixel{0, 0, 0, 0});
    ASSERT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, output.Get()));
    const auto* first = static_cast<const PF_Pixel*>(output.Get()->data);
    // fInput's red and blue, although the output began as zeros: the base render copies the input.
    EXPECT_EQ(10, first->red);
    EXPECT_EQ(30, first->blue);
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);

    // Made directly and without a host, since the answers below must not depend on a call being in
    // progress.
    PlainEffect effect;
    EXPECT_EQ(-1, effect.MapControlID(-1));
    EXPECT_EQ(7, effect.MapControlID(7));
    EXPECT_STREQ("ZKT Plain Test", effect.GetPresetSubdirName());
    effect.SetCustomSubDir("Shared");
    EXPECT_STREQ("Shared", effect.GetPresetSubdirName());
    // Null takes the custom folder away again, and the effect's name is back in use.
    effect.SetCustomSubDir(nullptr);
    EXPECT_STREQ("ZKT Plain Test", effect.GetPresetSubdirName());
    EXPECT_FALSE(effect.HasSequenceData());
    EXPECT_FALSE(effect.HasSetupDialog());
    EXPECT_EQ(1, effect.DoDialog());
    EXPECT_EQ(0, effect.HandleCompWindowEvent(nullptr));
}

} // namespace
