// Makes the engine's non-throwing allocations fail on the calling thread,
// to show what a refused queue message does.
#pragma once

void SetNothrowNewRefused(bool refused);

class ScopedNothrowNewRefusal {
public:
    ScopedNothrowNewRefusal() { SetNothrowNewRefused(true); }
    ~ScopedNothrowNewRefusal() { SetNothrowNewRefused(false); }
    ScopedNothrowNewRefusal(const ScopedNothrowNewRefusal&) = delete;
    ScopedNothrowNewRefusal& operator=(const ScopedNothrowNewRefusal&) = delete;
};
