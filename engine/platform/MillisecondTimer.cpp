#include "MillisecondTimer.h"

#include "zktport/Timers.h"

ZKT_BEGIN_NAMESPACE

namespace {

UInt32 gLastElapsed = 0;
bool gPeriodRaised = false;

} // namespace

SInt32 TickCount() {
    // The product is formed in double: in float 1000 * 0.06f would round up
    // to exactly 60.
    const float kTicksPerMillisecond = 0.06f;
    return static_cast<SInt32>(static_cast<double>(timeGetTime()) *
                               static_cast<double>(kTicksPerMillisecond));
}

UInt32 GetMilliseconds() {
    if (!gPeriodRaised) {
        gPeriodRaised = true;
        TIMECAPS caps;
        if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
            const UINT minimum = caps.wPeriodMin == 0 ? 1 : caps.wPeriodMin;
            timeBeginPeriod(caps.wPeriodMax < minimum ? caps.wPeriodMax : minimum);
        }
    }
    return timeGetTime();
}

UInt32 LastElapsedMilliseconds() {
    return gLastElapsed;
}

MillisecondTimer::MillisecondTimer(SInt32* elapsedOut, TimingStats* stats)
    : fElapsedOut(elapsedOut), fStats(stats) {
    gLastElapsed = 0;
    fStart = fLastMark = GetMilliseconds();
    if (fStats && fStats->marker != kTimingStatsMarker)
        *fStats = TimingStats{kTimingStatsMarker, 0, 0, 0x7FFFFFFF, 0, 0, 0};
}

MillisecondTimer::MillisecondTimer(UInt32* elapsedMs)
    : fStart(0), fLastMark(0), fElapsedOut(nullptr), fStats(nullptr), fElapsedMsOut(elapsedMs),
      fSteady(true), fSteadyStart(std::chrono::steady_clock::now()) {}

UInt32 MillisecondTimer::ElapsedMilliseconds() const {
    const auto elapsed = std::chrono::steady_clock::now() - fSteadyStart;
    return UInt32(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

MillisecondTimer::~MillisecondTimer() {
    if (fSteady) {
        if (fElapsedMsOut)
            *fElapsedMsOut = ElapsedMilliseconds();
        return;
    }
    TotalElapsed(0);
    if (!fStats)
        return;
    const UInt32 elapsed = gLastElapsed;
    fStats->count += 1;
    fStats->total += elapsed;
    fStats->last = elapsed;
    if (elapsed < fStats->minimum)
        fStats->minimum = elapsed;
    if (elapsed > fStats->maximum)
        fStats->maximum = elapsed;
    fStats->average = fStats->total / fStats->count;
}

UInt32 MillisecondTimer::Elapsed(UInt32 now) {
    const UInt32 elapsed = now - fStart;
    gLastElapsed = elapsed;
    if (fElapsedOut)
        *fElapsedOut = static_cast<SInt32>(elapsed);
    return elapsed;
}

bool MillisecondTimer::IntervalElapsed(UInt32 ms) {
    const UInt32 now = GetMilliseconds();
    Elapsed(now);
    if (now - fLastMark > ms) {
        fLastMark = now;
        return true;
    }
    return false;
}

bool MillisecondTimer::TotalElapsed(UInt32 ms) {
    const UInt32 now = GetMilliseconds();
    Elapsed(now);
    if (ms + fStart - fLastMark < now - fLastMark) {
        fLastMark = now;
        return true;
    }
    return false;
}

ZKT_END_NAMESPACE
