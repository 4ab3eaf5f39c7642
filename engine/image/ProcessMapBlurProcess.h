// The band driver of the process-map box filter: bands of rows (or
// columns), on the host's job queue or one after another on this thread.
#pragma once

#include "ZktConfig.h"
#include "jobs/LineGroup.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ProcessMap;

class ProcessMapBlurProcess : public LineGroup {
public:
    // Bands per processor with a queue (one band without).
    static constexpr SInt32 kBandsPerProcessor = 2;
    // A band on this thread asks the host this often whether the user aborted.
    static constexpr SInt32 kAbortCheckLines = 32;

    // rows: RowConvolution over rows, else the column pass, over bands of
    // rows when multiprocess (ColumnConvolutionRows) and of columns
    // otherwise (ColumnConvolutions); count and fraction go to them unchanged.
    ProcessMapBlurProcess(Host* host, ProcessMap* map, bool multiprocess, bool rows, SInt32 count,
                          SInt32 fraction);

    // The band set-up must come first (LineGroupSetup). What a band throws
    // is rethrown once every band has ended.
    virtual void Process();

    bool IsAborted() const { return fAborted; }
    // With an abort, the first line the first stopped band left undone.
    SInt32 StoppedAt() const { return fStoppedAt; }

protected:
    // The convolutions of lines first .. last (both included) of one band.
    virtual void ConvolveLines(SInt32 first, SInt32 last);

private:
    ProcessMap* fMap;
    bool fAborted = false;
    bool fMultiprocess;
    bool fRows;
    SInt32 fCount;
    SInt32 fFraction;
    SInt32 fStoppedAt = -1;
};

ZKT_END_NAMESPACE
