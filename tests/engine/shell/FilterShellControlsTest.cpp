// The shell's control list on records made by hand: controls from a table
// of rows, supervision of locked controls by host index, and the readers
// that check a parameter out at another frame.
#include "shell/FilterShell.h"

#include "controls/AECustomControl.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPathControl.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "controls/AETrackerControls.h"
#include "controls/ECWControl.h"
#include "controls/ECWPaneControl.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

// A shell whose control list is supplied by the test. The test sets fCount, fBuild and, for
// look-ups by parameter ID, fIDs; PrepareParams then reaches fBuild through InitParamObjects.
class TableEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Table Test"; }
    SInt16 GetNumberOfParams() const override { return fCount; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        if (fBuild)
            fBuild(*this);
    }
    SInt32 MapControlID(SInt16 index) override {
        // An index without an entry in fIDs is its own ID. The cast turns a negative index into a
        // huge one, so it takes that path too and does not read before the start of the vector.
        return size_t(index) < fIDs.size() ? fIDs[size_t(index)] : index;
    }

    // Counts the input layer at index 0 as well, so a list with one further control needs 2.
    SInt16 fCount = 0;
    std::vector<SInt32> fIDs; // control index to parameter ID
    std::function<void(TableEffect&)> fBuild;
};

std::vector<std::pair<int32_t, int32_t>> gUpdates; // host index, UI flags
// The host callbacks are plain function pointers without a place for test data, so they record
// into globals, which SetUp clears.
std::vector<int32_t> gCheckoutTimes;
std::vector<PF_ParamDef> gAdded;

// Records the request and leaves the parameter definitions alone. A test that wants the host to
// have taken a new flag over must write it into fDefs itself.
PF_Err UpdateParamUI(PF_ProgPtr, int32_t index, const PF_ParamDef* def) {
    gUpdates.emplace_back(index, def->ui_flags);
    return 0;
}
const PF_ParamUtilsSuite1 kUtils = {UpdateParamUI, nullptr, nullptr};
PF_Err Acquire(const char* name, int32_t version, const void** suite) {
    *suite = std::strcmp(name, kPFParamUtilsSuite) == 0 && version == 1 ? &kUtils : nullptr;
    // Offers the parameter utilities at version 1 and nothing else. Other requests get a null
    // suite together with an error code, so a caller can test either one.
    return *suite ? 0 : -1;
}
PF_Err Release(const char*, int32_t) {
    return 0;
}
const PF_BasicSuite kBasic = {Acquire, Release};

// Every check-out answers the same values, whatever the parameter.
PF_Err Checkout(PF_ProgPtr, int32_t, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCheckoutTimes.push_back(time);
    def->u.ad.value = 12 * 65536 + 32768; // 12.5 degrees
    return 0;
}
PF_Err CheckoutPoint(PF_ProgPtr, int32_t, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCheckoutTimes.push_back(time);
    // Coordinates are 16.16 fixed point, so 40 * 65536 stands for 40 pixels.
    def->u.td.x_value = 40 * 65536;
    def->u.td.y_value = 30 * 65536;
    return 0;
}
PF_Err CheckoutColour(PF_ProgPtr, int32_t, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCheckoutTimes.push_back(time);
    // The components are alpha, red, green and blue. The alpha of 7 is there to be noticed: the
    // readers must answer 255 in its place.
    def->u.cd.value = PF_Pixel{7, 1, 2, 255};
    return 0;
}
// Host index 1 an angle, 2 a point, 3 a colour.
PF_Err CheckoutByIndex(PF_ProgPtr ref, int32_t index, int32_t time, int32_t step, uint32_t scale,
                       PF_ParamDef* def) {
    switch (index) {
    case 1:
        return Checkout(ref, index, time, step, scale, def);
    case 2:
        return CheckoutPoint(ref, index, time, step, scale, def);
    default:
        return CheckoutColour(ref, index, time, step, scale, def);
    }
}
PF_Err Checkin(PF_ProgPtr, PF_ParamDef*) {
    return 0;
}
PF_Err AddParam(PF_ProgPtr, int32_t, PF_ParamDef* def) {
    gAdded.push_back(*def);
    return 0;
}

