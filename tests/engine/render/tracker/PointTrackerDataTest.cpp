/*
 * Checks how a point tracker keeps one motion record per frame and how those records travel
 * through a big-endian stream. Written runs a writer and hands back its bytes, which the write
 * tests hold against bytes assembled by hand, so a reader and writer sharing the same mistake
 * would still fail. Tracked builds on Sample to give a tracker with records 1 and 4 filled, the
 * starting point of the write, damage and copy tests. Reads go through an In over the bytes, whose
 * error and position then tell how the read ended.
 */
#include "params/StreamInPointer.h"
#include "render/tracker/MotionTrackData.h"
#include "render/tracker/PointTracker.h"
#include "zktport/Statuses.h"

#include "BigEndianBytes.h"

#include <gtest/gtest.h>

using namespace zkt;
using betest::Bytes;
using betest::Written;

namespace {

using In = StreamInPointer<BigEndian>;

// Neighbouring floats differ, so a swapped pair or a field read one slot late shows up in the
// comparison. tracked has to be true, because Write leaves untracked records out.
MotionTrackData Sample() {
    MotionTrackData d;
    d.delta = {0.01f, -0.02f};
    d.motion = {0.1f, 0.2f};
    d.position = {0.5f, 0.25f};
    d.referenceTime = 1.5f;
    d.searchTopLeft = {0.3f, 0.1f};
    d.searchBottomRight = {0.7f, 0.4f};
    d.targetTopLeft = {0.45f, 0.2f};
    d.targetBottomRight = {0.55f, 0.3f};
    d.inRange = false;
    d.unprocessed = false;
    d.tracked = true;
    d.spare = true;
    d.noKey = false;
    d.userPosition = {0.52f, 0.26f};
    d.frameTime = 2.0f;
    return d;
}

// The 15 floats and 5 flags of a current record.
Bytes& CoreFields(Bytes& b, const MotionTrackData& d) {
    // The order is the stream's: v before h in each pair, 60 bytes of floats in all.
    b.F32(d.delta.v).F32(d.delta.h).F32(d.motion.v).F32(d.motion.h);
    b.F32(d.position.v).F32(d.position.h).F32(d.referenceTime);
    b.F32(d.searchTopLeft.v).F32(d.searchTopLeft.h);
    b.F32(d.searchBottomRight.v).F32(d.searchBottomRight.h);
    b.F32(d.targetTopLeft.v).F32(d.targetTopLeft.h);
    b.F32(d.targetBottomRight.v).F32(d.targetBottomRight.h);
    // Each flag takes one byte. Returning b lets the caller chain the three floats that only
    // version 4 adds.
    return b.U8(d.inRange).U8(d.unprocessed).U8(d.tracked).U8(d.spare).U8(d.noKey);
}

void ExpectSameRecord(const MotionTrackData& a, const MotionTrackData& b) {
    // Compares raw bytes rather than field by field, so 0.0 and -0.0 count as different.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "records differ";
}

// Leaves out inRange and userPosition, since ClearAllFrames keeps both.
void ExpectCleared(const MotionTrackData& d) {
    EXPECT_EQ(-1.0f, d.position.v);
    EXPECT_EQ(-1.0f, d.position.h);
    EXPECT_EQ(kTrackUnsetTime, d.referenceTime);
    EXPECT_EQ(kTrackUnsetTime, d.frameTime);
    EXPECT_FALSE(d.tracked);
    EXPECT_TRUE(d.unprocessed);
}

// The 79 bytes are 2 for the version, 60 for the core floats, 5 for the flags and 12 for user
// position and frame time.
TEST(MotionTrackData, WritesVersionFourInSeventyNineBytes) {
    const MotionTrackData d = Sample();
    const auto bytes = Written([&](Stream& s) { WriteMotionTrackData(s, d); });
    Bytes expected;
    expected.I16(4);
    CoreFields(expected, d).F32(d.userPosition.v).F32(d.userPosition.h).F32(d.frameTime);
    EXPECT_EQ(expected.b, bytes);
    EXPECT_EQ(size_t(kMotionTrackDataBytes), bytes.size());

    MotionTrackData back;
    In in(bytes.data(), SInt32(bytes.size()));
    EXPECT_TRUE(ReadMotionTrackData(in, back));
    ExpectSameRecord(d, back);
}

// A version 3 record ends after its flags, at 2 + 60 + 5 = 67 bytes. The reader must accept that
// and leave the newer fields alone.
TEST(MotionTrackData, OlderAndUnknownVersionsReadWhatTheyHold) {
    const MotionTrackData d = Sample();
    Bytes v3;
    v3.I16(3);
    CoreFields(v3, d);
    MotionTrackData back; // user position and frame time stay unset
    In in3(v3.b.data(), SInt32(v3.b.size()));
    EXPECT_TRUE(ReadMotionTrackData(in3, back));
    EXPECT_EQ(d.position.h, back.position.h);
    EXPECT_TRUE(back.spare);
    EXPECT_EQ(-1.0f, back.userPosition.v);
    EXPECT_EQ(kTrackUnsetTime, back.frameTime);

    // These three versions share one path: their payload is skipped and the read still succeeds,
    // so the records behind it stay aligned.
    for (int version : {2, 11, -3}) {
        SCOPED_TRACE(version);
        Bytes legacy;
        // The payload is 2 + 3 * 4 = 14 bytes. The last integer belongs to whatever follows and
        // must stay unread.
        legacy.I16(version).I16(7).F32(1).F32(2).F32(3).I32(0x12345678);
        MotionTrackData untouched = Sample();
        In in(legacy.b.data(), SInt32(legacy.b.size()));
        EXPECT_TRUE(ReadMotionTrackData(in, untouched));
        EXPECT_EQ(16, in.GetPosition()); // version and 14 bytes
        ExpectSameRecord(Sample(), untouched);
    }
    Bytes v10;
    // Version 10 has no payload at all, so only its two version bytes are consumed and the float
    // stays in the stream.
    v10.I16(10).F32(9);
    MotionTrackData ten = Sample();
    In in10(v10.b.data(), SInt32(v10.b.size()));
    EXPECT_TRUE(ReadMotionTrackData(in10, ten));
    EXPECT_EQ(2, in10.GetPosition());
    ExpectSameRecord(Sample(), ten);
}

TEST(MotionTrackData, ShortStreamStopsTheRead) {
    const MotionTrackData d = Sample();
    const auto bytes = Written([&](Stream& s) { WriteMotionTrackData(s, d); });
    MotionTrackData back;
    // 40 bytes hold the version and nine and a half floats, so the stream runs out in the middle
    // of a field.
    In in(bytes.data(), 40);
    EXPECT_FALSE(ReadMotionTrackData(in, back));
    EXPECT_NE(0, in.GetError());
}

TEST(PointTrackerData, FrameCountOnlyGrowsAndGrowingClears) {
    // The first argument is the last frame, not a count: frames 0 to 19 make 20 records.
    PointTracker big(19, nullptr, 0, 0);
    EXPECT_EQ(20, big.RecordCount());
    big.GetRecord(3)->tracked = true;
    // Last frame 9 needs 10 records and 20 exist, so the call succeeds without touching them and
    // the tracked flag survives.
    EXPECT_TRUE(big.SetFrameCount(9));
    EXPECT_EQ(20, big.RecordCount());
    EXPECT_TRUE(big.GetRecord(3)->tracked);

    PointTracker small(4, nullptr, 0, 0);
    small.GetRecord(2)->tracked = true;
    // Growing from 5 to 10 records drops the old contents, so a caller that still needs them must
    // save them first.
    EXPECT_TRUE(small.SetFrameCount(9));
    EXPECT_EQ(10, small.RecordCount());
    EXPECT_FALSE(small.GetRecord(2)->tracked);
    // As a last frame, kMaxRecords would need one record more than the limit. The refusal leaves
    // the tracker at its old size.
    EXPECT_FALSE(small.SetFrameCount(PointTracker::kMaxRecords));
    EXPECT_EQ(10, small.RecordCount());
}

TEST(PointTrackerData, UserPositionsMoveTheMotion) {
    PointTracker t(10, nullptr, 0, 0);
    MotionTrackData& d = *t.GetRecord(4);
    d.position = {0.5f, 0.5f};
    d.motion = {0.1f, 0.0f};
    // The position moves by 0.1 in v, and the motion takes the same step: 0.1 + 0.1 = 0.2. h is
    // unchanged, so its motion stays 0.
    t.SetPositionAtFrame(4, {0.6f, 0.5f});
    EXPECT_FLOAT_EQ(0.2f, d.motion.v);
    EXPECT_FLOAT_EQ(0.0f, d.motion.h);
    EXPECT_TRUE(d.tracked);
    EXPECT_FALSE(d.inRange);
    EXPECT_FALSE(d.unprocessed);
    EXPECT_FLOAT_EQ(0.2f, t.GetMotionAtFrame(4).v);
    t.SetPositionAtFrame(11, {0.1f, 0.1f}); // past the records: ignored

    // Frame 0 answers no motion even when tracked.
    t.GetRecord(0)->tracked = true;
    t.GetRecord(0)->motion = {0.3f, 0.3f};
    EXPECT_EQ(0.0f, t.GetMotionAtFrame(0).v);
    // Records run from 0 to 10 here, so frame 11 answers zero motion instead of reading past the
    // end.
    EXPECT_EQ(0.0f, t.GetMotionAtFrame(11).v);

    // Clearing keeps in range and the user position.
    d.userPosition = {0.4f, 0.3f};
    // Reset first, so that the dirty flag checked below can only come from ClearAllFrames.
    t.SetDirty(false);
    t.ClearAllFrames();
    EXPECT_TRUE(t.GetDirty());
    ExpectCleared(d);
    EXPECT_EQ(0.0f, d.motion.v);
    EXPECT_EQ(-1.0f, d.searchBottomRight.h);
    EXPECT_EQ(-1.0f, d.targetTopLeft.v);
    EXPECT_FALSE(d.inRange);
    EXPECT_EQ(0.4f, d.userPosition.v);
}

// Last frame 5 gives six records and the third argument is the tracker's index. Returned by value,
// so the callers rely on the copy keeping the records.
PointTracker Tracked() {
    PointTracker t(5, nullptr, 2, 0);
    // A new tracker already holds one pair of zeros in this list, so the push makes two groups, as
    // the written bytes show.
    t.ApplyParamList().push_back({0x400002, 0x400003});
    t.SetDirty(false);
    *t.GetRecord(1) = Sample();
    *t.GetRecord(4) = Sample();
    t.GetRecord(4)->position = {0.75f, 0.125f};
    t.GetRecord(3)->position = {0.9f, 0.9f}; // not tracked: not written
    return t;
}

TEST(PointTrackerData, WritesTrackedRecordsAfterTheGroups) {
    PointTracker t = Tracked();
    const auto bytes = Written([&](Stream& s) { t.Write(s); });
    Bytes expected;
    // These four values take 9 bytes, which puts the group count at offset 9.
    expected.I16(3).I16(1).U8(0).I32(1);
    expected.I16(2).I32(0).I32(0).I32(0x400002).I32(0x400003);
    // This is the size of the whole record array, not the number of records that follow. The
    // reader needs it to size the tracker.
    expected.I32(6);
    for (int i : {1, 4}) {
        expected.I32(i);
        expected.Append(Written([&](Stream& s) { WriteMotionTrackData(s, *t.GetRecord(i)); }));
    }
    // How many records were written is stored nowhere, so an index of -1 marks the end.
    expected.I32(-1);
    EXPECT_EQ(expected.b, bytes);

    PointTracker back(5, nullptr, 2, 0);
    In in(bytes.data(), SInt32(bytes.size()));
    back.Read(in);
    EXPECT_EQ(0, in.GetError());
    EXPECT_FALSE(back.GetDirty());
    ASSERT_EQ(2u, back.ApplyParamList().size());
    EXPECT_EQ(0x400003u, back.ApplyParamList()[1].y);
    ExpectSameRecord(*t.GetRecord(1), *back.GetRecord(1));
    ExpectSameRecord(*t.GetRecord(4), *back.GetRecord(4));
    // Record 3 had a position in the source but was not tracked, so it never reached the stream
    // and comes back cleared.
    ExpectCleared(*back.GetRecord(3));

    // A tracker with fewer records is resized to the stream's.
    PointTracker fewer(2, nullptr, 2, 0);
    In again(bytes.data(), SInt32(bytes.size()));
    fewer.Read(again);
    // Last frame 2 gave three records. Without the resize to 6, index 4 would have no record to
    // land in.
    EXPECT_EQ(6, fewer.RecordCount());
    ExpectSameRecord(*t.GetRecord(4), *fewer.GetRecord(4));
}

TEST(PointTrackerData, AllFramesLayoutHasNoGroups) {
    PointTracker t = Tracked();
    const auto bytes = Written([&](Stream& s) { t.WriteAllFrames(s); });
    Bytes head;
    head.I16(3).I16(1).U8(0).I32(1).I32(6).I32(0);
    ASSERT_GT(bytes.size(), head.b.size());
    EXPECT_EQ(head.b, std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.b.size()));
    // All six records are written, tracked or not, each as a 4-byte index and 79 bytes. The head
    // already counts the first index, hence - 4, and four bytes close the stream: 17 + 498 = 515.
    EXPECT_EQ(head.b.size() + 6 * (4 + 79) - 4 + 4, bytes.size());
}

