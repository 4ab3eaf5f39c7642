// The probe's motion tracker from the host: the track command clicked in
// the tracker row over a clip of a moving square, the region that follows
// the tracked point when the frame is rendered again, and the tracker data
// through a flatten and a re-set-up, at both depths.
#include "EffectEvents.h"
#include "EffectInstance.h"
#include "HostMaskPaths.h"
#include "ScopedProcessorCount.h"
#include "TrackedClip.h"
#include "zktport/Alerts.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace zkthost;
using trackedclip::InSquare;
using trackedclip::kSize;

namespace {

constexpr int32_t kTrackerRow = 31;
// The probe's track button, inside the tracker row.
constexpr int16_t kTrackH = 42, kTrackV = 6;

class Tracker : public trackedclip::TrackedEffect {
protected:
    void SetUp() override { Start(100, true); }
    void Start(int32_t localStep, bool tracked) {
        Load("ZKT Choose Probe.aex", localStep);
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
        if (!tracked)
            return;
        // The region is a 12.8-pixel square at the top left that the
        // tracker moves onto the square it follows. The target (a half
        // size of 0.055 of the layer, 3.5 pixels) reaches the square's
        // edges; the default one lies inside the flat square, where every
        // offset within it matches as well.
        for (const char* s : {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=0,0",
                              "Bot-Right=12.8,12.8", "Region Blend=0", "Apply=Pixel Chooser",
                              "Tracker Center KF=12,28", "Target Width=10"})
            Set(s);
    }
    void TearDown() override {
        TrackedEffect::TearDown();
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    // Whether the probe inverted pixel (x, y) of frame n.
    std::vector<bool> Render(int32_t n) {
        const std::vector<uint8_t> bytes = RenderBytes(n);
        std::vector<bool> inverted;
        const PF_LayerDef& in = *clip->At(n);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                inverted.push_back(Red(bytes.data(), x, y) != Red(in.data, x, y));
        return inverted;
    }
    static bool At(const std::vector<bool>& frame, int32_t x, int32_t y) {
        return frame[size_t(y * kSize + x)];
    }
    void Track() {
        EffectWindow window;
        instance->SetCurrentTime(0);
        instance->ClearCalls();
        for (const EventAnswer& a : Click(*instance, window, kTrackerRow, kTrackH, kTrackV))
            EXPECT_EQ(0, a.status);
        // The run checked the clip's frames out.
        int checkouts = 0;
        for (const CallRecord& c : instance->Calls())
            checkouts += c.kind == CallRecord::Checkout;
        EXPECT_GT(checkouts, 20);
    }
};

TEST_P(Tracker, TheRegionFollowsTheTrackedSquare) {
    const std::vector<bool> before = Render(6);
    // Untracked, the region lies 0.02 of the frame right of and below the
    // keyframed centre (12, 28): 6.9 to 19.7 across, 22.9 to 35.7 down.
    EXPECT_TRUE(At(before, 13, 29));
    EXPECT_TRUE(At(before, 8, 24));
    EXPECT_TRUE(At(before, 19, 35));
    EXPECT_FALSE(At(before, 5, 29));
    EXPECT_FALSE(At(before, 21, 29));
    EXPECT_FALSE(At(before, 13, 21));
    EXPECT_FALSE(At(before, 24, 28));
    Track();
    const std::vector<bool> after = Render(6);
    // The square's centre at frame 6 is (24, 28); the region's centre lies
    // 0.02 of the frame (1.28 pixels) right of and below the tracked point,
    // so it spans 18.9 to 31.7 across and 22.9 to 35.7 down.
    EXPECT_TRUE(At(after, 24, 28));
    EXPECT_TRUE(At(after, 27, 30));
    EXPECT_TRUE(At(after, 19, 23));
    EXPECT_TRUE(At(after, 31, 35));
    EXPECT_FALSE(At(after, 25, 21));
    EXPECT_FALSE(At(after, 25, 37));
    EXPECT_FALSE(At(after, 17, 28));
    EXPECT_FALSE(At(after, 33, 28));
    EXPECT_FALSE(At(after, 12, 28)); // where it started
    EXPECT_FALSE(At(after, 60, 60));
}

// The tracked region, which crosses the bands' edges, comes out the same
// from one processor as from several.
// A centre keyed at the point range's far corner on the second frame
// tracks and renders (its pixels saturate to what a short holds).
TEST_P(Tracker, ACentreKeyedAtThePointRangesEdgeTracks) {
    Set("Tracker Center KF=12,28@0,-32768,-32768@1");
    Render(0);
    Track();
    EXPECT_EQ(size_t(kSize) * kSize, Render(6).size());
}

TEST_P(Tracker, OneProcessorRendersTheTrackedFrameAsTheBandsDo) {
    Render(0);
    Track();
    std::vector<uint8_t> serial, banded;
    {
        ScopedProcessorCount one(1);
        serial = RenderBytes(6);
    }
    {
        ScopedProcessorCount four(4);
        banded = RenderBytes(6);
    }
    EXPECT_EQ(serial, banded);
    // The region moved: the tracked square's centre is chosen.
    ScopedProcessorCount one(1);
    EXPECT_TRUE(At(Render(6), 24, 28));
}

// Rendering frame by frame with "Track On-the-Fly" tracks as it goes and
// shows the source with the tracker's box in place of the effect: a white
// box of half height target + 5 and half width 1.1 times that around the
// tracked point, a black one a pixel further out. Turned off, the frame
// renders with the positions tracked.
TEST_P(Tracker, OnTheFlyTrackingShowsItsBoxAndKeepsItsTracking) {
    Set("Track On-the-Fly=1");
    std::vector<uint8_t> preview;
    for (int32_t n = 0; n <= 6; ++n)
        preview = RenderBytes(n);
    auto grey = [&](int32_t x, int32_t y) { return Green(preview.data(), x, y); };
    // The box of the square's centre (24, 28) at frame 6: rows 28 -+ 15,
    // columns 24 -+ 16.5, truncated, the tracked point within a pixel.
    int32_t top = kSize, bottom = -1, left = kSize, right = -1;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            if (grey(x, y) == 255 && !InSquare(x, y, 6)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_NEAR(13, top, 1);
    EXPECT_NEAR(43, bottom, 1);
    EXPECT_NEAR(7, left, 1);
    EXPECT_NEAR(40, right, 1);
    EXPECT_NEAR(30, bottom - top, 1);
    EXPECT_NEAR(33, right - left, 1);
    if (bottom > top && right > left) {
        const int32_t midX = (left + right) / 2, midY = (top + bottom) / 2;
        EXPECT_EQ(0, grey(midX, top - 1));
        EXPECT_EQ(0, grey(midX, bottom + 1));
        EXPECT_EQ(0, grey(left - 1, midY));
        EXPECT_EQ(0, grey(right + 1, midY));
        // Inside the box the source, not the effect.
        EXPECT_EQ(255, grey(24, 28));
        EXPECT_EQ(40, grey(midX, top + 2));
    }
    Set("Track On-the-Fly=0");
    const std::vector<bool> tracked = Render(6);
    EXPECT_TRUE(At(tracked, 24, 28));
    EXPECT_FALSE(At(tracked, 12, 28));
}

// The set is made by the first render; the commands find it there.
TEST_P(Tracker, TrackerDataSurvivesAFlattenAndAReSetUp) {
    Render(0);
    Track();
    const std::vector<bool> tracked = Render(6);
    ASSERT_TRUE(At(tracked, 24, 28));
    ASSERT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_FLATTEN));
    ASSERT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_RESETUP));
    EXPECT_EQ(tracked, Render(6));
}

