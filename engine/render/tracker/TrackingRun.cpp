/*
 * Runs the trackers of a set over a range of frames and writes each result into the per-frame
 * records. For each frame the search image is loaded once; then each tracker either restarts at
 * the user's point or is matched against a reference frame, and its displacement is added to the
 * previous frame's motion and position. The records carry position, last displacement and
 * reference time from one frame to the next, so frames must be handled in ascending order.
 * Positions are kept as fractions of the layer and turned into pixels only for matching, while
 * references are kept as times and turned back into frame numbers when needed.
 */
#include "TrackingRun.h"

#include "MotionTrackData.h"
#include "MotionTrackerAE.h"
#include "PointTracker.h"

#include "foundation/FloatToInt.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Whether the prompt is still to come, by host instance. Two instances may
// track on two threads.
std::mutex gPromptLock;
std::map<UInt32, UInt8> gTrackerPromptMap;

// Re-anchoring on the previous frame is tried from this error on and kept
// when it lowers the error by more than the margin.
constexpr float kReanchorError = 0.07f;
// An error falling from 0.12 to 0.07 is a gain of 0.05 and is kept; a fall to 0.09 is not enough.
constexpr float kReanchorGain = 0.04f;
// The error measure: root of the mean squared luma difference over 256.
constexpr float kErrorScale = 256.0f;

constexpr SInt16 kMissingRecordStatus = 512;

// An exact comparison works because the marker is stored as it is, not computed.
bool IsUnsetTime(float t) {
    return t == kTrackUnsetTime;
}

// Clamped before narrowing, so that 40000 becomes 32767 instead of wrapping to a negative
// coordinate.
SInt16 ToShort(float v) {
    return SInt16(std::clamp<SInt32>(TruncToSInt32(v), INT16_MIN, INT16_MAX));
}

ShortPoint ToPixels(TrackPair p, float rows, float cols) {
    // A centre keyed at the point range's edge lies past a short's reach.
    return ShortPoint(ToShort(p.v * rows), ToShort(p.h * cols));
}

// A region rect around a centre in layer fractions: (top-left, bottom-right).
void Around(TrackPair centre, TrackPair half, TrackPair& topLeft, TrackPair& bottomRight) {
    topLeft = {centre.v - half.v, centre.h - half.h};
    bottomRight = {centre.v + half.v, centre.h + half.h};
}

// Gives null when the map can't be had; TrackMotion then ends the run.
std::unique_ptr<Float32Map> TrackingLumaMap(const PixWorld& image) {
    std::unique_ptr<Float32Map> map(
        new (std::nothrow) Float32Map(image.Height(), image.Width(), 0, 0, false, false));
    if (!map || !map->Valid())
        return nullptr;
    ExtractTrackingLuma(*map, image);
    return map;
}

} // namespace

bool IsTrackerPromptPending(UInt32 instanceID) {
    std::lock_guard<std::mutex> hold(gPromptLock);
    auto it = gTrackerPromptMap.find(instanceID);
    // An instance without an entry has not been asked yet, so it counts as pending.
    return it == gTrackerPromptMap.end() || it->second != 0;
}

void SetTrackerPromptDone(UInt32 instanceID) {
    std::lock_guard<std::mutex> hold(gPromptLock);
    gTrackerPromptMap[instanceID] = 0;
}

TrackingRun::TrackingRun(PixWorld* search, PixWorld* target, PixWorld* previous,
                         MotionTrackerAE* set)
    : fTarget(target), fSearch(search), fPrevious(previous), fSet(set) {
    // Relies on fSet being set by the initializer list above; a null set is passed over.
    MarkAllTrackers();
}

void TrackingRun::MarkAllTrackers() {
    if (!fSet)
        return;
    for (SInt16 i = 0; i < fSet->GetTrackerListSize(); ++i) {
        PointTracker* tracker = fSet->GetTracker(UInt32(i));
        if (!tracker)
            continue;
        for (SInt32 f = 0; f <= LastFrame(); ++f) {
            MotionTrackData* d = tracker->GetRecord(f);
            // Records are contiguous from frame 0, so the first missing one ends this tracker's
            // list.
            if (!d)
                break;
            d->inRange = true;
        }
    }
}

// The total itself is a valid frame: a total of 100 means frames 0 to 100, matching the extra
// record that SetFrameCount adds. The cap keeps the conversion to SInt32 from turning negative.
SInt32 TrackingRun::LastFrame() const {
    return SInt32(std::min<UInt32>(fSet->GetMTTotal(), 0x7FFFFFFF));
}