TEST(PointTrackerData, ReadsTheUnversionedLayout) {
    const MotionTrackData d = Sample();
    // Neither pair matches the 3 and 1 that open a current stream, so both must lead to the old
    // layout.
    for (const auto& marker : {std::pair<int, int>{1, 1}, {0xDEAD, 0xBEEF}}) {
        SCOPED_TRACE(marker.first);
        Bytes b;
        b.I16(marker.first).I16(marker.second).U8(1).U8(0x55).I32(77).I32(3);
        b.U8(0).F32(0).F32(0).U8(0).I32(0); // 14 bytes before the first record
        for (int i = 0; i < 3; ++i) {
            // The 9s here and the 8s further down are filler that the reader has to step over. A
            // record takes 16 + 60 + 9 + 5 = 90 bytes.
            b.F32(9).F32(9).F32(9).F32(9);
            b.F32(d.delta.v).F32(d.delta.h).F32(d.motion.v).F32(d.motion.h);
            // The record number stands in for h, so a record that is misaligned or stored in the
            // wrong slot is noticed.
            b.F32(d.position.v).F32(float(i)).F32(d.referenceTime);
            b.F32(d.searchTopLeft.v).F32(d.searchTopLeft.h);
            b.F32(d.searchBottomRight.v).F32(d.searchBottomRight.h);
            b.F32(d.targetTopLeft.v).F32(d.targetTopLeft.h);
            b.F32(d.targetBottomRight.v).F32(d.targetBottomRight.h);
            b.F32(8).F32(8).U8(8);
            b.U8(1).U8(0).U8(1).U8(0).U8(1);
        }
        b.I32(0);
        PointTracker t(1, nullptr, 0, 0);
        t.SetDirty(false);
        In in(b.b.data(), SInt32(b.b.size()));
        t.Read(in);
        EXPECT_EQ(0, in.GetError());
        // The read must consume the four closing bytes too, or data behind the tracker would be
        // read from the wrong place.
        EXPECT_EQ(SInt32(b.b.size()), in.GetPosition());
        EXPECT_TRUE(t.GetDirty());
        EXPECT_EQ(77, t.GetStoredValue());
        ASSERT_EQ(3, t.RecordCount());
        for (int i = 0; i < 3; ++i) {
            const MotionTrackData& r = *t.GetRecord(i);
            EXPECT_EQ(float(i), r.position.h);
            EXPECT_TRUE(r.tracked);
            EXPECT_TRUE(r.noKey);
            EXPECT_EQ(-1.0f, r.userPosition.v);
        }
    }
}

