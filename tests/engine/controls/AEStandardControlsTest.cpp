// The standard controls on a shell with records made by hand: check-outs at
// other times, the class-wide flag defaults, the declared 16.16 values and
// what each kind writes into the render keyframe.
#include "controls/AEStandardControls.h"

#include "TestHost.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// Described nowhere: ranges and default are 0.
constexpr SInt32 kUndescribed = 0x7F3E0ABC;

// Records made without a control interpolate linearly, so the holds the
// controls ask for show.
class LinearHost : public TestHost {
public:
    SInt16 GetDefInterpolation() override { return 5; }
};

class ControlsEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Controls Test"; }
    SInt16 GetNumberOfParams() const override { return 4; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        if (fBuild)
            fBuild(*this);
    }
    std::function<void(ControlsEffect&)> fBuild;
};

std::vector<std::string> gCalls; // "out <time>" and "in"
std::vector<PF_ParamDef> gAdded;

PF_Err Checkout(PF_ProgPtr, int32_t, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCalls.push_back("out " + std::to_string(time));
    if (def->param_type == PF_Param_POINT)
        def->u.td.x_value = 5 * 65536;
    else
        def->u.fd.value = 5 * 65536;
    return 0;
}
PF_Err Checkin(PF_ProgPtr, PF_ParamDef*) {
    gCalls.push_back("in");
    return 0;
}
PF_Err AddParam(PF_ProgPtr, int32_t, PF_ParamDef* def) {
    gAdded.push_back(*def);
    return 0;
}

class StandardControls : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        gCalls.clear();
        gAdded.clear();
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.current_time = 700;
        fIn.inter.checkout_param = Checkout;
        fIn.inter.checkin_param = Checkin;
        fIn.inter.add_param = AddParam;
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        fShell.WeakInit(PF_Cmd_RENDER, &fIn, &fOut, fParams, nullptr, nullptr);
    }

    // Registers the controls in order from control index 0.
    void Register(std::vector<AEControl*> controls) {
        fShell.fBuild = [controls](ControlsEffect& shell) {
            for (size_t i = 0; i < controls.size(); ++i)
                ASSERT_EQ(0, shell.SetControl(SInt32(i), controls[i]));
        };
        ASSERT_EQ(0, fShell.PrepareParams());
    }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    PF_ParamDef fDefs[4];
    PF_ParamDef* fParams[5] = {&fDefs[0], &fDefs[1], &fDefs[2], &fDefs[3], nullptr};
    ControlsEffect fShell;
    LinearHost fHost;
};

// The input layer holds the host's parameter 0: it declares nothing, reads
// as 0, and the next control gets host index 1.
TEST_F(StandardControls, TheInputLayerDeclaresNothingAndReadsZero) {
    auto* input = new AEInputLayerControl;
    Register({input});
    EXPECT_EQ(0, input->Param_Setup());
    EXPECT_TRUE(gAdded.empty());
    fDefs[0].u.fd.value = 7 * 65536; // whatever the host's layer record holds
    EXPECT_EQ(0, input->GetFixedValue());
    EXPECT_EQ(0.0f, input->GetFloatValue());
    EXPECT_FALSE(input->GetBooleanValue());
    EXPECT_EQ(0, input->GetLongValue());

    ControlsEffect next;
    next.WeakInit(PF_Cmd_RENDER, &fIn, &fOut, fParams, nullptr, nullptr);
    next.fBuild = [](ControlsEffect& shell) {
        ASSERT_EQ(0, shell.SetControl(0, new AEInputLayerControl));
        ASSERT_EQ(0, shell.SetControl(1, new AEFixSliderControl(1, "Slider", kUndescribed, 0,
                                                                nullptr, nullptr, 0)));
    };
    ASSERT_EQ(0, next.PrepareParams());
    EXPECT_EQ(1, next.ResolveParamIndex(1));
}

