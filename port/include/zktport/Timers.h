// Timers in the manner of the Win32 multimedia timer and performance
// counter, over the steady clock.
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Milliseconds since an arbitrary start as a 32-bit count that wraps
// around (after about 49.7 days). Differences taken modulo 2^32 stay right
// across the wrap.
DWORD timeGetTime(void);
DWORD GetTickCount(void);

typedef struct timecaps_tag {
    UINT wPeriodMin;
    UINT wPeriodMax;
} TIMECAPS;

enum { TIMERR_NOERROR = 0, TIMERR_NOCANDO = 97 };

// The counter ticks in whole milliseconds; a period is accepted and kept
// but changes nothing.
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

typedef union _LARGE_INTEGER {
    int64_t QuadPart;
} LARGE_INTEGER;

// A steady count of nanoseconds (frequency 1,000,000,000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void Sleep(DWORD milliseconds);

// For tests: a source that timeGetTime and GetTickCount answer instead of
// the clock; null restores the clock.
typedef DWORD (*ZktMillisecondSource)(void);
void zkt_set_millisecond_source(ZktMillisecondSource source);

#ifdef __cplusplus
}
#endif