TEST(PointTrackerData, DamagedStreamsAreRefused) {
    PointTracker source = Tracked();
    const auto good = Written([&](Stream& s) { source.Write(s); });
    // Offsets into the good stream: the group count at 9, the record count
    // at 27, the first record index at 31.
    struct Case {
        const char* name;
        size_t at;
        Bytes with;
    };
    // Each patch has the width of the field it replaces, so the rest of the stream keeps its
    // offsets. Index 6 is the first one past six records, and -2 is the first below the end mark.
    const Case cases[] = {
        {"negative group count", 9, Bytes().I16(-4)},
        {"record count of zero", 27, Bytes().I32(0)},
        {"record count too large", 27, Bytes().I32(PointTracker::kMaxRecords + 1)},
        {"index past the records", 31, Bytes().I32(6)},
        {"index below -1", 31, Bytes().I32(-2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        std::copy(c.with.b.begin(), c.with.b.end(), bad.begin() + c.at);
        PointTracker t(5, nullptr, 0, 0);
        In in(bad.data(), SInt32(bad.size()));
        t.Read(in);
        EXPECT_EQ(paramErr, in.GetError());
        // The tracker starts with six records, and a refused stream must not have made it grow.
        EXPECT_LE(t.RecordCount(), 6);
    }
    // Every cut of the stream ends the read without harm.
    for (size_t n = 0; n < good.size(); ++n) {
        PointTracker t(5, nullptr, 0, 0);
        In in(good.data(), SInt32(n));
        t.Read(in);
        // The longest cut lacks only the last byte of the end mark, and even that has to be an
        // error.
        EXPECT_NE(0, in.GetError()) << n;
    }
    // An old layout whose records cannot be in the bytes left.
    Bytes old;
    // The header promises 100000 records and nothing follows it. The count must be checked against
    // the bytes left before the tracker is resized, so it keeps its six records.
    old.I16(1).I16(1).U8(0).U8(0).I32(0).I32(100000);
    PointTracker t(5, nullptr, 0, 0);
    In in(old.b.data(), SInt32(old.b.size()));
    t.Read(in);
    EXPECT_EQ(paramErr, in.GetError());
    EXPECT_EQ(6, t.RecordCount());
}

TEST(PointTrackerData, CopiesKeepRecordsButNoOwner) {
    PointTracker t = Tracked();
    t.SetPrecision(0.25f);
    PointTracker copy(t);
    EXPECT_EQ(2, copy.GetIndex());
    EXPECT_EQ(0.25f, copy.GetPrecision());
    EXPECT_EQ(nullptr, copy.GetOwner());
    ExpectSameRecord(*t.GetRecord(4), *copy.GetRecord(4));
    // Changing the copy must not reach the source, so the two cannot share one record array.
    copy.GetRecord(4)->tracked = false;
    EXPECT_TRUE(t.GetRecord(4)->tracked);
}

} // namespace