TEST_F(StandardControls, CheckOutsTakeTheirTimeAndCheckTheLastValueInFirst) {
    auto* slider = new AEFixSliderControl(1, "Slider", kUndescribed, 0, nullptr, nullptr, 0);
    Register({new AEInputLayerControl, slider});
    fDefs[1].u.fd.value = 2 * 65536; // the host's value now

    struct Case {
        int32_t step;
        uint32_t scale;
        std::function<SInt32()> checkOut;
        std::string time;
    } cases[] = {
        {0, 3000, [&] { return slider->CheckOut(3); }, "out 3"},
        {100, 3000, [&] { return slider->CheckOut(3); }, "out 300"},
        {100, 25, [&] { return slider->CheckOutAbsoluteTime(0.5f); }, "out 13"},
        {100, 25, [&] { return slider->CheckOutAbsoluteTime(-0.5f); }, "out -13"},
        {100, 3000, [&] { return slider->CheckOutAtTimeStep(250, false); }, "out 250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        fIn.time_step = c.step;
        fIn.time_scale = c.scale;
        gCalls.clear();
        EXPECT_EQ(0, c.checkOut());
        EXPECT_TRUE(slider->IsCheckedOut());
        EXPECT_FLOAT_EQ(5.0f, slider->GetFloatValue()); // the checked-out copy
        EXPECT_EQ(0, slider->CheckIn());
        EXPECT_EQ((std::vector<std::string>{c.time, "in"}), gCalls);
        EXPECT_FLOAT_EQ(2.0f, slider->GetFloatValue()); // the host's array again
    }

    // Two check-outs in a row: the first value goes back before the second.
    gCalls.clear();
    slider->CheckOut(1);
    slider->CheckOut(2);
    slider->CheckIn();
    EXPECT_EQ((std::vector<std::string>{"out 100", "in", "out 200", "in"}), gCalls);

    // At the current time nothing is checked out.
    gCalls.clear();
    EXPECT_EQ(0, slider->CheckOutAtTimeStep(700, false));
    EXPECT_FALSE(slider->IsCheckedOut());
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FLOAT_EQ(2.0f, slider->GetFloatValue());

    // Without a host parameter.
    slider->SetParamIndex(-1);
    EXPECT_EQ(kEffectErrInvalidIndex, slider->CheckOut(1));
    EXPECT_EQ(kEffectErrInvalidIndex, slider->CheckIn());
}

TEST_F(StandardControls, AValueLeftCheckedOutGoesBackWithTheControlExceptUnderAvid) {
    for (bool avid : {false, true}) {
        SCOPED_TRACE(avid);
        gCalls.clear();
        {
            AEAngleControl angle(1, "Angle", kUndescribed, nullptr, 0);
            angle.SetFilterContext(&fShell);
            angle.SetParamIndex(1);
            ASSERT_EQ(0, angle.CheckOut(4));
            xIsRunningAVX = avid;
        }
        xIsRunningAVX = false;
        const std::vector<std::string> expected =
            avid ? std::vector<std::string>{"out 400"} : std::vector<std::string>{"out 400", "in"};
        EXPECT_EQ(expected, gCalls);
    }
}

TEST_F(StandardControls, ClassWideFlagsAndTheSuperviseFlagOfLinkedControls) {
    const SInt32 savedFlags = AEControl::GetDefaultParamFlags();
    const UInt32 savedHost = AEControl::GetAppID();

    AEControl::SetHostID(ZKT_FOURCC('P', 'r', 'M', 'r'));
    AEControl::CollapseControls(true);
    EXPECT_EQ(0, AEControl::GetDefaultParamFlags() & PF_ParamFlag_START_COLLAPSED);
    AEAngleControl elsewhere(1, "Angle", kUndescribed, nullptr, 0);
    EXPECT_EQ(0, elsewhere.GetParamFlags() & PF_ParamFlag_START_COLLAPSED);

    AEControl::SetHostID(ZKT_FOURCC('F', 'X', 'T', 'C'));
    AEControl::CollapseControls(true);
    AECheckboxControl lock(2, "Lock", "", 0, kUndescribed, 0, 0);
    AEFixSliderControl master(3, "Master", kUndescribed, 0, nullptr, nullptr, 0);
    AEFixSliderControl masterOnly(4, "A", kUndescribed, 0, &master, nullptr, 0);
    AEFixSliderControl lockOnly(5, "B", kUndescribed, 0, nullptr, &lock, 0);
    AEFixSliderControl slave(6, "C", kUndescribed, 0, &master, &lock, 0);
    EXPECT_NE(0, master.GetParamFlags() & PF_ParamFlag_START_COLLAPSED);
    EXPECT_EQ(0, masterOnly.GetParamFlags() & PF_ParamFlag_SUPERVISE);
    EXPECT_EQ(0, lockOnly.GetParamFlags() & PF_ParamFlag_SUPERVISE);
    EXPECT_NE(0, slave.GetParamFlags() & PF_ParamFlag_SUPERVISE);
    EXPECT_TRUE(slave.IsSlaveControl());

    AEControl::SetDefaultParamFlags(savedFlags);
    AEControl::SetHostID(savedHost);
}

TEST_F(StandardControls, DeclaredValuesAreRoundedToFixedPointAndRead) {
    auto* slider = new AEFixSliderControl(1, "Slider", kUndescribed, 0, nullptr, nullptr, 0);
    slider->SetDefault(1.5f);
    slider->SetValidMin(-1.5f);
    slider->SetValidMax(3.0f);
    slider->SetRangeMin(-1.0f);
    slider->SetRangeMax(2.0f);
    auto* popup = new AEPopupControl(2, "Popup", "A|B|C|D", 4, 3, kUndescribed + 1, false);
    auto* angle = new AEReferenceAngleControl(3, "Angle", kUndescribed + 2, nullptr);
    Register({new AEInputLayerControl, slider, popup, angle});
    for (SInt32 i = 1; i < 4; ++i)
        ASSERT_EQ(0, fShell.GetControl(i)->Param_Setup());
    ASSERT_EQ(3u, gAdded.size());

    const PF_FixedSliderDef& fd = gAdded[0].u.fd;
    EXPECT_EQ(98304, fd.value);
    EXPECT_EQ(98304, fd.dephault);
    EXPECT_EQ(-98303, fd.valid_min); // -1.5 * 65536 + 0.5, truncated
    EXPECT_EQ(196608, fd.valid_max);
    EXPECT_EQ(-65535, fd.slider_min);
    EXPECT_EQ(131072, fd.slider_max);

    EXPECT_EQ(3, gAdded[1].u.pd.value);
    EXPECT_EQ(3, gAdded[1].u.pd.dephault);
    EXPECT_EQ(4, gAdded[1].u.pd.num_choices);
    EXPECT_STREQ("A|B|C|D", gAdded[1].u.pd.namesptr);

    // A reference angle shows 90 degrees more than it reads.
    EXPECT_EQ(90 * 65536, gAdded[2].u.ad.dephault);
    EXPECT_EQ(90 * 65536, gAdded[2].u.ad.value);

    fDefs[1] = gAdded[0];
    fDefs[2] = gAdded[1];
    fDefs[3] = gAdded[2];
    EXPECT_FLOAT_EQ(1.5f, slider->GetFloatValue());
    EXPECT_EQ(3, popup->GetLongValue());
    EXPECT_EQ(2, popup->GetChoice());
    EXPECT_FLOAT_EQ(0.0f, angle->GetFloatValue());

    KeyFrame key(&fHost);
    popup->SetKeyFrameParam(&key);
    angle->SetKeyFrameParam(&key);
    EXPECT_EQ(2, key.GetParamValue(kUndescribed + 1).GetLong());
    EXPECT_FLOAT_EQ(0.0f, key.GetParamValue(kUndescribed + 2).GetFloat());
}

TEST_F(StandardControls, ALockedSliderWritesItsMastersValue) {
    auto* lock = new AECheckboxControl(1, "Lock", "", 0, kUndescribed + 1, 0, 0);
    auto* master = new AEFixSliderControl(2, "Master", kUndescribed + 2, 0, nullptr, nullptr, 0);
    auto* slave = new AEFixSliderControl(3, "Slave", kUndescribed + 3, 0, master, lock, 0);
    Register({new AEInputLayerControl, lock, master, slave});
    fDefs[2].u.fd.value = 7 * 65536 + 16384;
    fDefs[3].u.fd.value = 2 * 65536;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        fDefs[1].u.bd.value = locked;
        KeyFrame key(&fHost);
        slave->SetKeyFrameParam(&key);
        EXPECT_FLOAT_EQ(locked ? 7.25f : 2.0f, key.GetParamValue(kUndescribed + 3).GetFloat());
        EXPECT_EQ(4, key.GetParameterInterpolation(kUndescribed + 3));
    }
}

