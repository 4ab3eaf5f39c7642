/*
 * Gives access to a set of point trackers and answers where a tracked point is at a host frame.
 * The data sits in a MotionTrackerState that is either owned or borrowed, and fTrackers holds
 * PointTracker views onto its slots, index for index, so the views must be rebuilt whenever the
 * state's list is replaced. Position queries go through MapFrame to a record number and then
 * choose between a record, a blend of two, the last record or an invalid marker. Write and Read
 * stream the frame counts first, because trackers are created to that length.
 */
#include "MotionTrackerAE.h"

#include "MotionTrackData.h"
#include "TrackingRun.h"

#include "params/Stream.h"
#include "platform/AlertBox.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kDefaultFrames = 60;
constexpr SInt32 kLowestPrecisionLevel = 3;
constexpr SInt32 kFieldsInTimeChoice = 2;

Vector2 ToVector(TrackPair p) {
    Vector2 v;
    v.y = p.v;
    v.x = p.h;
    return v;
}

const Vector2 kInvalidPosition = ToVector({-1.0f, -1.0f});

bool IsValid(const MotionTrackData& d) {
    // A record counts when both times are set and its motion is not the unset pair; whether it was
    // tracked is a separate question, settled by Effective.
    return !IsUnsetPair(d.motion) && d.referenceTime != kTrackUnsetTime &&
           d.frameTime != kTrackUnsetTime;
}

TrackPair Effective(const MotionTrackData& d) {
    return d.tracked ? d.position : d.userPosition;
}

TrackPair Lerp(TrackPair a, TrackPair b, float f) {
    return {a.v * (1.0f - f) + b.v * f, a.h * (1.0f - f) + b.h * f};
}

} // namespace

MotionTrackerAE::MotionTrackerAE() : fOwnState(new MotionTrackerState), fState(fOwnState.get()) {
    fState->mtTotal = kDefaultFrames;
    fState->trackers.resize(1);
    // Sizes the list of views before CreateTracker, which stores into it by index.
    SyncTrackers();
    CreateTracker(0);
}

MotionTrackerAE::MotionTrackerAE(void*, SInt16 count, MotionTrackerOwner* owner)
    : fOwnState(new MotionTrackerState), fState(fOwnState.get()), fOwner(owner) {
    if (owner) {
        fState->fieldRenderingInTime = owner->GetFieldRenderPopupContent() == kFieldsInTimeChoice;
        const TrackerClock clock = owner->GetTrackerClock();
        const float step = float(std::max<SInt32>(clock.timeStep, 1));
        // Clamped as a float first, since converting a negative or too large float to UInt32 is
        // undefined.
        const auto frames = [](float v) { return UInt32(std::clamp(v, 0.0f, 4.0e9f)); };
        if (owner->IsRunningAVX()) {
            // Two time steps make one frame here, rounded to the nearest: 31 steps give 31 * 0.5 +
            // 0.5 = 16. The branch below counts one step as one frame.
            fState->mtPart = frames(clock.currentTime / step * 0.5f + 0.5f);
            fState->mtTotal = frames(clock.totalTime / step * 0.5f + 0.5f);
        } else if (count != 0 && clock.timeStep > 0) {
            fState->mtPart = frames(clock.currentTime / step + 0.5f);
            fState->mtTotal = frames(clock.totalTime / step + 0.5f);
        }
    }
    // Comes after mtTotal is settled, because CreateTracker takes the record count from it and
    // makes no tracker for a total of 0 or 1. A negative count gives no slots.
    fState->trackers.resize(size_t(std::max<SInt16>(count, 0)));
    SyncTrackers();
    for (SInt16 i = 0; i < count; ++i)
        CreateTracker(UInt32(i));
    fState->trackerFPS = owner ? owner->GetHostFPS() : 0.0f;
}

MotionTrackerAE::MotionTrackerAE(MotionTrackerState& live, MotionTrackerOwner* owner)
    : fState(&live), fOwner(owner) {
    // fOwnState stays empty here, so the borrowed state must outlive this object, and changes made
    // through it reach the lender directly.
    SyncTrackers();
}

