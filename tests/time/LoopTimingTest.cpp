// The looper's timing with constant controls: the cycles the timer lays
// out per mode (spans, offsets, resets, the time ratio and the guard
// against cycles of no frames), the settings' fade and time adjustments,
// and the source frames and weights of the frame mix.
#include "LoopTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zkt::LooperFilterNS;

// The controls, the same at every frame.
struct Loop {
    SInt32 start = 0;
    SInt32 length = 30;
    SInt32 increment = 0;
    UInt8 mode = kLoopNormal;
    SInt32 resets = 5;
    float ratio = 1.0f;
    UInt8 fade = kFadeCross;
    SInt32 overlap = 0;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
};

LoopSettings SettingsOf(const Loop& l) {
    LoopSettings s;
    s.start = l.start;
    s.length = l.length;
    s.increment = l.increment;
    s.fadeIn = l.fadeIn;
    s.fadeOut = l.fadeOut;
    s.negOverlap = -l.overlap;
    s.fadeType = l.fade;
    s.ApplyFadeType();
    s.ScaleTime(l.ratio);
    return s;
}

// The timer walked as the looper walks it, to the cycle of frame n.
LoopCycleTimer TimerAt(const Loop& l, SInt32 n) {
    LoopCycleTimer t;
    t.Start(l.length, l.mode, l.increment, l.ratio, l.resets, l.start);
    AdvanceToFrame(t, n, [&] {
        t.SetIncrement(l.increment);
        t.SetStart(l.start);
        t.NextCycle(l.length);
        t.Step();
    });
    return t;
}

LoopFrameMix MixAt(const Loop& l, SInt32 n) {
    const LoopCycleTimer t = TimerAt(l, n);
    LoopFrameMix mix(SettingsOf(l), SettingsOf(l), l.mode);
    mix.Compute(n, t);
    return mix;
}

std::vector<SInt32> Frames(const Loop& l, SInt32 from, SInt32 count) {
    std::vector<SInt32> frames;
    for (SInt32 n = from; n < from + count; ++n)
        frames.push_back(MixAt(l, n).GetCurrentFrame());
    return frames;
}

std::vector<SInt32> CycleStarts(const Loop& l, SInt32 through) {
    std::vector<SInt32> starts;
    for (SInt32 n = 0; n <= through; ++n) {
        const SInt32 s = TimerAt(l, n).GetCycleStart();
        if (starts.empty() || starts.back() != s)
            starts.push_back(s);
    }
    return starts;
}

TEST(LoopCycleTimer, SpansPerModeAndRatio) {
    EXPECT_EQ((std::vector<SInt32>{0, 30, 60, 90}), CycleStarts(Loop{}, 90));
    Loop bf;
    bf.length = 5;
    bf.mode = kLoopBackAndForth;
    EXPECT_EQ((std::vector<SInt32>{0, 8, 16, 24}), CycleStarts(bf, 24));
    Loop ends = bf;
    ends.mode = kLoopRepeatEnds;
    EXPECT_EQ((std::vector<SInt32>{0, 10, 20}), CycleStarts(ends, 20));
    // Avid's ratio 2: 2 x (5 x 2 - 1) - 2; between 1 and 2 the length
    // stays as given.
    bf.ratio = 2.0f;
    EXPECT_EQ((std::vector<SInt32>{0, 16, 32}), CycleStarts(bf, 32));
    ends.ratio = 2.0f;
    EXPECT_EQ((std::vector<SInt32>{0, 20, 40}), CycleStarts(ends, 40));
    bf.ratio = 1.5f;
    EXPECT_EQ((std::vector<SInt32>{0, 8, 16}), CycleStarts(bf, 16));
    // Moving starts lengthen a back-and-forth cycle by the shift.
    bf.ratio = 1.0f;
    bf.increment = 2;
    EXPECT_EQ((std::vector<SInt32>{0, 8, 18, 28}), CycleStarts(bf, 28));
}

TEST(LoopCycleTimer, OffsetsAndResets) {
    Loop l;
    l.increment = 10;
    const SInt32 kNormal[] = {0, 10, 20, 30};
    for (SInt32 c = 0; c < 4; ++c) {
        const LoopCycleTimer t = TimerAt(l, 30 * c);
        EXPECT_EQ(kNormal[c], t.GetOffset()) << c;
        EXPECT_EQ(c == 0 ? 0 : kNormal[c - 1], t.GetPreviousOffset()) << c;
    }
    l.mode = kLoopReset;
    l.resets = 3;
    const SInt32 kReset[] = {0, 10, 20, 0, 10, 20, 0};
    for (SInt32 c = 0; c < 7; ++c)
        EXPECT_EQ(kReset[c], TimerAt(l, 30 * c).GetOffset()) << c;
    // The previous offset is kept across the reset.
    EXPECT_EQ(20, TimerAt(l, 90).GetPreviousOffset());
    for (SInt32 resets : {0, 1}) {
        l.resets = resets;
        for (SInt32 c = 0; c < 4; ++c)
            EXPECT_EQ(0, TimerAt(l, 30 * c).GetOffset()) << resets << " " << c;
    }
}

