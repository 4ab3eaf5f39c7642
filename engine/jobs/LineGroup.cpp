/*
 * Cuts a range of lines into contiguous bands and runs a callback over each, on the job queue or
 * on the calling thread. A set-up call fills the band tables through Cut and has to come before a
 * run. RunBandCalls then wraps each table entry in a BandJob, waits for the queue and merges
 * errors and aborts into one result. LineRuns offers a finer split, where jobs draw short runs
 * from a shared atomic counter.
 */
#include "LineGroup.h"

#include "Host.h"

#include <algorithm>
#include <cstdint>
#include <exception>

ZKT_BEGIN_NAMESPACE

void LineGroup::LineGroupSetup(SInt32 lineCount) {
    Cut(lineCount, std::min<SInt32>(lineCount, kMaxSequences), 0);
}

void LineGroup::LineGroupSetup(SInt32 lineCount, SInt32 maxGroups, SInt32 firstLine) {
    // The tables bound every request, whatever the caller asked for.
    SInt32 groups = std::clamp<SInt32>(std::min(maxGroups, lineCount), 1, kMaxSequences);
    Cut(lineCount, groups, firstLine);
}

void LineGroup::Cut(SInt32 lineCount, SInt32 groups, SInt32 firstLine) {
    fValid = 1;
    fLineCount = std::max<SInt32>(lineCount, 0);
    fNumSequences = 0;
    if (fLineCount == 0)
        return;

    // 64 bits keep the sums of large counts and offsets from wrapping.
    const int64_t lines = fLineCount;
    int64_t count = groups;
    int64_t perGroup = (count + lines - 1) / count;
    // Short bands are widened and their number cut to match: 40 lines in 32 groups would be 2
    // each, so 10 bands of 4 are made.
    if (perGroup < kMinSequenceLines) {
        perGroup = std::min<int64_t>(lines, kMinSequenceLines);
        count = std::max<int64_t>((lines + perGroup - 1) / perGroup, 1);
    }
    const int64_t limit = std::min<int64_t>(int64_t(firstLine) + lines, int64_t(INT32_MAX) + 1);
    int64_t start = firstLine;
    for (SInt32 i = 0; i < count && start < limit; ++i) {
        int64_t end = std::min(start + perGroup, limit);
        fFirstLines[i] = static_cast<SInt32>(start);
        fLastLines[i] = static_cast<SInt32>(end - 1);
        fNumSequences = i + 1;
        start = end;
    }
}

SInt32 LineGroup::BandsPerProcessor(SInt32 perProcessor) {
    return std::clamp<SInt32>(perProcessor * CountProcessors(), 1, kMaxSequences);
}

LineRuns::LineRuns(SInt32 first, SInt32 count, SInt32 runLines)
    : fEnd(int64_t(first) + std::max<SInt32>(count, 0)), fRun(std::max<SInt32>(runLines, 1)),
      fNext(first) {}

bool LineRuns::Take(SInt32& first, SInt32& last) {
    const int64_t start = fNext.fetch_add(fRun, std::memory_order_relaxed);
    if (start >= fEnd)
        return false;
    first = SInt32(start);
    last = SInt32(std::min(start + fRun, fEnd) - 1);
    return true;
}

LineRuns LineGroup::CutRuns(SInt32 runLines) const {
    if (fNumSequences == 0)
        return LineRuns(0, 0, 1);
    // Bands are contiguous, so the first and last entries span the whole cut; band 0 is never
    // shorter than the others.
    const SInt32 first = fFirstLines[0];
    return LineRuns(first, fLastLines[fNumSequences - 1] - first + 1,
                    runLines > 0 ? runLines : fLastLines[0] - first + 1);
}

SInt32 LineGroup::WholeRoundBands(SInt32 threads) {
    threads = std::clamp<SInt32>(threads, 1, kMaxSequences);
    // Integer division drops the partial round: 5 threads give 6 x 5 = 30 bands.
    return kMaxSequences / threads * threads;
}

namespace {

// One band: it keeps what it threw, so that the queue's worker goes on and
// the calling thread learns of it after the wait.
class BandJob : public LineSequence {
public:
    void Process() override {
        try {
            Run();
        } catch (...) {
            fError = std::current_exception();
        }
    }

    Host* fPollHost = nullptr; // asked for aborts; null when the band never asks
    SInt32 fPollLines = 0;
    void (*fCall)(void*, SInt32, SInt32, SInt32) = nullptr;
    void* fBody = nullptr;
    SInt32 fBand = 0;
    bool fAborted = false;
    SInt32 fStoppedAt = -1;
    std::exception_ptr fError;

private:
    void Run() {
        if (fPollHost == nullptr) {
            fCall(fBody, fBand, fFirstLine, fLastLine);
            return;
        }
        // The lines between two checks go to the body in one call.
        for (int64_t line = fFirstLine; line <= fLastLine;) {
            if (line % fPollLines == 0 && fPollHost->ProgressReport(0, 0)) {
                fAborted = true;
                fStoppedAt = SInt32(line);
                return;
            }
            // Up to the line before the next multiple, rounding down below 0.
            int64_t q = line / fPollLines;
            // Division truncates toward zero, so -5 / 8 is 0 and must become -1 for the piece to
            // end at line -1.
            if (line % fPollLines != 0 && line < 0)
                --q;
            const int64_t last = std::min<int64_t>(fLastLine, (q + 1) * fPollLines - 1);
            fCall(fBody, fBand, SInt32(line), SInt32(last));
            line = last + 1;
        }
    }
};

} // namespace

BandsOutcome LineGroup::RunBandCalls(BankQueue* queue, SInt32 pollLines, BandCall call,
                                     void* body) const {
    // The queue holds only the addresses of these stack objects, so nothing may leave this
    // function before the wait below; Process keeps band exceptions from doing so.
    BandJob jobs[kMaxSequences];
    // Only bands on this thread may talk to the host.
    Host* pollHost = queue == nullptr && pollLines > 0 ? GetHost() : nullptr;
    SInt32 submitted = 0;
    for (SInt32 i = 0; i < fNumSequences; ++i) {
        BandJob& job = jobs[i];
        job.SetLines(fFirstLines[i], fLastLines[i]);
        job.fPollHost = pollHost;
        job.fPollLines = pollLines;
        job.fCall = call;
        job.fBody = body;
        job.fBand = i;
        if (queue != nullptr && queue->SubmitJob(&job) == noErr)
            ++submitted;
        else
            job.Process();
    }
    if (queue != nullptr) {
        if (fCallerRunsBands)
            while (queue->RunWaitingJob()) {
            }
        queue->WaitForAllJobsDone(submitted);
    }

    BandsOutcome outcome;
    for (SInt32 i = 0; i < fNumSequences; ++i) {
        // An error in a later band still outranks an abort in an earlier one, as the loop goes on
        // after noting the abort.
        if (jobs[i].fError)
            std::rethrow_exception(jobs[i].fError);
        if (jobs[i].fAborted && !outcome.aborted) {
            outcome.aborted = true;
            outcome.stoppedAt = jobs[i].fStoppedAt;
        }
    }
    return outcome;
}

HostBands::HostBands(Host* host, SInt32 first, SInt32 end, SInt32 maxGroups)
    : LineGroup(host), fQueue(host != nullptr ? host->GetBankQueue() : nullptr) {
    // Without a queue one band covers everything, so an abort leaves no later band to run.
    LineGroupSetup(std::max<SInt32>(end - first, 0), fQueue != nullptr ? maxGroups : 1, first);
}

ZKT_END_NAMESPACE
