#include "RefusedAllocations.h"

#include <new>

thread_local bool tRefuseNothrowNew = false;

// Replaces the non-throwing operator new of the whole test program; the
// engine library's calls land here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tRefuseNothrowNew)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
