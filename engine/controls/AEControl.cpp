/*
 * Keeps one host parameter's definition and moves it between two states: checked in, where readers
 * get the shell's current definition, and checked out, where they get fDef for another time. The
 * three check-out calls share one path: CheckInFirst ends an earlier check-out, then CheckOutAt
 * makes the new one and sets fCheckedOut on success. That flag decides what GetParamDef returns
 * and whether CheckIn or the destructor has anything to give back. The static flag words are
 * copied at construction, so later changes to them do not reach existing controls.
 */
#include "AEControl.h"

#include "files/UTranslate.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

SInt32 AEControl::sStaticFlags = PF_ParamFlag_START_COLLAPSED;
SInt32 AEControl::sStaticUIFlags = 0;
UInt16 AEControl::sDefaultPrecision = 1;
UInt32 AEControl::sHostID = 0;

AEControl::AEControl(SInt32 index, const char* name, SInt32 paramID1, SInt32 paramID2,
                     AEControl* master, AECheckboxControl* lock)
    : fParamIndex(index), fParamID1(paramID1), fParamID2(paramID2), fMaster(master), fLock(lock) {
    // Zeroed first because the flags and the name below fill only part of the definition.
    std::memset(&fDef, 0, sizeof fDef);
    fDef.flags = sStaticFlags;
    // A slave needs both a master and a lock; one without the other leaves SUPERVISE off.
    if (master && lock)
        fDef.flags |= PF_ParamFlag_SUPERVISE;
    SetName(fDef, name);
}

AEControl::AEControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID1,
                     SInt32 paramID2, AEControl* master, AECheckboxControl* lock)
    : AEControl(index, name, paramID1, paramID2, master, lock) {
    fDest = dest;
    // Only this constructor applies the shared UI flags; the other leaves them zero.
    fDef.ui_flags = sStaticUIFlags;
}

AEControl::~AEControl() {
    // The Avid host takes no check-ins.
    if (fCheckedOut && !xIsRunningAVX && fShell && fShell->GetInData())
        fShell->CheckinParam(&fDef);
    fCheckedOut = false;
}

