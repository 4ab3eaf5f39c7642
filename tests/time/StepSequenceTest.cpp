// The sequencer's timeline against settings held in a table: slots,
// passes, increments, overlap tails, Off and Gap steps, the playing order,
// frames before the first pass and the cheap step to the next frame.
#include "time/common/StepSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace zkt;

struct Table : StepSequenceReader {
    SequenceSettings sequence;
    StepSettings steps[kSequencerSteps];
    std::vector<long> passStarts; // frames the sequence settings were read at

    Table(SInt32 count) {
        sequence.count = count;
        for (SInt32 s = 0; s < kSequencerSteps; ++s) {
            steps[s].status = kStepOn;
            steps[s].length = 30;
            sequence.orderValues[s] = float(s + 1);
        }
    }
    void ReadSequenceSettings(SequenceSettings& out, long frame) override {
        passStarts.push_back(frame);
        out = sequence;
        // The order as the effect's reader sorts it.
        const SInt32 count = std::min<SInt32>(std::max<SInt32>(out.count, 0), kSequencerSteps);
        char used[kSequencerSteps] = {};
        for (SInt32 j = 0; j < count; ++j)
            out.playingOrder[j] = SInt32(PickNextLowest(out.orderValues, used, count));
    }
    void ReadStepSettings(StepSettings& out, long step, long) override { out = steps[step]; }
};

struct Shown {
    long step;
    float source;
    bool on;
};

Shown At(Table& t, long n) {
    StepSequence q;
    q.SetFilter(&t);
    q.AdvanceTo(n);
    return {q.GetStep(), q.GetSourceFrame(), q.IsStepOn()};
}

TEST(StepSequence, PickNextLowestSortsWithTiesInIndexOrder) {
    const float values[4] = {3, 1, 1, 2};
    char used[4] = {};
    std::vector<long> picks;
    for (int i = 0; i < 5; ++i)
        picks.push_back(PickNextLowest(values, used, 4));
    EXPECT_EQ(picks, (std::vector<long>{1, 2, 3, 0, -1}));
    const float withNaN[3] = {2, NAN, 1};
    char fresh[3] = {};
    EXPECT_EQ(PickNextLowest(withNaN, fresh, 3), 2);
    EXPECT_EQ(PickNextLowest(withNaN, fresh, 3), 0);
}

TEST(StepSequence, DefaultsRepeatFourStepsOfThirtyFrames) {
    Table t(4);
    for (long n : {0L, 29L, 30L, 59L, 90L, 119L, 120L, 149L}) {
        const Shown s = At(t, n);
        EXPECT_EQ(s.step, (n % 120) / 30) << n;
        EXPECT_EQ(s.source, float(n % 30)) << n;
        EXPECT_TRUE(s.on);
    }
    // A slot ending at 30 gives frame 30 to the next.
    EXPECT_EQ(At(t, 30).step, 1);
}

TEST(StepSequence, StartVelocityAndIncrements) {
    Table t(1);
    t.steps[0] = {10, 20, 2.0f, false, kStepOn, 0, 0.0f};
    EXPECT_EQ(At(t, 0).source, 10.0f);
    EXPECT_EQ(At(t, 19).source, 48.0f);
    t.steps[0] = {50, 10, -1.0f, false, kStepOn, 0, 0.0f};
    EXPECT_EQ(At(t, 9).source, 41.0f);
    // Auto increment walks through the layer: L + I per pass.
    t.steps[0] = {0, 30, 1.0f, false, kStepOn, 5, 0.0f};
    t.sequence.autoIncrement = true;
    EXPECT_EQ(At(t, 0).source, 0.0f);
    EXPECT_EQ(At(t, 30).source, 35.0f);
    EXPECT_EQ(At(t, 61).source, 71.0f);
    t.steps[0].increment = 0;
    for (long n : {0L, 45L, 299L})
        EXPECT_EQ(At(t, n).source, float(n));
    // The global increment counts from the next pass on.
    t.sequence.autoIncrement = false;
    t.sequence.globalIncrement = 7;
    EXPECT_EQ(At(t, 29).source, 29.0f);
    EXPECT_EQ(At(t, 60).source, 14.0f);
}