TEST_F(StandardControls, APercentSliderWritesTheFractionOfItsLockedSource) {
    // Declared 0..100 with its own default, one decimal and a percent sign
    // whatever the default precision; the key frame gets value / 100.
    AEControl::SetDefaultPrecision(3);
    auto* lock = new AECheckboxControl(1, "Lock", "", 0, kUndescribed + 1, 0, 0);
    auto* master =
        new AEFixPercentSliderControl(2, "Master", kUndescribed + 2, 40.0f, nullptr, nullptr);
    auto* slave = new AEFixPercentSliderControl(3, "Blend", kUndescribed + 3, 25.0f, master, lock);
    AEControl::SetDefaultPrecision(1);
    Register({new AEInputLayerControl, lock, master, slave});
    ASSERT_EQ(0, slave->Param_Setup());
    const PF_FixedSliderDef& fd = gAdded.back().u.fd;
    EXPECT_EQ(0, fd.valid_min);
    EXPECT_EQ(0, fd.slider_min);
    EXPECT_EQ(100 * 65536, fd.valid_max);
    EXPECT_EQ(100 * 65536, fd.slider_max);
    EXPECT_EQ(25 * 65536, fd.dephault);
    EXPECT_EQ(1, fd.precision);
    EXPECT_NE(0, fd.display_flags & PF_ValueDisplayFlag_PERCENT);
    EXPECT_EQ(3, slave->GetAspect());
    EXPECT_FLOAT_EQ(100.0f, slave->GetDivisor());
    fDefs[2].u.fd.value = 40 * 65536;
    fDefs[3].u.fd.value = 25 * 65536;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        fDefs[1].u.bd.value = locked;
        KeyFrame key(&fHost);
        slave->SetKeyFrameParam(&key);
        EXPECT_FLOAT_EQ(locked ? 0.4f : 0.25f, key.GetParamValue(kUndescribed + 3).GetFloat());
        // At another time the check-out answers 5 %.
        KeyFrame later(&fHost);
        slave->SetKeyFrameParamAtTime(&later, 0.5f);
        EXPECT_FLOAT_EQ(0.05f, later.GetParamValue(kUndescribed + 3).GetFloat());
    }
}