MotionTrackData* TrackingRun::Record(SInt32 tracker, SInt32 frame) const {
    // Checked before the conversion to unsigned, which would turn -1 into a huge frame number.
    if (frame < 0)
        return nullptr;
    return fSet->GetDataBlock(UInt32(tracker), UInt32(frame));
}

float TrackingRun::FrameTime(SInt32 n) const {
    MotionTrackerOwner* owner = fSet->GetAEOwner();
    if (!owner)
        return 0.0f;
    const TrackerClock clock = owner->GetTrackerClock();
    const float s =
        (owner->IsFieldRenderingInTime() || fSet->GetFieldRenderingInTime()) ? 2.0f : 1.0f;
    // With a step of 1001 and a scale of 30000, frame 30 lies at 1.001 seconds, or at 2.002 when
    // fields are rendered in time. TimeFrame must use the same factor to get back to the same
    // frame.
    return float(clock.timeStep) * float(n) * s / float(std::max<SInt32>(clock.timeScale, 1));
}

SInt32 TrackingRun::TimeFrame(float seconds) const {
    MotionTrackerOwner* owner = fSet->GetAEOwner();
    // Written as a negated test so that NaN gives frame 0 as well, as do the unset time and other
    // negative times.
    if (!owner || !(seconds > 0.0f))
        return 0;
    const TrackerClock clock = owner->GetTrackerClock();
    const float s =
        (owner->IsFieldRenderingInTime() || fSet->GetFieldRenderingInTime()) ? 2.0f : 1.0f;
    const float frame =
        seconds * float(clock.timeScale) * (1.0f / s) / float(std::max<SInt32>(clock.timeStep, 1));
    // Adding a half rounds to the nearest frame, which absorbs the float error of FrameTime. The
    // limit is the largest float below 2^31, so the conversion stays in range.
    return SInt32(std::min(frame + 0.5f, 2147483520.0f));
}

SInt16 TrackingRun::Load(PixWorld* image, SInt32 n) {
    MotionTrackerOwner* owner = fSet->GetAEOwner();
    if (!owner || !image)
        return 4;
    // Under AVX the layer is asked for at twice the frame number, so frame 5 is loaded at 10.
    const float at = owner->IsRunningAVX() ? 2.0f * float(n) : float(n);
    return owner->LoadTrackingLayer(*image, at);
}

SInt16 TrackingRun::LoadSearchFrame(SInt32 n) {
    return Load(fSearch, n);
}
SInt16 TrackingRun::LoadTargetFrame(SInt32 n) {
    return Load(fTarget, n);
}
SInt16 TrackingRun::LoadPrevFrame(SInt32 n) {
    return Load(fPrevious, n);
}

TrackPair TrackingRun::TargetHalfSize(SInt32 tracker) const {
    MotionTrackerOwner* owner = fSet->GetAEOwner();
    if (!owner || tracker < 0 || tracker > 1)
        return {0.0f, 0.0f};
    // The parameter plus one is a width in percent, and 0.005 takes half of it as a fraction: 19
    // gives 0.1, a target spanning 20% of the layer each way.
    const float half =
        (owner->GetParamFloat(tracker == 0 ? kTargetWidth0 : kTargetWidth1) + 1.0f) * 0.005f;
    return {half, half};
}

TrackPair TrackingRun::SearchHalfSize(SInt32 tracker) const {
    const TrackPair ts = TargetHalfSize(tracker);
    TrackPair sh{4.0f * ts.v, 4.0f * ts.h};
    if (fSearch && fSearch->Width() > 0) {
        // The search reaches four target half-sizes from the centre but at most 64 pixels beyond
        // the target's edge across. At width 1920 and a half-size of 0.1 this gives min(0.4, 0.1 +
        // 0.033) = 0.133. The vertical margin uses the same fraction, which on 1080 rows is 36
        // pixels.
        const float l = 64.0f / float(fSearch->Width());
        sh.h = std::min(4.0f * ts.h, ts.h + l);
        sh.v = std::min(sh.h, ts.v + l);
    }
    return sh;
}