// A cycle that would span no frame spans one, and the walk to a late frame
// ends.
TEST(LoopCycleTimer, EveryCycleSpansAtLeastOneFrame) {
    Loop bf;
    bf.length = 1;
    bf.mode = kLoopBackAndForth;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3}), CycleStarts(bf, 3));
    EXPECT_EQ(100000, TimerAt(bf, 100000).GetCycleStart());
    EXPECT_EQ(0, MixAt(bf, 100000).GetCurrentFrame());
    Loop slow;
    slow.length = 1;
    slow.ratio = 0.5f;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2}), CycleStarts(slow, 2));
    EXPECT_EQ(5000, TimerAt(slow, 5000).GetCycleStart());
}

TEST(LoopSettings, FadeTypesAndTimeScaling) {
    Loop l;
    l.ratio = 0.5f;
    l.length = 1;
    l.start = 3;
    l.overlap = 3;
    l.fade = kFadeInOut;
    const LoopSettings half = SettingsOf(l);
    EXPECT_EQ(1, half.length);
    EXPECT_EQ(1, half.start);
    EXPECT_EQ(-1, half.negOverlap);
    // A cross fade fades in over the overlap, never a negative one.
    l = Loop{};
    l.overlap = 3;
    l.fadeOut = 4;
    EXPECT_FLOAT_EQ(3.0f, SettingsOf(l).fadeIn);
    EXPECT_FLOAT_EQ(0.0f, SettingsOf(l).fadeOut);
    l.overlap = -3;
    EXPECT_FLOAT_EQ(0.0f, SettingsOf(l).fadeIn);
    l.fade = kFadeNone;
    l.fadeIn = 4;
    EXPECT_FLOAT_EQ(0.0f, SettingsOf(l).fadeIn);
    EXPECT_EQ(0, SettingsOf(l).negOverlap);
}

TEST(LoopFrameMix, BackAndForthFrames) {
    Loop bf;
    bf.length = 5;
    bf.mode = kLoopBackAndForth;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3, 4, 3, 2, 1, 0, 1}), Frames(bf, 0, 10));
    Loop ends = bf;
    ends.mode = kLoopRepeatEnds;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0}), Frames(ends, 0, 11));
    // The start moving on by 2: the forward leg starts at the lower start.
    bf.increment = 2;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3, 4, 5, 6, 5, 4, 3}), Frames(bf, 8, 10));
    EXPECT_EQ((std::vector<SInt32>{2, 3, 4, 5, 6, 7, 8, 7, 6, 5}), Frames(bf, 18, 10));
    ends.increment = 2;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 2, 3}),
              Frames(ends, 10, 14));
    // Moving back: the legs start at the new start.
    bf.increment = -2;
    bf.start = 20;
    EXPECT_EQ((std::vector<SInt32>{20, 21, 22, 23, 24, 23, 22, 21, 18, 19, 20, 21, 22, 21, 20, 19,
                                   18, 17, 16}),
              Frames(bf, 0, 19));
    // Avid's ratio 2.
    Loop avid;
    avid.length = 5;
    avid.mode = kLoopBackAndForth;
    avid.ratio = 2.0f;
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 0}),
              Frames(avid, 0, 17));
    for (SInt32 n = 0; n < 16; ++n)
        EXPECT_FLOAT_EQ(100.0f, MixAt(avid, n).GetCurrentWeight());
}

TEST(LoopFrameMix, NormalAndResetFrames) {
    Loop l;
    l.length = 10;
    l.increment = 5;
    EXPECT_EQ(
        (std::vector<SInt32>{0, 9, 5, 14, 10, 19}),
        (std::vector<SInt32>{MixAt(l, 0).GetCurrentFrame(), MixAt(l, 9).GetCurrentFrame(),
                             MixAt(l, 10).GetCurrentFrame(), MixAt(l, 19).GetCurrentFrame(),
                             MixAt(l, 20).GetCurrentFrame(), MixAt(l, 29).GetCurrentFrame()}));
    l.increment = 10;
    l.mode = kLoopReset;
    l.resets = 3;
    const SInt32 kFirst[] = {0, 10, 20, 0, 10};
    for (SInt32 c = 0; c < 5; ++c)
        EXPECT_EQ(kFirst[c], MixAt(l, 10 * c).GetCurrentFrame()) << c;
    // The defaults play 0 to 29 over and over at full weight.
    for (SInt32 n : {0, 29, 30, 59, 75}) {
        const LoopFrameMix mix = MixAt(Loop{}, n);
        EXPECT_EQ(n % 30, mix.GetCurrentFrame()) << n;
        EXPECT_FLOAT_EQ(100.0f, mix.GetCurrentWeight()) << n;
        EXPECT_FALSE(mix.HasNoSource());
        EXPECT_FALSE(mix.BlendsPreviousCycle());
    }
}

