// The Mac tick count and the millisecond timers with running statistics
// that time processing steps. All times are unsigned 32-bit milliseconds;
// differences are taken modulo 2^32, so intervals stay right across the
// wrap of the system counter.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <chrono>

ZKT_BEGIN_NAMESPACE

// Sixtieths of a second since the system started: the millisecond count
// times the single-precision constant 0.06, truncated (1000 ms give 59).
SInt32 TickCount();

// The multimedia timer's count; the first call raises the timer period
// once for the process.
UInt32 GetMilliseconds();

// Accumulates over every timer that names it; the marker makes the first
// timer initialise it.
struct TimingStats {
    UInt32 marker; // 0xDEADBEEF once initialised
    UInt32 count;
    UInt32 total;
    UInt32 minimum;
    UInt32 maximum;
    UInt32 average;
    UInt32 last;
};

constexpr UInt32 kTimingStatsMarker = 0xDEADBEEF;

// The elapsed milliseconds of the last timer query in the process.
UInt32 LastElapsedMilliseconds();

class MillisecondTimer {
public:
    // Starts now; elapsedOut (may be null) receives every elapsed time.
    MillisecondTimer(SInt32* elapsedOut, TimingStats* stats);
    // Measures the elapsed duration on the steady clock, so a step shorter
    // than the counter's resolution is not lost to truncated ticks; at its
    // end elapsedMs (may be null) receives the whole milliseconds.
    explicit MillisecondTimer(UInt32* elapsedMs);
    // A last TotalElapsed (0), then the interval goes into the stats.
    ~MillisecondTimer();
    MillisecondTimer(const MillisecondTimer&) = delete;
    MillisecondTimer& operator=(const MillisecondTimer&) = delete;

    // True when more than ms passed since the last mark, which then moves.
    bool IntervalElapsed(UInt32 ms);
    // True when more than ms passed since the start; the mark then moves.
    bool TotalElapsed(UInt32 ms);
    // The steady form's whole milliseconds so far.
    UInt32 ElapsedMilliseconds() const;

private:
    UInt32 Elapsed(UInt32 now);

    UInt32 fStart;
    UInt32 fLastMark;
    SInt32* fElapsedOut;
    TimingStats* fStats;
    UInt32* fElapsedMsOut = nullptr;
    bool fSteady = false;
    std::chrono::steady_clock::time_point fSteadyStart;
};

ZKT_END_NAMESPACE
