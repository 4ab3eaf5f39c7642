// Memory a thread keeps between calls for a module, held by the platform
// library, which is never unloaded. A module that keeps its per-thread
// scratch here instead of in thread_local objects with destructors stays
// unloadable: the C runtime keeps a module loaded for as long as a live
// thread holds such an object of its code, and with it the module's globals
// into its next load.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// A block of at least bytes, aligned to 64, of the calling thread and of
// owner (the module's handle). Null when memory is short. Freed by
// zkt_thread_block_free, when the thread ends, or when the owner is
// released, whichever comes first.
void* zkt_thread_block_new(const void* owner, size_t bytes);

// Frees a block of the calling thread; nothing for null.
void zkt_thread_block_free(void* block);

// Frees the blocks of owner on every thread. For a module's unloading, when
// none of its code runs on any thread.
void zkt_thread_blocks_release(const void* owner);

#ifdef __cplusplus
}
#endif
