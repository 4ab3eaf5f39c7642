#include "ThreadVector.h"

#include "zktport/ThreadBlocks.h"

extern "C" void* __dso_handle;

ZKT_BEGIN_NAMESPACE

const void* ThreadBlocksOwner() {
    // Made with the first block, so that its destructor runs as this module
    // unloads (or the program ends), when no thread runs the engine.
    struct Release {
        ~Release() { zkt_thread_blocks_release(&__dso_handle); }
    };
    static Release release;
    return &__dso_handle;
}

void* NewThreadBlock(size_t bytes) {
    return zkt_thread_block_new(ThreadBlocksOwner(), bytes);
}

void FreeThreadBlock(void* block) {
    zkt_thread_block_free(block);
}

ZKT_END_NAMESPACE
