#include "PageCache.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

// Under the sanitizers every block is mapped and unmapped afresh, so that a
// use after free still faults instead of landing in a kept block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZKT_KEEP_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZKT_KEEP_PAGES 0
#endif
#endif
#ifndef ZKT_KEEP_PAGES
#define ZKT_KEEP_PAGES 1
#endif

namespace zktport {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// From this size a block starts on a huge page: its faults and tear-down go
// 2 MB at a time rather than in thousands of small pages.
constexpr size_t kHugeBlockMinimum = size_t(4) << 20;

void* MapFresh(size_t bytes) {
    const bool huge = bytes >= kHugeBlockMinimum && bytes + kHugePage > bytes;
    const size_t span = huge ? bytes + kHugePage : bytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    if (!huge)
        return raw;
    // Mapped a huge page longer, then trimmed to bytes from the first
    // boundary inside, so the block is exactly bytes long for its unmapping.
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t from = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (from > start)
        munmap(raw, from - start);
    if (start + span > from + bytes)
        munmap(reinterpret_cast<void*>(from + bytes), start + span - (from + bytes));
    void* block = reinterpret_cast<void*>(from);
    (void)madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

#if ZKT_KEEP_PAGES

struct Kept {
    void* block;
    size_t bytes;
};

struct KeptBlocks {
    std::mutex lock;
    std::vector<Kept> blocks; // oldest first
    size_t bytes = 0;
};

// Never destroyed: modules may free blocks from their own static destructors.
KeptBlocks& Cache() {
    static KeptBlocks* cache = new KeptBlocks;
    return *cache;
}

void* TakeKept(size_t bytes) {
    KeptBlocks& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // The newest first: its pages are the likeliest still in cache.
    for (size_t i = cache.blocks.size(); i-- > 0;) {
        if (cache.blocks[i].bytes == bytes) {
            void* block = cache.blocks[i].block;
            cache.blocks.erase(cache.blocks.begin() + long(i));
            cache.bytes -= bytes;
            return block;
        }
    }
    return nullptr;
}

#endif

} // namespace

void* MapPages(size_t bytes, bool zeroFill) {
#if ZKT_KEEP_PAGES
    if (bytes >= kKeptBlockMinimum) {
        if (void* block = TakeKept(bytes)) {
            if (zeroFill)
                std::memset(block, 0, bytes);
            return block;
        }
    }
#else
    (void)zeroFill;
#endif
    return MapFresh(bytes);
}

void UnmapPages(void* block, size_t bytes) {
    if (!block)
        return;
#if ZKT_KEEP_PAGES
    if (bytes >= kKeptBlockMinimum && bytes <= kKeptBytesLimit) {
        std::vector<Kept> dropped;
        {
            KeptBlocks& cache = Cache();
            std::lock_guard<std::mutex> guard(cache.lock);
            size_t oldest = 0;
            while (cache.bytes + bytes > kKeptBytesLimit) {
                dropped.push_back(cache.blocks[oldest]);
                cache.bytes -= cache.blocks[oldest].bytes;
                ++oldest;
            }
            cache.blocks.erase(cache.blocks.begin(), cache.blocks.begin() + long(oldest));
            cache.blocks.push_back(Kept{block, bytes});
            cache.bytes += bytes;
        }
        for (const Kept& old : dropped)
            munmap(old.block, old.bytes);
        return;
    }
#endif
    munmap(block, bytes);
}

} // namespace zktport
