#include "KeptScratch.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

struct Kept {
    std::unique_ptr<char[]> block;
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
            kept.block.reset();
            kept.bytes = 0;
            kept.block.reset(new (std::nothrow) char[bytes]);
            if (kept.block == nullptr)
                return;
            kept.bytes = bytes;
        }
        kept.busy = true;
        fData = kept.block.get();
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