MotionTrackerAE::MotionTrackerAE(const MotionTrackerAE& other)
    : ParamDescriptionOwner(other), fOwnState(new MotionTrackerState), fState(fOwnState.get()),
      fOwner(other.fOwner) {
    // The tracking flag, the first frame, the reserved frame and the three pix maps are not taken
    // over and start at their defaults; assignment does copy them.
    fState->version = other.fState->version;
    fState->fieldRenderingInTime = other.fState->fieldRenderingInTime;
    fState->mtPart = other.fState->mtPart;
    fState->mtTotal = other.fState->mtTotal;
    fState->trackerFPS = other.fState->trackerFPS;
    CopyTrackersFrom(other);
}

MotionTrackerAE& MotionTrackerAE::operator=(const MotionTrackerAE& other) {
    if (this == &other)
        return *this;
    // Writes through fState, so assigning to an object on a borrowed state changes that state in
    // place and leaves its ownership as it was.
    MotionTrackerState& s = *fState;
    const MotionTrackerState& o = *other.fState;
    s.version = o.version;
    s.isTracking = o.isTracking;
    s.fieldRenderingInTime = o.fieldRenderingInTime;
    s.firstFrame = o.firstFrame;
    s.frameReserved = o.frameReserved;
    s.trackerFPS = o.trackerFPS;
    s.mtPart = o.mtPart;
    s.mtTotal = o.mtTotal;
    fOwner = other.fOwner;
    CopyTrackersFrom(other);
    fTargetPixMap = other.fTargetPixMap;
    fPrevPixMap = other.fPrevPixMap;
    fSearchPixMap = other.fSearchPixMap;
    return *this;
}

MotionTrackerAE::~MotionTrackerAE() = default;

void MotionTrackerAE::CopyTrackersFrom(const MotionTrackerAE& other) {
    // The views go first because they refer to the states about to be replaced. The copies are
    // complete before the swap, and the old states are freed when the local vector goes out of
    // scope. Empty slots stay empty, so indices are kept.
    fTrackers.clear();
    std::vector<std::unique_ptr<PointTrackerState>> copies(other.fState->trackers.size());
    for (size_t i = 0; i < copies.size(); ++i)
        if (const PointTracker* t = other.GetTracker(UInt32(i)))
            copies[i].reset(new PointTrackerState(t->State()));
    fState->trackers.swap(copies);
    SyncTrackers();
}

MotionTrackerState* MotionTrackerAE::ReleaseState() {
    if (!fOwnState)
        return nullptr;
    // The views would otherwise refer to a state that now belongs to the caller. A fresh state
    // takes its place, so fState stays usable after the release; an object on a borrowed state has
    // nothing to give away and returns null.
    fTrackers.clear();
    MotionTrackerState* state = fOwnState.release();
    fOwnState.reset(new MotionTrackerState);
    fState = fOwnState.get();
    return state;
}

void MotionTrackerAE::SyncTrackers() {
    // An empty slot in the state gets a null view, which is why users of fTrackers test the
    // pointer.
    fTrackers.clear();
    fTrackers.resize(fState->trackers.size());
    for (size_t i = 0; i < fTrackers.size(); ++i)
        if (PointTrackerState* s = fState->trackers[i].get())
            fTrackers[i].reset(new PointTracker(*s, this));
}

void MotionTrackerAE::SetAEOwner(MotionTrackerOwner* owner) {
    fOwner = owner;
}

PointTracker* MotionTrackerAE::GetTracker(UInt32 i) const {
    return i < fTrackers.size() ? fTrackers[i].get() : nullptr;
}

MotionTrackData* MotionTrackerAE::GetDataBlock(UInt32 tracker, UInt32 frame) const {
    PointTracker* t = GetTracker(tracker);
    if (!t || frame >= UInt32(t->RecordCount()))
        return nullptr;
    return t->GetRecord(SInt32(frame));
}

