/*
 * Hands out handles and pixel blocks for the host and keeps count of them. Both kinds draw on one
 * budget through Allows and fInUse, and both take whole pages from kPagedPixels bytes up and the C
 * heap below that. Handles are also entered in a set of known ones, which every handle call
 * consults first, so an unknown handle is counted as foreign instead of being read. Pixel blocks
 * have no such record: the caller must give their size again to free them.
 */
#include "HostMemory.h"

#include "zktport/VirtualMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace zkthost {

namespace {

// Frame-sized worlds come and go on every render: they are whole pages
// from the port, which keeps freed ones mapped for the next, instead of
// faulting in fresh memory each time.
constexpr size_t kPagedPixels = size_t(1) << 20;

// A PF_Handle points at this record, not at the data; Lock gives the data's address.
struct HostHandle {
    int32_t size;
    int32_t locks;
    unsigned char* data; // zero-filled, never moves
};

std::unordered_set<const HostHandle*>& KnownHandles() {
    static std::unordered_set<const HostHandle*> handles;
    return handles;
}

HostHandle* Find(PF_Handle handle) {
    auto* h = reinterpret_cast<HostHandle*>(handle);
    // Looks the address up without reading through it, so a foreign pointer does no harm here.
    if (!h || KnownHandles().count(h) == 0)
        return nullptr;
    return h;
}

} // namespace

HostMemory& HostMemory::Instance() {
    static HostMemory memory;
    return memory;
}

// A negative budget means no limit. With a budget of 100 and 60 in use, 40 more bytes pass and 41
// do not.
bool HostMemory::Allows(size_t bytes) const {
    return fBudget < 0 || static_cast<int64_t>(fInUse + bytes) <= fBudget;
}

PF_Handle HostMemory::NewHandle(int32_t size) {
    if (size < 0 || !Allows(size_t(size)) || (fHandleLimit >= 0 && size > fHandleLimit))
        return nullptr;
    // The data gets one byte more than asked, so a handle of size 0 still has an address. The
    // extra byte counts towards the page threshold but not towards fInUse.
    auto* h = new (std::nothrow) HostHandle{size, 0, nullptr};
    if (!h)
        return nullptr;
    // A frame-sized handle (an effect's flow or frame data) takes whole
    // pages too, as worlds do.
    h->data = static_cast<unsigned char*>(
        size_t(size) + 1 >= kPagedPixels
            ? VirtualAlloc(nullptr, size_t(size) + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
            : std::calloc(size_t(size) + 1, 1));
    // Nothing is registered or counted yet, so deleting the record undoes it all.
    if (!h->data) {
        delete h;
        return nullptr;
    }
    KnownHandles().insert(h);
    fInUse += size_t(size);
    ++fLiveHandles;
    return reinterpret_cast<PF_Handle>(h);
}

void* HostMemory::Lock(PF_Handle handle) {
    HostHandle* h = Find(handle);
    if (!h) {
        if (handle)
            ++fForeignCalls;
        return nullptr;
    }
    // Locks nest, and each one answers the same address.
    ++h->locks;
    ++fOpenLocks;
    return h->data;
}

void HostMemory::Unlock(PF_Handle handle) {
    HostHandle* h = Find(handle);
    if (!h) {
        if (handle)
            ++fForeignCalls;
        return;
    }
    // An unlock too many is ignored, which keeps both counts from going below zero.
    if (h->locks > 0) {
        --h->locks;
        --fOpenLocks;
    }
}

void HostMemory::Dispose(PF_Handle handle) {
    HostHandle* h = Find(handle);
    if (!h) {
        if (handle)
            ++fForeignCalls;
        return;
    }
    KnownHandles().erase(h);
    fInUse -= size_t(h->size);
    // Locks still held go with the handle, so fOpenLocks covers living handles only.
    fOpenLocks -= h->locks;
    --fLiveHandles;
    // Must be the same test as in NewHandle, extra byte included, or the data goes back to the
    // wrong allocator.
    if (size_t(h->size) + 1 >= kPagedPixels)
        VirtualFree(h->data, 0, MEM_RELEASE);
    else
        std::free(h->data);
    delete h;
}

int32_t HostMemory::Size(PF_Handle handle) const {
    HostHandle* h = Find(handle);
    if (!h) {
        if (handle)
            ++fForeignCalls;
        return 0;
    }
    return h->size;
}

bool HostMemory::IsHandle(PF_Handle handle) const {
    return Find(handle) != nullptr;
}

void* HostMemory::NewPixels(size_t bytes) {
    if (!Allows(bytes))
        return nullptr;
    // Zero bytes still allocate one, so null always means failure.
    void* pixels = bytes >= kPagedPixels
                       ? VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                       : std::calloc(bytes ? bytes : 1, 1);
    if (pixels)
        fInUse += bytes;
    return pixels;
}

void* HostMemory::NewPixelsToOverwrite(size_t bytes) {
    // Small blocks must come from the heap, because DisposePixels picks the way to free by size
    // alone.
    if (bytes < kPagedPixels)
        return NewPixels(bytes);
    if (!Allows(bytes))
        return nullptr;
    void* pixels = zkt_virtual_alloc_to_overwrite(bytes);
    if (pixels)
        fInUse += bytes;
    return pixels;
}

// Bytes must be the size asked for at allocation: it chooses between page release and free, and it
// is what returns to the budget.
void HostMemory::DisposePixels(void* pixels, size_t bytes) {
    if (!pixels)
        return;
    if (bytes >= kPagedPixels)
        VirtualFree(pixels, 0, MEM_RELEASE);
    else
        std::free(pixels);
    fInUse -= bytes;
}

} // namespace zkthost
