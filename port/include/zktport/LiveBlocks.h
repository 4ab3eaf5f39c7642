// The host handles that hold a live block of sequence data, known by the
// process rather than by their bytes: a saved stream handed back by a host
// can hold any bytes, so only a handle that an engine registered when it
// made the block may be read as pointers. One table per process, so that a
// 16-bit plug-in and its 8-bit twin know each other's blocks.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Marks the handle as holding a live block made in this process.
void zkt_live_block_add(const void* handle);

// Forgets the handle (flattened or disposed); nothing for an unknown one.
void zkt_live_block_remove(const void* handle);

// 1 when the handle was added and not removed since, else 0 (also for null).
int zkt_live_block_known(const void* handle);

#ifdef __cplusplus
}
#endif