// Gives the shell a hand-made host: records in fIn, three parameter definitions and the recording
// callbacks above. A test fills in fShell and then calls PrepareParams.
class ShellControls : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        gUpdates.clear();
        gCheckoutTimes.clear();
        gAdded.clear();
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.pica_basicP = &kBasic;
        fIn.inter.checkout_param = Checkout;
        fIn.inter.checkin_param = Checkin;
        fIn.inter.add_param = AddParam;
        // The array has no initialiser, and the tests set single fields of it, so the rest has to
        // be zeroed first.
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        // The shell is given the address of fIn, not a copy, so callbacks and sizes that a test
        // changes later are the ones used from then on.
        fShell.WeakInit(PF_Cmd_USER_CHANGED_PARAM, &fIn, &fOut, fParams, nullptr, nullptr);
    }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    PF_ParamDef fDefs[3];
    PF_ParamDef* fParams[4] = {&fDefs[0], &fDefs[1], &fDefs[2], nullptr};
    TableEffect fShell;
};

// Control 1 has no host index, so from control 2 on the host knows each
// control by a lower index than its control index.
void BuildLockedSlaves(TableEffect& shell) {
    // The input layer has host index 0, control 1 has none, the lock at control 2 has host index 1
    // and the slave at control 3 has 2. The lock is kept in a local because both slaves take a
    // pointer to it as their supervisor.
    shell.SetControl(0, new AEInputLayerControl);
    shell.SetControl(1, new VKFOnlyLayerControl(1));
    auto* lock = new AECheckboxControl(2, "Lock", "", 0, 0x21, 0, 0);
    shell.SetControl(2, lock);
    shell.SetControl(3, new AEFixSliderControl(3, "Slave", 0x22, 0, shell.GetControl(0), lock, 0));
    // A locked slave the running host does not show.
    auto* hidden = new AEFixSliderControl(4, "Hidden", 0x23, 0, shell.GetControl(0), lock, 0);
    hidden->SetMakersHostOnly(true);
    shell.SetControl(4, hidden);
}

TEST_F(ShellControls, LockedSlavesAreUpdatedByTheirHostIndex) {
    fShell.fCount = 5;
    fShell.fBuild = BuildLockedSlaves;
    fDefs[2].ui_flags = PF_PUI_SEPARATOR;
    ASSERT_EQ(0, fShell.PrepareParams());
    // The input layer, the lock and the visible slave. The layer control at 1 and the hidden slave
    // at 4 are in the shell's list but not in the host's.
    ASSERT_EQ(3, fShell.RegisteredParamCount());
    EXPECT_EQ(2, fShell.ResolveParamIndex(3));
    EXPECT_EQ(-1, fShell.ResolveParamIndex(4));

    // The definitions are ordered by host index, so the lock, which is control 2, is found at 1.
    fDefs[1].u.bd.value = 1; // locked
    EXPECT_EQ(0, fShell.HandleDefaultSupervisorControls());
    // Two slaves are locked but one update is sent, since the hidden one has no index by which the
    // host could be told. The update adds the disabled bit and keeps the separator bit that was
    // there.
    ASSERT_EQ(1u, gUpdates.size());
    EXPECT_EQ(2, gUpdates[0].first);
    EXPECT_EQ(PF_PUI_SEPARATOR | PF_PUI_DISABLED, gUpdates[0].second);

    fDefs[1].u.bd.value = 0; // unlocked: cleared again at the next call
    // UpdateParamUI only recorded the disabled bit, so it is written here by hand, as a host would
    // have done. Without it the slave would already look enabled and there would be nothing to
    // clear.
    fDefs[2].ui_flags = PF_PUI_SEPARATOR | PF_PUI_DISABLED;
    EXPECT_EQ(0, fShell.HandleDefaultSupervisorControls());
    ASSERT_EQ(2u, gUpdates.size());
    EXPECT_EQ(2, gUpdates[1].first);
    EXPECT_EQ(PF_PUI_SEPARATOR, gUpdates[1].second);
}

