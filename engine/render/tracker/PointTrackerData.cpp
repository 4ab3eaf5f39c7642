// A point tracker's per-frame records, its settings and its stream layouts.
#include "MotionTrackData.h"
#include "MotionTrackerAE.h"
#include "PointTracker.h"

#include "params/Stream.h"
#include "platform/AlertBox.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Read tells the layouts apart by this first number: values below 2 go to ReadOldFormat, so any
// later version must stay at 2 or above.
constexpr int16_t kPointTrackerVersion = 3;
// Frame indices start at 0, so -1 can't be mistaken for one.
constexpr int32_t kEndOfRecords = -1;

// Marks the stream failed, so that every reader above stops too.
bool Refuse(Stream& s) {
    s.NoteResult(paramErr);
    return false;
}

// Whether the stream can still hold n items of size bytes.
bool Holds(const Stream& s, int64_t n, int64_t size) {
    // A negative count of bytes left is let through as no limit. Dividing instead of multiplying
    // keeps a huge n from overflowing: with 20 bytes left and items of 8, 20 / 8 gives 2, so n = 3
    // is refused.
    const int64_t left = s.BytesLeft();
    return left < 0 || n <= left / size;
}

} // namespace

// frames = 10 makes 11 records, frames 0 to 10. If they can't be had, the list stays empty and
// GetRecord gives null for every frame.
PointTracker::PointTracker(SInt32 frames, MotionTrackerAE* owner, SInt16 index, UInt8 flag)
    : fOwnState(new PointTrackerState), fState(fOwnState.get()), fOwner(owner) {
    fState->index = index;
    fState->flag = flag;
    SetFrameCount(frames);
    fState->applyList.push_back({0, 0});
}

// fOwnState stays null, so destroying the tracker leaves the borrowed state alone; that state must
// outlive the tracker.
PointTracker::PointTracker(PointTrackerState& state, MotionTrackerAE* owner)
    : fState(&state), fOwner(owner) {}

// The working regions and scores are not taken over, so the duplicate needs its own set-up before
// it can match.
PointTracker::PointTracker(const PointTracker& other)
    : fOwnState(new PointTrackerState), fState(fOwnState.get()) {
    fState->precision = other.fState->precision;
    fState->precisionLevel = other.fState->precisionLevel;
    fState->dirty = other.fState->dirty;
    fState->storedValue = other.fState->storedValue;
    fState->index = other.fState->index;
    fState->flag = other.fState->flag;
    fState->applyList = other.fState->applyList;
    // CopyFrameData appends, which amounts to a plain copy here because the new state has no
    // records yet.
    CopyFrameData(other.fState->records);
}

PointTracker::~PointTracker() = default;

// The pointer leads into the record array, so it must not be kept across a call that can grow the
// list, such as SetFrameCount or CopyFrameData.
MotionTrackData* PointTracker::GetRecord(SInt32 frame) {
    if (frame < 0 || frame >= RecordCount())
        return nullptr;
    return &fState->records[size_t(frame)];
}

bool PointTracker::SetFrameCount(SInt32 frames) {
    // Widened first, so that the largest SInt32 plus one doesn't overflow.
    const int64_t needed = int64_t(frames) + 1;
    if (int64_t(fState->records.size()) >= needed)
        return true;
    if (needed > kMaxRecords)
        return false;
    // The new array is built on the side and swapped in only once complete, which is what leaves
    // the old records intact when memory runs out.
    std::vector<MotionTrackData> fresh;
    try {
        fresh.resize(size_t(needed));
    } catch (const std::bad_alloc&) {
        return false;
    }
    fState->records.swap(fresh);
    return true;
}

void PointTracker::CopyFrameData(const std::vector<MotionTrackData>& other) {
    fState->records.insert(fState->records.end(), other.begin(), other.end());
}

void PointTracker::ClearAllFrames() {
    for (MotionTrackData& d : fState->records)
        ClearMotionTrackData(d);
    // With its results gone the tracker needs a new run; ClearFrame, in contrast, leaves this flag
    // as it was.
    fState->dirty = true;
}

void PointTracker::ClearFrame(SInt32 frame) {
    if (MotionTrackData* d = GetRecord(frame))
        ClearMotionTrackData(*d);
}

void PointTracker::SetPositionAtFrame(SInt32 frame, TrackPair position) {
    MotionTrackData* d = GetRecord(frame);
    if (!d)
        return;
    // The motion shifts by the same amount as the position, so both must be worked out before the
    // old position is overwritten. Moving v from 0.5 to 0.6 turns a motion of 0.1 into 0.2.
    d->motion.v += position.v - d->position.v;
    d->motion.h += position.h - d->position.h;
    d->position = position;
    d->tracked = true;
    d->inRange = false;
    d->unprocessed = false;
}

TrackPair PointTracker::GetMotionAtFrame(SInt32 frame) const {
    // Frame 0 gives no motion even when its record is tracked.
    if (frame > 0 && frame < RecordCount() && fState->records[size_t(frame)].tracked)
        return fState->records[size_t(frame)].motion;
    return {0.0f, 0.0f};
}

// --- streams ---------------------------------------------------------------

