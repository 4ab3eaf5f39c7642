// Large page-granular blocks, kept for reuse once freed.
//
// Frame-sized images and maps are made and freed on every render. Mapping
// them afresh costs a page fault on every first touch, and unmapping them
// costs freeing every page again, both on the thread that renders; a freed
// block kept mapped is ready at once for the next request of its size.
#pragma once

#include <stddef.h>

namespace zktport {

// Blocks of this many bytes or more are kept when freed.
constexpr size_t kKeptBlockMinimum = size_t(1) << 20;
// The most bytes kept idle in the whole process.
constexpr size_t kKeptBytesLimit = size_t(512) << 20;

// A zero-filled read-write block of bytes (a multiple of the page size):
// a kept one of that size when there is one, else newly mapped. Null when
// the system has no memory for it. Without zeroFill a kept block comes back
// with the bytes it held: for a caller that writes it whole before reading.
void* MapPages(size_t bytes, bool zeroFill = true);

// Gives back a block from MapPages, of the size it was asked with. It is
// kept for reuse when large enough and room remains, else unmapped.
void UnmapPages(void* block, size_t bytes);

} // namespace zktport