// Returns true when cur is a key, a frame that starts from the user's point instead of from a
// match. TrackMotion then skips matching and makes the frame its own reference.
bool TrackingRun::PrepareFrameData(SInt32 t, SInt32 ref, SInt32 cur, bool force) {
    MotionTrackData* p = Record(t, cur);
    MotionTrackData* r = Record(t, ref);
    // Frame 0 has no predecessor and stands in for its own.
    MotionTrackData* s = cur == 0 ? p : Record(t, cur - 1);
    MotionTrackerOwner* owner = fSet->GetAEOwner();
    if (!p || !r || !s) {
        if (owner)
            owner->SetErrorStatus(kMissingRecordStatus);
        return false;
    }
    const TrackPair ts = TargetHalfSize(t), sh = SearchHalfSize(t);
    TrackPair uCur{0.0f, 0.0f}, uRef{0.0f, 0.0f};
    if (owner) {
        uCur = owner->GetUserPositionAETime(t, FrameTime(cur));
        uRef = owner->GetUserPositionAETime(t, FrameTime(ref));
    }
    // A reference that was never set up is started at the user's point for its time, so that
    // matching has a position to take the target from.
    if (IsUnsetPair(r->userPosition) || IsUnsetTime(r->referenceTime)) {
        Around(uRef, sh, r->searchTopLeft, r->searchBottomRight);
        Around(uRef, ts, r->targetTopLeft, r->targetBottomRight);
        r->userPosition = r->position = uRef;
        r->motion = r->delta = {0.0f, 0.0f};
        r->frameTime = r->referenceTime = FrameTime(ref);
        r->tracked = true;
    }
    // At frame 0 s is this same record, so this must come before the test of s below.
    p->userPosition = uCur;
    // Fills in the frame before, so that the comparison below has a point to compare with. The
    // forced call doesn't go back any further, which limits this to one extra level.
    if (IsUnsetPair(s->userPosition) && !force)
        PrepareFrameData(t, ref, cur - 1, true);
    // Any difference between the user's points of the two frames counts as a new key. The last
    // frame is left out.
    const bool moved =
        cur != LastFrame() && (s->userPosition.v != uCur.v || s->userPosition.h != uCur.h);
    const bool key = moved || force || cur == 0;
    // With noKey set, the record keeps its position, yet the function still returns true and the
    // caller does no match.
    if (key && !p->noKey) {
        Around(uCur, sh, p->searchTopLeft, p->searchBottomRight);
        Around(uCur, ts, p->targetTopLeft, p->targetBottomRight);
        p->position = uCur;
        p->motion = p->delta = {0.0f, 0.0f};
        p->tracked = true;
        p->referenceTime = p->frameTime = FrameTime(cur);
        p->unprocessed = true;
        if (cur == LastFrame())
            p->tracked = false;
    } else {
        // A position from an earlier pass is kept; the user's point serves only where there is
        // none.
        if (IsUnsetPair(p->position))
            p->position = uCur;
        Around(p->position, sh, p->searchTopLeft, p->searchBottomRight);
        Around(p->position, ts, p->targetTopLeft, p->targetBottomRight);
    }
    return key;
}

