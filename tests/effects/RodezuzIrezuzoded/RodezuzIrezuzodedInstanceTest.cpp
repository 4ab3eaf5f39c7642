// Rodezuz Irezuzoded in one host instance over a clip, at both depths: the
// region and the motion tracker (at the keyframed centre plus the offsets
// while nothing is tracked, on a clip of one frame as on a longer one, and
// on the tracked square once "Track On-the-Fly" has followed it; the
// chooser's view shows the region white), and a method a damaged project
// holds, which leaves the frame as it came.
#include "TrackedClip.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using trackedclip::kSize;

class RodezuzTracker : public trackedclip::TrackedEffect {
protected:
    void SetUp() override {
        Load("ZKT VedarurIzerava.aex");
        for (const char* s : {"View Mask=Chosen Pixels", "Softness=0", "Region Radius=5",
                              "Tracker Center KF=12,28", "Target Size=10"})
            Set(s);
    }
    bool Chosen(const std::vector<uint8_t>& frame, int32_t x, int32_t y) const {
        return Red(frame.data(), x, y) == 255;
    }
};

TEST_P(RodezuzTracker, UntrackedTheRegionIsAtTheCentrePlusTheOffsets) {
    std::vector<uint8_t> frame = RenderBytes(3);
    EXPECT_TRUE(Chosen(frame, 12, 28));
    EXPECT_FALSE(Chosen(frame, 1, 1));
    EXPECT_FALSE(Chosen(frame, 40, 28));
    // Offsets are fractions of the frame: (0.25, -0.25) is (16, -16) pixels.
    Set("Offset X=0.25");
    Set("Offset Y=-0.25");
    frame = RenderBytes(3);
    EXPECT_TRUE(Chosen(frame, 28, 12));
    EXPECT_FALSE(Chosen(frame, 12, 28));
}

TEST_P(RodezuzTracker, OnAClipOfOneFrameTheRegionIsAtTheCentre) {
    Load("ZKT VedarurIzerava.aex", 100, 100);
    for (const char* s :
         {"View Mask=Chosen Pixels", "Softness=0", "Region Radius=5", "Tracker Center KF=12,28"})
        Set(s);
    const std::vector<uint8_t> frame = RenderBytes(0);
    EXPECT_TRUE(Chosen(frame, 12, 28));
    EXPECT_FALSE(Chosen(frame, 1, 1));
}

TEST_P(RodezuzTracker, TheRegionFollowsTheSquareTrackedOnTheFly) {
    Set("Track On-the-Fly=1");
    for (int32_t n = 0; n <= 6; ++n)
        RenderBytes(n);
    Set("Track On-the-Fly=0");
    const std::vector<uint8_t> frame = RenderBytes(6);
    // The square's centre at frame 6 is (24, 28).
    EXPECT_TRUE(Chosen(frame, 24, 28));
    EXPECT_FALSE(Chosen(frame, 12, 28));
}

INSTANTIATE_TEST_SUITE_P(Depths, RodezuzTracker, ::testing::Values(8, 16));

constexpr int32_t kMethod = 2;

class RodezuzDamaged : public trackedclip::TrackedEffect {
protected:
    void SetUp() override {
        Load("ZKT VedarurIzerava.aex");
        // The whole frame is the region.
        for (const char* s : {"Region Radius=0", "Softness=0", "Invert=1", "Amount/Brightness=60"})
            Set(s);
    }
    // Whether frame 3 renders as the clip holds it.
    bool RendersTheSource() {
        const std::vector<uint8_t> frame = RenderBytes(3);
        const PF_LayerDef& in = *clip->At(3);
        return std::memcmp(frame.data(), in.data, frame.size()) == 0;
    }
};

TEST_P(RodezuzDamaged, AMethodOutsideTheMenuCopiesTheSource) {
    ASSERT_FALSE(RendersTheSource());
    for (int32_t choice : {0, 5, 200}) {
        instance->Params().Definition(kMethod).u.pd.value = choice;
        EXPECT_TRUE(RendersTheSource()) << "choice " << choice;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RodezuzDamaged, ::testing::Values(8, 16));

} // namespace
