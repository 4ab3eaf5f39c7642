// Relocatable handles and fixed pointers of the Mac memory manager, over
// the global memory blocks of libzktport. A handle's block stays locked from
// allocation to release, so its data pointer never moves while the block
// keeps its size; lock and unlock do nothing.
#pragma once

#include "ZktConfig.h"
#include "zktport/GlobalMemory.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// A memory handle, or a module resource while it is attached to one. The
// statically linked plug-ins' layer (StaticHandles.h) keeps the same record.
struct HandleStruct {
    Ptr data;       // the locked block (or the resource data); null when empty
    HGLOBAL global; // the movable block; null for none
    void* resource; // non-null while attached to a module resource
    // Bytes of that resource; in the static layer the logical size of
    // every record.
    SInt32 size;
};

// A zero-filled block of bytes. When it cannot be had, MemError is -108 and
// the record comes back without data; null only when the record itself
// cannot be made. 0 bytes give a record without data and no error.
HandleStruct* NewHandleStruct(SInt32 bytes);

// Frees the block and the record; null is accepted. Answers 0.
SInt32 DisposeHandleStruct(HandleStruct* handle);

// The block's size; 0 for null or for a record without a block.
SInt32 GetHandleStructSize(const HandleStruct* handle);

// Resizes the block, keeping the contents up to the smaller size and zeroing
// the rest. On failure MemError is -108 and the old block stays. A record
// without a block (or still attached to a resource) gets a new empty block.
void SetHandleStructSize(HandleStruct* handle, SInt32 bytes);

// 0, or -108 after an allocation that failed; every handle call sets it.
// In the engine copies the static plug-ins carry (ZKT_STATIC_HANDLES) these
// calls are the static layer's, and the fixed blocks below report through
// its MemError too: one memory error per module.
OSErr MemError();

inline void HLock(HandleStruct*) {}
inline void HUnlock(HandleStruct*) {}

// Fixed blocks, zero-filled; null (MemError -108) when they cannot be had.
void* NewPtr(SInt32 bytes);
void* NewPtrClear(SInt32 bytes);
void* NewPointer(SInt32 bytes);
// A fixed block for a caller that writes all of it before reading any: a
// large one may hold a freed block's bytes instead of zeros.
void* NewPtrToOverwrite(SInt32 bytes);

// Frees a block from NewPtr; an address that is no such block does nothing.
void DisposePtr(void* block);

// Moves bytes; the ranges may overlap.
void BlockMove(const void* source, void* destination, SInt32 bytes);

ZKT_END_NAMESPACE
