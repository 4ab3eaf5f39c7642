/*
 * Thins or empties a cache of reference-counted outline blocks, and walks a stored path's bytes to
 * find its bounds.
 */
#include "GlyphOutlineCache.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

TPathBlock* NewEmptyPathBlock() {
    return NewPathBlock(4);
}

SInt32 PurgeOutlineCache(GlyphOutlineCache& cache) {
    SInt32 freed = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        TPathBlock* block = it->second;
        // Paths on other threads may drop their references meanwhile.
        if (block && __atomic_load_n(&block->refCount, __ATOMIC_ACQUIRE) == 1) {
            // The size is read before the release, which may free the block.
            freed += block->byteSize;
            ReleasePathBlock(block);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

// Counts are not looked at: a path still using a block keeps it through its own reference.
void ReleaseOutlineCache(GlyphOutlineCache& cache) {
    for (auto& entry : cache)
        ReleasePathBlock(entry.second);
    cache.clear();
}

void GetFixedPathBounds(const FixedPath* path, FixedRect* bounds) {
    *bounds = FixedRect{};
    if (!path || path->contourCount <= 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    SInt32 minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    size_t at = 4;
    bool any = false;
    for (SInt32 c = 0; c < path->contourCount; ++c) {
        SInt32 count = 0;
        std::memcpy(&count, bytes + at, 4);
        // Skips the count and one 32-bit word for every 32 points begun: 33 points give (33 + 31)
        // / 32 = 2 words, so 12 bytes in all. A negative count passes as no points.
        at += 4 + 4 * size_t((std::max(count, 0) + 31) / 32);
        for (SInt32 i = 0; i < count; ++i, at += 8) {
            SInt32 xy[2];
            std::memcpy(xy, bytes + at, 8);
            minX = std::min(minX, xy[0]);
            maxX = std::max(maxX, xy[0]);
            minY = std::min(minY, xy[1]);
            maxY = std::max(maxY, xy[1]);
            any = true;
        }
    }
    if (!any)
        return;
    // Negating INT32_MIN would overflow: the bounds keep to the 32-bit range.
    auto negate = [](SInt32 v) { return v == INT32_MIN ? INT32_MAX : -v; };
    *bounds = FixedRect{minX, negate(maxY), maxX, negate(minY)};
}

ZKT_END_NAMESPACE