const MotionTrackData* MotionTrackerAE::Record(UInt32 tracker, int64_t frame) const {
    // The wider type lets callers ask for n + 1 or for the -1 of MapFrame without wrapping; both
    // then simply have no record.
    if (frame < 0 || frame > 0xFFFFFFFFll)
        return nullptr;
    return GetDataBlock(tracker, UInt32(frame));
}

PointTracker* MotionTrackerAE::CreateTracker(UInt32 i) {
    if (i >= fState->trackers.size())
        return nullptr;
    // A slot already filled is returned as it is, and an empty one stays null when there are fewer
    // than two frames.
    if (!fState->trackers[i] && fState->mtTotal > 1) {
        // Built outside the slot and moved in at the end, so a refused frame count leaves the slot
        // empty. The temporary view serves just to size the records.
        std::unique_ptr<PointTrackerState> state(new PointTrackerState);
        state->index = SInt16(i);
        PointTracker view(*state, this);
        if (fState->mtTotal > UInt32(PointTracker::kMaxRecords) ||
            !view.SetFrameCount(SInt32(fState->mtTotal)))
            return nullptr;
        state->applyList.push_back({0, 0});
        SInt32 level = kLowestPrecisionLevel;
        if (fOwner) {
            const float asked = fOwner->GetParamFloat(kTrackerPrecision);
            // Clamped before the conversion to an integer; a value that is not finite keeps the
            // default. The level ends up in 3..30, so an asked 1 becomes 3.
            level = std::isfinite(asked) ? SInt32(std::clamp(asked, -1.0f, 30.0f)) : level;
            level = std::max(level, kLowestPrecisionLevel);
        }
        state->precisionLevel = level;
        // Two to the power of minus level: level 3 gives 0.125, level 5 gives 0.03125.
        state->precision = std::ldexp(1.0f, -level);
        fState->trackers[i] = std::move(state);
        fTrackers[i].reset(new PointTracker(*fState->trackers[i], this));
    }
    return fTrackers[i].get();
}

// --- parameter groups ------------------------------------------------------

void MotionTrackerAE::AddApplyParamGroup(UInt32 tracker, MTParamGroup group) {
    PointTracker* t = GetTracker(tracker);
    if (!t)
        return;
    std::vector<MTParamGroup>& list = t->ApplyParamList();
    // A group with x 0 replaces the whole list. Other groups are appended, unless their x is
    // already there, in which case the new y is ignored too.
    if (group.x == 0)
        list.clear();
    for (const MTParamGroup& g : list)
        if (g.x == group.x)
            return;
    list.push_back(group);
}

void MotionTrackerAE::ClearApplyParamList(UInt32 tracker) {
    if (PointTracker* t = GetTracker(tracker))
        t->ApplyParamList().clear();
}

SInt16 MotionTrackerAE::GetTrackerIdFromXParam(UInt32 paramID) const {
    // Without this test 0 would match the {0, 0} group that CreateTracker puts into a new
    // tracker's list.
    if (paramID == 0)
        return -1;
    for (const auto& t : fTrackers) {
        if (!t)
            continue;
        for (const MTParamGroup& g : t->ApplyParamList())
            if (g.x == paramID)
                return t->GetIndex();
    }
    return -1;
}

// --- positions -------------------------------------------------------------

Vector2 MotionTrackerAE::GetTrackerPosition(UInt32 tracker) const {
    PointTracker* t = GetTracker(tracker);
    if (!t)
        return Vector2();
    // Reads the motion at the current frame, not the position the Absolute queries give. The limit
    // keeps a large frame from turning negative as SInt32.
    return ToVector(t->GetMotionAtFrame(SInt32(std::min<UInt32>(fState->mtPart, 0x7FFFFFFF))));
}

void MotionTrackerAE::SetTrackerPosition(UInt32 tracker, UInt32 frame, Vector2& position) {
    if (PointTracker* t = GetTracker(tracker))
        t->SetPositionAtFrame(SInt32(std::min<UInt32>(frame, 0x7FFFFFFF)),
                              {position.y, position.x});
}