TEST_P(Tracker, ResetAsksAndClearsOnlyOnYes) {
    Render(0);
    Track();
    const std::vector<bool> tracked = Render(6);
    EffectWindow window;
    // No reply: Cancel, the data stays.
    Click(*instance, window, kTrackerRow, 6, 20);
    EXPECT_EQ(tracked, Render(6));
    zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, IDYES, nullptr);
    Click(*instance, window, kTrackerRow, 6, 20);
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_MESSAGE_BOX));
    EXPECT_NE(tracked, Render(6));
}

// A set made while fields are in time counts the clip's frames as the
// check of later calls does, so the next call keeps it and its tracking.
TEST_P(Tracker, ASetMadeWithFieldsInTimeIsKeptByTheNextCall) {
    Start(200, true);
    Render(0);
    Track();
    const std::vector<bool> first = Render(2);
    const std::vector<bool> again = Render(2);
    EXPECT_EQ(first, again);
    bool any = false;
    for (bool b : again)
        any = any || b;
    EXPECT_TRUE(any) << "the region left the frame: the tracking was lost";
}

// The layer's mask becomes the region: the group turns to the path's
// controls and the chooser keeps the effect inside the mask only.
TEST_P(Tracker, TheMaskPathIsTheRegion) {
    Start(100, false);
    MaskPath mask;
    for (const auto& [x, y] : {std::pair{8.0, 8.0}, {40.0, 8.0}, {40.0, 40.0}, {8.0, 40.0}})
        mask.vertices.push_back(Corner(x, y));
    ASSERT_NE(0u, AttachMask(*instance, 6, mask));
    Set("Pixel Chooser=On");
    EXPECT_STREQ("Path Offset", instance->Params().Definition(8).name);
    EXPECT_STREQ("Rotate", instance->Params().Definition(13).name);
    Set("Path Blend=0");
    const std::vector<bool> frame = Render(0);
    EXPECT_TRUE(At(frame, 24, 24));
    EXPECT_TRUE(At(frame, 10, 38));
    EXPECT_FALSE(At(frame, 4, 4));
    EXPECT_FALSE(At(frame, 50, 20));
    EXPECT_FALSE(At(frame, 20, 50));
}

INSTANTIATE_TEST_SUITE_P(Depths, Tracker, ::testing::Values(8, 16));

} // namespace
