// Lock interface of the shared arrays; nothing is ever locked.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class CLockBase {
public:
    CLockBase();
    // Every object owns its semaphore: a copy makes its own, assignment
    // keeps its own, so no handle is closed twice.
    CLockBase(const CLockBase& other);
    CLockBase& operator=(const CLockBase& other);
    virtual ~CLockBase();

    void IncLock() {}
    void DecLock() {}
    bool IsLocked() const { return false; }

    // Null when the semaphore could not be made.
    void* GetSemaphore() const { return fSemaphore; }

private:
    void* fSemaphore;
};

ZKT_END_NAMESPACE