TEST_F(StandardControls, TheSharedLockCheckboxLocksThePositionRings) {
    auto* box = new AECheckboxControl(1, "Lock", "", 0, 2, 0, 0);
    Register({new AEInputLayerControl, box});
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        fDefs[1].u.bd.value = on;
        KeyFrame key(&fHost);
        box->SetKeyFrameParam(&key);
        EXPECT_EQ(on ? 1 : 0, key.GetParamValue(2).GetLong());
        for (uint32_t id : {9u, 10u, 18u})
            EXPECT_EQ(on, key.GetParamLock(id)) << id;
        EXPECT_FALSE(key.GetParamLock(1));
        for (uint32_t id : {9u, 4u, 10u, 5u, 18u, 20u})
            EXPECT_EQ(4, key.GetParameterInterpolation(id)) << id;
    }
}

TEST_F(StandardControls, PointsReadAsFractionsOfTheLayer) {
    auto* inside =
        new AEPointControl(1, "Inside", kUndescribed, kUndescribed + 1, 0, nullptr, nullptr, 0);
    auto* free =
        new AEPointControl(2, "Free", kUndescribed + 2, kUndescribed + 3, 1, nullptr, nullptr, 0);
    // The frame the effect renders: 200 x 100.
    fIn.appl_id = ZKT_FOURCC('F', 'X', 'T', 'C');
    fIn.width = 200;
    fIn.height = 100;
    fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
    fShell.Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams, nullptr, nullptr);
    Register({new AEInputLayerControl, inside, free});
    for (PF_ParamDef* d : {&fDefs[1], &fDefs[2]}) {
        d->u.td.x_value = -10 * 65536;
        d->u.td.y_value = 150 * 65536;
    }
    EXPECT_FLOAT_EQ(0.0f, inside->GetFloatX());
    EXPECT_FLOAT_EQ(1.0f, inside->GetFloatY());
    EXPECT_FLOAT_EQ(-0.05f, free->GetFloatX());
    EXPECT_FLOAT_EQ(1.5f, free->GetFloatY());

    // A checked-out value is taken as it comes.
    ASSERT_EQ(0, free->CheckOut(1));
    EXPECT_FLOAT_EQ(5.0f, free->GetFloatX());
    free->CheckIn();
}

