#include "LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace zktport {

namespace {

constexpr uintptr_t kHuge = uintptr_t(2) << 20;

} // namespace

void* MapLargeBlock(size_t bytes, size_t* mapped) {
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    if (rounded < bytes || rounded + kHuge < rounded)
        return nullptr;
    // Mapped a huge page longer, then trimmed to the aligned run inside.
    void* raw =
        mmap(nullptr, rounded + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
    if (from > start)
        munmap(raw, from - start);
    if (start + kHuge > from)
        munmap(reinterpret_cast<void*>(from + rounded), start + kHuge - from);
    void* block = reinterpret_cast<void*>(from);
    (void)madvise(block, rounded, MADV_HUGEPAGE);
    *mapped = rounded;
    return block;
}

void ReleaseLargeBlock(void* block, size_t mapped) {
    if (block != nullptr)
        munmap(block, mapped);
}

} // namespace zktport