TEST(StepSequence, OrderValuesChooseThePlayingOrder) {
    Table t(3);
    t.sequence.orderValues[0] = 5;
    t.sequence.orderValues[1] = 1;
    t.sequence.orderValues[2] = 1;
    EXPECT_EQ(At(t, 0).step, 1);
    EXPECT_EQ(At(t, 30).step, 2);
    EXPECT_EQ(At(t, 60).step, 0);
}

TEST(StepSequence, OverlapTailFadesOverTheNextStep) {
    Table t(2);
    t.steps[0] = {10, 20, 1.0f, false, kStepOn, 0, 10.0f};
    const int weights[10] = {256, 230, 204, 179, 153, 128, 102, 76, 51, 25};
    StepSequence q;
    for (long n = 20; n < 30; ++n) {
        q = StepSequence();
        q.SetFilter(&t);
        q.AdvanceTo(n);
        ASSERT_TRUE(q.IsOverlapping()) << n;
        EXPECT_EQ(q.GetStep(), 1);
        EXPECT_EQ(q.GetOverlapStep(), 0);
        EXPECT_EQ(q.GetOverlapWeight(), weights[n - 20]) << n;
        EXPECT_EQ(q.GetOverlapSourceFrame(), float(n + 10)) << n;
    }
    q = StepSequence();
    q.SetFilter(&t);
    q.AdvanceTo(30);
    EXPECT_FALSE(q.InOverlap());
    // The last step's tail runs into the next pass.
    t.steps[1].overlap = 4;
    StepSequence r;
    r.SetFilter(&t);
    r.AdvanceTo(51);
    EXPECT_EQ(r.GetStep(), 0);
    EXPECT_TRUE(r.IsOverlapping());
    EXPECT_EQ(r.GetOverlapStep(), 1);
    EXPECT_EQ(r.GetOverlapWeight(), 192);
    EXPECT_EQ(r.GetOverlapSourceFrame(), 31.0f);
}

TEST(StepSequence, OffAndGapSteps) {
    Table t(3);
    t.steps[0].overlap = 10;
    // An Off step takes no time and, with no overlap of its own, ends the
    // tail of the step before it.
    t.steps[1].status = kStepOff;
    StepSequence q;
    q.SetFilter(&t);
    q.AdvanceTo(30);
    EXPECT_EQ(q.GetStep(), 2);
    EXPECT_FALSE(q.InOverlap());
    // With an overlap of its own it decides, but draws nothing.
    t.steps[1].overlap = 10;
    q = StepSequence();
    q.SetFilter(&t);
    q.AdvanceTo(30);
    EXPECT_TRUE(q.InOverlap());
    EXPECT_FALSE(q.IsOverlapping());
    // A Gap step keeps its time, shows nothing, and lies under the tail.
    t.steps[1] = StepSettings{0, 30, 1.0f, false, kStepGap, 0, 0.0f};
    q = StepSequence();
    q.SetFilter(&t);
    q.AdvanceTo(35);
    EXPECT_EQ(q.GetStep(), 1);
    EXPECT_FALSE(q.IsStepOn());
    EXPECT_TRUE(q.IsOverlapping());
    EXPECT_EQ(q.GetOverlapWeight(), 128);
    EXPECT_EQ(At(t, 60).step, 2);
}

TEST(StepSequence, PassesOfOffStepsLastStepOnesLength) {
    Table t(2);
    t.steps[0] = {0, 12, 1.0f, false, kStepOff, 3, 5.0f};
    t.steps[1].status = kStepOff;
    for (long n : {0L, 11L, 12L, 100L}) {
        StepSequence q;
        q.SetFilter(&t);
        q.AdvanceTo(n);
        EXPECT_FALSE(q.IsStepOn()) << n;
        EXPECT_FALSE(q.InOverlap()) << n;
    }
    t.passStarts.clear();
    StepSequence q;
    q.SetFilter(&t);
    q.AdvanceTo(25);
    EXPECT_EQ(t.passStarts, (std::vector<long>{0, 12, 24}));
}

