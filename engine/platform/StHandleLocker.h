// Locks a handle for the holder's life and gives back its previous state.
// Blocks of this handle layer stay locked from allocation to release, so
// there is no state to change; the holder still names where a walk relies
// on the data staying put.
#pragma once

#include "Handles.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class StHandleLocker {
public:
    explicit StHandleLocker(HandleStruct* handle) : fHandle(handle) { HLock(fHandle); }
    ~StHandleLocker() { HUnlock(fHandle); }
    StHandleLocker(const StHandleLocker&) = delete;
    StHandleLocker& operator=(const StHandleLocker&) = delete;

private:
    HandleStruct* fHandle;
};

ZKT_END_NAMESPACE
