#include "ProcessMapBlurProcess.h"

#include "ProcessMap.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kCheckLines = 32; // a serial band asks about aborts this often

} // namespace

ProcessMapBlurProcess::ProcessMapBlurProcess(Host* host, ProcessMap* map, bool multiprocess,
                                             bool rows, SInt32 count, SInt32 fraction)
    : LineGroup(host), fMap(map), fMultiprocess(multiprocess), fRows(rows), fCount(count),
      fFraction(fraction) {}

void ProcessMapBlurProcess::Process() {
    BankQueue* queue = fMultiprocess ? GetBankQueue() : nullptr;
    fAborted = false;
    ProcessMapBlurLineSequence jobs[kMaxSequences];
    for (ProcessMapBlurLineSequence& job : jobs)
        job.fOwner = this;
    RunSequences(queue, jobs);
    // Only the serial band polls for an abort.
    fAborted = jobs[0].fAborted;
    fStoppedAt = jobs[0].fStoppedAt;
}

void ProcessMapBlurLineSequence::Process() {
    ProcessMapBlurProcess& owner = *fOwner;
    // Columns go in runs that end where the next abort check falls, so they
    // are checked exactly where single lines would be.
    for (SInt32 line = fFirstLine; line <= fLastLine;) {
        if (!owner.fMultiprocess && line % kCheckLines == 0 &&
            owner.GetHost()->ProgressReport(0, 0)) {
            fAborted = true;
            fStoppedAt = line;
            return;
        }
        if (owner.fRows) {
            owner.fMap->RowConvolution(owner.fCount, owner.fFraction, line);
            ++line;
        } else {
            const SInt32 last = std::min(fLastLine, (line / kCheckLines + 1) * kCheckLines - 1);
            owner.fMap->ColumnConvolutions(owner.fCount, owner.fFraction, line, last);
            line = last + 1;
        }
    }
}

ZKT_END_NAMESPACE
