// The Deinterlace render's frame and field arithmetic: field counts with
// and without fields, the input order the host's field decides, the 2:3
// cadence's source frames and picks per phase, the reverse cadence's
// picks, and which fields are copied rather than rebuilt.
#include "DeinterlaceCadence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace zkt::DeinterlaceNS;

TEST(DeinterlaceCadence, FieldCountsWithAndWithoutFields) {
    struct Row {
        int time, step, field;
        int frame, parity;
    };
    const Row rows[] = {
        {700, 100, 0, 7, 1},
        {700, 50, 1, 7, 0},
        {750, 50, 2, 7, 1},
        {7, 0, 0, 7, 1},
        {-100, 100, 0, -1, 1},
        {0, 50, 2, 0, 0},
        // 2^31 frames, cut to the range.
        {INT32_MIN, -1, 0, INT32_MAX, 1},
        {INT32_MIN, -1, 1, INT32_MAX / 2, 1},
    };
    for (const Row& r : rows) {
        const FieldTiming t = TimingFor(r.time, r.step, r.field, false, false, kOnlyDeinterlace);
        EXPECT_EQ(t.frame, r.frame) << r.time << "/" << r.step;
        EXPECT_EQ(t.parity, r.parity & 1) << r.time << "/" << r.step;
        EXPECT_EQ(t.fields, r.field != 0);
    }
}

TEST(DeinterlaceCadence, TheHostsFieldDecidesTheInputOrder) {
    // Even field counts: lower rendered means lower first; odd counts swap.
    EXPECT_EQ(TimingFor(0, 50, 2, false, false, kOnlyDeinterlace).inputOrder, 1);
    EXPECT_EQ(TimingFor(0, 50, 1, true, true, kOnlyDeinterlace).inputOrder, 0);
    EXPECT_EQ(TimingFor(50, 50, 2, false, false, kOnlyDeinterlace).inputOrder, 0);
    EXPECT_EQ(TimingFor(50, 50, 1, false, false, kOnlyDeinterlace).inputOrder, 1);
    // Whole frames keep the control; only pulldown has its own output order.
    EXPECT_EQ(TimingFor(0, 100, 0, true, false, kOnlyDeinterlace).outputOrder, 1);
    EXPECT_EQ(TimingFor(0, 100, 0, true, false, kSimulatePulldown).outputOrder, 0);
}

std::vector<std::pair<int, int>> Frames(int phase, int count) {
    std::vector<std::pair<int, int>> frames;
    for (int f = 0; f < count; ++f) {
        const Cadence c = CadenceFor(kSimulatePulldown, f, phase);
        frames.emplace_back(c.SourceFrame(f, 0), c.SourceFrame(f, 1));
    }
    return frames;
}

TEST(DeinterlaceCadence, PulldownSourceFramesPerPhase) {
    const std::vector<std::pair<int, int>> wwssw = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 3},
                                                    {5, 5}, {6, 6}, {6, 7}, {7, 8}, {8, 8}};
    EXPECT_EQ(Frames(0, 10), wwssw);
    const std::vector<std::pair<int, int>> ssw = {{0, 1}, {1, 2}, {2, 2}, {4, 4}, {5, 5}, {5, 6}};
    EXPECT_EQ(Frames(2, 6), ssw);
    const int shifts[] = {0, 0, 1, 1, 1};
    for (int phase = 0; phase < 5; ++phase)
        EXPECT_EQ(CadenceFor(kSimulatePulldown, 0, phase).shift, shifts[phase]) << phase;
    // Negative frames wrap into the cadence and read no frame before 0.
    const Cadence early = CadenceFor(kSimulatePulldown, -3, 0);
    EXPECT_EQ(early.offset[0], -1);
    EXPECT_EQ(early.SourceFrame(-3, 0), 0);
    // The last frame: row (2^31 + 1) mod 5 = 4, the shift reading no later.
    const Cadence late = CadenceFor(kSimulatePulldown, INT32_MAX, 2);
    EXPECT_EQ(late.offset[0], -1);
    EXPECT_EQ(late.offset[1], -1);
    EXPECT_EQ(late.SourceFrame(INT32_MAX, 0), INT32_MAX);
    EXPECT_EQ(CadenceFor(kSimulatePulldown, INT32_MAX, 4).SourceFrame(INT32_MAX, 1), INT32_MAX);
}

TEST(DeinterlaceCadence, PicksAndCopiedFields) {
    // "WWSSW": whole frames at 0, 1, 4, split at 2 and 3.
    const int picks[5][2] = {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}};
    for (int f = 0; f < 5; ++f) {
        const Cadence c = CadenceFor(kSimulatePulldown, f, 0);
        EXPECT_EQ(c.pick[0], picks[f][0]) << f;
        EXPECT_EQ(c.pick[1], picks[f][1]) << f;
        EXPECT_EQ(c.Frames(), f == 2 || f == 3 ? 2 : 1) << f;
    }
    const int reverse[] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int f = 0; f < 8; ++f) {
        const Cadence c = CadenceFor(kReversePulldown, f, 3);
        EXPECT_EQ(c.pick[0], reverse[f]) << f;
        EXPECT_EQ(c.pick[1], reverse[f]) << f;
        EXPECT_EQ(c.Frames(), 1);
        EXPECT_EQ(c.shift, 0);
    }
    const Cadence whole = CadenceFor(kOnlyDeinterlace, 3, 2);
    EXPECT_TRUE(CopiesField(whole, 0, 1, 1));
    EXPECT_FALSE(CopiesField(whole, 1, 1, 1));
    // Orders that differ swap the two.
    EXPECT_FALSE(CopiesField(whole, 0, 0, 1));
    EXPECT_TRUE(CopiesField(whole, 1, 0, 1));
}

} // namespace
