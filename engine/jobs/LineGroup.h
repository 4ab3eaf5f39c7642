// The cut of an image's lines into bands for the job queue.
#pragma once

#include "BankQueue.h"
#include "HostDependent.h"
#include "LineSequence.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

// What a banded run ended with.
struct BandsOutcome {
    bool aborted = false;  // a band stopped on the user's abort
    SInt32 stoppedAt = -1; // the first line the first such band left undone
};

// Bands that never ask for an abort.
constexpr SInt32 kNoAbortPolling = 0;

// Lines handed out in short runs to whichever band job asks next: band
// jobs that take runs until none is left end together however unevenly
// their threads run, which whole bands cut in advance do not.
class LineRuns {
public:
    // Lines first .. first + count - 1 in runs of runLines (at least 1).
    LineRuns(SInt32 first, SInt32 count, SInt32 runLines);
    LineRuns(const LineRuns&) = delete;
    LineRuns& operator=(const LineRuns&) = delete;

    // The next run, first .. last (both included); false once every line
    // has been taken. Safe from any number of threads at once.
    bool Take(SInt32& first, SInt32& last);

private:
    int64_t fEnd, fRun;
    std::atomic<int64_t> fNext;
};

// Banded processes derive from this class: a set-up cuts lines into at most
// kMaxSequences contiguous sequences of equal length (the last one may be
// shorter), each at least kMinSequenceLines long unless there are fewer
// lines, and RunBands runs one job per sequence.
class LineGroup : public HostDependent {
public:
    enum { kMaxSequences = 32, kMinSequenceLines = 4 };
    // Where band jobs take LineRuns: lines per run, and the fewest lines
    // worth it (shorter images keep whole bands).
    enum { kRunLines = 8, kMinLinesForRuns = 272 };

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

    // perProcessor bands for each processor, within the tables.
    static SInt32 BandsPerProcessor(SInt32 perProcessor);
    // The most bands the tables hold that the given threads (the queue's
    // workers and the calling one) take in whole rounds.
    static SInt32 WholeRoundBands(SInt32 threads);

protected:
    SInt32 GetNumSequences() const { return fNumSequences; }
    // First and last line (both included) of sequence i; an index outside
    // the sequences gives the empty band 0 .. -1.
    SInt32 GetFirstLine(SInt32 i) const { return IsSequence(i) ? fFirstLines[i] : 0; }
    SInt32 GetLastLine(SInt32 i) const { return IsSequence(i) ? fLastLines[i] : -1; }

    // The one road of banded work: body(band, first, last) over every
    // sequence, as one job per band on the queue, or band after band on this
    // thread when queue is null (a job the queue refuses runs here too).
    // Without a queue a band asks the host's ProgressReport (0, 0) before
    // each of its lines that is a multiple of pollLines (0: never) and stops
    // at a true answer; body then gets the lines between two checks. Every
    // band runs to its end before anything thrown in one is rethrown here,
    // the first band's error first, so no band is left half written unseen.
    template <class Body>
    BandsOutcome RunBands(BankQueue* queue, SInt32 pollLines, Body&& body) const {
        using Callable = std::remove_reference_t<Body>;
        return RunBandCalls(
            queue, pollLines,
            [](void* callable, SInt32 band, SInt32 first, SInt32 last) {
                (*static_cast<Callable*>(callable))(band, first, last);
            },
            const_cast<void*>(static_cast<const void*>(&body)));
    }

    // The cut's lines in runs of runLines for band jobs to take in turn
    // until none is left; 0 gives runs as long as the cut's bands, the
    // same lines each.
    LineRuns CutRuns(SInt32 runLines) const;

    // Work whose lines cost unevenly: with a queue, the cut's lines in runs
    // of runLines (0: a band's length) that every band and the calling
    // thread take in turn until none is left, body(band, first, last) per
    // run, a band's runs on its own thread one after another (state a band
    // keeps is its own). Without a queue, RunBands polled every pollLines.
    template <class Body>
    BandsOutcome RunBandsInRuns(BankQueue* queue, SInt32 pollLines, SInt32 runLines, Body&& body) {
        if (queue == nullptr)
            return RunBands(nullptr, pollLines, body);
        SetCallerRunsBands(true);
        LineRuns runs = CutRuns(runLines);
        return RunBands(queue, kNoAbortPolling, [&](SInt32 band, SInt32, SInt32) {
            SInt32 first = 0, last = -1;
            while (runs.Take(first, last))
                body(band, first, last);
        });
    }

    // With a queue the calling thread also runs the bands no worker has
    // taken yet instead of only waiting for them (off unless asked for).
    void SetCallerRunsBands(bool on) { fCallerRunsBands = on; }

    // Jobs of the caller's own, jobs[i] over sequence i, by the same road.
    template <class SequenceJob> void RunSequences(BankQueue* queue, SequenceJob* jobs) const {
        static_assert(std::is_base_of<LineSequence, SequenceJob>::value,
                      "band jobs are line sequences");
        RunBands(queue, kNoAbortPolling, [jobs](SInt32 band, SInt32 first, SInt32 last) {
            LineSequence& job = jobs[band];
            job.SetLines(first, last);
            job.Process();
        });
    }

private:
    using BandCall = void (*)(void* body, SInt32 band, SInt32 first, SInt32 last);
    BandsOutcome RunBandCalls(BankQueue* queue, SInt32 pollLines, BandCall call, void* body) const;
    bool IsSequence(SInt32 i) const { return i >= 0 && i < fNumSequences; }
    void Cut(SInt32 lineCount, SInt32 groups, SInt32 firstLine);

    SInt32 fLineCount = 0;
    SInt32 fNumSequences = 0;
    SInt32 fFirstLines[kMaxSequences] = {};
    SInt32 fLastLines[kMaxSequences] = {};
    UInt8 fValid = 0;
    bool fCallerRunsBands = false;
};

// Lines first .. end - 1 in at most maxGroups bands on the host's queue, or
// as one band on this thread without a queue (or without a host).
class HostBands : public LineGroup {
public:
    HostBands(Host* host, SInt32 first, SInt32 end, SInt32 maxGroups);
    bool Queued() const { return fQueue != nullptr; }
    // The calling thread takes the bands no worker has taken yet, too.
    void CallerRunsBands() { SetCallerRunsBands(true); }
    // body(band, first, last); without a queue the band polls the host
    // every pollLines lines and stops at an abort.
    template <class Body> BandsOutcome Run(SInt32 pollLines, Body&& body) const {
        return RunBands(fQueue, pollLines, body);
    }
    // body(band, first, last) over runs of runLines lines that the bands and
    // the calling thread take in turn (RunBandsInRuns); without a queue as
    // Run.
    template <class Body> BandsOutcome RunInRuns(SInt32 pollLines, SInt32 runLines, Body&& body) {
        return RunBandsInRuns(fQueue, pollLines, runLines, body);
    }

private:
    BankQueue* fQueue;
};

ZKT_END_NAMESPACE