// False means cancelled or failed, and the records written up to then stay as they are. A limit
// outside the clip is replaced by the clip's own end, so with 100 frames a first of 200 becomes 0.
bool TrackingRun::TrackMotion(SInt32 first, SInt32 last) {
    try {
        MotionTrackerOwner* owner = fSet ? fSet->GetAEOwner() : nullptr;
        if (!owner)
            return false;
        const SInt32 lastFrame = LastFrame();
        if (first < 0 || first > lastFrame)
            first = 0;
        if (last < 0 || last > lastFrame)
            last = lastFrame;
        for (SInt32 f = first; f <= last; ++f) {
            if (owner->ProgressReport(f, last))
                return false;
            const float tF = FrameTime(f);
            // Frames 0 and 1 both use frame 0 as their predecessor.
            const SInt32 prev = f <= 1 ? 0 : f - 1;
            if (!fSearch || !fTarget || fSearch->Width() <= 0 || fSearch->Height() <= 0 ||
                fTarget->Width() <= 0 || fTarget->Height() <= 0)
                return false;
            LoadSearchFrame(f);
            const SInt32 count = owner->GetNumMotionTrackers();
            for (SInt32 t = 0; t < count; ++t) {
                PointTracker* tracker = fSet->GetTracker(UInt32(t));
                MotionTrackData* d = Record(t, f);
                MotionTrackData* dp = Record(t, prev);
                if (!tracker || !d || !dp)
                    return false;
                const UInt32 id = owner->GetAVXInstanceID();
                // The previous frame has no times when the run starts where nothing was tracked
                // before. The dialog comes once per instance; this tracker's frame is then only
                // seeded as a key, and the run ends if it was the last tracker.
                if (f != 0 && IsTrackerPromptPending(id) &&
                    (IsUnsetTime(dp->referenceTime) || IsUnsetTime(dp->frameTime))) {
                    owner->DoTrackerDialog();
                    SetTrackerPromptDone(id);
                    PrepareFrameData(t, f - 1, f, true);
                    if (t == count - 1)
                        return true;
                    continue;
                }
                // Without an earlier reference time, the reference falls back to time 0 and thus
                // frame 0.
                float rt = dp->referenceTime;
                if (f == 0 || IsUnsetTime(rt))
                    rt = 0.0f;
                const bool key = PrepareFrameData(t, TimeFrame(rt), f, false);

                // These defaults hold for a key: it is its own reference, and later frames inherit
                // its time through their predecessor's record.
                MotionTrackData* refRecord = d;
                SInt32 refFrame = f;
                float refTime = tF;
                if (!key) {
                    refTime = dp->referenceTime;
                    refFrame = TimeFrame(refTime);
                    refRecord = Record(t, refFrame);
                    if (!refRecord)
                        return false;
                }
                if (LoadTargetFrame(refFrame) != 0)
                    return false;
                std::unique_ptr<Float32Map> refMap = TrackingLumaMap(*fTarget);
                std::unique_ptr<Float32Map> curMap = TrackingLumaMap(*fSearch);
                if (!refMap || !curMap)
                    return false;

                if (!key) {
                    // The reference map's size scales the regions of both images, so the search
                    // and target images must have the same dimensions.
                    const float rows = float(refMap->Height()), cols = float(refMap->Width());
                    const TrackPair ts = TargetHalfSize(t), sh = SearchHalfSize(t);
                    const TrackPair ref = refRecord->position, pos = dp->position, dd = dp->delta;
                    // The search window is moved on by the last displacement, on the guess that
                    // the motion continues. A position of 0.5, a half-size of 0.13 and a delta of
                    // 0.02 give 0.39 to 0.65.
                    const TrackPair sTL{pos.v - sh.v + dd.v, pos.h - sh.h + dd.h};
                    const TrackPair sBR{pos.v + sh.v + dd.v, pos.h + sh.h + dd.h};
                    TrackPair tTL, tBR;
                    Around(ref, ts, tTL, tBR);
                    tracker->SetRegions(ToPixels(sTL, rows, cols), ToPixels(sBR, rows, cols),
                                        ToPixels(tTL, rows, cols), ToPixels(tBR, rows, cols),
                                        pos.v * rows, pos.h * cols, ref.v * rows, ref.h * cols);
                    if (!tracker->MatchTrackerRegion(curMap.get(), f, refMap.get(), refFrame, false,
                                                     false))
                        return false;
                    tracker->TrackStep();
                    // Works from the previous record and not from d, so a second call replaces the
                    // first result instead of adding to it.
                    const auto apply = [&](TrackPair moved) {
                        d->delta = {moved.v / rows, moved.h / cols};
                        d->motion = {dp->motion.v + d->delta.v, dp->motion.h + d->delta.h};
                        d->position = {dp->position.v + d->delta.v, dp->position.h + d->delta.h};
                    };
                    apply(tracker->LastDisplacement());
                    // A score of 400 gives 20 / 256 = 0.078, just enough to try the previous frame
                    // below.
                    const float err = std::sqrt(tracker->GetBestScore()) / kErrorScale;

                    if (prev > 0 && err >= kReanchorError) {
                        LoadPrevFrame(prev);
                        std::unique_ptr<Float32Map> prevMap = TrackingLumaMap(*fPrevious);
                        if (!prevMap)
                            return false;
                        // The target now comes from where the tracker stood in the previous frame,
                        // while the search window stays the same.
                        Around(pos, ts, tTL, tBR);
                        tracker->SetRegions(ToPixels(sTL, rows, cols), ToPixels(sBR, rows, cols),
                                            ToPixels(tTL, rows, cols), ToPixels(tBR, rows, cols),
                                            0.0f, 0.0f, 0.0f, 0.0f);
                        if (!tracker->MatchTrackerRegion(curMap.get(), f, prevMap.get(), prev,
                                                         false, true))
                            return false;
                        tracker->TrackStep();
                        const float err2 = std::sqrt(tracker->GetBestScore()) / kErrorScale;
                        if (err - err2 > kReanchorGain) {
                            apply(tracker->LastDisplacement());
                            // Later frames inherit this time, so the previous frame remains their
                            // reference until a new key or another re-anchoring.
                            refTime = dp->frameTime;
                        }
                    }
                }
                // Done for keys as well as matches, after the last step that can fail, so a frame
                // is marked processed only once its result is complete.
                d->tracked = true;
                d->referenceTime = refTime;
                d->frameTime = tF;
                d->unprocessed = false;
                tracker->SetDirty(false);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

ZKT_END_NAMESPACE
