#include "zktport/GlobalMemory.h"

#include "zktport/LastError.h"

#include "PageCache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

struct ZktGlobalBlock {
    unsigned char* data;
    size_t size;
    bool fixed;
    size_t mapped; // page-mapped bytes behind data; 0 when it came from malloc
};

namespace {

struct BlockTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, ZktGlobalBlock*> byHandle;
    std::unordered_map<uintptr_t, ZktGlobalBlock*> byAddress;
};

// Never destroyed: modules may free blocks from their own static destructors.
BlockTable& Table() {
    static BlockTable* table = new BlockTable;
    return *table;
}

uintptr_t Key(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

HGLOBAL HandleOf(ZktGlobalBlock* block) {
    return block->fixed ? reinterpret_cast<HGLOBAL>(block->data) : block;
}

// Caller holds the table lock.
ZktGlobalBlock* Find(BlockTable& table, HGLOBAL handle) {
    auto it = table.byHandle.find(Key(handle));
    return it == table.byHandle.end() ? nullptr : it->second;
}

ZktGlobalBlock* FindOrFail(BlockTable& table, HGLOBAL handle) {
    ZktGlobalBlock* block = handle ? Find(table, handle) : nullptr;
    if (!block)
        SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

// A fixed block always has an address of its own, even when empty.
size_t StorageSize(size_t bytes, bool fixed) {
    return bytes == 0 && fixed ? 1 : bytes;
}

// Zero-filled storage: large blocks are whole pages, kept for reuse when
// freed; *mapped answers their mapped size (0 for a malloc block). Without
// zeroFill a kept large block keeps the bytes it held.
unsigned char* NewStorage(size_t storage, size_t* mapped, bool zeroFill = true) {
    *mapped = 0;
    if (storage < zktport::kKeptBlockMinimum)
        return static_cast<unsigned char*>(std::calloc(storage, 1));
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t rounded = (storage + page - 1) / page * page;
    auto* data = static_cast<unsigned char*>(zktport::MapPages(rounded, zeroFill));
    if (data)
        *mapped = rounded;
    return data;
}

void FreeStorage(unsigned char* data, size_t mapped) {
    if (mapped)
        zktport::UnmapPages(data, mapped);
    else
        std::free(data);
}

} // namespace

extern "C" HGLOBAL GlobalAlloc(unsigned flags, size_t bytes) {
    if (bytes > ZKT_GLOBAL_BLOCK_LIMIT) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool fixed = (flags & GMEM_MOVEABLE) == 0;
    ZktGlobalBlock* block = static_cast<ZktGlobalBlock*>(std::malloc(sizeof(ZktGlobalBlock)));
    const size_t storage = StorageSize(bytes, fixed);
    size_t mapped = 0;
    const bool zeroFill = (flags & GMEM_ZKT_TO_OVERWRITE) == 0;
    unsigned char* data = storage && block ? NewStorage(storage, &mapped, zeroFill) : nullptr;
    if (!block || (storage && !data)) {
        std::free(block);
        if (data)
            FreeStorage(data, mapped);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *block = ZktGlobalBlock{data, bytes, fixed, mapped};
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.byHandle[Key(HandleOf(block))] = block;
    if (data)
        table.byAddress[Key(data)] = block;
    return HandleOf(block);
}

extern "C" HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, unsigned /*flags*/) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    ZktGlobalBlock* block = FindOrFail(table, handle);
    if (!block)
        return nullptr;
    if (bytes > ZKT_GLOBAL_BLOCK_LIMIT) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t storage = StorageSize(bytes, block->fixed);
    unsigned char* data = nullptr;
    size_t mapped = 0;
    if (storage && block->mapped == 0 && storage < zktport::kKeptBlockMinimum) {
        data = static_cast<unsigned char*>(std::realloc(block->data, storage));
        if (!data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (bytes > block->size)
            std::memset(data + block->size, 0, bytes - block->size);
    } else if (storage && block->mapped && storage >= zktport::kKeptBlockMinimum) {
        // Pages stay pages: the kernel moves them, nothing is copied.
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t rounded = (storage + page - 1) / page * page;
        void* moved = rounded == block->mapped
                          ? block->data
                          : mremap(block->data, block->mapped, rounded, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        data = static_cast<unsigned char*>(moved);
        mapped = rounded;
        if (bytes > block->size)
            std::memset(data + block->size, 0, bytes - block->size);
    } else if (storage) {
        // To or from whole pages: new zero-filled storage takes the contents.
        data = NewStorage(storage, &mapped);
        if (!data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (block->data)
            std::memcpy(data, block->data, bytes < block->size ? bytes : block->size);
        FreeStorage(block->data, block->mapped);
    } else {
        FreeStorage(block->data, block->mapped);
    }
    table.byHandle.erase(Key(HandleOf(block)));
    if (block->data)
        table.byAddress.erase(Key(block->data));
    block->data = data;
    block->size = bytes;
    block->mapped = mapped;
    table.byHandle[Key(HandleOf(block))] = block;
    if (data)
        table.byAddress[Key(data)] = block;
    return HandleOf(block);
}

extern "C" void* GlobalLock(HGLOBAL handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    ZktGlobalBlock* block = FindOrFail(table, handle);
    return block ? block->data : nullptr;
}

extern "C" int GlobalUnlock(HGLOBAL handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    FindOrFail(table, handle);
    return 0;
}

extern "C" size_t GlobalSize(HGLOBAL handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    ZktGlobalBlock* block = FindOrFail(table, handle);
    return block ? block->size : 0;
}

extern "C" HGLOBAL GlobalHandle(const void* address) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = address ? table.byAddress.find(Key(address)) : table.byAddress.end();
    if (it == table.byAddress.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return HandleOf(it->second);
}

extern "C" HGLOBAL GlobalFree(HGLOBAL handle) {
    BlockTable& table = Table();
    std::unique_lock<std::mutex> guard(table.lock);
    ZktGlobalBlock* block = FindOrFail(table, handle);
    if (!block)
        return handle;
    table.byHandle.erase(Key(HandleOf(block)));
    if (block->data)
        table.byAddress.erase(Key(block->data));
    guard.unlock();
    FreeStorage(block->data, block->mapped);
    std::free(block);
    return nullptr;
}