TEST_F(StandardControls, TheUserRangeIsTheDictionarysTruncatedTowardZero) {
    PushFilterIDforParameters(0x5A4B0077);
    const uint32_t id = 0x5A4B0001;
    ParamDescriptionOwner().GetParamInfo()[id] = ParamDescriptor(-2.7f, 3e9f, -1.9f, 0, 0);
    AEAngleControl angle(1, "Angle", SInt32(id), nullptr, 0);
    SInt32 min = 0, max = 0, def = 0;
    angle.ParameterUserRange(min, max, def, SInt32(id));
    PopFilterIDforParameters();
    EXPECT_EQ(-2, min);
    EXPECT_EQ(2147483647, max); // beyond a long: saturated
    EXPECT_EQ(-1, def);
}

std::vector<PF_ParamDef> gAvidAdded;
PF_Err AvidAddParam(PF_ParamDef* def, VKF_StrataInstance*) {
    gAvidAdded.push_back(*def);
    return 0;
}

TEST_F(StandardControls, UnderAvidParametersGoToTheWrappersHook) {
    auto* slider = new AEFixSliderControl(1, "Slider", kUndescribed, 0, nullptr, nullptr, 0);
    Register({new AEInputLayerControl, slider});
    gAvidAdded.clear();
    SetParameterFunction(AvidAddParam);
    xIsRunningAVX = true;
    const SInt32 result = slider->Param_Setup();
    xIsRunningAVX = false;
    SetParameterFunction(nullptr);
    EXPECT_EQ(0, result);
    EXPECT_TRUE(gAdded.empty());
    ASSERT_EQ(1u, gAvidAdded.size());
    EXPECT_STREQ("Slider", gAvidAdded[0].name);
}

TEST_F(StandardControls, AKindTheHostDoesNotKnowIsNeitherDeclaredNorReadFromTheHost) {
    fIn.version = PF_SpecVersion{10, 0}; // groups came with 11.8
    auto* group = new AEGroupStartControl(1, "Group");
    auto* slider = new AEFixSliderControl(2, "Slider", kUndescribed, 0, nullptr, nullptr, 0);
    Register({new AEInputLayerControl, group, slider});
    EXPECT_FALSE(group->IsValidControl());
    EXPECT_EQ(-1, group->GetParamIndex());
    EXPECT_EQ(1, slider->GetParamIndex()); // the next host index
    EXPECT_EQ(0, group->Param_Setup());
    EXPECT_TRUE(gAdded.empty());
    EXPECT_EQ(&group->OwnParamDef(), &group->GetParamDef());
    EXPECT_EQ(&fDefs[1], &slider->GetParamDef());
}

} // namespace
