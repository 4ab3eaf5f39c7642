#include "KeptScratch.h"

#include "foundation/ThreadVector.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Plain values: the block is held by the platform library (see
// ThreadVector.h), so that no thread keeps the engine loaded.
struct Kept {
    void* block = nullptr;
    size_t bytes = 0;
    bool busy = false;
};

Kept& KeptBlock() {
    thread_local Kept kept;
    return kept;
}

} // namespace

KeptScratch::KeptScratch(size_t bytes) {
    Kept& kept = KeptBlock();
    if (!kept.busy) {
        if (kept.bytes < bytes) {
            // The old block goes first: the two need not be held at once.
            FreeThreadBlock(kept.block);
            kept.block = nullptr;
            kept.bytes = 0;
            kept.block = NewThreadBlock(bytes);
            if (kept.block == nullptr)
                return;
            kept.bytes = bytes;
        }
        kept.busy = true;
        fData = kept.block;
        fKept = true;
        return;
    }
    fOwn.reset(new (std::nothrow) char[bytes]);
    fData = fOwn.get();
}

KeptScratch::~KeptScratch() {
    if (fKept)
        KeptBlock().busy = false;
}

ZKT_END_NAMESPACE
