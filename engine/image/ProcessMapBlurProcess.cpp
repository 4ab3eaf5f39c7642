/*
 * Runs the box filter of a ProcessMap over bands of lines, by rows or by columns, on the bank
 * queue or on this thread. Process hands ConvolveLines to RunBands as the work of each band, then
 * keeps the outcome for the abort getters to report.
 */
#include "ProcessMapBlurProcess.h"

#include "ProcessMap.h"

ZKT_BEGIN_NAMESPACE

ProcessMapBlurProcess::ProcessMapBlurProcess(Host* host, ProcessMap* map, bool multiprocess,
                                             bool rows, SInt32 count, SInt32 fraction)
    : LineGroup(host), fMap(map), fMultiprocess(multiprocess), fRows(rows), fCount(count),
      fFraction(fraction) {}

void ProcessMapBlurProcess::Process() {
    BankQueue* queue = fMultiprocess ? GetBankQueue() : nullptr;
    // Cleared before the bands run, so that a run which ends in an exception does not still show
    // the abort of an earlier one.
    fAborted = false;
    fStoppedAt = -1;
    // Only bands on this thread poll for an abort.
    const BandsOutcome outcome =
        RunBands(queue, kAbortCheckLines,
                 [this](SInt32, SInt32 first, SInt32 last) { ConvolveLines(first, last); });
    fAborted = outcome.aborted;
    fStoppedAt = outcome.stoppedAt;
}

void ProcessMapBlurProcess::ConvolveLines(SInt32 first, SInt32 last) {
    if (fRows) {
        for (SInt32 line = first; line <= last; ++line)
            fMap->RowConvolution(fCount, fFraction, line);
    } else if (fMultiprocess) {
        fMap->ColumnConvolutionRows(fCount, fFraction, first, last);
    } else {
        // Neighbouring columns go together, a row of them at a time.
        fMap->ColumnConvolutions(fCount, fFraction, first, last);
    }
}

ZKT_END_NAMESPACE
