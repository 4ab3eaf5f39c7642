// Rows of independent lines, in bands on the host's queue or polled on
// the calling thread.
#pragma once

#include "Host.h"
#include "LineGroup.h"

ZKT_BEGIN_NAMESPACE

// line(row) for rows 0 .. height - 1: in bands on the host's queue where it
// has one; otherwise from the top on this thread, the host's
// ProgressReport(row, height) asked before every pollRows-th row, a true
// answer leaving that row and those after it as they were. True on such a
// stop.
template <class Line> bool BandedRows(Host* host, SInt32 height, SInt32 pollRows, Line&& line) {
    const HostBands bands(host, 0, height, LineGroup::kMaxSequences);
    if (bands.Queued()) {
        bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
            for (SInt32 row = first; row <= last; ++row)
                line(row);
        });
        return false;
    }
    for (SInt32 row = 0; row < height; ++row) {
        if (pollRows > 0 && row % pollRows == 0 && host && host->ProgressReport(row, height))
            return true;
        line(row);
    }
    return false;
}

ZKT_END_NAMESPACE