TEST_F(ShellControls, TableRowsKeepTheirIndexesWhateverARowBuilds) {
    // The descriptors have to be in place before PrepareParams, because a row does not name its
    // kind of control: the type stored under its ID decides whether a popup, a preset control or a
    // slider is built.
    ParamDescription& d = ParamDescriptionOwner().GetParamInfo();
    d[0x7D0001] = ParamDescriptor(0u, 18, true); // popup, default 0
    d[0x7D0002] = ParamDescriptor(0u, 28, false);
    d[0x7D0003] = ParamDescriptor(0u, 26, false); // pixel-chooser preset row
    d[0x7D0004] = ParamDescriptor(0.0f, 4.0f, 2.0f, 0, 0);
    // Static, so that the lambda below can use the rows without capturing them.
    static AEParamInfo rows[] = {
        AEParamInfo(0x7D0001, "Mode", NumMenuItems("A|B"), "A|B", 0),
        AEParamInfo(0x7D0002, "Custom", 0, "", 0),
        AEParamInfo(0x7D0003, "Chooser", 0, "", 0x1388),
        AEParamInfo(0x7D0004, "Amount", 2, "", 0),
        AEParamInfo(0x7D0005, "Beyond", 0, "", 0),
    };
    fShell.fCount = 5; // the last row lies beyond the list
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.InitParamObjectArray(rows, 1, 5);
    };
    ASSERT_EQ(0, fShell.PrepareParams());

    auto* popup = dynamic_cast<AEPopupControl*>(fShell.GetControl(1));
    ASSERT_NE(nullptr, popup);
    EXPECT_STREQ("A|B", popup->GetMenuString());
    // The base shell does not handle a custom row: the command fails, and
    // the rows after it keep their places.
    EXPECT_EQ(nullptr, fShell.GetControl(2));
    // The failure is kept in the shell's error status, while PrepareParams itself still answered 0
    // above.
    EXPECT_EQ(514, fShell.GetErrorStatus());
    EXPECT_NE(nullptr, dynamic_cast<AEPixelChooserPresetControl*>(fShell.GetControl(3)));
    // The empty place at control 2 takes no host index: the popup has 1, the chooser at control 3
    // gets 2, and the slider at control 4 gets 3.
    EXPECT_EQ(2, fShell.ResolveParamIndex(3));
    auto* amount = dynamic_cast<AEFixSliderControl*>(fShell.GetControl(4));
    ASSERT_NE(nullptr, amount);
    EXPECT_EQ(4, fShell.GetControlNumber(0x7D0004));
    EXPECT_EQ(3, fShell.ResolveParamIndex(4));

    // Set-up is called directly on these two controls, and gAdded then holds exactly two
    // definitions, so PrepareParams has not added any by itself.
    ASSERT_EQ(0, popup->Param_Setup());
    ASSERT_EQ(0, amount->Param_Setup());
    ASSERT_EQ(2u, gAdded.size());
    EXPECT_EQ(1, gAdded[0].u.pd.dephault); // dictionary default 0 is the first choice
    EXPECT_EQ(2, gAdded[0].u.pd.num_choices);
    EXPECT_EQ(2, gAdded[1].u.fd.precision);
    // The dictionary's default of 2.0 reaches the host as 16.16 fixed point, 131072.
    EXPECT_EQ(2 * 65536, gAdded[1].u.fd.dephault);
}

