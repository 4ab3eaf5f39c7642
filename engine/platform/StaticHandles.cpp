/*
 * Keeps handle records whose data pointer leads either to a global memory block of their own,
 * locked from allocation on, or to a module resource they merely show. Creation and resizing both
 * size new blocks through HandleCapacity, so a refused size and a failed block allocation end the
 * same way, in -108. gMemError is shared by all records and holds the result MemError reads;
 * disposing a record or asking its size leaves it alone.
 */
#include "StaticHandles.h"

#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace statichandles {

namespace {

constexpr OSErr kMemFull = -108;

OSErr gMemError = 0;

// A moveable block of the capacity for size, locked; null on failure.
HGLOBAL AllocateBlock(SInt32 size) {
    const SInt32 capacity = HandleCapacity(size);
    if (capacity == 0)
        return nullptr;
    return GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(capacity));
}

} // namespace

SInt32 HandleCapacity(SInt32 size) {
    if (size < 0)
        return 0;
    if (size == 0)
        return 4;
    // Rounded in 64 bits: sizes near the top must not wrap.
    const int64_t capacity = (static_cast<int64_t>(size) + 15) / 16 * 16;
    // Size 20 gives 32; size 2147483647 rounds to 2147483648, one past the largest SInt32, and is
    // refused.
    if (capacity > std::numeric_limits<SInt32>::max())
        return 0;
    return static_cast<SInt32>(capacity);
}

HandleStruct* NewHandleStruct(SInt32 size) {
    HandleStruct* handle = new (std::nothrow) HandleStruct{nullptr, nullptr, nullptr, 0};
    if (!handle)
        return nullptr;
    HGLOBAL block = AllocateBlock(size);
    if (!block) {
        gMemError = kMemFull;
        return handle;
    }
    handle->block = block;
    handle->data = static_cast<Ptr>(GlobalLock(block));
    handle->size = size;
    gMemError = 0;
    return handle;
}

HandleStruct* NewResourceHandleStruct(void* resource, Ptr data, SInt32 size) {
    HandleStruct* handle = new (std::nothrow) HandleStruct{data, nullptr, resource, size};
    gMemError = handle ? 0 : kMemFull;
    return handle;
}

void DisposeHandleStruct(HandleStruct* handle) {
    if (!handle)
        return;
    if (handle->block) {
        GlobalUnlock(handle->block);
        GlobalFree(handle->block);
    }
    *handle = HandleStruct{nullptr, nullptr, nullptr, 0};
    delete handle;
}

SInt32 GetHandleStructSize(const HandleStruct* handle) {
    return handle ? handle->size : 0;
}

void SetHandleStructSize(HandleStruct* handle, SInt32 size) {
    if (!handle)
        return;
    gMemError = 0;
    // Tested after the status is cleared, so leaving a resource record as it is counts as success.
    if (handle->resource)
        return;
    if (size == handle->size)
        return;
    if (size < 0) {
        gMemError = kMemFull;
        return;
    }
    if (!handle->block) {
        HGLOBAL block = AllocateBlock(size);
        if (!block) {
            gMemError = kMemFull;
            return;
        }
        handle->block = block;
        handle->data = static_cast<Ptr>(GlobalLock(block));
        handle->size = size;
        return;
    }
    // A block of 32 bytes made for size 20 takes size 30 with only the record changing.
    if (GlobalSize(handle->block) >= static_cast<size_t>(size)) {
        handle->size = size;
        return;
    }
    const SInt32 capacity = HandleCapacity(size);
    // A locked block cannot be moved, so the lock is given up before the reallocation.
    GlobalUnlock(handle->block);
    HGLOBAL grown =
        capacity == 0 ? nullptr
                      : GlobalReAlloc(handle->block, static_cast<size_t>(capacity), GMEM_MOVEABLE);
    if (!grown) {
        gMemError = kMemFull;
        // A failed GlobalReAlloc leaves the old block valid, so it is locked again and the record
        // stays usable.
        handle->data = static_cast<Ptr>(GlobalLock(handle->block));
        return;
    }
    handle->block = grown;
    handle->data = static_cast<Ptr>(GlobalLock(grown));
    handle->size = size;
}

OSErr MemError() {
    return gMemError;
}

} // namespace statichandles

ZKT_END_NAMESPACE