void MotionTrackerAE::MapFrame(UInt32 frame, bool relative, int64_t& n, float& fraction) const {
    // Converts a host frame to a record number and the fraction towards the next. Absolute queries
    // apply both the halving for fields and the frame rate ratio, relative ones the ratio just
    // when there are no fields. At tracker rate 30 and host rate 60, frame 5 maps to 2.5 without
    // fields, so n = 2 and fraction 0.5; with fields it is 1.25 for absolute and 2.5 for relative.
    bool fields = fState->fieldRenderingInTime;
    float ratio = 1.0f;
    if (fOwner) {
        fields = fields || fOwner->IsFieldRenderingInTime();
        const float hostFPS = fOwner->GetHostFPS();
        if (!fOwner->IsRunningAVX() && hostFPS > 0.0f)
            ratio = fState->trackerFPS / hostFPS;
    }
    float t = float(frame);
    if (relative) {
        if (fields)
            t = float(frame) / 2.0f;
        else if (ratio != 1.0f)
            t = float(frame) * ratio;
    } else {
        if (fields)
            t *= 0.5f;
        if (ratio != 1.0f)
            t *= ratio;
    }
    const float whole = std::floor(t);
    // A result that is not finite becomes -1, for which Record finds nothing.
    n = std::isfinite(whole) ? int64_t(std::clamp(whole, -1.0f, 4.0e9f)) : -1;
    fraction = t - whole;
}

Vector2 MotionTrackerAE::GetTrackerPositionAbsolute(UInt32 tracker) const {
    return GetTrackerPositionAbsolute(tracker, fState->mtPart);
}

Vector2 MotionTrackerAE::GetTrackerPositionAbsolute(UInt32 tracker, UInt32 frame) const {
    int64_t n;
    float fraction;
    MapFrame(frame, false, n, fraction);
    const int64_t frames = fState->mtTotal;
    const MotionTrackData* r = Record(tracker, n);
    if (!r) {
        // Past the tracked length under this host, the record at half the mapped frame is tried
        // before giving up; its position is taken whether or not it was tracked.
        if (fOwner && fOwner->IsRunningFCP() && n > frames) {
            const MotionTrackData* half =
                Record(tracker, int64_t(std::floor(float(n + fraction) * 0.5f)));
            return half ? ToVector(half->position) : Vector2();
        }
        return Vector2();
    }
    const TrackPair p = Effective(*r);
    const MotionTrackData* q = Record(tracker, n + 1);
    // Blends when this record and the next are both valid. From 10 to a tracked 20 at fraction
    // 0.25 gives 12.5; an untracked next record is replaced by p, so the position holds instead of
    // jumping to the user position.
    if (IsValid(*r) && q && IsValid(*q) && n < frames - 1) {
        if (fraction == 0.0f)
            return ToVector(p);
        return ToVector(Lerp(p, q->tracked ? q->position : p, fraction));
    }
    // From the last frame on, the answer stays at the last record.
    if (IsValid(*r) && n >= frames - 1) {
        const MotionTrackData* last = Record(tracker, frames - 1);
        return last ? ToVector(Effective(*last)) : Vector2();
    }
    if (IsValid(*r))
        return ToVector(p);
    return kInvalidPosition;
}

