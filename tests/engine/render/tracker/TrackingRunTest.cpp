/*
 * Runs whole tracking passes over synthetic clips and compares the stored records with the known
 * path of the spots. SceneOwner draws the frames, answers the tracker's questions and counts loads
 * and dialogs, while MotionTrackerAE holds the records that a TrackingRun fills. Some tests go
 * through Analyze, others drive a TrackingRun directly with their own images. Whether an instance
 * has had its prompt is remembered outside these objects, so the tests that analyse set an
 * instance number of their own.
 */
#include "render/tracker/MotionTrackerAE.h"
#include "render/tracker/TrackingRun.h"

#include "TrackerScene.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zkt;
using trackertest::SceneOwner;

namespace {

constexpr SInt32 kWidth = 320, kHeight = 240;
// The order is top, left, bottom, right, so height comes before width.
const ShortRect kFrame(0, 0, kHeight, kWidth);

// The clips run at 30 frames a second. Several tests compare this with a stored time by EXPECT_EQ,
// so it has to be the same float division, bit for bit.
float Seconds(SInt32 frame) {
    return float(frame) / 30.0f;
}

// Tracked position of a record in pixels.
TrackPair Pixels(const MotionTrackData& d) {
    // Records store positions as fractions of the layer, v of its height and h of its width.
    return {d.position.v * kHeight, d.position.h * kWidth};
}

TEST(TrackingRun, FollowsSubPixelMotionOverTheClip) {
    struct Case {
        float dv, dh;
    };
    // Over 19 frames the third case drifts by 32.3 rows and -24.7 columns, so an error that builds
    // up from frame to frame would leave the tolerance.
    for (const Case& c : {Case{0.35f, 0.6f}, Case{-0.8f, 0.25f}, Case{1.7f, -1.3f}}) {
        SCOPED_TRACE(testing::Message() << c.dv << ", " << c.dh);
        SceneOwner owner(kWidth, kHeight, 19);
        owner.fSpots.dv = c.dv;
        owner.fSpots.dh = c.dh;
        owner.fInstance = 1001;
        MotionTrackerAE set(nullptr, 1, &owner);
        ASSERT_EQ(19u, set.GetMTTotal());
        ASSERT_EQ(0.125f, set.GetTracker(0)->GetPrecision());
        // -1 for both ends asks for the whole clip.
        set.Analyze(kFrame, -1, -1);
        EXPECT_FALSE(set.GetTracker(0)->GetDirty());
        EXPECT_FALSE(set.GetIsTracking());
        for (SInt32 f = 0; f <= 19; ++f) {
            const MotionTrackData& d = *set.GetDataBlock(0, UInt32(f));
            SCOPED_TRACE(f);
            EXPECT_TRUE(d.tracked);
            EXPECT_FALSE(d.unprocessed);
            EXPECT_EQ(Seconds(f), d.frameTime);
            // Every frame is matched against the key at frame 0.
            EXPECT_EQ(0.0f, d.referenceTime);
            // Within a quarter pixel: steps of 1/8 and the bilinear samples.
            EXPECT_NEAR(owner.fSpots.V(float(f)), Pixels(d).v, 0.25f);
            EXPECT_NEAR(owner.fSpots.H(float(f)), Pixels(d).h, 0.25f);
            // motion is the total since the key, as a fraction of the height. With dv 1.7, frame
            // 10 should hold 17 / 240, about 0.0708.
            EXPECT_NEAR(c.dv * f / kHeight, d.motion.v, 0.25f / kHeight);
        }
    }
}

TEST(TrackingRun, FrameRangesAreClampedToTheClip) {
    SceneOwner owner(kWidth, kHeight, 6);
    owner.fInstance = 1002;
    MotionTrackerAE set(nullptr, 1, &owner);
    PixWorld search(kFrame), target(kFrame), previous(kFrame);
    TrackingRun nothing(&search, &target, &previous, &set);
    // A range that ends before it starts counts as success with no work, so no frame is loaded.
    EXPECT_TRUE(nothing.TrackMotion(5, 3));
    EXPECT_EQ(0, owner.fLoads);

    TrackingRun all(&search, &target, &previous, &set);
    // -1 becomes frame 0 and 99 becomes frame 6, the last of the clip.
    EXPECT_TRUE(all.TrackMotion(-1, 99));
    for (UInt32 f = 0; f <= 6; ++f)
        EXPECT_TRUE(set.GetDataBlock(0, f)->tracked) << f;

    // Without images the run refuses.
    PixWorld empty;
    TrackingRun blind(&empty, &target, &previous, &set);
    // An empty search image is enough to refuse, although the other two are valid.
    EXPECT_FALSE(blind.TrackMotion(0, 2));
}

TEST(TrackingRun, MovingThePointMakesAKeyForThatTrackerOnly) {
    SceneOwner owner(kWidth, kHeight, 15);
    owner.fInstance = 1003;
    owner.fTrackers = 2;
    // From frame 8 on the user puts tracker 0 where the spots are; tracker
    // 1 stays on its start.
    const TrackPair moved{owner.fSpots.V(8), owner.fSpots.H(8)};
    // The jump lies between frames 7 and 8 and concerns tracker 0 only. It lands exactly on the
    // spots, so tracking from the new key can be measured against their true path.
    owner.fCentre = [&](SInt32 tracker, SInt32 frame) {
        if (tracker == 0 && frame >= 8)
            return moved;
        return TrackPair{owner.fSpots.v0, owner.fSpots.h0};
    };
    MotionTrackerAE set(nullptr, 2, &owner);
    set.Analyze(kFrame, -1, -1);
    // A key refers to itself: no motion, its own time as the reference and the user's point as the
    // position.
    const MotionTrackData& key = *set.GetDataBlock(0, 8);
    EXPECT_EQ(0.0f, key.motion.v);
    EXPECT_EQ(0.0f, key.motion.h);
    EXPECT_EQ(Seconds(8), key.referenceTime);
    EXPECT_FLOAT_EQ(moved.v / kHeight, key.position.v);
    EXPECT_FLOAT_EQ(moved.h / kWidth, key.position.h);
    for (UInt32 f = 9; f <= 15; ++f) {
        const MotionTrackData& after = *set.GetDataBlock(0, f);
        EXPECT_EQ(Seconds(8), after.referenceTime) << f;
        EXPECT_NEAR(owner.fSpots.V(float(f)), Pixels(after).v, 0.25f) << f;
        EXPECT_NEAR(owner.fSpots.H(float(f)), Pixels(after).h, 0.25f) << f;
    }
    // The new key must not reach back to frames before it.
    EXPECT_EQ(0.0f, set.GetDataBlock(0, 7)->referenceTime);
    // Tracker 1 has no key at frame 8.
    EXPECT_EQ(0.0f, set.GetDataBlock(1, 8)->referenceTime);
    EXPECT_NEAR(owner.fSpots.V(8), Pixels(*set.GetDataBlock(1, 8)).v, 0.25f);
}

TEST(TrackingRun, PoorMatchesMoveTheReferenceToThePreviousFrame) {
    SceneOwner owner(kWidth, kHeight, 5);
    owner.fInstance = 1004;
    // A bright square in a corner of the target shows on frame 0 only:
    // frame 2 matches frame 1 far better than the key.
    owner.fDecorate = [&owner](const PixWorld& image, float frame) {
        if (frame != 0.0f)
            return;
        const auto full = EngineChannel(kEngineChannelMax);
        // The square covers rows v0 - 6 to v0 - 4 and columns h0 - 8 to h0 - 6, measured from the
        // spots' centre on frame 0.
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                image.LineStart(SInt32(owner.fSpots.v0) - 6 + y)[SInt32(owner.fSpots.h0) - 8 + x] =
                    EnginePixel(full, full, full, full);
    };
    MotionTrackerAE set(nullptr, 1, &owner);
    set.Analyze(kFrame, -1, -1);
    EXPECT_EQ(0.0f, set.GetDataBlock(0, 1)->referenceTime); // no check before frame 2
    // Frame 1, matched against the square, carries its own error; the
    // frames after it move on from there as the spots do.
    const TrackPair one = Pixels(*set.GetDataBlock(0, 1));
    for (UInt32 f = 2; f <= 5; ++f) {
        SCOPED_TRACE(f);
        // Once the reference has moved to frame 1 it stays there, since the later frames lack the
        // square just as frame 1 does.
        EXPECT_EQ(Seconds(1), set.GetDataBlock(0, f)->referenceTime);
        const TrackPair at = Pixels(*set.GetDataBlock(0, f));
        // Measured from frame 1, so its error cancels out. Frame 5 should lie four steps of dv
        // further on.
        EXPECT_NEAR(owner.fSpots.dv * float(f - 1), at.v - one.v, 0.25f);
        EXPECT_NEAR(owner.fSpots.dh * float(f - 1), at.h - one.h, 0.25f);
    }
}

TEST(TrackingRun, CancelAndMissingRecordsEndTheRun) {
    SceneOwner owner(kWidth, kHeight, 9);
    owner.fInstance = 1005;
    owner.fCancelAt = 3;
    MotionTrackerAE set(nullptr, 1, &owner);
    PixWorld search(kFrame), target(kFrame), previous(kFrame);
    TrackingRun run(&search, &target, &previous, &set);
    // A cancelled run reports failure but keeps what it has finished: frame 2 stays tracked and
    // frame 3 is never filled.
    EXPECT_FALSE(run.TrackMotion(-1, -1));
    EXPECT_TRUE(set.GetDataBlock(0, 2)->tracked);
    EXPECT_FALSE(set.GetDataBlock(0, 3)->tracked);

    owner.fCancelAt = -1;
    // The set now expects frames up to 12 while the tracker still has records 0 to 9. The run must
    // stop there and report an error to the owner rather than touch a record that does not exist.
    set.SetMTTotal(12); // past the tracker's records
    TrackingRun longer(&search, &target, &previous, &set);
    EXPECT_FALSE(longer.TrackMotion(-1, -1));
    EXPECT_FALSE(longer.PrepareFrameData(0, 0, 11, false));
    EXPECT_EQ(512, owner.fErrorStatus);
}

TEST(TrackingRun, PromptComesOncePerInstance) {
    SceneOwner owner(kWidth, kHeight, 9);
    owner.fInstance = 1006;
    MotionTrackerAE set(nullptr, 1, &owner);
    // Starting past untracked frames asks once, keys the frame and stops.
    set.Analyze(kFrame, 4, 6);
    EXPECT_EQ(1, owner.fDialogs);
    EXPECT_EQ(Seconds(4), set.GetDataBlock(0, 4)->referenceTime);
    EXPECT_FALSE(set.GetDataBlock(0, 5)->tracked);
    set.Analyze(kFrame, 4, 6);
    EXPECT_EQ(1, owner.fDialogs);
    EXPECT_TRUE(set.GetDataBlock(0, 6)->tracked);
    EXPECT_FALSE(IsTrackerPromptPending(1006));
    // A number that was never seen counts as pending, so no other test may use 1007.
    EXPECT_TRUE(IsTrackerPromptPending(1007));
}

// The threads use separate number ranges, so each one knows the answers it must get, while all of
// them add to the same map at once.
TEST(TrackingRun, PromptMapIsSharedSafelyAcrossThreads) {
    std::vector<std::thread> threads;
    for (UInt32 t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (UInt32 i = 0; i < 500; ++i) {
                const UInt32 id = 50000 + t * 1000 + i;
                EXPECT_TRUE(IsTrackerPromptPending(id));
                SetTrackerPromptDone(id);
                EXPECT_FALSE(IsTrackerPromptPending(id));
            }
        });
    // Joined before the vector goes away, because destroying a thread that is still joinable ends
    // the program.
    for (std::thread& t : threads)
        t.join();
}

