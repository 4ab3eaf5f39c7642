/*
 * Checks the millisecond clock, the performance counter and the timer periods. timeGetTime and
 * GetTickCount share one replaceable source, which stays in place until it is set again, so the
 * test puts back the default with null before it measures a real sleep.
 */
#include "zktport/Timers.h"

#include <gtest/gtest.h>

namespace {

DWORD Late() {
    return 0xFFFFFFFEu;
}

TEST(Timers, TheMillisecondCountCanBeReplacedAndWraps) {
    zkt_set_millisecond_source(&Late);
    EXPECT_EQ(0xFFFFFFFEu, timeGetTime());
    EXPECT_EQ(0xFFFFFFFEu, GetTickCount());
    // Unsigned subtraction works modulo 2^32: from 0xFFFFFFFE to 2 is 4.
    EXPECT_EQ(4u, DWORD(2) - timeGetTime()); // differences stay right across the wrap
    zkt_set_millisecond_source(nullptr);
    const DWORD a = timeGetTime();
    Sleep(2);
    EXPECT_GE(timeGetTime() - a, 2u);
}

TEST(Timers, PerformanceCounterIsSteadyNanoseconds) {
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(1000000000, f.QuadPart);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_LE(a.QuadPart, b.QuadPart);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Timers, PeriodsAreAcceptedInTheRangeOfTheCaps) {
    TIMECAPS caps;
    ASSERT_EQ(UINT(TIMERR_NOERROR), timeGetDevCaps(&caps, sizeof caps));
    EXPECT_EQ(1u, caps.wPeriodMin);
    EXPECT_EQ(UINT(TIMERR_NOERROR), timeBeginPeriod(caps.wPeriodMin));
    EXPECT_EQ(UINT(TIMERR_NOCANDO), timeBeginPeriod(0));
    // A size of 1 cannot hold a TIMECAPS, so it is refused.
    EXPECT_EQ(UINT(TIMERR_NOCANDO), timeGetDevCaps(&caps, 1));
}

} // namespace
