#include "Handles.h"

#include "StaticHandles.h"
#include "SystemErrorBox.h"

#include "zktport/LastError.h"

#include <atomic>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_STATIC_HANDLES
// The static plug-ins' engine copy keeps its handles, and its one memory
// error, in their own layer.
void SetMemError(OSErr err) {
    statichandles::SetMemError(err);
}
#else
std::atomic<OSErr> gMemError{noErr};

void SetMemError(OSErr err) {
    gMemError.store(err, std::memory_order_relaxed);
}
#endif

void* NewFixedBlock(SInt32 bytes, unsigned flags = GPTR) {
    if (bytes < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        SetMemError(memFullErr);
        return nullptr;
    }
    HGLOBAL block = GlobalAlloc(flags, static_cast<size_t>(bytes));
    SetMemError(block ? noErr : memFullErr);
    return block ? GlobalLock(block) : nullptr;
}

} // namespace

#if ZKT_STATIC_HANDLES

HandleStruct* NewHandleStruct(SInt32 bytes) {
    return statichandles::NewHandleStruct(bytes);
}

SInt32 DisposeHandleStruct(HandleStruct* handle) {
    statichandles::DisposeHandleStruct(handle);
    return 0;
}

SInt32 GetHandleStructSize(const HandleStruct* handle) {
    return statichandles::GetHandleStructSize(handle);
}

void SetHandleStructSize(HandleStruct* handle, SInt32 bytes) {
    statichandles::SetHandleStructSize(handle, bytes);
}

OSErr MemError() {
    return statichandles::MemError();
}

#else

namespace {

enum class Failure { kAllocation, kReallocation };

void AllocationFailed(Failure failure, SInt32 bytes) {
    const int systemError = static_cast<int>(GetLastError());
    if (failure == Failure::kAllocation)
        TRACE("HandleStruct (%d) allocation failure (%d)\n", static_cast<int>(bytes), systemError);
    else
        TRACE("HandleStruct (%d) re-allocation failure (%d)\n", static_cast<int>(bytes),
              systemError);
    SetMemError(memFullErr);
}

} // namespace

HandleStruct* NewHandleStruct(SInt32 bytes) {
    SetMemError(noErr);
    HandleStruct* handle = new (std::nothrow) HandleStruct{nullptr, nullptr, nullptr, 0};
    if (!handle) {
        SetMemError(memFullErr);
        return nullptr;
    }
    if (bytes == 0)
        return handle;
    // A negative size is refused as a failed allocation, not taken as empty.
    handle->global = bytes > 0 ? GlobalAlloc(GHND, static_cast<size_t>(bytes)) : nullptr;
    if (handle->global)
        handle->data = static_cast<Ptr>(GlobalLock(handle->global));
    if (!handle->data) {
        if (bytes < 0)
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        AllocationFailed(Failure::kAllocation, bytes);
    }
    return handle;
}

SInt32 DisposeHandleStruct(HandleStruct* handle) {
    if (handle) {
        if (handle->global) {
            GlobalUnlock(handle->global);
            GlobalFree(handle->global);
        }
        delete handle;
    }
    return 0;
}

SInt32 GetHandleStructSize(const HandleStruct* handle) {
    if (!handle || !handle->global)
        return 0;
    return static_cast<SInt32>(GlobalSize(handle->global));
}

void SetHandleStructSize(HandleStruct* handle, SInt32 bytes) {
    SetMemError(noErr);
    if (!handle)
        return;
    if (bytes < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        AllocationFailed(Failure::kReallocation, bytes);
        return;
    }
    const size_t size = static_cast<size_t>(bytes);
    if (handle->global) {
        GlobalUnlock(handle->global);
        if (HGLOBAL resized = GlobalReAlloc(handle->global, size, GHND))
            handle->global = resized;
        else
            AllocationFailed(Failure::kReallocation, bytes);
    } else if (HGLOBAL block = GlobalAlloc(GHND, size)) {
        handle->global = block;
    } else {
        AllocationFailed(Failure::kReallocation, bytes);
    }
    if (!handle->global)
        return;
    handle->data = static_cast<Ptr>(GlobalLock(handle->global));
    if (!handle->data && GlobalSize(handle->global) > 0)
        AllocationFailed(Failure::kReallocation, bytes);
}

OSErr MemError() {
    return gMemError.load(std::memory_order_relaxed);
}

#endif

void* NewPtr(SInt32 bytes) {
    return NewFixedBlock(bytes);
}

void* NewPtrClear(SInt32 bytes) {
    return NewFixedBlock(bytes);
}

void* NewPointer(SInt32 bytes) {
    return NewPtr(bytes);
}

void* NewPtrToOverwrite(SInt32 bytes) {
    return NewFixedBlock(bytes, GMEM_FIXED | GMEM_ZKT_TO_OVERWRITE);
}

void DisposePtr(void* block) {
    if (!block)
        return;
    if (HGLOBAL handle = GlobalHandle(block))
        GlobalFree(handle);
}

void BlockMove(const void* source, void* destination, SInt32 bytes) {
    if (bytes > 0 && source && destination)
        std::memmove(destination, source, static_cast<size_t>(bytes));
}

ZKT_END_NAMESPACE