TEST_F(ShellControls, FrameReadersCheckOutAtFrameTimesStep) {
    fShell.fCount = 3;
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        auto* hidden = new AEAngleControl(1, "Hidden", 0x31, nullptr, 0);
        // Control 1 is left without a host index by this, so control 2 is host index 1; the end of
        // the test asks for control 1 to see what the readers answer then.
        hidden->SetMakersHostOnly(true);
        shell.SetControl(1, hidden);
        shell.SetControl(2, new AEAngleControl(2, "Angle", 0x32, nullptr, 0));
    };
    ASSERT_EQ(0, fShell.PrepareParams());

    // The frame is multiplied by the time step: frame 7 is checked out at 7 * 100 = 700.
    EXPECT_FLOAT_EQ(12.5f, fShell.GetAngleControlAtFrame(2, 7));
    fIn.inter.checkout_param = CheckoutPoint;
    Vector2 point(-1.0f, -1.0f);
    // Control 2 is an angle, yet it is read as a point here and as a colour below. The frame
    // readers go by the control's host index and take the matching field of whatever was checked
    // out.
    fShell.GetPointControlAtFrame(2, 3, point);
    EXPECT_FLOAT_EQ(30.0f, point.y); // the first component
    EXPECT_FLOAT_EQ(40.0f, point.x);
    fIn.inter.checkout_param = CheckoutColour;
    const Pix32 colour(fShell.GetColorControlAtFrame(2, 4));
    EXPECT_EQ(255, colour.alpha);
    EXPECT_EQ(1, colour.red);
    EXPECT_EQ(2, colour.green);
    EXPECT_EQ(255, colour.blue);
    EXPECT_EQ((std::vector<int32_t>{700, 300, 400}), gCheckoutTimes);

    // Without a host index: nothing is checked out.
    EXPECT_EQ(0.0f, fShell.GetAngleControlAtFrame(1, 7));
    Vector2 untouched(-1.0f, -1.0f);
    fShell.GetPointControlAtFrame(1, 3, untouched);
    EXPECT_EQ(-1.0f, untouched.x);
    EXPECT_EQ(-1.0f, untouched.y);
    const Pix32 black(fShell.GetColorControlAtFrame(1, 4));
    EXPECT_EQ(255, black.alpha);
    EXPECT_EQ(0, black.red + black.green + black.blue);
    EXPECT_EQ(3u, gCheckoutTimes.size());
}

TEST_F(ShellControls, TimeReadersCheckOutAtSecondsTimesScale) {
    fIn.inter.checkout_param = CheckoutByIndex;
    fShell.fCount = 4;
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.SetControl(1, new AEAngleControl(1, "Angle", 0x32, nullptr, 0));
        shell.SetControl(2, new AEPointControl(2, "Point", 0x40, 0x41, 1, nullptr, nullptr, 0));
        shell.SetControl(3, new AEColorControl(3, "Colour", 0x50));
    };
    // The readers below are asked by parameter ID, so the IDs must lead to the control indexes:
    // 0x32 to 1, 0x40 to 2 and 0x50 to 3.
    fShell.fIDs = {0, 0x32, 0x40, 0x50};
    ASSERT_EQ(0, fShell.PrepareParams());

    // Seconds are multiplied by the time scale, so half a second is checked out at 0.5 * 3000 =
    // 1500.
    EXPECT_FLOAT_EQ(12.5f, fShell.GetParamAngleAtTime(0x32, 0.5f));
    EXPECT_EQ(0.0f, fShell.GetParamAngleAtTime(0x40, 0.5f)); // not an angle
    EXPECT_EQ(0.0f, fShell.GetParamAngleAtTime(0x99, 0.5f));
    float x = -1, y = -1;
    fShell.GetParamPointAtTime(0x40, 0.25f, x, y);
    EXPECT_FLOAT_EQ(40.0f, x);
    EXPECT_FLOAT_EQ(30.0f, y);
    EXPECT_FLOAT_EQ(30.0f, fShell.GetParamYAtTime(0x41, 0.25f)); // through the x ID's control
    // No control has index 7. The reader then sets both coordinates to 0, so the 40 and 30 from
    // the call above do not survive.
    fShell.GetPointControlAtTime(7, 0.25f, x, y);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.0f, y);
    const Pix32 colour(fShell.GetColorControlAtTime(3, 1.0f));
    EXPECT_EQ(1, colour.red);
    EXPECT_EQ(255, colour.blue);
    // Four check-outs for the four reads that succeeded. The wrong kind, the unknown ID and the
    // missing index are turned down before the host is asked.
    EXPECT_EQ((std::vector<int32_t>{1500, 750, 750, 3000}), gCheckoutTimes);
}

