/*
 * Provides the Windows timing calls on the steady clock. timeGetTime and GetTickCount follow a
 * replaceable millisecond source when one is set, and zkt_set_millisecond_source(nullptr) returns
 * them to the clock. The performance counter and Sleep do not consult that source.
 */
#include "zktport/Timers.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<ZktMillisecondSource> gSource{nullptr};

DWORD ClockMilliseconds() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, so the value wraps to 0 about every 49.7 days; unsigned subtraction
    // still gives the right interval across one wrap.
    return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

} // namespace

extern "C" DWORD timeGetTime(void) {
    // Loaded once, so the pointer tested is the one called even if another thread swaps it.
    ZktMillisecondSource source = gSource.load();
    return source ? source() : ClockMilliseconds();
}

extern "C" DWORD GetTickCount(void) {
    return timeGetTime();
}

extern "C" UINT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

extern "C" UINT timeBeginPeriod(UINT period) {
    // Only checks the range that timeGetDevCaps reports; no timer resolution changes.
    return period >= 1 && period <= 1000000 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

extern "C" UINT timeEndPeriod(UINT period) {
    return timeBeginPeriod(period);
}

extern "C" BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    using namespace std::chrono;
    count->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return TRUE;
}

extern "C" BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000;
    return TRUE;
}

extern "C" void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

extern "C" void zkt_set_millisecond_source(ZktMillisecondSource source) {
    gSource.store(source);
}
