// The base of every effect parameter control: one host parameter, its
// definition as declared at PARAMS_SETUP, its host index and the reading of
// its value now or, through a check-out, at another time.
#pragma once

#include "ZktConfig.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class AECheckboxControl;
class FilterShell;
class KeyFrame;

using VKFKeyframeDest = UInt8;

// The master, slave, lock and shell pointers are kept but not owned; the destructor deletes none
// of them. The shell is null until SetFilterContext, and it must outlive a checked-out control,
// because the destructor may still call it. Without a shell AddParam returns 0 and nothing can be
// checked out.
class AEControl {
public:
    // Returned by the check-out and check-in calls when the host index is -1, and by a check-out
    // that finds no shell or no host records.
    static constexpr SInt32 kNoHostIndex = kEffectErrInvalidIndex;

    AEControl(SInt32 index, const char* name, SInt32 paramID1, SInt32 paramID2, AEControl* master,
              AECheckboxControl* lock);
    AEControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID1,
              SInt32 paramID2, AEControl* master, AECheckboxControl* lock);
    AEControl(const AEControl&) = default;
    AEControl& operator=(const AEControl&) = default;
    virtual ~AEControl();

    virtual void SetKeyFrameParam(KeyFrame* keyFrame) = 0;
    virtual void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) = 0;
    virtual SInt32 Param_Setup() = 0;
    virtual void InitializeSelf() {}
    virtual void ParameterUserRange(SInt32& min, SInt32& max, SInt32& def, SInt32 paramID);
    // The base readers return zero or false, so a control overrides those that fit its parameter
    // type.
    virtual SInt32 GetFixedValue() const { return 0; }
    virtual float GetFloatValue() const { return 0.0f; }
    virtual bool GetBooleanValue() const { return false; }
    virtual SInt32 GetLongValue() const { return 0; }
    virtual void SetGlobalValue() {}
    virtual SInt32 HandleEvent(PF_EventExtra* event);
    virtual bool CustomUI_Setup(PF_CustomUIInfo*) { return false; }
    virtual bool IsValidControl() const;
    virtual float GetValueAtTime(float) { return 0.0f; }

    // Copies the name into the definition, at most 31 bytes and never
    // ending inside a UTF-8 sequence.
    static void SetName(PF_ParamDef& def, const char* name);
    SInt32 AddParam();
    // The reference can be to fDef itself, which a later check-out may change, so copy any value
    // that must outlast one.
    const PF_ParamDef& GetParamDef() const;
    PF_ParamDef& OwnParamDef() { return fDef; }
    void MarkAsChanged(SInt32 index);

    // The three differ in their unit: a frame number times the host's time step, host time as it
    // is, and seconds times the host's time scale. A 0 from CheckOutAtTimeStep does not prove a
    // check-out, since the current time is read without one; ask IsCheckedOut.
    SInt32 CheckOut(SInt32 frame);
    SInt32 CheckOutAtTimeStep(SInt32 time, bool);
    SInt32 CheckOutAbsoluteTime(float seconds);
    // Returns 0 when nothing is checked out, so a second call in a row has no effect.
    SInt32 CheckIn();
    bool IsCheckedOut() const { return fCheckedOut; }

    SInt32 GetParamIndex() const { return fParamIndex; }
    void SetParamIndex(SInt32 index) { fParamIndex = index; }
    VKFKeyframeDest GetDestKeyframeType() const { return fDest; }
    SInt32 GetParamID_1() const { return fParamID1; }
    SInt32 GetParamID_2() const { return fParamID2; }
    SInt32 GetControlID() const { return fDef.uu.id; }
    void SetControlID(SInt32 id) { fDef.uu.id = id; }
    SInt32 GetParamType() const { return fDef.param_type; }
    AEControl* GetMasterControl() const { return fMaster; }
    AECheckboxControl* GetLockControl() const { return fLock; }
    AEControl* Get2ndSlaveControl() const { return fSlave2; }
    AEControl* Get3rdSlaveControl() const { return fSlave3; }
    void Set2ndSlaveControl(AEControl* c) { fSlave2 = c; }
    void Set3rdSlaveControl(AEControl* c) { fSlave3 = c; }
    bool IsSlaveControl() const { return fMaster && fLock; }
    FilterShell* GetFilterContext() const { return fShell; }
    void SetFilterContext(FilterShell* shell) { fShell = shell; }
    void SetMakersHostOnly(bool only) { fMakersHostOnly = only; }

    // These change this control's flags and return the whole new word. They touch fDef alone, so
    // set them before AddParam hands the definition to the shell.
    SInt32 CannotTimeVary(bool on) { return SetFlag(PF_ParamFlag_CANNOT_TIME_VARY, on); }
    SInt32 CannotInterp(bool on) { return SetFlag(PF_ParamFlag_CANNOT_INTERP, on); }
    SInt32 Separate(bool on) { return SetFlag(PF_ParamFlag_SEPARATE, on); }
    SInt32 StartCollapsed(bool on) { return SetFlag(PF_ParamFlag_START_COLLAPSED, on); }
    SInt32 AddParamFlag(SInt32 bits) { return fDef.flags |= bits; }
    SInt32 ClearParamFlag(SInt32 bits) { return fDef.flags &= ~bits; }
    // Replaces the whole word, including the SUPERVISE bit the constructor sets for a slave.
    SInt32 SetParamFlags(SInt32 flags) { return fDef.flags = flags; }
    SInt32 GetParamFlags() const { return fDef.flags; }

    // Class-wide settings, shared by every control of the engine library.
    static void SetDefaultParamFlags(SInt32 flags);
    static SInt32 GetDefaultParamFlags() { return sStaticFlags; }
    // Stores the word as it is, whatever the host.
    static void ReplaceDefaultParamFlags(SInt32 flags) { sStaticFlags = flags; }
    static void CollapseControls(bool on);
    static void AddDefaultUIFlags(SInt32 flags) { sStaticUIFlags |= flags; }
    static void ClearDefaultUIFlags(SInt32 flags) { sStaticUIFlags &= ~flags; }
    static SInt32 GetDefaultUIFlags() { return sStaticUIFlags; }
    static void SetDefaultPrecision(UInt16 p) { sDefaultPrecision = p; }
    static UInt16 GetDefaultPrecision() { return sDefaultPrecision; }
    static void SetHostID(UInt32 id) { sHostID = id; }
    static UInt32 GetAppID() { return sHostID; }
    // False while the host ID is still its initial 0, so SetDefaultParamFlags and CollapseControls
    // then drop the collapsed bit.
    static bool AppIsAE() { return sHostID == ZKT_FOURCC('F', 'X', 'T', 'C'); }

