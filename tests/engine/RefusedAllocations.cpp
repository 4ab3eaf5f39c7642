#include "RefusedAllocations.h"

#include <new>

namespace {
thread_local bool tRefused = false;
}

void SetNothrowNewRefused(bool refused) {
    tRefused = refused;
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
