// Scratch memory for one piece of work on the calling thread: the thread's
// kept block when it is free and large enough, so that frame after frame
// the work finds its pages mapped (a fresh block of a frame's size comes
// from the system each time and faults its pages in again, which bands on
// several workers then do one at a time); a block of its own otherwise.
// Handed back however the work ends.
#pragma once

#include "ZktConfig.h"

#include <cstddef>
#include <memory>

ZKT_BEGIN_NAMESPACE

class KeptScratch {
public:
    // Data() is null when memory is short.
    explicit KeptScratch(size_t bytes);
    ~KeptScratch();
    KeptScratch(const KeptScratch&) = delete;
    KeptScratch& operator=(const KeptScratch&) = delete;

    void* Data() const { return fData; }

private:
    void* fData = nullptr;
    std::unique_ptr<char[]> fOwn;
    bool fKept = false;
};

ZKT_END_NAMESPACE