TEST(LoopFrameMix, CrossFadeWeights) {
    Loop l;
    l.length = 10;
    l.overlap = 3;
    const float kWeights[] = {25, 50, 75, 100, 100};
    for (SInt32 k = 0; k < 5; ++k) {
        const LoopFrameMix mix = MixAt(l, 10 + k);
        EXPECT_TRUE(mix.BlendsPreviousCycle());
        EXPECT_EQ(k, mix.GetCurrentFrame());
        EXPECT_FLOAT_EQ(kWeights[k], mix.GetCurrentWeight()) << k;
        // The previous cycle runs on past its length, gone from k = 4.
        EXPECT_EQ(10 + k, mix.GetPreviousFrame());
        EXPECT_FLOAT_EQ(k < 4 ? 100.0f : 0.0f, mix.GetPreviousWeight()) << k;
    }
    // The first cycle does not fade in; its own copy does.
    for (SInt32 n = 0; n < 3; ++n) {
        const LoopFrameMix mix = MixAt(l, n);
        EXPECT_FLOAT_EQ(100.0f, mix.GetCurrentWeight());
        EXPECT_FLOAT_EQ(kWeights[n], mix.GetPreviousWeight());
    }
    // Resetting shows only the current cycle, with the same weights.
    l.mode = kLoopReset;
    EXPECT_FALSE(MixAt(l, 10).BlendsPreviousCycle());
    EXPECT_FLOAT_EQ(25.0f, MixAt(l, 10).GetCurrentWeight());
}

TEST(LoopFrameMix, FadeInAndOutWeights) {
    Loop l;
    l.length = 10;
    l.fade = kFadeInOut;
    l.fadeIn = l.fadeOut = 2;
    const float kTwo[] = {100.0f / 3, 200.0f / 3, 100, 100, 100, 100, 100, 100, 100, 200.0f / 3};
    for (SInt32 k = 0; k < 10; ++k)
        EXPECT_NEAR(kTwo[k], MixAt(l, 10 + k).GetCurrentWeight(), 1e-4) << k;
    l.fadeIn = l.fadeOut = 4;
    const float kFour[] = {20, 40, 60, 80, 100, 100, 100, 80, 60, 40};
    for (SInt32 k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(kFour[k], MixAt(l, 10 + k).GetCurrentWeight()) << k;
    // Only the fade-out in the first cycle.
    EXPECT_FLOAT_EQ(100.0f, MixAt(l, 0).GetCurrentWeight());
    EXPECT_FLOAT_EQ(40.0f, MixAt(l, 9).GetCurrentWeight());
    // An overlap of 2 moves the fade-out over the seam.
    l.overlap = 2;
    EXPECT_FLOAT_EQ(80.0f, MixAt(l, 9).GetCurrentWeight());
    const float kPrevious[] = {60, 40, 20, 0};
    for (SInt32 k = 0; k < 4; ++k) {
        const LoopFrameMix mix = MixAt(l, 10 + k);
        EXPECT_FLOAT_EQ(kFour[k], mix.GetCurrentWeight()) << k;
        EXPECT_FLOAT_EQ(kPrevious[k], mix.GetPreviousWeight()) << k;
    }
}

TEST(LoopFrameMix, GapsNegativeFramesAndTimesBeforeZero) {
    Loop l;
    l.length = 10;
    l.overlap = -3;
    for (SInt32 k = 0; k < 10; ++k)
        EXPECT_EQ(k >= 7, MixAt(l, 20 + k).HasNoSource()) << k;
    // "None" makes the overlap 0: no gaps.
    l.fade = kFadeNone;
    EXPECT_FALSE(MixAt(l, 29).HasNoSource());
    // Source frames below 0 weigh nothing in the normal modes, fully in the
    // back-and-forth ones.
    Loop back;
    back.length = 10;
    back.increment = -5;
    EXPECT_EQ(-5, MixAt(back, 10).GetCurrentFrame());
    EXPECT_FLOAT_EQ(0.0f, MixAt(back, 10).GetCurrentWeight());
    EXPECT_FLOAT_EQ(100.0f, MixAt(back, 15).GetCurrentWeight());
    back.length = 5;
    back.mode = kLoopBackAndForth;
    EXPECT_EQ(-5, MixAt(back, 8).GetCurrentFrame());
    EXPECT_FLOAT_EQ(100.0f, MixAt(back, 8).GetCurrentWeight());
    // A time before frame 0 lies in the first cycle, at the start plus t.
    Loop early;
    early.start = 10;
    EXPECT_EQ(7, MixAt(early, -3).GetCurrentFrame());
    EXPECT_FLOAT_EQ(100.0f, MixAt(early, -3).GetCurrentWeight());
    early.mode = kLoopBackAndForth;
    early.length = 5;
    EXPECT_EQ(7, MixAt(early, -3).GetCurrentFrame());
}

} // namespace
