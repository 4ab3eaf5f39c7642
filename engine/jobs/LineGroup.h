// The cut of an image's lines into bands for the job queue.
#pragma once

#include "BankQueue.h"
#include "HostDependent.h"
#include "LineSequence.h"

#include <type_traits>

ZKT_BEGIN_NAMESPACE

// Banded processes derive from this class: a set-up cuts lines into at most
// kMaxSequences contiguous sequences of equal length (the last one may be
// shorter), each at least kMinSequenceLines long unless there are fewer
// lines, and RunSequences runs one job per sequence.
class LineGroup : public HostDependent {
public:
    enum { kMaxSequences = 32, kMinSequenceLines = 4 };

    explicit LineGroup(Host* host) : HostDependent(host) {}
    LineGroup(const LineGroup&) = default;
    LineGroup& operator=(const LineGroup&) = default;
    ~LineGroup() override = default;

    // Lines 0 .. lineCount - 1 into at most kMaxSequences sequences.
    void LineGroupSetup(SInt32 lineCount);
    // Lines firstLine .. firstLine + lineCount - 1 into at most maxGroups
    // sequences (at least 1; never more than the tables hold). No line at
    // all gives no sequence.
    void LineGroupSetup(SInt32 lineCount, SInt32 maxGroups, SInt32 firstLine);
    UInt8 LineGroupValid() const { return fValid; }

protected:
    SInt32 GetNumSequences() const { return fNumSequences; }
    // First and last line (both included) of sequence i; an index outside
    // the sequences gives the empty band 0 .. -1.
    SInt32 GetFirstLine(SInt32 i) const { return IsSequence(i) ? fFirstLines[i] : 0; }
    SInt32 GetLastLine(SInt32 i) const { return IsSequence(i) ? fLastLines[i] : -1; }

    // Runs GetNumSequences() jobs, jobs[i] over sequence i: submitted to the
    // queue and waited for, or one after another on this thread when there
    // is no queue. A job the queue refuses runs on this thread too, so no
    // band is lost and the wait counts only what was submitted.
    template <class SequenceJob> void RunSequences(BankQueue* queue, SequenceJob* jobs) const {
        static_assert(std::is_base_of<LineSequence, SequenceJob>::value,
                      "band jobs are line sequences");
        SInt32 submitted = 0;
        for (SInt32 i = 0; i < fNumSequences; ++i) {
            LineSequence& job = jobs[i];
            job.SetLines(fFirstLines[i], fLastLines[i]);
            if (queue != nullptr && queue->SubmitJob(&job) == noErr)
                ++submitted;
            else
                job.Process();
        }
        if (queue != nullptr)
            queue->WaitForAllJobsDone(submitted);
    }

private:
    bool IsSequence(SInt32 i) const { return i >= 0 && i < fNumSequences; }
    void Cut(SInt32 lineCount, SInt32 groups, SInt32 firstLine);

    SInt32 fLineCount = 0;
    SInt32 fNumSequences = 0;
    SInt32 fFirstLines[kMaxSequences] = {};
    SInt32 fLastLines[kMaxSequences] = {};
    UInt8 fValid = 0;
};

ZKT_END_NAMESPACE
