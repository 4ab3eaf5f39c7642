// The band driver of the process-map box filter: one job per group of rows
// (or columns), on the host's job queue or one after another on this thread.
#pragma once

#include "ZktConfig.h"
#include "jobs/LineGroup.h"
#include "jobs/LineSequence.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ProcessMap;
class ProcessMapBlurProcess;

class ProcessMapBlurLineSequence : public LineSequence {
public:
    // Runs the owner's convolution over the band; a serial band asks the
    // host every 32 lines whether the user aborted, and stops if so.
    void Process() override;

    ProcessMapBlurProcess* fOwner = nullptr;
    bool fAborted = false;
    SInt32 fStoppedAt = -1; // the first line left undone after an abort
};

class ProcessMapBlurProcess : public LineGroup {
public:
    // rows: RowConvolution over rows, else ColumnConvolution over columns;
    // count and fraction go to them unchanged.
    ProcessMapBlurProcess(Host* host, ProcessMap* map, bool multiprocess, bool rows, SInt32 count,
                          SInt32 fraction);

    // The band set-up must come first (LineGroupSetup).
    virtual void Process();

    bool IsAborted() const { return fAborted; }
    // With an abort, the first line the first band left undone.
    SInt32 StoppedAt() const { return fStoppedAt; }

private:
    friend class ProcessMapBlurLineSequence;

    ProcessMap* fMap;
    bool fAborted = false;
    bool fMultiprocess;
    bool fRows;
    SInt32 fCount;
    SInt32 fFraction;
    SInt32 fStoppedAt = -1;
};

ZKT_END_NAMESPACE