Vector2 MotionTrackerAE::GetTrackerPositionAbsoluteNoInterp(UInt32 tracker, UInt32 frame) const {
    if (!fOwner)
        return kInvalidPosition;
    int64_t n;
    float fraction;
    MapFrame(frame, false, n, fraction);
    const MotionTrackData* r = Record(tracker, n);
    if (!r)
        return Vector2();
    const TrackPair p = Effective(*r);
    const bool valid = IsValid(*r);
    // Frame 0 has no frame before it to compare with, so it counts as moved and frame - 1 below
    // cannot wrap.
    bool moved = frame == 0;
    if (!moved && tracker <= 1) {
        const UInt32 xID = tracker == 0 ? kTrackerCenter0X : kTrackerCenter1X;
        const TrackerClock clock = fOwner->GetTrackerClock();
        // Seconds per frame: a step of 100 at scale 3000 puts frame 30 at 1.0 and the frame before
        // at 0.967. The centre's Y parameter is taken to have the id right after its X.
        const double d = double(clock.localTimeStep) / double(std::max<SInt32>(clock.timeScale, 1));
        const float before = float(double(frame - 1) * d), now = float(double(frame) * d);
        moved = fOwner->GetParamXAtTime(xID, before) != fOwner->GetParamXAtTime(xID, now) ||
                fOwner->GetParamYAtTime(xID + 1, before) != fOwner->GetParamYAtTime(xID + 1, now);
    }
    const int64_t frames = fState->mtTotal;
    // A centre moved since the previous frame makes the stored position count as invalid, except
    // from the last frame on, where the last record is still returned.
    if (valid && n < frames && !moved)
        return ToVector(p);
    if (valid && n >= frames - 1) {
        const MotionTrackData* last = Record(tracker, frames - 1);
        return last ? ToVector(Effective(*last)) : Vector2();
    }
    return kInvalidPosition;
}

Vector2 MotionTrackerAE::GetTrackerPositionRelative(UInt32 tracker, UInt32 frame) const {
    int64_t n;
    float fraction;
    MapFrame(frame, true, n, fraction);
    const MotionTrackData* r = Record(tracker, n);
    if (!r)
        return Vector2();
    // An untracked record adds no motion: from a tracked 4 to an untracked record at fraction 0.25
    // gives 3.
    const TrackPair a = r->tracked ? r->motion : TrackPair{0.0f, 0.0f};
    const MotionTrackData* q = Record(tracker, n + 1);
    if (fraction == 0.0f || !q)
        return ToVector(a);
    return ToVector(Lerp(a, q->tracked ? q->motion : TrackPair{0.0f, 0.0f}, fraction));
}

// --- tracking and data -----------------------------------------------------

void MotionTrackerAE::Analyze(ShortRect area, SInt32 first, SInt32 last) {
    // Marks tracker 0 dirty before the test below, so the run is skipped just when that tracker
    // does not exist and no other is dirty. The pix maps are sized first because the run works on
    // pointers to them.
    SetTrackerDirty(0);
    fSearchPixMap.Size(area);
    fTargetPixMap.Size(area);
    fPrevPixMap.Size(area);
    if (!GetDirty())
        return;
    SetIsTracking(true);
    TrackingRun run(&fSearchPixMap, &fTargetPixMap, &fPrevPixMap, this);
    run.TrackMotion(first, last);
    SetIsTracking(false);
}

void MotionTrackerAE::Analyze(const PixWorld& image) {
    Analyze(image.Box(), -1, -1);
}

void MotionTrackerAE::SetTrackerDirty(UInt32 tracker) {
    if (PointTracker* t = GetTracker(tracker))
        t->SetDirty(true);
}

void MotionTrackerAE::SetDirty() {
    for (auto& t : fTrackers)
        if (t)
            t->SetDirty(true);
}

bool MotionTrackerAE::GetDirty() const {
    for (const auto& t : fTrackers)
        if (t && t->GetDirty())
            return true;
    return false;
}

void MotionTrackerAE::ClearData() {
    for (auto& t : fTrackers)
        if (t)
            t->ClearAllFrames();
}

void MotionTrackerAE::ClearTrackerDataAtFrame(UInt32 tracker, UInt32 frame) {
    if (PointTracker* t = GetTracker(tracker))
        t->ClearFrame(SInt32(std::min<UInt32>(frame, 0x7FFFFFFF)));
}

void MotionTrackerAE::ResetTransformer() {
    SetDirty();
    ClearData();
}

void MotionTrackerAE::DuplicateMTFrameData(MotionTrackerAE* other, UInt32 frame) {
    if (!other)
        return;
    // The current frame is taken over even when no record can be copied. A tracker or frame absent
    // on either side is passed over.
    fState->mtPart = other->fState->mtPart;
    for (SInt16 i = 0; i < other->GetTrackerListSize(); ++i) {
        const MotionTrackData* from = other->GetDataBlock(UInt32(i), frame);
        MotionTrackData* to = GetDataBlock(UInt32(i), frame);
        if (from && to)
            *to = *from;
    }
}

