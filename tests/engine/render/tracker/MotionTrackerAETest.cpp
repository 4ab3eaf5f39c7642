/*
 * Checks a set of point trackers that keeps one record per frame for each tracker. A set takes
 * frame count, rate and precision from its owner, then answers position look-ups by converting a
 * host frame to a record and, if needed, blending two neighbours. The tests fill records directly
 * through GetDataBlock, so that look-ups, streaming and copying can be checked without tracking;
 * one test runs the analysis itself. State can be made by the set, handed over to a caller, or
 * borrowed from one, and that decides whether later edits are shared. Stream tests compare exact
 * bytes, then read intact, shortened and altered data back.
 */
#include "params/StreamInPointer.h"
#include "render/tracker/MotionTrackData.h"
#include "render/tracker/MotionTrackerAE.h"
#include "zktport/Statuses.h"

#include "BigEndianBytes.h"
#include "TrackerScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace zkt;
using betest::Bytes;
using betest::Written;
using trackertest::SceneOwner;

namespace {

using In = StreamInPointer<BigEndian>;

// A record that the look-ups count as valid, tracked at a position.
void Track(MotionTrackData& d, float v, float h, bool tracked = true) {
    // Vertical comes first in these pairs. The three positions are offset from each other, so the
    // value a look-up returns tells which field it read: with v = 0.9, position gives 0.9, the
    // user position 1.4 and the motion 0.8.
    d.position = {v, h};
    d.userPosition = {v + 0.5f, h + 0.5f};
    d.motion = {v - 0.1f, h - 0.1f};
    // The times have to be set as well: a record that is left untouched counts as unset, and the
    // absolute look-up then gives -1.
    d.referenceTime = 0.0f;
    d.frameTime = 0.0f;
    d.tracked = tracked;
}

// Streams carry the tracked records only; the rest come back cleared.
bool SameState(const PointTrackerState& a, const PointTrackerState& b) {
    if (a.records.size() != b.records.size() || a.applyList.size() != b.applyList.size())
        return false;
    for (size_t i = 0; i < a.records.size(); ++i) {
        if (a.records[i].tracked != b.records[i].tracked)
            return false;
        // Tracked records are compared bit for bit, so the streamed floats have to survive
        // exactly. For untracked records the flag alone is compared, since their other fields are
        // not streamed.
        if (a.records[i].tracked &&
            std::memcmp(&a.records[i], &b.records[i], sizeof(MotionTrackData)) != 0)
            return false;
    }
    for (size_t i = 0; i < a.applyList.size(); ++i)
        if (a.applyList[i].x != b.applyList[i].x || a.applyList[i].y != b.applyList[i].y)
            return false;
    return a.dirty == b.dirty && a.storedValue == b.storedValue;
}

TEST(MotionTrackerAE, TakesItsTimingAndTrackersFromTheOwner) {
    struct Case {
        bool avx;
        float precisionParam;
        UInt32 total;
        SInt32 level;
    };
    // With fAVX set, 19 frames become 10, half rounded up. The precision parameter is cut to a
    // whole level, 5.7 to 5, and 1.0 ends up at level 3.
    for (const Case& c : {Case{false, 3.0f, 19, 3}, Case{true, 3.0f, 10, 3},
                          Case{false, 1.0f, 19, 3}, Case{false, 5.7f, 19, 5}}) {
        SCOPED_TRACE(testing::Message() << c.avx << " " << c.precisionParam);
        SceneOwner owner(320, 240, 19);
        owner.fAVX = c.avx;
        owner.fHostFPS = 25.0f;
        owner.fParams[kTrackerPrecision] = c.precisionParam;
        MotionTrackerAE set(nullptr, 2, &owner);
        EXPECT_EQ(c.total, set.GetMTTotal());
        EXPECT_EQ(25.0f, set.GetTrackerFPS());
        ASSERT_EQ(2, set.GetTrackerListSize());
        PointTracker* t = set.GetTracker(1);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(1, t->GetIndex());
        // One record more than the frame count, because records run from 0 to the total inclusive.
        EXPECT_EQ(SInt32(c.total) + 1, t->RecordCount());
        EXPECT_EQ(c.level, t->GetPrecisionLevel());
        // The step halves with each level: level 3 is 0.125 and level 5 is 0.03125.
        EXPECT_EQ(1.0f / float(1 << c.level), t->GetPrecision());
        // A new tracker starts with one parameter group whose x is 0, not with an empty list.
        // Later group counts include it.
        ASSERT_EQ(1u, t->ApplyParamList().size());
        EXPECT_EQ(0u, t->ApplyParamList()[0].x);
        EXPECT_EQ(nullptr, set.GetTracker(2));
    }
    // Without an owner the set falls back to 60 frames, one tracker at least, and level 3, hence
    // 0.125.
    MotionTrackerAE lone;
    EXPECT_EQ(60u, lone.GetMTTotal());
    ASSERT_NE(nullptr, lone.GetTracker(0));
    EXPECT_EQ(0.125f, lone.GetTracker(0)->GetPrecision());
    EXPECT_EQ(61, lone.GetTracker(0)->RecordCount());
}

TEST(MotionTrackerAE, ParameterGroupsMapPointsToTrackers) {
    SceneOwner owner(320, 240, 9);
    MotionTrackerAE set(nullptr, 2, &owner);
    // Each tracker already holds a group with x 0, yet looking up 0 finds none: zero stands for no
    // parameter.
    EXPECT_EQ(-1, set.GetTrackerIdFromXParam(0));
    set.AddApplyParamGroup(0, {0x10, 0x11});
    set.AddApplyParamGroup(0, {0x10, 0x99}); // same X: unchanged
    set.AddApplyParamGroup(1, {0x10, 0x11});
    set.AddApplyParamGroup(1, {0x20, 0x21});
    // A reference to the tracker's own list. Its entry 0 is the initial zero group, so the first
    // added group is entry 1, and its y is still 0x11 after the repeated X.
    const auto& list0 = set.GetTracker(0)->ApplyParamList();
    ASSERT_EQ(2u, list0.size());
    EXPECT_EQ(0x11u, list0[1].y);
    EXPECT_EQ(0, set.GetTrackerIdFromXParam(0x10)); // the first tracker wins
    EXPECT_EQ(1, set.GetTrackerIdFromXParam(0x20));
    EXPECT_EQ(-1, set.GetTrackerIdFromXParam(0x30));
    // A group of zeros resets the list to the single zero group, so 0x20 is no longer found.
    // ClearApplyParamList goes further and leaves no entry at all.
    set.AddApplyParamGroup(1, {0, 0});
    ASSERT_EQ(1u, set.GetTracker(1)->ApplyParamList().size());
    EXPECT_EQ(-1, set.GetTrackerIdFromXParam(0x20));
    set.ClearApplyParamList(0);
    EXPECT_TRUE(set.GetTracker(0)->ApplyParamList().empty());
    set.AddApplyParamGroup(7, {0x40, 0x41}); // no such tracker
}

TEST(MotionTrackerAE, AbsolutePositionsInterpolateBetweenRecords) {
    SceneOwner owner(320, 240, 19);
    MotionTrackerAE set(nullptr, 1, &owner);
    Track(*set.GetDataBlock(0, 3), 0.2f, 0.4f);
    Track(*set.GetDataBlock(0, 4), 0.3f, 0.6f);
    Track(*set.GetDataBlock(0, 5), 0.9f, 0.9f, false); // valid, not tracked
    Track(*set.GetDataBlock(0, 18), 0.7f, 0.7f);
    // Record 19 exists and holds a different value, so the case at frame 19 would show 0.8 if the
    // look-up did not stop at record 18.
    Track(*set.GetDataBlock(0, 19), 0.8f, 0.8f);
    struct Case {
        bool fields;
        UInt32 frame;
        float v, h;
    };
    const Case cases[] = {
        {true, 7, 0.25f, 0.5f},   // record 3 and a half: the mean of 3 and 4
        {true, 6, 0.2f, 0.4f},    // record 3 exactly
        {false, 3, 0.2f, 0.4f},   // whole frames need no neighbour
        {false, 4, 0.3f, 0.6f},   //
        {false, 5, 1.4f, 1.4f},   // the user position of an untracked record
        {false, 19, 0.7f, 0.7f},  // at the end: record frame count - 1
        {false, 6, -1.0f, -1.0f}, // an unset record
        {false, 90, 0.0f, 0.0f},  // no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields << " frame " << c.frame);
        // With fields in time, two host frames share one record, so frame 7 falls on 3.5. Without
        // them the frame number is the record number as long as the rates agree.
        owner.fFieldsInTime = c.fields;
        const Vector2 p = set.GetTrackerPositionAbsolute(0, c.frame);
        EXPECT_FLOAT_EQ(c.v, p.y);
        EXPECT_FLOAT_EQ(c.h, p.x);
    }
    // A tracker clip at half the host's rate: host frame 8 is record 4.
    owner.fFieldsInTime = false;
    set.SetTrackerFPS(15.0f);
    EXPECT_FLOAT_EQ(0.3f, set.GetTrackerPositionAbsolute(0, 8).y);
    // 7 x 15 / 30 = 3.5, so a difference in rate leads to the same blend of records 3 and 4 as
    // fields do.
    EXPECT_FLOAT_EQ(0.25f, set.GetTrackerPositionAbsolute(0, 7).y);
    // There is no tracker 3; the look-up gives zero and not the -1 of an unset record.
    EXPECT_EQ(0.0f, set.GetTrackerPositionAbsolute(3, 7).y);

    // Relative positions interpolate the motion of tracked records.
    set.SetTrackerFPS(30.0f);
    owner.fFieldsInTime = true;
    // The motions are 0.1 and 0.2, whose mean is 0.15.
    EXPECT_FLOAT_EQ(0.15f, set.GetTrackerPositionRelative(0, 7).y);
    // Frame 9 falls on 4.5. The untracked record 5 counts as zero motion, so the result is (0.2 +
    // 0) / 2 = 0.1; using its stored 0.8 would give 0.5.
    EXPECT_FLOAT_EQ(0.1f, set.GetTrackerPositionRelative(0, 9).y); // 4 and untracked 5
}

TEST(MotionTrackerAE, UninterpolatedPositionsFallBackWhenThePointMoves) {
    SceneOwner owner(320, 240, 19);
    MotionTrackerAE set(nullptr, 1, &owner);
    Track(*set.GetDataBlock(0, 0), 0.1f, 0.1f);
    Track(*set.GetDataBlock(0, 5), 0.5f, 0.5f);
    Track(*set.GetDataBlock(0, 18), 0.7f, 0.7f);
    EXPECT_EQ(-1.0f, set.GetTrackerPositionAbsoluteNoInterp(0, 0).y); // frame 0 counts as moved
    EXPECT_EQ(0.5f, set.GetTrackerPositionAbsoluteNoInterp(0, 5).y);
    // Record 6 was never filled, so the answer is -1 even though the centre has not moved.
    EXPECT_EQ(-1.0f, set.GetTrackerPositionAbsoluteNoInterp(0, 6).y);
    // The centre keyframed to move between frames 4 and 5.
    owner.fParamAtTime = [](UInt32 id, float s) {
        // The step lies halfway between two frames, so rounding of the frame times cannot move it
        // to another frame. Frame 4 is at 0.133 s and reads 0.4; frame 5 is at 0.167 s and reads
        // 0.6.
        return id == kTrackerCenter0X && s > 4.5f / 30.0f ? 0.6f : 0.4f;
    };
    EXPECT_EQ(-1.0f, set.GetTrackerPositionAbsoluteNoInterp(0, 5).y);
    // At frame 18 the centre has the same value as at frame 17, so the record is used again: only
    // the step itself invalidates a position, not the frames after it.
    EXPECT_EQ(0.7f, set.GetTrackerPositionAbsoluteNoInterp(0, 18).y);
    // Without an owner there are no parameters to compare, and the look-up falls back to -1 even
    // for a tracked record.
    set.SetAEOwner(nullptr);
    EXPECT_EQ(-1.0f, set.GetTrackerPositionAbsoluteNoInterp(0, 18).y);
}

TEST(MotionTrackerAE, StreamsTheSetAndItsTrackers) {
    SceneOwner owner(320, 240, 9);
    MotionTrackerAE set(nullptr, 2, &owner);
    set.AddApplyParamGroup(1, {0x400002, 0x400003});
    Track(*set.GetDataBlock(0, 2), 0.2f, 0.3f);
    Track(*set.GetDataBlock(1, 7), 0.4f, 0.5f);
    const auto bytes = Written([&](Stream& s) { set.Write(s); });
    Bytes expected;
    // The header: a 16-bit version, the frame count, two more 32-bit fields, the tracker rate and
    // the number of entries. Order and widths are fixed by this comparison.
    expected.I16(2).I32(9).I32(1).I32(0).F32(30.0f).I32(2);
    for (UInt32 i = 0; i < 2; ++i) {
        // Each entry is the tracker's index followed by its own data, with no length in between,
        // so a reader has to consume exactly what the tracker wrote.
        expected.I32(i);
        expected.Append(Written([&](Stream& s) { set.GetTracker(i)->Write(s); }));
    }
    EXPECT_EQ(expected.b, bytes);

    MotionTrackerAE back(nullptr, 2, &owner);
    In in(bytes.data(), SInt32(bytes.size()));
    back.Read(in);
    EXPECT_EQ(0, in.GetError());
    // Ending exactly at the last byte shows that reading and writing agree on the size of each
    // entry.
    EXPECT_EQ(SInt32(bytes.size()), in.GetPosition());
    for (UInt32 i = 0; i < 2; ++i)
        EXPECT_TRUE(SameState(set.GetTracker(i)->State(), back.GetTracker(i)->State())) << i;
    EXPECT_EQ(1, back.GetTrackerIdFromXParam(0x400002));
}

TEST(MotionTrackerAE, EmptySlotsAndEmptyClipsStreamShort) {
    // A set over state whose second slot is empty.
    MotionTrackerState state;
    state.mtTotal = 4;
    state.trackers.resize(2);
    state.trackers[0].reset(new PointTrackerState);
    // Five records for a total of 4, keeping the rule of total + 1.
    state.trackers[0]->records.resize(5);
    SceneOwner owner(320, 240, 4);
    MotionTrackerAE set(state, &owner);
    const auto bytes = Written([&](Stream& s) { set.Write(s); });
    Bytes expected;
    expected.I16(2).I32(4).I32(1).I32(0).F32(0.0f).I32(2).I32(0);
    expected.Append(Written([&](Stream& s) { set.GetTracker(0)->Write(s); }));
    // An empty slot is written as index -1 with nothing after it, while the entry count still
    // includes the slot.
    expected.I32(-1);
    EXPECT_EQ(expected.b, bytes);

    SceneOwner none(320, 240, 0);
    MotionTrackerAE empty(nullptr, 1, &none);
    // With no frames no tracker is made although one was asked for, and the stream is only a
    // header with an entry count of 0.
    EXPECT_EQ(nullptr, empty.GetTracker(0));
    const auto head = Written([&](Stream& s) { empty.Write(s); });
    EXPECT_EQ(Bytes().I16(2).I32(0).I32(1).I32(0).F32(30.0f).I32(0).b, head);
    MotionTrackerAE back(nullptr, 1, &none);
    In in(head.data(), SInt32(head.size()));
    back.Read(in);
    EXPECT_EQ(0, in.GetError());
    EXPECT_EQ(nullptr, back.GetTracker(0));

    // Any version is read; its discarding is the restorer's business.
    std::vector<uint8_t> odd = head;
    // The version is a big-endian 16-bit number in the first two bytes, so byte 1 is its low half
    // and 2 becomes 7.
    odd[1] = 7;
    In oddIn(odd.data(), SInt32(odd.size()));
    back.Read(oddIn);
    EXPECT_EQ(7, back.State().version);
}

TEST(MotionTrackerAE, DamagedStreamsAreRefused) {
    SceneOwner owner(320, 240, 9);
    MotionTrackerAE set(nullptr, 2, &owner);
    Track(*set.GetDataBlock(0, 2), 0.2f, 0.3f);
    const auto good = Written([&](Stream& s) { set.Write(s); });
    // Header 18 bytes, then the entry count at 18 and the first index at 22.
    struct Case {
        const char* name;
        size_t at;
        Bytes with;
    };
    const Case cases[] = {
        {"index past the slots", 22, Bytes().I32(2)},
        {"index below -1", 22, Bytes().I32(-7)},
        {"frame count no tracker can hold", 2, Bytes().I32(0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        // Overwrites bytes in place and keeps the length, so the refusal comes from the value and
        // not from data running out.
        std::copy(c.with.b.begin(), c.with.b.end(), bad.begin() + c.at);
        // Over empty slots, so that the reader has to make the trackers.
        MotionTrackerState state;
        state.trackers.resize(2);
        MotionTrackerAE back(state, &owner);
        In in(bad.data(), SInt32(bad.size()));
        back.Read(in);
        EXPECT_EQ(paramErr, in.GetError());
    }
    // Any shorter prefix, the empty one included, has to report an error, since a cut stream must
    // not pass for a complete one.
    for (size_t n = 0; n < good.size(); ++n) {
        MotionTrackerAE back(nullptr, 2, &owner);
        In in(good.data(), SInt32(n));
        back.Read(in);
        EXPECT_NE(0, in.GetError()) << n;
    }
    // Flipped bytes are read or refused, never followed outside the data.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> bad = good;
        // XOR with a non-zero constant changes the byte whatever it was. The result may still be a
        // valid stream, so only the read position is checked and not the error.
        bad[n] ^= 0xA5;
        MotionTrackerAE back(nullptr, 2, &owner);
        In in(bad.data(), SInt32(bad.size()));
        back.Read(in);
        EXPECT_LE(in.GetPosition(), SInt32(bad.size()));
    }
}

TEST(MotionTrackerAE, LiveStateIsHandedOverAndRebound) {
    SceneOwner owner(320, 240, 9);
    // Declared ahead of the sets that use it, so the state is destroyed after them.
    std::unique_ptr<MotionTrackerState> live;
    {
        MotionTrackerAE set(nullptr, 2, &owner);
        Track(*set.GetDataBlock(1, 4), 0.4f, 0.5f);
        // The set made this state itself and gives up ownership here; afterwards it has no
        // trackers, and the state outlives it.
        live.reset(set.ReleaseState());
        ASSERT_NE(nullptr, live);
        EXPECT_EQ(0, set.GetTrackerListSize());
    }
    SceneOwner later(320, 240, 9);
    MotionTrackerAE again(*live, &later);
    // A set built over someone else's state only borrows it, so it has nothing to release.
    // Returning a pointer here would lead to the state being deleted twice.
    EXPECT_EQ(nullptr, again.ReleaseState());
    ASSERT_NE(nullptr, again.GetTracker(1));
    EXPECT_EQ(&later, again.GetAEOwner());
    EXPECT_EQ(0.4f, again.GetTrackerPositionAbsolute(1, 4).y);
    again.GetDataBlock(1, 4)->position.v = 0.45f;
    // The edit made through the set shows up in the caller's state, because both refer to the same
    // records.
    EXPECT_EQ(0.45f, live->trackers[1]->records[4].position.v);

    // Copying duplicates the records, so an edit in the copy does not reach the original.
    // Assignment below gives the same contents to a set that started without an owner.
    MotionTrackerAE copy(again);
    copy.GetDataBlock(1, 4)->position.v = 0.1f;
    EXPECT_EQ(0.45f, again.GetDataBlock(1, 4)->position.v);
    MotionTrackerAE assigned;
    assigned = again;
    EXPECT_EQ(2, assigned.GetTrackerListSize());
    EXPECT_EQ(0.45f, assigned.GetDataBlock(1, 4)->position.v);
}

TEST(MotionTrackerAE, DirtyFlagsClearingAndCopyingFrames) {
    SceneOwner owner(320, 240, 9);
    owner.fInstance = 2001;
    MotionTrackerAE set(nullptr, 2, &owner);
    // The set counts as dirty while one of its trackers is, so both flags have to be cleared.
    set.GetTracker(0)->SetDirty(false);
    set.GetTracker(1)->SetDirty(false);
    EXPECT_FALSE(set.GetDirty());
    // Analyze marks tracker 0 dirty first, so a clean set still tracks.
    set.Analyze(ShortRect(0, 0, 240, 320), -1, -1);
    EXPECT_GT(owner.fLoads, 0);
    // Record 9 is the last of a 9-frame clip, so the analysis has covered the range to its end,
    // and it leaves the set clean.
    EXPECT_TRUE(set.GetDataBlock(0, 9)->tracked);
    EXPECT_FALSE(set.GetDirty());

    MotionTrackerAE other(nullptr, 2, &owner);
    other.SetMTPart(6);
    Track(*other.GetDataBlock(1, 3), 0.3f, 0.3f);
    // Copies one frame's record for both trackers and the part number along with it. Tracker 0's
    // analysed record 3 is replaced too, although the other set never filled its own.
    set.DuplicateMTFrameData(&other, 3);
    EXPECT_EQ(6u, set.GetMTPart());
    EXPECT_EQ(0.3f, set.GetDataBlock(1, 3)->position.v);
    EXPECT_EQ(other.GetDataBlock(0, 3)->referenceTime, set.GetDataBlock(0, 3)->referenceTime);

    set.ClearTrackerDataAtFrame(1, 3);
    EXPECT_FALSE(set.GetDataBlock(1, 3)->tracked);
    set.ResetTransformer();
    // A reset both clears the records and marks the set dirty, so the next analysis has work to
    // do.
    EXPECT_TRUE(set.GetDirty());
    EXPECT_FALSE(set.GetDataBlock(0, 9)->tracked);

    Vector2 p;
    p.y = 0.6f;
    p.x = 0.5f;
    Track(*set.GetDataBlock(0, 6), 0.5f, 0.5f);
    set.GetDataBlock(0, 6)->motion = {0.1f, 0.0f};
    set.SetTrackerPosition(0, 6, p);
    // The new point lies 0.6 - 0.5 = 0.1 from the record's position; added to the record's motion
    // of 0.1 that gives 0.2.
    EXPECT_FLOAT_EQ(0.2f, set.GetTrackerPosition(0).y);
    // There is no tracker 5, so the answer is zero.
    EXPECT_EQ(0.0f, set.GetTrackerPosition(5).y);
}

} // namespace