protected:
    // Samples a value at a time in seconds with the current-value reader:
    // a check-out at the time, or in the AVX host a linear mix of the two
    // frames around it.
    template <class Read> float SampleAtTime(float seconds, Read read);
    // Holds the declared definition until a check-out passes it to the shell for another time.
    PF_ParamDef fDef;

private:
    SInt32 SetFlag(SInt32 bit, bool on) { return on ? AddParamFlag(bit) : ClearParamFlag(bit); }
    SInt32 CheckOutAt(SInt32 time, PF_Err checkinError);
    PF_Err CheckInFirst();
    static bool RunningAVX();
    void SampleTimes(float seconds, SInt32& t0, SInt32& t1, SInt32& remainder) const;

    // At -1 there is no host index, and the check-out and check-in calls refuse to run.
    SInt32 fParamIndex;
    VKFKeyframeDest fDest = 0;
    SInt32 fParamID1;
    SInt32 fParamID2;
    AEControl* fMaster;
    AEControl* fSlave2 = nullptr;
    AEControl* fSlave3 = nullptr;
    AECheckboxControl* fLock;
    FilterShell* fShell = nullptr;
    bool fMakersHostOnly = false;
    // True from a successful check-out until the next check-in, whatever that check-in returns.
    bool fCheckedOut = false;

    static SInt32 sStaticFlags;
    static SInt32 sStaticUIFlags;
    static UInt16 sDefaultPrecision;
    static UInt32 sHostID;
};

// The reader takes no arguments and runs while the parameter is checked out, so it has to get its
// value through GetParamDef or fDef.
template <class Read> float AEControl::SampleAtTime(float seconds, Read read) {
    if (!RunningAVX()) {
        CheckOutAbsoluteTime(seconds);
        // Read before CheckIn, since afterwards GetParamDef no longer answers for the sampled
        // time.
        const float v = read();
        CheckIn();
        return v;
    }
    SInt32 t0 = 0, t1 = 0, remainder = 0;
    SampleTimes(seconds, t0, t1, remainder);
    // The first frame is checked in before the second is asked for, because fDef can hold only one
    // at a time.
    CheckOutAtTimeStep(t0, false);
    const float first = read();
    CheckIn();
    // The time falls on a frame, or both frames are the same. One sample is enough, and the
    // division below cannot be by zero.
    if (remainder == 0 || t1 == t0)
        return first;
    CheckOutAtTimeStep(t1, false);
    const float second = read();
    CheckIn();
    // With values 10 and 20, a remainder of 1 and frames 4 units apart, the result is 12.5.
    return first + (second - first) * static_cast<float>(remainder) / static_cast<float>(t1 - t0);
}

ZKT_END_NAMESPACE
