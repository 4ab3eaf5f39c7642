// The base of banded operations from a source image into a destination:
// the destination's lines cut into bands for the host's job queue.
#pragma once

#include "image/PixWorld.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class FilterProcess : public LineGroup {
public:
    // The destination's lines in at most 16 bands with a queue, else one.
    FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src);
    ~FilterProcess() override = default;

    virtual void Process() = 0;

    const PixWorld* GetDestPixWorld() const { return fDestPixWorld; }
    const PixWorld* GetSrcPixWorld() const { return fSrcPixWorld; }
    bool Valid() const { return fValid; }
    bool DoingMP() const { return fDoingMP; }

protected:
    const PixWorld* fDestPixWorld;
    const PixWorld* fSrcPixWorld;
    bool fValid = false;
    bool fDoingMP = false;
};

ZKT_END_NAMESPACE
