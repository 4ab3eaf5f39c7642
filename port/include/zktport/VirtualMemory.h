// Page-granular memory blocks in the manner of the Win32 virtual memory
// calls. Blocks are zero-filled and page-aligned; a decommitted range reads
// as zeros again when it is committed. Blocks are known by a process-wide
// table, so an address that is no live block is refused
// (ERROR_INVALID_ADDRESS).
//
// Linux overcommits memory, so one block never exceeds
// ZKT_VIRTUAL_BLOCK_LIMIT bytes (the user address space of the 32-bit
// process the callers were written for): a larger request fails with
// ERROR_NOT_ENOUGH_MEMORY before it can reach the kernel.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { MEM_COMMIT = 0x1000, MEM_RESERVE = 0x2000, MEM_DECOMMIT = 0x4000, MEM_RELEASE = 0x8000 };

enum { PAGE_NOACCESS = 0x01, PAGE_READONLY = 0x02, PAGE_READWRITE = 0x04 };

#define ZKT_VIRTUAL_BLOCK_LIMIT ((size_t)1 << 31)

typedef struct SYSTEM_INFO {
    uint32_t dwPageSize;
    uint32_t dwAllocationGranularity;
} SYSTEM_INFO;

void GetSystemInfo(SYSTEM_INFO* info);

// With a null address: a new block of size bytes rounded up to whole pages
// (MEM_COMMIT and/or MEM_RESERVE; reserved pages are committed at once).
// With the address of a live block: commits pages inside it and answers
// the page-aligned address. Null on failure, with the last error set.
void* VirtualAlloc(void* address, size_t size, uint32_t type, uint32_t protect);

// MEM_DECOMMIT: the pages of address .. address + size (the whole block for
// size 0 at its start) read as zeros from now on. MEM_RELEASE: frees the
// block that starts at address; size must be 0. Answers nonzero on success.
int VirtualFree(void* address, size_t size, uint32_t freeType);

// VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE) for a caller that
// writes the whole block before it reads any of it: a block freed earlier
// may come back holding its old bytes instead of zeros. Released with
// VirtualFree like any other.
void* zkt_virtual_alloc_to_overwrite(size_t size);

#ifdef __cplusplus
}
#endif
