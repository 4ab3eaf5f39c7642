// The probe's motion tracker from the host: the track command clicked in
// the tracker row over a clip of a moving square, the region that follows
// the tracked point when the frame is rendered again, and the tracker data
// through a flatten and a re-set-up, at both depths.
#include "EffectEvents.h"
#include "EffectInstance.h"
#include "HostMaskPaths.h"
#include "LibraryFolder.h"
#include "ParamSettings.h"
#include "PixelDepth.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "ScopedProcessorCount.h"
#include "zktport/Alerts.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace zkthost;

namespace {

constexpr int32_t kSize = 64;
constexpr int32_t kTrackerRow = 31;
// The probe's track button, inside the tracker row.
constexpr int16_t kTrackH = 42, kTrackV = 6;

// A grey clip with an 8-pixel white square whose left edge moves 2 pixels
// a frame from x = 8, rows 24 to 31.
bool InSquare(int32_t x, int32_t y, int32_t frame) {
    const int32_t left = 8 + 2 * frame;
    return x >= left && x < left + 8 && y >= 24 && y < 32;
}

struct Clip {
    explicit Clip(bool deep) : fDeep(deep) {}
    const PF_LayerDef* At(int32_t frame) {
        auto& f = fFrames[frame];
        if (!f) {
            f.reset(new Frame);
            f->world.width = f->world.height = kSize;
            f->world.world_flags = fDeep ? PF_WorldFlag_DEEP : 0;
            f->world.rowbytes = kSize * (fDeep ? 8 : 4);
            for (int32_t y = 0; y < kSize; ++y)
                for (int32_t x = 0; x < kSize; ++x) {
                    const uint8_t g = InSquare(x, y, frame) ? 255 : 40;
                    f->p8.push_back(PF_Pixel{255, g, g, g});
                    const uint16_t g16 = Channel8To16(g);
                    f->p16.push_back(PF_Pixel16{Channel8To16(255), g16, g16, g16});
                }
            f->world.data =
                fDeep ? static_cast<void*>(f->p16.data()) : static_cast<void*>(f->p8.data());
        }
        return &f->world;
    }
    struct Frame {
        PF_LayerDef world = {};
        std::vector<PF_Pixel> p8;
        std::vector<PF_Pixel16> p16;
    };
    bool fDeep;
    std::map<int32_t, std::unique_ptr<Frame>> fFrames;
};

class Tracker : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { Start(100, true); }
    // localStep 200 against the time step of 100 renders fields in time.
    void Start(int32_t localStep, bool tracked) {
        if (instance) {
            instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
            instance->Send(PF_Cmd_GLOBAL_SETDOWN);
            instance.reset();
        }
        SeedLibraryFolder(PluginFolder());
        module.reset(new PluginModule(PluginFolder() + "/ZKT Choose Probe.aex"));
        ASSERT_TRUE(module->Loaded()) << module->Error();
        HostOptions options;
        options.localTimeStep = localStep;
        options.width = options.height = kSize;
        options.deep = GetParam() == 16;
        clip.reset(new Clip(options.deep));
        instance.reset(new EffectInstance(module->Entry(), options));
        instance->SetLayerSource(0, [this](int32_t frame, bool) { return clip->At(frame); });
        ASSERT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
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
        if (instance) {
            instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
            instance->Send(PF_Cmd_GLOBAL_SETDOWN);
        }
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    void Set(const std::string& setting) {
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(ApplyParamSetting(*instance, setting, err, changed)) << err.str();
        ASSERT_EQ(0, instance->Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    // Frame n as rendered, its bytes.
    std::vector<uint8_t> RenderBytes(int32_t n) {
        instance->SetCurrentTime(n * 100);
        EXPECT_EQ(0, instance->Send(PF_Cmd_FRAME_SETUP));
        PF_LayerDef world = {};
        const bool deep = GetParam() == 16;
        EXPECT_EQ(0, HostUtilities().new_world(nullptr, kSize, kSize,
                                               deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world));
        EXPECT_EQ(0, instance->Send(PF_Cmd_RENDER, nullptr, &world));
        const auto* data = static_cast<const uint8_t*>(world.data);
        std::vector<uint8_t> bytes(data, data + size_t(world.rowbytes) * kSize);
        instance->Send(PF_Cmd_FRAME_SETDOWN);
        HostUtilities().dispose_world(nullptr, &world);
        return bytes;
    }
    // Whether the probe inverted pixel (x, y) of frame n.
    std::vector<bool> Render(int32_t n) {
        const std::vector<uint8_t> bytes = RenderBytes(n);
        const bool deep = GetParam() == 16;
        std::vector<bool> inverted;
        const PF_LayerDef& in = *clip->At(n);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                uint8_t got, was;
                if (deep) {
                    got = Channel16To8(
                        reinterpret_cast<const PF_Pixel16*>(bytes.data())[y * kSize + x].red);
                    was = Channel16To8(static_cast<const PF_Pixel16*>(in.data)[y * kSize + x].red);
                } else {
                    got = reinterpret_cast<const PF_Pixel*>(bytes.data())[y * kSize + x].red;
                    was = static_cast<const PF_Pixel*>(in.data)[y * kSize + x].red;
                }
                inverted.push_back(got != was);
            }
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

    std::unique_ptr<PluginModule> module;
    std::unique_ptr<Clip> clip;
    std::unique_ptr<EffectInstance> instance;
};

TEST_P(Tracker, TheRegionFollowsTheTrackedSquare) {
    const std::vector<bool> before = Render(6);
    // Untracked, the region stays where the keyframed centre puts it.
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
    const bool deep = GetParam() == 16;
    auto grey = [&](int32_t x, int32_t y) {
        const size_t i = size_t(y * kSize + x);
        return deep ? Channel16To8(reinterpret_cast<const PF_Pixel16*>(preview.data())[i].green)
                    : reinterpret_cast<const PF_Pixel*>(preview.data())[i].green;
    };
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
