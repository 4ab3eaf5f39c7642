// Rows of independent lines, in bands on the host's queue or polled on
// the calling thread.
#pragma once

#include "Host.h"
#include "LineGroup.h"

#include <cstddef>
#include <cstring>

ZKT_BEGIN_NAMESPACE

// band(first, last) over rows 0 .. height - 1 in bands on the host's queue,
// the calling thread taking bands too rather than only waiting (a short
// frame is not held up by workers that are slow to start), and true; false,
// running nothing, where there is no queue: the caller then runs the rows
// its own way. The bands are not asked for aborts.
template <class Band> bool QueuedBands(Host* host, SInt32 height, Band&& band) {
    HostBands bands(host, 0, height, LineGroup::kMaxSequences);
    if (!bands.Queued())
        return false;
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) { band(first, last); });
    return true;
}

// The rows of a block of rows * rowBytes bytes zeroed in bands on the
// host's queue, or on this thread without one: a frame-sized block kept for
// reuse is not cleared, and its fresh pages not touched, by one thread alone.
inline void ZeroRowsInBands(Host* host, void* block, SInt32 rows, size_t rowBytes) {
    auto* bytes = static_cast<unsigned char*>(block);
    auto zero = [&](SInt32 first, SInt32 last) {
        std::memset(bytes + size_t(first) * rowBytes, 0, size_t(last - first + 1) * rowBytes);
    };
    if (rows > 0 && !QueuedBands(host, rows, zero))
        zero(0, rows - 1);
}

// line(row) for rows 0 .. height - 1: in bands on the host's queue where it
// has one; otherwise from the top on this thread, the host's
// ProgressReport(row, height) asked before every pollRows-th row, a true
// answer leaving that row and those after it as they were. True on such a
// stop.
template <class Line> bool BandedRows(Host* host, SInt32 height, SInt32 pollRows, Line&& line) {
    if (QueuedBands(host, height, [&](SInt32 first, SInt32 last) {
            for (SInt32 row = first; row <= last; ++row)
                line(row);
        }))
        return false;
    for (SInt32 row = 0; row < height; ++row) {
        if (pollRows > 0 && row % pollRows == 0 && host && host->ProgressReport(row, height))
            return true;
        line(row);
    }
    return false;
}

// band(first, last) over rows 0 .. height - 1 with stop(row) asked on this
// thread before each row in turn, as the row-by-row road asks it: on the
// host's queue every stop is asked first and the rows before the first true
// answer then run in bands; without a queue each row, as band(row, row),
// follows its own question. A true answer leaves that row and those after
// it as they were either way, and is answered here.
template <class Stop, class Band>
bool StoppableBands(Host* host, SInt32 height, Stop&& stop, Band&& band) {
    if (!HostBands(host, 0, height, LineGroup::kMaxSequences).Queued()) {
        for (SInt32 row = 0; row < height; ++row) {
            if (stop(row))
                return true;
            band(row, row);
        }
        return false;
    }
    SInt32 rows = height;
    for (SInt32 row = 0; row < height; ++row)
        if (stop(row)) {
            rows = row;
            break;
        }
    QueuedBands(host, rows, band);
    return rows < height;
}

ZKT_END_NAMESPACE
