// The tracker set of one effect instance: its point trackers (one slot per
// declared tracker), the clip timing, the working images of a tracking run
// and the look-up of tracked positions at any frame. The trackers, records
// and timing are depth-free state (MotionTrackerState) that the instance
// keeps in its live sequence data; a set either owns that state or works
// over a state handed to it, rebinding its owner on every host call. The
// images and the owner are this build's.
#pragma once

#include "MotionTrackerOwner.h"
#include "PointTracker.h"
#include "TrackerState.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "params/ParamDescriptionOwner.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Stream;

class MotionTrackerAE : public ParamDescriptionOwner {
public:
    static constexpr int16_t kVersion = 2;
    static constexpr int32_t kEndOfData = -1;

    // One 60-frame tracker.
    MotionTrackerAE();
    // count trackers over the owner's clip.
    MotionTrackerAE(void* host, SInt16 count, MotionTrackerOwner* owner);
    // Works over live state kept elsewhere, which it does not own.
    MotionTrackerAE(MotionTrackerState& live, MotionTrackerOwner* owner);
    MotionTrackerAE(const MotionTrackerAE& other);
    MotionTrackerAE& operator=(const MotionTrackerAE& other);
    virtual ~MotionTrackerAE();

    virtual Stream& Read(Stream& s);
    virtual Stream& Write(Stream& s) const;
    virtual void ResetTransformer();
    Stream& WriteDummyMotionData(Stream& s) const;

    // The persistent state; ReleaseState hands an owned state to the caller
    // (null when the set works over live state), leaving the set empty.
    MotionTrackerState& State() { return *fState; }
    MotionTrackerState* ReleaseState();

    PointTracker* GetTracker(UInt32 i) const;
    bool IsTrackerOn(UInt32 i) const { return GetTracker(i) != nullptr; }
    SInt16 GetTrackerListSize() const { return SInt16(fState->trackers.size()); }
    MotionTrackData* GetDataBlock(UInt32 tracker, UInt32 frame) const;

    MotionTrackerOwner* GetAEOwner() const { return fOwner; }
    void SetAEOwner(MotionTrackerOwner* owner);
    UInt32 GetMTPart() const { return fState->mtPart; }
    void SetMTPart(UInt32 part) { fState->mtPart = part; }
    UInt32 GetMTTotal() const { return fState->mtTotal; }
    void SetMTTotal(UInt32 total) { fState->mtTotal = total; }
    float GetTrackerFPS() const { return fState->trackerFPS; }
    void SetTrackerFPS(float fps) { fState->trackerFPS = fps; }
    bool GetFieldRenderingInTime() const { return fState->fieldRenderingInTime; }
    void SetFieldRenderingInTime(bool b) { fState->fieldRenderingInTime = b; }
    UInt32 GetFirstFrame() const { return fState->firstFrame; }
    bool GetIsTracking() const { return fState->isTracking; }
    const PixWorld& GetTargetPixMap() const { return fTargetPixMap; }
    const PixWorld& GetSearchPixMap() const { return fSearchPixMap; }
    const PixWorld& GetPrevPixMap() const { return fPrevPixMap; }

    void AddApplyParamGroup(UInt32 tracker, MTParamGroup group);
    void ClearApplyParamList(UInt32 tracker);
    SInt16 GetTrackerIdFromXParam(UInt32 paramID) const;

    Vector2 GetTrackerPosition(UInt32 tracker) const;
    void SetTrackerPosition(UInt32 tracker, UInt32 frame, Vector2& position);
    Vector2 GetTrackerPositionAbsolute(UInt32 tracker) const;
    Vector2 GetTrackerPositionAbsolute(UInt32 tracker, UInt32 frame) const;
    Vector2 GetTrackerPositionAbsoluteNoInterp(UInt32 tracker, UInt32 frame) const;
    Vector2 GetTrackerPositionRelative(UInt32 tracker, UInt32 frame) const;
    bool UseKeyFrameData(UInt32, float) const { return false; }

    void Analyze(ShortRect area, SInt32 first, SInt32 last);
    void Analyze(const PixWorld& image);

    void SetDirty();
    bool GetDirty() const;
    void ClearData();
    void ClearTrackerDataAtFrame(UInt32 tracker, UInt32 frame);
    void DuplicateMTFrameData(MotionTrackerAE* other, UInt32 frame);

protected:
    PointTracker* CreateTracker(UInt32 i);
    void SetTrackerDirty(UInt32 tracker);
    void SetIsTracking(bool b) { fState->isTracking = b; }

private:
    // One view per slot over its tracker's state; remade when slots change.
    void SyncTrackers();
    void CopyTrackersFrom(const MotionTrackerAE& other);
    bool ReadMotionData(Stream& s);
    void WriteMotionData(Stream& s) const;
    // Record index and fraction of a frame for the look-ups.
    void MapFrame(UInt32 frame, bool relative, int64_t& n, float& fraction) const;
    const MotionTrackData* Record(UInt32 tracker, int64_t frame) const;

    std::unique_ptr<MotionTrackerState> fOwnState;
    MotionTrackerState* fState;
    std::vector<std::unique_ptr<PointTracker>> fTrackers;
    PixWorld fTargetPixMap;
    PixWorld fPrevPixMap;
    PixWorld fSearchPixMap;
    MotionTrackerOwner* fOwner = nullptr;
};

ZKT_END_NAMESPACE
