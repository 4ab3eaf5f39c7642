// Makes allocations of the calling thread fail: the engine's non-throwing
// ones, to show what a refused queue message does, and one chosen throwing
// one, to show what a render makes of a failed allocation.
#pragma once

#include <cstddef>

void SetNothrowNewRefused(bool refused);

class ScopedNothrowNewRefusal {
public:
    ScopedNothrowNewRefusal() { SetNothrowNewRefused(true); }
    ~ScopedNothrowNewRefusal() { SetNothrowNewRefused(false); }
    ScopedNothrowNewRefusal(const ScopedNothrowNewRefusal&) = delete;
    ScopedNothrowNewRefusal& operator=(const ScopedNothrowNewRefusal&) = delete;
};

// The nth (from 1) throwing operator new of the calling thread from now on
// throws std::bad_alloc, once; with a size, only allocations of exactly that
// many bytes are counted. 0 disarms. The plug-ins a test loads allocate
// through the program's operator new and are reached too.
void FailThrowingNewAt(long nth, std::size_t size = 0);
// Whether the armed failure has happened since it was armed.
bool ThrowingNewFailed();

class ScopedThrowingNewFailure {
public:
    explicit ScopedThrowingNewFailure(long nth, std::size_t size = 0) {
        FailThrowingNewAt(nth, size);
    }
    ~ScopedThrowingNewFailure() { FailThrowingNewAt(0); }
    ScopedThrowingNewFailure(const ScopedThrowingNewFailure&) = delete;
    ScopedThrowingNewFailure& operator=(const ScopedThrowingNewFailure&) = delete;
};
