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
    // Lines firstLine .. firstLine + lineCount - 1 in at most maxGroups
    // bands (0: as many as allowed with a queue, one without), never more
    // than the band limit: the test switch when set, else two per processor.
    FilterProcess(Host* host, const PixWorld& dest, const PixWorld& src, long maxGroups,
                  long lineCount, long firstLine);
    FilterProcess(Host* host, long maxGroups, long lineCount, long firstLine);
    ~FilterProcess() override = default;

    virtual void Process() = 0;
    virtual long GetNumPixelChoosers() const { return 0; }
    virtual class ChannelProcessMap* GetPixelChooserMap(int) const { return nullptr; }
    virtual class PixelChooser* GetPixelChooser(int) const { return nullptr; }

    const PixWorld* GetDestPixWorld() const { return fDestPixWorld; }
    const PixWorld* GetSrcPixWorld() const { return fSrcPixWorld; }
    bool Valid() const { return fValid; }
    bool DoingMP() const { return fDoingMP; }

protected:
    // The queue for RunBands: null when the process decided to run serially.
    BankQueue* BandQueue() const { return fDoingMP ? GetBankQueue() : nullptr; }

    void GroupLines(long maxGroups, long lineCount, long firstLine);

    const PixWorld* fDestPixWorld = nullptr;
    const PixWorld* fSrcPixWorld = nullptr;
    bool fValid = false;
    bool fDoingMP = false;
};

ZKT_END_NAMESPACE
