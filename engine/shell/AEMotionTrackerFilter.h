// The effect base of point motion trackers: the tracker parameters, the
// tracker set kept in the instance's live sequence data, the track and
// reset commands, tracking while rendering with its preview, and the
// tracked positions written into the key frame the effect renders from.
// Everything is idle unless the effect answers HasMotionTracker with true.
//
// The live sequence data holds the set's depth-free state only; each host
// call views it through a set of this build, bound to this call's effect
// and host, so a state handed between the engine builds is never reached
// through the other build's objects.
#pragma once

#include "FilterShell.h"
#include "render/tracker/MotionTrackerAE.h"
#include "render/tracker/MotionTrackerOwner.h"

ZKT_BEGIN_NAMESPACE

class AEMotionTrackerFilter;
class ParamDescription;

enum MTDialogMsg : UInt8 {
    kAskTrackFromCurrent = 1,
    kRewindToKeyFrame = 2,
    kAskResetTrackerData = 3,
    kFieldTrackingNotice = 4
};

// Tracker parameter IDs.
enum : UInt32 {
    kTrackingSourceLayerID = 0x400001,
    kTrackerCenter0Y = 0x400003,
    kTrackerCenter1Y = 0x400005,
    kTrackerOffset0X = 0x400006,
    kTrackerOffset0Y = 0x400007,
    kTrackerOffset1X = 0x400008,
    kTrackerOffset1Y = 0x400009,
    kMotionTrackerRowID = 0x400015,
    kTrackOnTheFlyID = 0x40082A,
    kTrackerGroup0Start = 0x400828,
    kTrackerGroup0End = 0x400829,
    kTrackerGroup1Start = 0x40082D,
    kTrackerGroup1End = 0x40082E,
    kTrackerApply0ID = 0x40082F,
    kTrackerApply1ID = 0x400830,
    kTrackerLegacyPopupID = 4062
};

// Widget commands of the tracker row.
enum : UInt16 { kTrackCommand = 37, kResetTrackerCommand = 38, kTrackerIdleCommand = 39 };

// What the trackers see of the effect during one host call.
class ShellTrackerOwner : public MotionTrackerOwner {
public:
    explicit ShellTrackerOwner(AEMotionTrackerFilter& filter) : fFilter(filter) {}
    float GetParamFloat(UInt32 paramID) override;
    float GetParamXAtTime(UInt32 xID, float seconds) override;
    float GetParamYAtTime(UInt32 yID, float seconds) override;
    TrackPair GetUserPositionAETime(SInt32 tracker, float seconds) override;
    SInt32 GetNumMotionTrackers() override;
    SInt32 GetFieldRenderPopupContent() override;
    TrackerClock GetTrackerClock() override;
    float GetHostFPS() override;
    bool IsFieldRenderingInTime() override;
    bool IsRunningAVX() override { return xIsRunningAVX; }
    bool IsRunningFCP() override { return xIsRunningFCP; }
    UInt32 GetAVXInstanceID() override;
    bool ProgressReport(SInt32 done, SInt32 total) override;
    void SetErrorStatus(SInt16 status) override;
    void DoTrackerDialog() override;
    SInt16 LoadTrackingLayer(const PixWorld& image, float frame) override;

private:
    AEMotionTrackerFilter& fFilter;
};

class AEMotionTrackerFilter : public FilterShell {
public:
    AEMotionTrackerFilter();
    ~AEMotionTrackerFilter() override;

    // Shell operations.
    SInt32 HandleCompWindowEvent(PF_EventExtra*) override { return 0; }
    SInt32 HandleAECustomInit(SInt32 index, AEParamInfo& row) override;
    bool RenderMotionTracker(PixWorld& source, PixWorld& destination, unsigned long*,
                             SInt16) override;
    bool HasSequenceData() override { return HasMotionTracker(); }
    void SequenceSetup() override;
    void SequenceSetdown() override;
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override;
    bool NeedsAVXOverlay() const override { return HasMotionTracker(); }

    // The tracker base's own operations.
    virtual SInt16 DoTrackerDialog() { return DoTrackerDialog(kRewindToKeyFrame); }
    virtual SInt16 DoTrackerDialog(MTDialogMsg message);
    virtual SInt16 GetNumMotionTrackers() { return 1; }
    // The X parameter ID of the point the tracker drives, 0 for none.
    virtual UInt32 GetMTApplyParam(UInt32) { return 0; }
    virtual const char* GetMTMenuStrings() { return "None"; }
    virtual void InitParameterMap(ParamDescription& description, UInt32 flags);
    virtual void ApplyMotionTrackers(KeyFrame& keyFrame);
    virtual void RestoreMTSequenceData(bool create);
    virtual void RestoreMTStaticData(bool) {}
    virtual void SetParamChanged() {}
    virtual SInt32 GetSourceLayerParam() { return -1; }
    virtual void StuffMTParamsInKeyFrame(KeyFrame& keyFrame, MTParamGroup& group);

    // This call's view of the tracker set; null when there is none.
    MotionTrackerAE* GetMotionTracker() const { return fMotionTracker; }
    // Replaces the view (the state stays where it is); the base owns it.
    void SetMotionTrackerAE(MotionTrackerAE* set);
    // Deletes the set and its state and clears the live sequence data.
    void ForgetMotionTracker();
    void AddApplyParamGroup(UInt32 tracker, MTParamGroup group);
    // (v, h) fractions of the layer.
    Vector2 GetTrackerKFPosition(SInt16 tracker);
    Vector2 GetUserOffset(SInt16 tracker);
    Vector2 GetUserPositionAETime(UInt32 tracker, float seconds);
    // A point parameter at a time in seconds, as fractions of the layer.
    Vector2 GetPointFractionAtTime(UInt32 xID, float seconds);
    UInt32 GetHostTotal() const;
    bool GetFieldRenderingInTime() const;
    bool IsSetValid() const { return fSetValid; }
    bool IsSetKept() const { return fSetKept; }
    bool GetTrackerAnswer() const { return fYes; }
    MotionTrackerOwner& TrackerOwner() { return fOwner; }

protected:
    // The frame count a set must hold to be kept; fields in time halve it.
    UInt32 ExpectedFrameCount(bool fields) const;
    // The current frame, halves away from zero.
    SInt32 CurrentFrame() const;
    float CurrentSeconds() const;

private:
    // A new state of this instance's trackers over the clip as the restore
    // check counts it.
    MotionTrackerAE* NewTrackerSet(MotionTrackerState*& state, bool fields);
    void DrawTrackerBox(const PixWorld& world, SInt32 tracker, UInt32 frame, EnginePixel inner,
                        EnginePixel outer);
    void DropView();
    bool HasTrackerControls(SInt16 tracker);
    // The box of one message and its answer.
    SInt16 AskTracker(MTDialogMsg message);

    bool fSetValid = false;
    bool fSetKept = false;
    bool fYes = false;
    MotionTrackerAE* fMotionTracker = nullptr;
    ShellTrackerOwner fOwner;
};

ZKT_END_NAMESPACE
