/*
 * Computes the sizes of stored outlines and manages the shared blocks that hold them. A path's
 * size is found by walking its contours, as each one's length depends on its point count. A new
 * block has one owner, and the release that takes the count to zero frees it.
 */
#include "TPathBlock.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

SInt32 FixedContourSize(SInt32 pointCount) {
    if (pointCount <= 0)
        return 4;
    // 33 points need 2 control words: 4 + 8 + 264 = 276 bytes.
    return 4 + 4 * ((pointCount + 31) / 32) + 8 * pointCount;
}

SInt32 FixedPathSize(const FixedPath* path) {
    if (!path)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    SInt32 size = 4;
    for (SInt32 i = 0; i < path->contourCount; ++i) {
        SInt32 points = 0;
        std::memcpy(&points, bytes + size, 4);
        size += FixedContourSize(points);
    }
    return size;
}

TPathBlock* NewPathBlock(SInt32 byteSize) {
    if (byteSize < 4 || byteSize > INT32_MAX - 8)
        throw std::bad_alloc();
    void* memory = ::operator new(size_t(byteSize) + sizeof(TPathBlock));
    auto* block = static_cast<TPathBlock*>(memory);
    block->byteSize = byteSize;
    block->refCount = 1;
    std::memset(block->Path(), 0, size_t(byteSize));
    return block;
}

// A cached glyph outline is shared by paths on several render threads, so
// owners come and go atomically.
TPathBlock* SharePathBlock(TPathBlock* block) {
    if (block)
        __atomic_add_fetch(&block->refCount, 1, __ATOMIC_RELAXED);
    return block;
}

void ReleasePathBlock(TPathBlock* block) {
    if (block && __atomic_sub_fetch(&block->refCount, 1, __ATOMIC_ACQ_REL) <= 0)
        ::operator delete(block);
}

ZKT_END_NAMESPACE