Stream& PointTracker::Write(Stream& s) {
    try {
        s << kPointTrackerVersion << int16_t(1) << uint8_t(fState->dirty ? 1 : 0)
          << int32_t(fState->storedValue);
        s << int16_t(uint16_t(fState->applyList.size()));
        for (const MTParamGroup& g : fState->applyList)
            s << g.x << g.y;
        // This is the size of the whole list, not the number of records that follow. With 100
        // records of which 3 and 4 are tracked, the stream holds 100, 3, record, 4, record, -1.
        s << int32_t(RecordCount());
        for (SInt32 i = 0; i < RecordCount(); ++i) {
            if (!fState->records[size_t(i)].tracked)
                continue;
            s << int32_t(i);
            WriteMotionTrackData(s, fState->records[size_t(i)]);
        }
        s << kEndOfRecords;
    } catch (...) {
        PostStringAlert("Error writing Point Tracker object");
    }
    return s;
}

Stream& PointTracker::WriteAllFrames(Stream& s) {
    try {
        s << kPointTrackerVersion << int16_t(1) << uint8_t(fState->dirty ? 1 : 0)
          << int32_t(fState->storedValue) << int32_t(RecordCount());
        // Untracked records are written too, unlike in Write.
        for (SInt32 i = 0; i < RecordCount(); ++i) {
            s << int32_t(i);
            WriteMotionTrackData(s, fState->records[size_t(i)]);
        }
        s << kEndOfRecords;
    } catch (...) {
        PostStringAlert("Error writing Point Tracker object");
    }
    return s;
}

Stream& PointTracker::Read(Stream& s) {
    try {
        // Write leaves out untracked frames, so records the stream doesn't name must already be in
        // their cleared state. This also sets dirty, which the stream's own flag then replaces.
        ClearAllFrames();
        // Signed on purpose: 0xDEAD reads as a negative number and so falls below 2 with the old
        // layout. The second value is read only to move past it.
        int16_t a = 0, b = 0;
        if (!ReadValue(s, a) || !ReadValue(s, b))
            return s;
        // 1, or the marker pair 0xDEAD 0xBEEF, starts the unversioned layout.
        if (a < 2)
            ReadOldFormat(s);
        else
            ReadCurrentFormat(s);
    } catch (...) {
        PostStringAlert("Error reading PointTracker object");
    }
    return s;
}

// A record count N from the stream: at least 1 and no more than the set's
// frames allow (or the records the tracker already has) and, for layouts
// that hold every record, than the bytes left. The records are then sized
// for N.
bool PointTracker::ReadRecordCount(Stream& s, SInt32 bytesPerRecord, SInt32& n) {
    n = 0;
    if (!ReadValue(s, n))
        return false;
    // For example, an owner with 100 frames and a tracker with 50 records allow 101; without an
    // owner only kMaxRecords limits the count.
    int64_t most = kMaxRecords;
    if (fOwner)
        most = std::min<int64_t>(
            most, std::max<int64_t>(int64_t(fOwner->GetMTTotal()) + 1, RecordCount()));
    if (n < 1 || n > most || (bytesPerRecord > 0 && !Holds(s, n, bytesPerRecord)))
        return Refuse(s);
    // SetFrameCount adds one itself. Running out of memory is thrown, so that Read shows its
    // alert, while a bad count just fails the stream.
    if (!SetFrameCount(n - 1))
        throw std::bad_alloc();
    return true;
}

bool PointTracker::ReadCurrentFormat(Stream& s) {
    int16_t groups = 0;
    if (!ReadFlag(s, fState->dirty) || !ReadValue(s, fState->storedValue) || !ReadValue(s, groups))
        return false;
    if (groups < 0 || !Holds(s, groups, 8))
        return Refuse(s);
    // Cleared only after the count has passed, so a refused count leaves the earlier groups in
    // place.
    fState->applyList.clear();
    for (int16_t i = 0; i < groups; ++i) {
        MTParamGroup g{0, 0};
        if (!ReadValue(s, g.x) || !ReadValue(s, g.y))
            return false;
        fState->applyList.push_back(g);
    }
    // No size per record is passed, since only tracked records are stored and the count may
    // rightly exceed what the remaining bytes could hold.
    SInt32 records = 0;
    if (!ReadRecordCount(s, 0, records))
        return false;
    // Only the end marker finishes the list successfully. Indices may come in any order, as each
    // one picks its own record.
    for (;;) {
        int32_t index = 0;
        if (!ReadValue(s, index))
            return false;
        if (index == kEndOfRecords)
            return true;
        // A record's length depends on its version, so nothing after an
        // index without a record can be trusted.
        MotionTrackData* d = GetRecord(index);
        if (!d)
            return Refuse(s);
        if (!ReadMotionTrackData(s, *d))
            return false;
    }
}

// This layout has no parameter groups, so applyList keeps what it had. Its records carry no index
// and no end marker: their place in the stream is their frame.
bool PointTracker::ReadOldFormat(Stream& s) {
    if (!ReadFlag(s, fState->dirty) || !SkipBytes(s, 1) || !ReadValue(s, fState->storedValue))
        return false;
    SInt32 n = 0;
    if (!ReadRecordCount(s, kMotionTrackDataOldBytes, n))
        return false;
    if (!SkipBytes(s, 14))
        return false;
    // ReadRecordCount has made sure of at least n records, so direct indexing stays within the
    // array.
    for (SInt32 i = 0; i < n; ++i) {
        if (!ReadOldFormatMotionTrackData(s, fState->records[size_t(i)]))
            return false;
    }
    return SkipBytes(s, 4);
}

ZKT_END_NAMESPACE
