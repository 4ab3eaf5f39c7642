// The handle layer of the statically linked plug-ins, beside the shared
// engine's (Handles.h). Its record remembers a logical size and a resource;
// blocks come in steps of 16 bytes (4 for size 0), are not zero-filled by
// contract and never shrink, so the data pointer stays put while a record
// only gets smaller or grows within its block. Failures are reported only
// through MemError (-108) and leave the record usable.
#pragma once

#include "ZktConfig.h"
#include "zktport/GlobalMemory.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

namespace statichandles {

struct HandleStruct {
    Ptr data;       // the locked block, or the resource's data
    HGLOBAL block;  // null when the record owns no block
    void* resource; // the module resource shown; null for an ordinary record
    SInt32 size;    // the logical size callers see
};

// Bytes of the block for a logical size: 4 for 0, else the next multiple of
// 16; 0 for a negative size or one whose block would pass 2^31 - 1.
SInt32 HandleCapacity(SInt32 size);

// A record with a block for size bytes. When the block cannot be had,
// MemError is -108 and the record comes back empty (no data, size 0); null
// only when the record itself cannot be made.
HandleStruct* NewHandleStruct(SInt32 size);

// A record showing a module resource's data; it owns no block.
HandleStruct* NewResourceHandleStruct(void* resource, Ptr data, SInt32 size);

// Frees the block (never a resource's data) and the record; null is ignored.
void DisposeHandleStruct(HandleStruct* handle);

// The logical size; 0 for null.
SInt32 GetHandleStructSize(const HandleStruct* handle);

// Resizes. A resource record does not change; a block that holds the new
// size stays; a block too small is reallocated, and on failure MemError is
// -108 and the record keeps its old block and size.
void SetHandleStructSize(HandleStruct* handle, SInt32 size);

// 0 or -108 for the call just made on this module's layer.
OSErr MemError();

inline void HLock(HandleStruct*) {}
inline void HUnlock(HandleStruct*) {}

} // namespace statichandles

ZKT_END_NAMESPACE