// A control whose set-up throws: it says when it is deleted.
class ThrowingControl : public AEGroupEndControl {
public:
    ThrowingControl(SInt32 index, bool* deleted) : AEGroupEndControl(index), fDeleted(deleted) {}
    ~ThrowingControl() override { *fDeleted = true; }
    // Runs inside SetControl, before the control is stored in the list. At that moment neither the
    // list nor the caller is clearly its owner.
    void InitializeSelf() override { throw std::bad_alloc(); }

private:
    // Points at a local of the test, which is gone before the fixture's shell is. The control must
    // therefore be deleted within the test, or its destructor would write to a dead variable.
    bool* fDeleted;
};

// A control thrown out of SetControl before the list took it goes with the
// throw: the caller cannot tell it from a refused one it would keep.
TEST_F(ShellControls, AControlThrownOutBeforeItIsStoredIsDeleted) {
    bool deleted = false;
    fShell.fCount = 2;
    fShell.fBuild = [&deleted](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.SetControl(1, new ThrowingControl(1, &deleted));
    };
    // The exception passes through SetControl, the lambda and PrepareParams unchanged, and the
    // control has to be deleted on the way.
    EXPECT_THROW(fShell.PrepareParams(), std::bad_alloc);
    EXPECT_TRUE(deleted);
}

// A point held to the layer, checked out at a time, comes in layer pixels
// and is held to the layer in them (not to 0..1 pixels).
TEST_F(ShellControls, ARestrictedPointAtATimeIsHeldToTheLayersPixels) {
    fIn.inter.checkout_param = CheckoutPoint;
    fShell.fCount = 2;
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.SetControl(1, new AECustomPointControl(1, "Corner", 0.0f, 0.0f, 0, 0));
    };
    fShell.fIDs = {0, 0x60};
    ASSERT_EQ(0, fShell.PrepareParams());
    const struct {
        int32_t width, height;
        float x, y;
    } rows[] = {{80, 120, 40, 30}, {32, 20, 32, 20}};
    for (const auto& r : rows) {
        // The size changes after PrepareParams, so the limits have to be taken from the host
        // record at the time of the call and not from when the control was built.
        fIn.width = r.width;
        fIn.height = r.height;
        float x = -1, y = -1;
        fShell.GetPointControlAtTime(1, 0.25f, x, y);
        EXPECT_FLOAT_EQ(r.x, x) << r.width;
        EXPECT_FLOAT_EQ(r.y, y) << r.height;
    }
}

} // namespace

