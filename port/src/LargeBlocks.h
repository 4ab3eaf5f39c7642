// Frame-sized blocks straight from the system, on huge pages where it has
// them: a 1920x1080 frame is thousands of small pages, each faulted in on
// its first write and torn down on release, and the tear-down runs on the
// thread that frees, outside any band.
#pragma once

#include <cstddef>

namespace zktport {

// Blocks of at least this many bytes are mapped on their own.
constexpr size_t kLargeBlockBytes = size_t(4) << 20;

// A zero-filled block of at least bytes, its start on a huge-page boundary;
// *mapped is its length for ReleaseLargeBlock. nullptr when out of memory.
void* MapLargeBlock(size_t bytes, size_t* mapped);

void ReleaseLargeBlock(void* block, size_t mapped);

} // namespace zktport
