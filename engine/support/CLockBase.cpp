/*
 * Gives each lock object a small heap record of its own, made in both constructors and deleted in
 * the destructor.
 */
#include "CLockBase.h"

#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Initial count 0, maximum 24; nothing waits on it or releases it.
struct LockSemaphore {
    int32_t count = 0;
    int32_t maximum = 24;
};

void* CreateLockSemaphore() {
    // A failed allocation gives null instead of throwing, and delete accepts null.
    return new (std::nothrow) LockSemaphore;
}

} // namespace

CLockBase::CLockBase() : fSemaphore(CreateLockSemaphore()) {}

CLockBase::CLockBase(const CLockBase&) : fSemaphore(CreateLockSemaphore()) {}

CLockBase& CLockBase::operator=(const CLockBase&) {
    return *this;
}

CLockBase::~CLockBase() {
    delete static_cast<LockSemaphore*>(fSemaphore);
}

ZKT_END_NAMESPACE