TEST(TrackingRun, TimesAndSizesFollowTheClip) {
    SceneOwner owner(kWidth, kHeight, 9);
    MotionTrackerAE set(nullptr, 1, &owner);
    PixWorld search(kFrame), target(kFrame), previous(kFrame);
    TrackingRun run(&search, &target, &previous, &set);
    EXPECT_FLOAT_EQ(0.2f, run.FrameTime(6));
    EXPECT_EQ(6, run.TimeFrame(0.2f));
    // Times before the clip map to its first frame.
    EXPECT_EQ(0, run.TimeFrame(-1.0f));
    owner.fFieldsInTime = true;
    // With fields in time a frame lasts twice as long: 6 / 15 = 0.4 instead of 6 / 30 = 0.2.
    EXPECT_FLOAT_EQ(0.4f, run.FrameTime(6));
    EXPECT_EQ(6, run.TimeFrame(0.4f));
    // Target width 5: 0.03 of the layer; search min(4 x, x + 64 / width).
    EXPECT_FLOAT_EQ(0.03f, run.TargetHalfSize(0).v);
    // The smaller value wins: 4 * 0.03 = 0.12 against 0.03 + 64 / 320 = 0.23.
    EXPECT_FLOAT_EQ(0.12f, run.SearchHalfSize(0).h);
    owner.fParams[kTargetWidth1] = 39.0f;
    EXPECT_FLOAT_EQ(0.2f, run.TargetHalfSize(1).h);
    // Here the other limit wins: 4 * 0.2 = 0.8 against 0.2 + 64 / 320 = 0.4. v is bounded by the
    // width too; the height would give about 0.47.
    EXPECT_FLOAT_EQ(0.4f, run.SearchHalfSize(1).v);
    EXPECT_EQ(0.0f, run.TargetHalfSize(2).v);

    for (UInt32 f = 0; f <= 9; ++f)
        set.GetDataBlock(0, f)->inRange = false;
    // Building the run is enough to mark the records in range. TrackMotion is not called.
    TrackingRun marks(&search, &target, &previous, &set);
    for (UInt32 f = 0; f <= 9; ++f)
        EXPECT_TRUE(set.GetDataBlock(0, f)->inRange);
}

} // namespace