TEST_F(ShellControls, PaneAndPresetRowsAreBuiltFromTheTable) {
    // Five descriptors for six rows: the first row is the pane, which this test does not describe
    // and marks by kPaneRowParamID.
    ParamDescription& d = ParamDescriptionOwner().GetParamInfo();
    d[0x7D0011] = ParamDescriptor(0u, 22, false);
    d[0x7D0012] = ParamDescriptor(0u, 25, false);
    d[0x7D0013] = ParamDescriptor(0u, 29, false);
    d[0x7D0014] = ParamDescriptor(0u, 27, false);
    d[0x7D0015] = ParamDescriptor(0u, 30, false);
    static AEParamInfo rows[] = {
        AEParamInfo(kPaneRowParamID, "", 0, "", 0),
        AEParamInfo(0x7D0011, "Mask", 0, "", 0),
        AEParamInfo(0x7D0012, "Part", 3, "", 0x1389),
        AEParamInfo(0x7D0013, "Gradient", 0, "", 0x138A),
        AEParamInfo(0x7D0014, "Preview", 0, "", 0x138B),
        AEParamInfo(0x7D0015, "Track", 0, "", 0),
    };
    fShell.fCount = 7;
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.InitParamObjectArray(rows, 1, 6);
    };
    ASSERT_EQ(0, fShell.PrepareParams());

    auto* pane = dynamic_cast<ECWPaneControl*>(fShell.GetControl(1));
    ASSERT_NE(nullptr, pane);
    ASSERT_EQ(7, pane->CountWidgets());
    // The expected widget IDs in the order the pane holds them, with 7 in second place. GetWidget
    // counts from 1, hence the i + 1 in the loop.
    const UInt16 order[] = {1, 7, 2, 3, 4, 5, 6};
    for (SInt32 i = 0; i < 7; ++i)
        EXPECT_EQ(order[i], pane->GetWidget(i + 1)->GetID()) << i;
    EXPECT_NE(nullptr, dynamic_cast<AEPathControl*>(fShell.GetControl(2)));
    auto* part = dynamic_cast<AEPartialPresetControl*>(fShell.GetControl(3));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(3, part->GetCommandBase()); // the row's count
    EXPECT_NE(nullptr, dynamic_cast<AEGradientPresetControl*>(fShell.GetControl(4)));
    EXPECT_NE(nullptr, dynamic_cast<AEDynamicPixMapSeparatorControl*>(fShell.GetControl(5)));
    // A tracker point row: its keyframes hold, and it hears both windows.
    auto* tracker = dynamic_cast<AETrackerPointControl*>(fShell.GetControl(6));
    ASSERT_NE(nullptr, tracker);
    // The second ID is the row's own plus one, 0x7D0015 + 1, so a table must leave the ID after a
    // tracker point free.
    EXPECT_EQ(0x7D0016, tracker->GetParamID_2());
    EXPECT_NE(0, tracker->GetParamFlags() & PF_ParamFlag_CANNOT_INTERP);
    PF_CustomUIInfo info = {};
    EXPECT_TRUE(tracker->CustomUI_Setup(&info));
    EXPECT_EQ(PF_EI_COMP_WINDOW | PF_EI_LAYER_WINDOW, info.events);
}

TEST(ShellControlsNumbering, ControlsAreTakenInOrderAndReadByTheirIDs) {
    TableEffect shell;
    PF_InData in = {};
    in.version = PF_SpecVersion{13, 0};
    in.appl_id = ZKT_FOURCC('F', 'X', 'T', 'C');
    in.width = 10; // the frame points are fractions of
    in.height = 28;
    in.downsample_x = in.downsample_y = PF_RationalScale{1, 1};
    PF_OutData out = {};
    PF_ParamDef defs[3] = {};
    PF_ParamDef* params[4] = {&defs[0], &defs[1], &defs[2], nullptr};
    // No fixture here: the shell is initialised in full for a render, with a frame size and
    // downsampling, because the point look-ups below divide by them.
    shell.Initialize(PF_Cmd_RENDER, &in, &out, params, nullptr, nullptr);
    shell.fCount = 3;
    shell.fIDs = {0, 0x10, 0x30};
    std::vector<SInt32> answers;
    shell.fBuild = [&answers](TableEffect& s) {
        s.SetControl(0, new AEInputLayerControl);
        // Out of order: refused, and index 1 is still the one expected.
        auto* early = new AECheckboxControl(2, "Box", "", 0, 0x30, 0, 0);
        // A refused control is not taken over by the list, which is why the same pointer can be
        // offered again once index 1 is filled.
        answers.push_back(s.SetControl(2, early));
        answers.push_back(
            s.SetControl(1, new AEPointControl(1, "Point", 0x10, 0x11, 1, nullptr, nullptr, 0)));
        answers.push_back(s.SetControl(2, early));
        auto* beyond = new AEGroupEndControl(3);
        answers.push_back(s.SetControl(3, beyond));
        // Index 3 is past the three controls, so this one stays with the caller, who must delete
        // it. The checkbox is not deleted, as the shell accepted it at the second try.
        delete beyond;
    };
    // The refusals were answered to the caller of SetControl and do not make PrepareParams fail.
    ASSERT_EQ(0, shell.PrepareParams());
    EXPECT_EQ((std::vector<SInt32>{kEffectErrStructDamaged, 0, 0, kEffectErrInvalidIndex}),
              answers);
    EXPECT_EQ(1, shell.GetControlNumber(0x10));
    EXPECT_EQ(-1, shell.GetControlNumber(0x11)); // a y ID is read through x's control

    defs[1].u.td.x_value = 5 * 65536;
    defs[1].u.td.y_value = 7 * 65536;
    // Pixels are divided by the frame: 5 of 10 gives 0.5, and 7 of 28 gives 0.25.
    EXPECT_FLOAT_EQ(0.5f, shell.GetParamX(0x10));
    EXPECT_FLOAT_EQ(0.25f, shell.GetParamY(0x11));
    // 0x10 is the x ID of the point, and asking for a y through it answers 0, not the 0.25 that
    // its partner 0x11 gives.
    EXPECT_EQ(0.0f, shell.GetParamY(0x10));

    // Only a checkbox can be unchecked.
    EXPECT_TRUE(shell.IsChecked(1));
    EXPECT_FALSE(shell.IsChecked(2));
    defs[2].u.bd.value = 1;
    EXPECT_TRUE(shell.IsParameterChecked(0x30));
    EXPECT_FALSE(shell.IsChecked(-1));
    EXPECT_FALSE(shell.IsChecked(3));
}

