// Global memory blocks in the manner of the Win32 global heap.
//
// Every block is zero-filled when it is made and when it grows. A movable
// block keeps one handle for its life and is always locked: GlobalLock just
// answers its address, GlobalUnlock does nothing. A fixed block's handle is
// its address. Blocks are known by a process-wide table, so a handle or
// address that is no live block is refused (ERROR_INVALID_HANDLE) instead
// of being followed.
//
// Linux overcommits memory, so one block never exceeds
// ZKT_GLOBAL_BLOCK_LIMIT bytes: a larger request fails with
// ERROR_NOT_ENOUGH_MEMORY before it can reach the kernel.
#pragma once

#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
    // This port's own: for a caller that writes the whole block before it
    // reads any, a large block may come back holding a freed block's bytes.
    GMEM_ZKT_TO_OVERWRITE = 0x10000
};

#define ZKT_GLOBAL_BLOCK_LIMIT ((size_t)1 << 30)

// A new block of bytes; null (last error ERROR_NOT_ENOUGH_MEMORY) when it
// cannot be had. A movable block of 0 bytes has a handle but no address.
HGLOBAL GlobalAlloc(unsigned flags, size_t bytes);

// Resizes a block, keeping its contents up to the smaller size; the bytes
// beyond the old size are zero. Answers the block's handle (a fixed block
// may move, so its handle is its new address), or null on failure, when the
// old block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, unsigned flags);

// The block's address (null for an empty movable block or no block).
void* GlobalLock(HGLOBAL block);

// Always 0: blocks stay locked. Refuses a handle that is no block.
int GlobalUnlock(HGLOBAL block);

// The block's size in bytes, 0 for no block.
size_t GlobalSize(HGLOBAL block);

// The handle of the block at this address, null when there is none.
HGLOBAL GlobalHandle(const void* address);

// Frees the block: null on success, the handle itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL block);

#ifdef __cplusplus
}
#endif