// --- stream ----------------------------------------------------------------

Stream& MotionTrackerAE::Write(Stream& s) const {
    try {
        s << kVersion << int32_t(fState->mtTotal) << int32_t(fState->firstFrame)
          << int32_t(fState->frameReserved) << fState->trackerFPS;
        // Without frames a zero entry count is still written, because ReadMotionData expects one
        // after the header.
        if (fState->mtTotal != 0)
            WriteMotionData(s);
        else
            s << int32_t(0);
    } catch (...) {
        PostStringAlert("Error writing Motion filter");
    }
    return s;
}

void MotionTrackerAE::WriteMotionData(Stream& s) const {
    s << int32_t(fTrackers.size());
    for (size_t i = 0; i < fTrackers.size(); ++i) {
        // Empty slots are part of the entry count, and kEndOfData stands in for their index. It
        // ends that entry, not the list: the reader goes on with the next one.
        if (!fTrackers[i]) {
            s << kEndOfData;
            continue;
        }
        s << int32_t(i);
        fTrackers[i]->Write(s);
    }
}

Stream& MotionTrackerAE::WriteDummyMotionData(Stream& s) const {
    // This layout differs from Write: it has no frame total, and the first frame, reserved frame
    // and rate follow the trackers, so Read cannot take it back. An exception here reaches the
    // caller.
    s << kVersion << int32_t(fTrackers.size());
    for (size_t i = 0; i < fTrackers.size(); ++i) {
        if (!fTrackers[i]) {
            s << kEndOfData;
            continue;
        }
        s << int32_t(i);
        fTrackers[i]->WriteAllFrames(s);
    }
    s << int32_t(fState->firstFrame) << int32_t(fState->frameReserved) << fState->trackerFPS;
    return s;
}

Stream& MotionTrackerAE::Read(Stream& s) {
    try {
        MotionTrackerState& st = *fState;
        int16_t version = 0;
        uint32_t total = 0, first = 0, reserved = 0;
        float fps = 0.0f;
        if (!ReadValue(s, version))
            return s;
        // Values are stored as they arrive, so a stream that breaks off leaves the earlier ones
        // changed and the later ones as they were. The total has to be in place before
        // ReadMotionData creates trackers.
        st.version = version;
        if (!ReadValue(s, total))
            return s;
        st.mtTotal = total;
        if (!ReadValue(s, first))
            return s;
        st.firstFrame = first;
        if (!ReadValue(s, reserved))
            return s;
        st.frameReserved = reserved;
        if (!ReadValue(s, fps))
            return s;
        st.trackerFPS = fps;
        ReadMotionData(s);
    } catch (...) {
        PostStringAlert("Error reading Motion filter");
    }
    return s;
}

bool MotionTrackerAE::ReadMotionData(Stream& s) {
    int32_t entries = 0;
    if (!ReadValue(s, entries))
        return false;
    for (int32_t e = 0; e < entries; ++e) {
        int32_t index = 0;
        if (!ReadValue(s, index))
            return false;
        if (index == kEndOfData)
            continue;
        // An entry for no slot, or a tracker that cannot be made for the
        // stream's frame count: nothing after it can be trusted.
        PointTracker* tracker = (index >= 0 && size_t(index) < fTrackers.size())
                                    ? CreateTracker(UInt32(index))
                                    : nullptr;
        if (!tracker) {
            // Noted on the stream because Read drops the returned bool; the stream's error is what
            // its caller can still check.
            s.NoteResult(paramErr);
            return false;
        }
        tracker->Read(s);
        // PointTracker::Read is judged by the stream's error, and entries read before a failure
        // stay in place.
        if (s.GetError() != 0)
            return false;
    }
    return true;
}

ZKT_END_NAMESPACE
