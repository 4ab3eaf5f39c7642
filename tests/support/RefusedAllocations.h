// Makes the engine's non-throwing allocations fail on the calling thread,
// to show what a refused queue message does.
#pragma once

extern thread_local bool tRefuseNothrowNew;

class ScopedNothrowNewRefusal {
public:
    ScopedNothrowNewRefusal() { tRefuseNothrowNew = true; }
    ~ScopedNothrowNewRefusal() { tRefuseNothrowNew = false; }
    ScopedNothrowNewRefusal(const ScopedNothrowNewRefusal&) = delete;
    ScopedNothrowNewRefusal& operator=(const ScopedNothrowNewRefusal&) = delete;
};
