#include "RefusedAllocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool tRefused = false;
thread_local long tCountdown = 0; // 0: no failure armed
thread_local std::size_t tCountedSize = 0;
thread_local bool tFailed = false;

bool FailsNow(std::size_t size) {
    if (tCountdown == 0 || (tCountedSize != 0 && size != tCountedSize))
        return false;
    if (--tCountdown != 0)
        return false;
    tFailed = true;
    return true;
}
} // namespace

void SetNothrowNewRefused(bool refused) {
    tRefused = refused;
}

void FailThrowingNewAt(long nth, std::size_t size) {
    tCountdown = nth > 0 ? nth : 0;
    tCountedSize = size;
    tFailed = false;
}

bool ThrowingNewFailed() {
    return tFailed;
}

// Replaces the throwing operator new of the whole test program, with the
// deletes that pair with it; the engine library and the loaded plug-ins
// land here too.
void* operator new(std::size_t size) {
    if (FailsNow(size))
        throw std::bad_alloc();
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// The array forms too: a sanitizer's own would otherwise take them past
// the counting above.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// Replaces the non-throwing operator new of the whole test program; the
// engine library's calls land here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tRefused)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (tRefused)
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
