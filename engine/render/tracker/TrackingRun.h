// One tracking run: walks a range of frames and moves every tracker of a
// set from its previous position to this frame's, with keys where the user
// moved the tracker's point and re-anchoring on the previous frame when
// the match is poor.
#pragma once

#include "TrackerState.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class MotionTrackerAE;
class MotionTrackerOwner;
class PixWorld;

// Whether the prompt is still to come for a host instance (an unknown ID
// is), and marking it done. Instances on other threads share the map.
bool IsTrackerPromptPending(UInt32 instanceID);
void SetTrackerPromptDone(UInt32 instanceID);

class TrackingRun {
public:
    TrackingRun(PixWorld* search, PixWorld* target, PixWorld* previous, MotionTrackerAE* set);

    void MarkAllTrackers();
    // Frames first to last (-1: from 0, to the last frame). False when the
    // user cancelled, an image or record is missing or memory ran out.
    bool TrackMotion(SInt32 first, SInt32 last);

    SInt16 LoadSearchFrame(SInt32 n);
    SInt16 LoadTargetFrame(SInt32 n);
    SInt16 LoadPrevFrame(SInt32 n);
    TrackPair TargetHalfSize(SInt32 tracker) const;
    TrackPair SearchHalfSize(SInt32 tracker) const;
    bool PrepareFrameData(SInt32 tracker, SInt32 referenceFrame, SInt32 frame, bool force);

    // Seconds of frame n, and the frame of a time.
    float FrameTime(SInt32 n) const;
    SInt32 TimeFrame(float seconds) const;

private:
    SInt16 Load(PixWorld* image, SInt32 n);
    SInt32 LastFrame() const;
    MotionTrackData* Record(SInt32 tracker, SInt32 frame) const;

    PixWorld* fTarget;
    PixWorld* fSearch;
    PixWorld* fPrevious;
    MotionTrackerAE* fSet;
};

ZKT_END_NAMESPACE
