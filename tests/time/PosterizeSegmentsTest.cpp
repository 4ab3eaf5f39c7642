// The posterize time's segments: the walk to the current frame with its
// guards, the held and other frame, and the mix factors of the hold zones.
#include "PosterizeSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace zkt::PosterizeTimeFilterNS;

long HeldFrame(long now, float separation, bool lock) {
    auto next = [&](float t) {
        return NextSegmentTime(t, lock ? std::round(separation) : separation, 1.0f);
    };
    return HeldAt(WalkSegments(now, next), now).held;
}

TEST(PosterizeSegments, HeldFramesOfTheSegments) {
    const long kLocked3[] = {0, 0, 3, 3, 3, 6};
    const long kUnlocked25[] = {0, 0, 3, 3, 5, 5};
    const long kDefaults[] = {0, 0, 2, 2, 4, 4};
    for (long n = 0; n < 6; ++n) {
        EXPECT_EQ(kLocked3[n], HeldFrame(n, 3, true)) << n;
        EXPECT_EQ(kUnlocked25[n], HeldFrame(n, 2.5f, false)) << n;
        EXPECT_EQ(kDefaults[n], HeldFrame(n, 2, true)) << n;
    }
    // Frames at or before 0 hold frame 0.
    EXPECT_EQ(0, HeldFrame(-7, 3, true));
    const HeldFrames before = HeldAt(WalkSegments(-7, [](float t) { return t + 3; }), -7);
    EXPECT_EQ(0, before.other);
}

TEST(PosterizeSegments, StepFloorAndTheWalksGuards) {
    EXPECT_FLOAT_EQ(10.1f, NextSegmentTime(10, 0.0f, 1));
    EXPECT_FLOAT_EQ(10.2f, NextSegmentTime(10, 0.05f, 2));
    EXPECT_FLOAT_EQ(10.1f, NextSegmentTime(10, std::numeric_limits<float>::quiet_NaN(), 1));
    // A ratio that is not positive counts as 1.
    EXPECT_FLOAT_EQ(13.0f, NextSegmentTime(10, 3, 0));
    EXPECT_FLOAT_EQ(13.0f, NextSegmentTime(10, 3, -2));
    // Past 2^21 a step of 0.1 no longer moves a float: the walk stops at
    // the boundary it reached, which holds.
    long steps = 0;
    const float start = 4194304.0f; // 2^22
    const Segment s = WalkSegments(5000000, [&](float t) {
        ++steps;
        return t < start ? start : NextSegmentTime(t, 0.1f, 1);
    });
    EXPECT_EQ(2, steps);
    EXPECT_EQ(start, s.next);
    EXPECT_EQ(4194304, HeldAt(s, 5000000).held);
}

TEST(PosterizeSegments, HoldZonesAndMixFactors) {
    const HeldFrames f{0, 4}; // segment 0..4
    // "Time Width" 100: the hold zone is the whole half segment.
    EXPECT_EQ(0.0f, TimeMixAt(kMixOriginal, 100, 0, 0, f, 2).factor);
    // "Dissolve", width 0: half way the other frame is laid over at half.
    EXPECT_FLOAT_EQ(0.5f, TimeMixAt(kMixDissolve, 0, 0, 0, f, 2).factor);
    EXPECT_FLOAT_EQ(0.25f, TimeMixAt(kMixDissolve, 0, 0, 0, f, 1).factor);
    // "Original" with falloff 0: the source alone outside the hold zone.
    const TimeMix original = TimeMixAt(kMixOriginal, 50, 0, 20, f, 2);
    EXPECT_FLOAT_EQ(100.0f, original.mix);
    EXPECT_FLOAT_EQ(20.0f, TimeMixAt(kMixOriginal, 50, 0, 20, f, 1).mix);
    // With a falloff the mix grows over falloff percent of the segment.
    EXPECT_FLOAT_EQ(0.5f, TimeMixAt(kMixOriginal, 50, 50, 0, f, 2).factor);
    EXPECT_FLOAT_EQ(50.0f, TimeMixAt(kMixOriginal, 50, 50, 0, f, 2).mix);
    // "Transparency": alpha to 0 outside the zone.
    EXPECT_FLOAT_EQ(0.0f, TimeMixAt(kMixTransparency, 50, 0, 0, f, 2).alpha);
    EXPECT_FLOAT_EQ(100.0f, TimeMixAt(kMixTransparency, 50, 0, 0, f, 1).alpha);
    // "Off" keeps the held frame, whatever the width says.
    const TimeMix off = TimeMixAt(kMixOff, 100, 0, 0, f, 2);
    EXPECT_FLOAT_EQ(0.0f, off.mix);
    // A span of 0 (before frame 0) gives the factor 1.
    EXPECT_FLOAT_EQ(1.0f, TimeMixAt(kMixDissolve, 50, 0, 0, HeldFrames{0, 0}, -3).factor);
    EXPECT_FLOAT_EQ(1.0f, TimeMixAt(kMixOriginal, 50, 30, 0, HeldFrames{0, 0}, -3).factor);
}

} // namespace
