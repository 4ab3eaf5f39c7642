// What the trackers need of the effect that owns them: its parameters, the
// tracking source layer at any frame, the host's timing, progress and the
// prompt. The motion-tracker effect base answers these for its shell; the
// trackers stay below the shell layer and see only this.
#pragma once

#include "TrackerState.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// The timing of the current host call, from the effect's input record.
struct TrackerClock {
    float currentTime = 0.0f;
    float totalTime = 0.0f;
    SInt32 timeStep = 1; // never 0
    SInt32 localTimeStep = 1;
    SInt32 timeScale = 1; // units per second
};

// Parameter IDs the trackers read.
constexpr UInt32 kTrackerCenter0X = 0x400002;
constexpr UInt32 kTrackerCenter1X = 0x400004;
constexpr UInt32 kTargetWidth0 = 0x40000A;
constexpr UInt32 kTargetWidth1 = 0x40000B;
constexpr UInt32 kTrackerPrecision = 0x400806;

class MotionTrackerOwner {
public:
    virtual ~MotionTrackerOwner() = default;

    virtual float GetParamFloat(UInt32 paramID) = 0;
    // A point parameter's coordinates at a time in seconds, as fractions of
    // the frame.
    virtual float GetParamXAtTime(UInt32 xID, float seconds) = 0;
    virtual float GetParamYAtTime(UInt32 yID, float seconds) = 0;
    // The tracker's keyframed centre at a time, (v, h) in layer fractions.
    virtual TrackPair GetUserPositionAETime(SInt32 tracker, float seconds) = 0;
    virtual SInt32 GetNumMotionTrackers() = 0;
    virtual SInt32 GetFieldRenderPopupContent() = 0;
    virtual TrackerClock GetTrackerClock() = 0;
    // The host's frame rate and whether it renders fields in time.
    virtual float GetHostFPS() = 0;
    virtual bool IsFieldRenderingInTime() = 0;
    virtual bool IsRunningAVX() = 0;
    virtual bool IsRunningFCP() = 0;
    virtual UInt32 GetAVXInstanceID() = 0;
    // True when the user cancelled.
    virtual bool ProgressReport(SInt32 done, SInt32 total) = 0;
    virtual void SetErrorStatus(SInt16 status) = 0;
    virtual void DoTrackerDialog() = 0;
    // The tracking source layer (or the effect's input) at a time in the
    // host's frames, copied into image at image's size: 0, or 4 when the
    // layer has no pixels.
    virtual SInt16 LoadTrackingLayer(const PixWorld& image, float frame) = 0;
};

ZKT_END_NAMESPACE