void AEControl::SetName(PF_ParamDef& def, const char* name) {
    constexpr size_t kMax = sizeof def.name - 1;
    size_t length = name ? std::strlen(name) : 0;
    if (length > kMax) {
        // If bytes 30 and 31 of a long name form one character, name[31] is a continuation byte
        // and the length drops from 31 to 30.
        length = kMax;
        // Back off to the start of a sequence when the cut falls inside one.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memset(def.name, 0, sizeof def.name);
    if (length) {
        std::memcpy(def.name, name, length);
        UTranslate::TranslateCString(def.name, static_cast<SInt32>(sizeof def.name));
    }
}

void AEControl::SetDefaultParamFlags(SInt32 flags) {
    sStaticFlags = flags;
    // The collapsed bit survives only in the AE host, so the host ID must be set before this call;
    // setting it later does not bring back a bit dropped here.
    if (!AppIsAE())
        sStaticFlags &= ~PF_ParamFlag_START_COLLAPSED;
}

void AEControl::CollapseControls(bool on) {
    if (on)
        sStaticFlags |= PF_ParamFlag_START_COLLAPSED;
    else
        sStaticFlags &= ~PF_ParamFlag_START_COLLAPSED;
    if (!AppIsAE())
        sStaticFlags &= ~PF_ParamFlag_START_COLLAPSED;
}

void AEControl::ParameterUserRange(SInt32& min, SInt32& max, SInt32& def, SInt32 paramID) {
    ParamDescriptionOwner owner;
    const auto id = static_cast<uint32_t>(paramID);
    // Truncated toward zero; a range beyond a long saturates.
    auto toLong = [](float v) {
        if (std::isnan(v))
            return SInt32(0);
        // Clamped as double, since 2147483647 has no exact float value and would round up to a
        // number outside SInt32.
        return static_cast<SInt32>(
            std::trunc(std::fmax(-2147483648.0, std::fmin(2147483647.0, static_cast<double>(v)))));
    };
    min = toLong(owner.GetMinFloat(id));
    max = toLong(owner.GetMaxFloat(id));
    def = toLong(owner.GetDefFloat(id));
}

SInt32 AEControl::HandleEvent(PF_EventExtra* event) {
    if (event)
        event->evt_out_flags = 0;
    return 0;
}

bool AEControl::IsValidControl() const {
    // For such a control the host alone decides; neither the shell nor the parameter type is
    // looked at.
    if (fMakersHostOnly)
        return xIsRunningVKF;
    return fShell && fShell->GetInData() && fShell->IsValidParamType(fDef.param_type);
}

SInt32 AEControl::AddParam() {
    if (!fShell)
        return 0;
    return fShell->AddParam(this, fDef);
}

const PF_ParamDef& AEControl::GetParamDef() const {
    // A checked-out control must answer from fDef, which belongs to the requested time. fDef also
    // stands in when there is no shell to ask or the control is not valid in this host.
    if (fCheckedOut || !fShell || !IsValidControl())
        return fDef;
    return fShell->GetParamDef(fParamIndex);
}

void AEControl::MarkAsChanged(SInt32 index) {
    if (fShell)
        fShell->MarkAsChanged(index);
}

bool AEControl::RunningAVX() {
    return xIsRunningAVX;
}

void AEControl::SampleTimes(float seconds, SInt32& t0, SInt32& t1, SInt32& remainder) const {
    t0 = t1 = remainder = 0;
    if (fShell && fShell->GetInData())
        fShell->GetTimesForInterpolation(seconds, t0, t1, remainder);
}

PF_Err AEControl::CheckInFirst() {
    PF_Err error = 0;
    if (fCheckedOut) {
        if (!xIsRunningAVX && fShell)
            error = fShell->CheckinParam(&fDef);
        // Cleared even when the check-in failed, so the same check-out is not given back twice.
        fCheckedOut = false;
    }
    return error;
}

SInt32 AEControl::CheckOutAt(SInt32 time, PF_Err checkinError) {
    if (checkinError != 0)
        return checkinError;
    if (!fShell || !fShell->GetInData())
        return kNoHostIndex;
    const PF_Err result = fShell->CheckoutParam(fParamIndex, &fDef, time);
    if (result == 0)
        fCheckedOut = true;
    return result;
}

SInt32 AEControl::CheckOut(SInt32 frame) {
    if (fParamIndex == -1)
        return kNoHostIndex;
    const PF_Err error = CheckInFirst();
    const SInt32 step = fShell && fShell->GetInData() ? fShell->GetTimeStep() : 1;
    // Multiplied as unsigned because signed overflow is undefined. Frame 10 with a step of 1001
    // asks for time 10010.
    return CheckOutAt(static_cast<SInt32>(static_cast<UInt32>(frame) * static_cast<UInt32>(step)),
                      error);
}

SInt32 AEControl::CheckOutAtTimeStep(SInt32 time, bool) {
    if (fParamIndex == -1)
        return kNoHostIndex;
    const PF_Err error = CheckInFirst();
    // The current time needs no check-out: fCheckedOut is false by now, so GetParamDef turns to
    // the shell's current definition.
    if (fShell && fShell->GetInData() && time == fShell->GetInData()->current_time)
        return 0;
    return CheckOutAt(time, error);
}

SInt32 AEControl::CheckOutAbsoluteTime(float seconds) {
    if (fParamIndex == -1)
        return kNoHostIndex;
    const PF_Err error = CheckInFirst();
    const double scale = fShell && fShell->GetInData() ? fShell->GetInData()->time_scale : 0;
    // 1.5 seconds at a time scale of 30 gives 45.
    const double rounded = std::round(static_cast<double>(seconds) * scale);
    const float narrowed = static_cast<float>(rounded);
    // Times outside the host's range are clamped rather than overflowed.
    const float limited = std::fmax(-2147483520.0f, std::fmin(2147483520.0f, narrowed));
    return CheckOutAt(std::isnan(limited) ? 0 : static_cast<SInt32>(limited), error);
}

SInt32 AEControl::CheckIn() {
    if (fParamIndex == -1)
        return kNoHostIndex;
    if (!fCheckedOut)
        return 0;
    // Cleared before the call, so the destructor does not check in again whatever the shell
    // returns.
    fCheckedOut = false;
    if (xIsRunningAVX || !fShell)
        return 0;
    return fShell->CheckinParam(&fDef);
}

ZKT_END_NAMESPACE
