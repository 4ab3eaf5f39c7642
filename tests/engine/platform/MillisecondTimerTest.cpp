/*
 * Tests the tick count and the two timers, mostly on a fake clock that moves only when told to. A
 * MillisecondTimer keeps a start and a movable mark, and its checks compare the time since one of
 * them with a limit. Results also go out through pointers given at construction and through
 * statistics. A ProcessTimer reports its step when it is destroyed, so the inner blocks decide
 * when that happens.
 */
#include "platform/MillisecondTimer.h"
#include "platform/ProcessTimer.h"

#include "DebugStringCapture.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

TEST(TickCount, SixtiethsWithTheSinglePrecisionFactor) {
    // Expected: trunc(ms * (double)0.06f), computed apart from the engine.
    struct Case {
        DWORD ms;
        SInt32 ticks;
    };
    // As a double, 0.06f is slightly below 0.06, so 1000 ms gives 59.9999987, which is cut to 59
    // and not 60.
    const Case cases[] = {{0, 0}, {999, 59}, {1000, 59}, {100000, 5999}, {0xFFFFFFFF, 257698031}};
    FakeClock clock;
    for (const Case& c : cases) {
        clock.Set(c.ms);
        EXPECT_EQ(c.ticks, TickCount()) << c.ms;
    }
}

TEST(MillisecondTimer, IntervalsNeedTheCounterToMove) {
    FakeClock clock(500);
    SInt32 elapsed = -1;
    MillisecondTimer timer(&elapsed, nullptr);
    EXPECT_EQ(0u, LastElapsedMilliseconds());
    EXPECT_FALSE(timer.IntervalElapsed(0));
    EXPECT_EQ(0, elapsed);
    clock.Advance(1);
    EXPECT_TRUE(timer.IntervalElapsed(0));
    EXPECT_FALSE(timer.IntervalElapsed(0)); // the mark moved
    clock.Advance(10);
    // The limit must be exceeded, not just reached. A check that fails leaves the mark in place,
    // so one more millisecond makes 11 and passes.
    EXPECT_FALSE(timer.IntervalElapsed(10));
    clock.Advance(1);
    EXPECT_TRUE(timer.IntervalElapsed(10));
    // The stored time counts from the start and not from the mark: 1 + 10 + 1 = 12.
    EXPECT_EQ(12, elapsed);
    EXPECT_EQ(12u, LastElapsedMilliseconds());
}

TEST(MillisecondTimer, TotalsCountFromTheStart) {
    FakeClock clock(100);
    MillisecondTimer timer(nullptr, nullptr);
    clock.Advance(30);
    EXPECT_TRUE(timer.IntervalElapsed(5)); // the mark moves to 130
    EXPECT_FALSE(timer.TotalElapsed(40));  // 30 since the start
    clock.Advance(11);
    EXPECT_TRUE(timer.TotalElapsed(40)); // 41 since the start
    EXPECT_EQ(41u, LastElapsedMilliseconds());
}

TEST(MillisecondTimer, IntervalsAreRightAcrossTheWrap) {
    FakeClock clock(0xFFFFFFF0u);
    SInt32 elapsed = 0;
    MillisecondTimer timer(&elapsed, nullptr);
    // The unsigned difference 0x10 - 0xFFFFFFF0 is 0x20, so 32 ms are seen in spite of the wrap.
    clock.Advance(0x20); // the counter wraps to 0x10
    EXPECT_FALSE(timer.TotalElapsed(32));
    EXPECT_TRUE(timer.TotalElapsed(31));
    EXPECT_EQ(32, elapsed);
    // The total check that passed has moved the mark as well.
    EXPECT_FALSE(timer.IntervalElapsed(0)); // the mark moved to now
    clock.Advance(1);
    EXPECT_TRUE(timer.IntervalElapsed(0));
    EXPECT_EQ(33, elapsed);
}

TEST(MillisecondTimer, StatisticsAccumulateOverTimers) {
    FakeClock clock;
    TimingStats stats;
    // Without the marker, the first timer has to reset the record. The marker it sets lets the
    // later ones add to it.
    std::memset(&stats, 0x55, sizeof stats); // not yet initialised
    for (DWORD ms : {5u, 10u, 3u}) {
        // Each timer ends with its pass of the loop and adds its time then: 5 + 10 + 3 = 18, an
        // average of 6.
        MillisecondTimer timer(nullptr, &stats);
        clock.Advance(ms);
    }
    EXPECT_EQ(kTimingStatsMarker, stats.marker);
    EXPECT_EQ(3u, stats.count);
    EXPECT_EQ(18u, stats.total);
    EXPECT_EQ(3u, stats.minimum);
    EXPECT_EQ(10u, stats.maximum);
    EXPECT_EQ(6u, stats.average);
    EXPECT_EQ(3u, stats.last);
}

TEST(MillisecondTimer, TheSteadyFormMeasuresRealDurationNotTheCounter) {
    // The system counter is frozen: only the steady clock can see the sleep.
    FakeClock clock(1000);
    UInt32 elapsed = 0xFFFFFFFF;
    {
        MillisecondTimer timer(&elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(timer.ElapsedMilliseconds(), 5u);
        EXPECT_EQ(0xFFFFFFFFu, elapsed); // stored at the end only
    }
    EXPECT_GE(elapsed, 5u);
    // The upper bound is loose because a sleep may last longer than asked.
    EXPECT_LT(elapsed, 10000u);
    { MillisecondTimer silent(static_cast<UInt32*>(nullptr)); }
}

TEST(ProcessTimer, StepMessagesForNamesUpTo240Characters) {
    Str255 out;
    EXPECT_TRUE(ProcessTimer::FormatStepMessage("Blur", 42, out));
    // The message is a length-prefixed string: byte 0 holds the length and the text starts at byte
    // 1.
    EXPECT_EQ("Blur 42\n", std::string(reinterpret_cast<char*>(out + 1), out[0]));
    const std::string name240(240, 'n');
    EXPECT_TRUE(ProcessTimer::FormatStepMessage(name240.c_str(), 7, out));
    EXPECT_EQ(name240 + " 7\n", std::string(reinterpret_cast<char*>(out + 1), out[0]));
    const std::string name241(241, 'n');
    EXPECT_FALSE(ProcessTimer::FormatStepMessage(name241.c_str(), 7, out));
    // A refused name leaves an empty string in the buffer, not a shortened message.
    EXPECT_EQ(0, out[0]);
    // A name is never read as a format.
    EXPECT_TRUE(ProcessTimer::FormatStepMessage("%s%n%d", 1, out));
    EXPECT_EQ("%s%n%d 1\n", std::string(reinterpret_cast<char*>(out + 1), out[0]));
}

TEST(ProcessTimer, LongNamesAreCutToTheBuffer) {
    FakeClock clock;
    const std::string name(1000, 'x');
    ProcessTimer timer(name.c_str());
    EXPECT_EQ(std::string(255, 'x'), timer.GetName());
    ProcessTimer none(nullptr);
    EXPECT_STREQ("", none.GetName());
}

TEST(ProcessTimer, EndsWithItsStepAndTimeInTheDebugString) {
    FakeClock clock(1000);
    DebugStringCapture capture;
    {
        ProcessTimer timer(" Step");
        clock.Set(1042);
    }
    { ProcessTimer tooLong(std::string(241, 'n').c_str()); }
    // Only one string arrives: 1042 - 1000 = 42 for the first timer, and nothing for the second,
    // whose 241 characters are too many for a message.
    EXPECT_EQ(std::vector<std::string>{" Step 42\n"}, capture.strings());
}

} // namespace