TEST_F(ShellControls, TheSeparatorLineIsTheOnlyFlagSetBlackSeparatorTouches) {
    fShell.fCount = 2;
    fShell.fBuild = [](TableEffect& shell) {
        shell.SetControl(0, new AEInputLayerControl);
        shell.SetControl(1, new AEAngleControl(1, "Angle", 0x31, nullptr, 0));
    };
    ASSERT_EQ(0, fShell.PrepareParams());
    fDefs[1].ui_flags = PF_PUI_SEPARATOR | PF_PUI_DISABLED | 0x01;
    // Both calls start from the same flags, since the recording suite does not change fDefs. The
    // first must drop the separator bit and the second must keep it, and the other two bits have
    // to come through both.
    fShell.SetBlackSeparator(1, &kUtils, false);
    fShell.SetBlackSeparator(1, &kUtils, true);
    ASSERT_EQ(2u, gUpdates.size());
    EXPECT_EQ(std::make_pair(1, PF_PUI_DISABLED | 0x01), gUpdates[0]);
    EXPECT_EQ(std::make_pair(1, PF_PUI_SEPARATOR | PF_PUI_DISABLED | 0x01), gUpdates[1]);
    // The host's own definition is left to the host.
    EXPECT_EQ(PF_PUI_SEPARATOR | PF_PUI_DISABLED | 0x01, fDefs[1].ui_flags);
}

// Points read at another time come in full-resolution layer pixels, whatever
// the render's downsampling; Avid and Premiere hand fractions already.
TEST(ShellControlsPoints, LayerPixelsBecomeFractionsOfTheFullResolutionLayer) {
    TableEffect shell;
    PF_InData in = {};
    in.version = PF_SpecVersion{13, 0};
    in.width = 40;
    in.height = 20;
    // The render runs at half size, so the shell's own width is 20. The fractions still use the
    // full 40 by 20: 10 / 40 = 0.25 and 15 / 20 = 0.75, where the half size would give 0.5 and
    // 1.5.
    in.downsample_x = in.downsample_y = PF_RationalScale{1, 2};
    PF_OutData out = {};
    PF_ParamDef defs[3] = {};
    PF_ParamDef* params[4] = {&defs[0], &defs[1], &defs[2], nullptr};
    shell.Initialize(PF_Cmd_RENDER, &in, &out, params, nullptr, nullptr);
    ASSERT_EQ(20, shell.PixelWidth());
    float x = 10.0f, y = 15.0f;
    shell.LayerPixelsToFractions(x, y);
    EXPECT_FLOAT_EQ(0.25f, x);
    EXPECT_FLOAT_EQ(0.75f, y);
    xIsRunningAVX = true;
    // The call converts in place, so the pixel values are put back before the second round.
    x = 10.0f;
    y = 15.0f;
    shell.LayerPixelsToFractions(x, y);
    // The flag is a global, so it is cleared before the checks and does not reach later tests.
    xIsRunningAVX = false;
    EXPECT_FLOAT_EQ(10.0f, x);
    EXPECT_FLOAT_EQ(15.0f, y);
}
