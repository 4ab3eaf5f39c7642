// A millisecond counter that tests move by hand, installed for its lifetime.
#pragma once

#include "zktport/Timers.h"

class FakeClock {
public:
    explicit FakeClock(DWORD start = 0) {
        Now() = start;
        zkt_set_millisecond_source(&FakeClock::Read);
    }
    ~FakeClock() { zkt_set_millisecond_source(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(DWORD ms) { Now() = ms; }
    void Advance(DWORD ms) { Now() += ms; }

private:
    static DWORD& Now() {
        static DWORD now = 0;
        return now;
    }
    static DWORD Read() { return Now(); }
};
