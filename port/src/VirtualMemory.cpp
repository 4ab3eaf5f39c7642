/*
 * Provides VirtualAlloc and VirtualFree over mmap, with a process-wide table of live blocks that
 * both consult under one lock. A block is mapped whole when it is created, so later VirtualAlloc
 * calls with an address inside it just check the range and round the address down to its page.
 * MEM_DECOMMIT empties pages but keeps the block; MEM_RELEASE takes it out of the table and unmaps
 * it.
 */
#include "zktport/VirtualMemory.h"

#include "zktport/LastError.h"

#include "LargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

namespace {

struct BlockTable {
    std::mutex lock;
    std::map<uintptr_t, size_t> blocks; // start -> mapped size
};

// Never destroyed: modules may free blocks from their own static destructors.
BlockTable& Table() {
    static BlockTable* table = new BlockTable;
    return *table;
}

size_t PageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// Caller holds the lock. The block containing address, or end().
std::map<uintptr_t, size_t>::iterator Containing(BlockTable& table, uintptr_t address) {
    // upper_bound gives the first block starting after address, so the candidate is the one before
    // it. With a block at 0x10000 of 0x2000 bytes, 0x11FFF is inside and 0x12000 isn't.
    auto it = table.blocks.upper_bound(address);
    if (it == table.blocks.begin())
        return table.blocks.end();
    --it;
    return address < it->first + it->second ? it : table.blocks.end();
}

} // namespace

extern "C" void GetSystemInfo(SYSTEM_INFO* info) {
    if (!info)
        return;
    info->dwPageSize = uint32_t(PageSize());
    info->dwAllocationGranularity = uint32_t(PageSize() > 65536 ? PageSize() : 65536);
}

extern "C" void* VirtualAlloc(void* address, size_t size, uint32_t type, uint32_t protect) {
    if ((type & (MEM_COMMIT | MEM_RESERVE)) == 0 || protect == PAGE_NOACCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t page = PageSize();
    BlockTable& table = Table();
    if (address) {
        std::lock_guard<std::mutex> guard(table.lock);
        uintptr_t a = reinterpret_cast<uintptr_t>(address);
        auto it = Containing(table, a);
        // Subtracting, instead of adding size to a, keeps a huge size from wrapping round.
        if (it == table.blocks.end() || size > it->first + it->second - a) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return nullptr;
        }
        return reinterpret_cast<void*>(a - (a - it->first) % page);
    }
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (size > ZKT_VIRTUAL_BLOCK_LIMIT) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // With 4096-byte pages, 5000 becomes 8192.
    size_t rounded = (size + page - 1) / page * page;
    const int prot = protect == PAGE_READONLY ? PROT_READ : PROT_READ | PROT_WRITE;
    void* block = nullptr;
    if (protect != PAGE_READONLY && rounded >= zktport::kLargeBlockBytes) {
        // rounded is handed over by address, so the table records the size it holds after this
        // call.
        block = zktport::MapLargeBlock(rounded, &rounded);
    } else {
        block = mmap(nullptr, rounded, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            block = nullptr;
    }
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(table.lock);
    table.blocks[reinterpret_cast<uintptr_t>(block)] = rounded;
    return block;
}

extern "C" int VirtualFree(void* address, size_t size, uint32_t freeType) {
    BlockTable& table = Table();
    std::unique_lock<std::mutex> guard(table.lock);
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    auto it = address ? Containing(table, a) : table.blocks.end();
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return 0;
    }
    const uintptr_t start = it->first;
    const size_t mapped = it->second;
    if (freeType == MEM_RELEASE) {
        if (a != start || size != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The entry goes before the unmapping. Otherwise another thread could be given the same
        // address and record it, only for this erase to remove the new entry.
        table.blocks.erase(it);
        guard.unlock();
        munmap(address, mapped);
        return 1;
    }
    if (freeType == MEM_DECOMMIT) {
        const size_t page = PageSize();
        uintptr_t from = a - (a - start) % page;
        // Size zero at the block's start means the whole block. Otherwise each page touched is
        // emptied: for a block at 0x10000, 0x1000 bytes from 0x10800 cover 0x10000 up to 0x12000.
        uintptr_t to = size == 0 && a == start ? start + mapped : a + size;
        if (to > start + mapped || (size == 0 && a != start)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        to = start + (to - start + page - 1) / page * page;
        // Private anonymous pages read as zeros after this.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        return 1;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}
