#include "zktport/ThreadBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

struct Held {
    const void* owner;
    const void* thread;
};

std::mutex& BlocksLock() {
    static std::mutex lock;
    return lock;
}

// Every live block with its owner and its thread. Blocks are made and freed
// rarely (a scratch grows a few times in a run), so one table will do.
std::unordered_map<void*, Held>& Blocks() {
    static auto* blocks = new std::unordered_map<void*, Held>;
    return *blocks;
}

void FreeWhere(bool (*match)(const Held&, const void*), const void* which) {
    std::lock_guard<std::mutex> hold(BlocksLock());
    auto& blocks = Blocks();
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (match(it->second, which)) {
            std::free(it->first);
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees the thread's blocks as it ends.
struct BlocksAtThreadEnd {
    ~BlocksAtThreadEnd() {
        FreeWhere([](const Held& held, const void* thread) { return held.thread == thread; }, this);
    }
};

thread_local BlocksAtThreadEnd tBlocksAtThreadEnd;

} // namespace

extern "C" void* zkt_thread_block_new(const void* owner, size_t bytes) {
    const size_t rounded = (bytes + 63) / 64 * 64;
    void* block = std::aligned_alloc(64, rounded > 0 ? rounded : 64);
    if (block == nullptr)
        return nullptr;
#if defined(__linux__)
    // A frame-sized block is written across its rows (transposes): huge
    // pages spare those walks most of their TLB misses.
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (rounded >= 2 * kHuge) {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t to = (start + rounded) & ~(kHuge - 1);
        if (from < to)
            (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    try {
        std::lock_guard<std::mutex> hold(BlocksLock());
        Blocks().emplace(block, Held{owner, &tBlocksAtThreadEnd});
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return block;
}

extern "C" void zkt_thread_block_free(void* block) {
    if (block == nullptr)
        return;
    std::lock_guard<std::mutex> hold(BlocksLock());
    if (Blocks().erase(block) != 0)
        std::free(block);
}

extern "C" void zkt_thread_blocks_release(const void* owner) {
    FreeWhere([](const Held& held, const void* which) { return held.owner == which; }, owner);
}