TEST(StepSequence, StepsUsedOutsideOneToNineIsClamped) {
    // 0 would take the empty pass's length from a step never read; 12
    // would run past the nine steps.
    Table none(0);
    none.steps[0].length = 5;
    EXPECT_EQ(At(none, 7).source, 2.0f);
    EXPECT_TRUE(At(none, 7).on);
    Table many(12);
    EXPECT_EQ(At(many, 9 * 30).step, 0);
    EXPECT_EQ(At(many, 8 * 30 + 1).step, 8);
}

TEST(StepSequence, OffsetsStopAtTheLimitsInsteadOfWrapping) {
    Table t(1);
    t.steps[0] = {0, 1, 1.0f, false, kStepOn, 1 << 30, 0.0f};
    // Four passes of 2^30 would pass the 32-bit range.
    EXPECT_EQ(At(t, 1).source, float(1 << 30));
    EXPECT_EQ(At(t, 4).source, float(INT32_MAX));
    EXPECT_EQ(At(t, 6).source, float(INT32_MAX));
}

TEST(StepSequence, FramesBeforeZeroShowNoStep) {
    Table t(1);
    StepSequence q;
    q.SetFilter(&t);
    q.AdvanceTo(-1);
    EXPECT_FALSE(q.IsStepOn());
    EXPECT_FALSE(q.IsOverlapping());
    EXPECT_EQ(q.GetStep(), 0);
    EXPECT_TRUE(t.passStarts.empty());
    q.SetFrame(0);
    EXPECT_TRUE(q.IsStepOn());
    EXPECT_EQ(q.GetSourceFrame(), 0.0f);
}

TEST(StepSequence, AdvanceToInsideALaidOutPassKeepsTheState) {
    Table t(2);
    t.steps[0].overlap = 10;
    StepSequence q;
    q.SetFilter(&t);
    q.AdvanceTo(35);
    ASSERT_TRUE(q.InOverlap());
    q.SetFrame(36);
    EXPECT_FALSE(q.IsNewSegment());
    q.AdvanceTo(10);
    EXPECT_TRUE(q.IsNewSegment());
    EXPECT_FALSE(q.InOverlap());
    EXPECT_EQ(q.GetStep(), 1);
    EXPECT_EQ(q.GetSourceFrame(), 6.0f);
}

TEST(StepSequence, SetFrameMatchesAFreshEvaluation) {
    Table t(4);
    t.steps[0] = {3, 7, 1.5f, false, kStepOn, 2, 0.0f};
    t.steps[1] = {0, 5, 1.0f, false, kStepOff, 4, 0.0f};
    t.steps[2] = {20, 4, -2.0f, false, kStepGap, 1, 0.0f};
    t.steps[3] = {9, 6, 0.0f, true, kStepOn, -3, 0.0f};
    t.sequence.orderValues[3] = 0.5f;
    t.sequence.globalIncrement = 11;
    t.sequence.autoIncrement = true;
    StepSequence walk;
    walk.SetFilter(&t);
    walk.AdvanceTo(3);
    for (long n = 3; n < 120; ++n) {
        StepSequence fresh;
        fresh.SetFilter(&t);
        fresh.AdvanceTo(n);
        ASSERT_EQ(walk.GetPosition(), fresh.GetPosition()) << n;
        ASSERT_EQ(walk.GetStep(), fresh.GetStep()) << n;
        ASSERT_EQ(walk.IsStepOn(), fresh.IsStepOn()) << n;
        if (walk.IsStepOn()) {
            ASSERT_EQ(walk.GetSourceFrame(), fresh.GetSourceFrame()) << n;
        }
        walk.SetFrame(n + 1);
    }
}

} // namespace
