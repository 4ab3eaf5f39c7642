// The base of banded operations from a source image into a destination:
// the destination's lines cut into bands for the host's job queue.
#pragma once

#include "image/PixWorld.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class FilterProcess : public LineGroup {
public:
    // The most bands of the destination's lines with a queue (one without).
    static constexpr SInt32 kMaxBandsWithQueue = 16;

    // The destination's lines in at most kMaxBandsWithQueue bands with a
    // queue, else one.
    FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src);
    ~FilterProcess() override = default;

    virtual void Process() = 0;

    const PixWorld* GetDestPixWorld() const { return fDestPixWorld; }
    const PixWorld* GetSrcPixWorld() const { return fSrcPixWorld; }
    bool Valid() const { return fValid; }
    bool DoingMP() const { return fDoingMP; }

protected:
    // The queue for RunBands: null when the process decided to run serially.
    BankQueue* BandQueue() const { return fDoingMP ? GetBankQueue() : nullptr; }

    const PixWorld* fDestPixWorld;
    const PixWorld* fSrcPixWorld;
    bool fValid = false;
    bool fDoingMP = false;
};

ZKT_END_NAMESPACE
