/*
 * Tests how LineGroup cuts a range of lines into bands and runs them on a queue or on the calling
 * thread, and how LineRuns deals out short runs to competing threads. A set-up call stores the
 * cut, and the run calls then turn it into jobs, wait for them and hand back an error or an abort;
 * the set-up therefore has to come first. Small subclasses open the protected parts and record
 * which lines were drawn, how often and on which thread. Expected tables and a serially computed
 * image serve as references.
 */
#include "jobs/LineGroup.h"

#include "jobs/Job.h"

#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

using Bands = std::vector<std::pair<SInt32, SInt32>>;

// Exposes the cut for inspection.
class Cut : public LineGroup {
public:
    explicit Cut(Host* host) : LineGroup(host) {}
    // Reads the stored cut back as pairs of first and last line, both inclusive.
    Bands Get() const {
        Bands bands;
        for (SInt32 i = 0; i < GetNumSequences(); ++i)
            bands.emplace_back(GetFirstLine(i), GetLastLine(i));
        return bands;
    }
    using LineGroup::GetFirstLine;
    using LineGroup::GetLastLine;
    using LineGroup::GetNumSequences;
};

// Evenly spaced bands of one length from first, the last cut at limit.
Bands Even(SInt32 first, SInt32 length, SInt32 count, SInt32 limit) {
    Bands bands;
    // Even(0, 32, 32, 1000) starts its last band at 31 x 32 = 992; the limit then ends it at 999
    // where a full band would reach 1023.
    for (SInt32 i = 0; i < count; ++i) {
        SInt32 start = first + i * length;
        bands.emplace_back(start, std::min(start + length, limit) - 1);
    }
    return bands;
}

TEST(LineGroup, StartsWithoutSequences) {
    TestHost host;
    Cut cut(&host);
    EXPECT_EQ(0, cut.GetNumSequences());
    // Before any set-up the cut is not valid. That differs from a set-up for 0 lines, which has no
    // sequences either but counts as valid.
    EXPECT_EQ(0, cut.LineGroupValid());
}

TEST(LineGroup, CutsOfTheOneArgumentSetUp) {
    // A band gets the lines divided by 32, rounded up, but at least 4: 1000 lines give 31.25 and
    // so 32, 100 give 3.125 and so 4, and 10 would give 1, which is raised to 4.
    const struct {
        SInt32 lines;
        Bands bands;
    } cases[] = {
        {100, Even(0, 4, 25, 100)}, // 32 groups asked, 25 needed
        {10, {{0, 3}, {4, 7}, {8, 9}}},
        {3, {{0, 2}}},
        {1, {{0, 0}}},
        {4, {{0, 3}}},
        {7, {{0, 3}, {4, 6}}},
        {128, Even(0, 4, 32, 128)},
        {1000, Even(0, 32, 32, 1000)}, // the last one 992..999
        {0, {}},
        {-5, {}},
    };
    TestHost host;
    for (const auto& c : cases) {
        Cut cut(&host);
        cut.LineGroupSetup(c.lines);
        EXPECT_EQ(c.bands, cut.Get()) << c.lines << " lines";
        EXPECT_EQ(1, cut.LineGroupValid());
    }
}

TEST(LineGroup, CutsOfTheThreeArgumentSetUp) {
    // The length is the lines over the groups, rounded up, with the groups held to 1 .. 32: 1000 /
    // 6 gives 167 and 5000 / 32 gives 157. For 9 lines in 8 groups the quotient would be 2; the
    // minimum of 4 lines makes three bands enough.
    const struct {
        SInt32 lines, maxGroups, first;
        Bands bands;
    } cases[] = {
        {1000, 6, 0, Even(0, 167, 6, 1000)}, // the last one 835..999
        {9, 8, 0, {{0, 3}, {4, 7}, {8, 8}}},
        {100, 8, 20, Even(20, 13, 8, 120)}, // the last one 111..119
        {100, 0, 0, {{0, 99}}},
        {100, -3, 5, {{5, 104}}},
        {2, 8, 7, {{7, 8}}},
        {1000, 64, 0, Even(0, 32, 32, 1000)},    // the tables hold 32
        {5000, 1000, 0, Even(0, 157, 32, 5000)}, // never more than 32
        {0, 8, 3, {}},
        {-1, 8, 3, {}},
    };
    TestHost host;
    for (const auto& c : cases) {
        Cut cut(&host);
        cut.LineGroupSetup(c.lines, c.maxGroups, c.first);
        EXPECT_EQ(c.bands, cut.Get())
            << c.lines << " lines, " << c.maxGroups << " groups from " << c.first;
        EXPECT_EQ(1, cut.LineGroupValid());
    }
}

// Runs taken from many threads at once cover every line once, in runs of
// the asked length but the last; an empty range hands out nothing.
TEST(LineRuns, ThreadsTakeEveryLineOnceInRunsOfTheirLength) {
    // A run length of 0 is treated as 1, so 17 lines come out as 17 runs. A range may start below
    // 0.
    const struct {
        SInt32 first, count, runLines;
    } cases[] = {{0, 1000, 8}, {7, 1001, 8}, {3, 5, 8}, {0, 17, 0}, {-4, 9, 1}, {5, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " lines from " << c.first << " in runs of " << c.runLines);
        LineRuns runs(c.first, c.count, c.runLines);
        // Each thread fills a list of its own, so the LineRuns object is the only thing they
        // compete for. The outer vector keeps its size while they run, which keeps their
        // references valid.
        std::vector<Bands> taken(4);
        std::vector<std::thread> threads;
        for (Bands& mine : taken)
            threads.emplace_back([&runs, &mine] {
                // Take fills in both bounds and returns true until the range is used up, so the
                // loop needs no count.
                for (SInt32 first, last; runs.Take(first, last);)
                    mine.emplace_back(first, last);
            });
        for (std::thread& t : threads)
            t.join();
        Bands all;
        for (const Bands& mine : taken)
            all.insert(all.end(), mine.begin(), mine.end());
        // Which thread gets which run depends on scheduling. Sorted, the runs can be compared as a
        // whole, and a gap or a run handed out twice shows.
        std::sort(all.begin(), all.end());
        const SInt32 run = std::max(c.runLines, 1);
        Bands expected;
        for (SInt32 first = c.first; first < c.first + c.count; first += run)
            expected.emplace_back(first, std::min(first + run, c.first + c.count) - 1);
        EXPECT_EQ(expected, all);
        SInt32 first = 0, last = 0;
        // A used-up range stays used up: asking again must not start over.
        EXPECT_FALSE(runs.Take(first, last));
    }
}

// The largest multiple of the thread count the tables (32) hold.
TEST(LineGroup, WholeRoundBandsFitTheTables) {
    // Three threads fit ten times into 32, which gives 30 bands; from 17 threads on only one round
    // fits. Counts above 32 and counts of 0 or less fall back to the full 32.
    const struct {
        SInt32 threads, bands;
    } cases[] = {{1, 32},  {2, 32},  {3, 30},  {5, 30}, {7, 28}, {9, 27},
                 {17, 17}, {32, 32}, {33, 32}, {0, 32}, {-4, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bands, LineGroup::WholeRoundBands(c.threads)) << c.threads << " threads";
}

TEST(LineGroup, EveryCutCoversItsLinesInEqualBands) {
    TestHost host;
    for (SInt32 lines = 1; lines <= 300; ++lines) {
        for (SInt32 maxGroups = -1; maxGroups <= 70; ++maxGroups) {
            Cut cut(&host);
            cut.LineGroupSetup(lines, maxGroups, 11);
            Bands bands = cut.Get();
            SCOPED_TRACE(testing::Message() << lines << " lines, " << maxGroups << " groups");
            ASSERT_FALSE(bands.empty());
            // Limits of -1 and 0 still allow one band, and limits above 32 allow no more than 32.
            ASSERT_LE(bands.size(), size_t(std::clamp<SInt32>(maxGroups, 1, 32)));
            ASSERT_EQ(11, bands.front().first);
            ASSERT_EQ(11 + lines - 1, bands.back().second);
            SInt32 length = bands.front().second - bands.front().first + 1;
            // A band below 4 lines is accepted only when it is the single band, as for a range of
            // 1 to 3 lines.
            ASSERT_TRUE(length >= 4 || bands.size() == 1);
            for (size_t i = 1; i < bands.size(); ++i) {
                ASSERT_EQ(bands[i - 1].second + 1, bands[i].first);
                // Only the last band may be shorter than the others, and even that one holds at
                // least one line.
                SInt32 own = bands[i].second - bands[i].first + 1;
                if (i + 1 < bands.size())
                    ASSERT_EQ(length, own);
                else
                    ASSERT_TRUE(own >= 1 && own <= length);
            }
        }
    }
}

TEST(LineGroup, CopiesCarryTheWholeCut) {
    TestHost host, other;
    Cut cut(&host);
    cut.LineGroupSetup(100, 8, 20);
    Cut copy(cut);
    EXPECT_EQ(cut.Get(), copy.Get());
    EXPECT_EQ(&host, copy.GetHost());
    // Starts on another host, to show that assignment replaces the host together with the cut.
    Cut assigned(&other);
    assigned = cut;
    EXPECT_EQ(cut.Get(), assigned.Get());
    EXPECT_EQ(1, assigned.LineGroupValid());
    EXPECT_EQ(&host, assigned.GetHost());
    // Outside the sequences there is only the empty band.
    EXPECT_EQ(0, cut.GetFirstLine(8));
    // The empty band has first 0 and last -1, so a loop from first up to last does nothing for an
    // index out of range.
    EXPECT_EQ(-1, cut.GetLastLine(-1));
}

// A banded process of the usual shape: every output row mixes its input row
// with its neighbours and its own index; jobs write only their own rows.
constexpr int kWidth = 37;

// Rows lie one after another without padding, so row y starts at y * kWidth. Row does no range
// check and expects y from 0 to height - 1.
struct Image {
    int height;
    std::vector<uint8_t> pixels;
    Image(int h, uint8_t fill = 0) : height(h), pixels(size_t(h) * kWidth, fill) {}
    uint8_t* Row(int y) { return &pixels[size_t(y) * kWidth]; }
    const uint8_t* Row(int y) const { return &pixels[size_t(y) * kWidth]; }
};

// The rows above, here and below weigh 1, 2 and 1, and an edge row stands in for its missing
// neighbour. The term y * 7 exposes a band that works with wrong line numbers: with all pixels 9,
// row 0 gives 36 >> 2 = 9 and row 1 gives 43 >> 2 = 10. The cast keeps the low 8 bits.
uint8_t Mixed(const Image& in, int y, int x) {
    int above = in.Row(std::max(y - 1, 0))[x];
    int below = in.Row(std::min(y + 1, in.height - 1))[x];
    return uint8_t((above + 2 * in.Row(y)[x] + below + y * 7) >> 2);
}

// Keeps references to both images, which must outlive it. They have to be separate images, because
// bands read rows next to their own, and another band may be writing those rows of the output at
// that moment.
class MixProcess : public LineGroup {
public:
    MixProcess(Host* host, const Image& in, Image& out) : LineGroup(host), fIn(in), fOut(out) {
        // Two groups per processor, as the blurs ask: the set-up bounds them.
        LineGroupSetup(in.height, 2 * CountProcessors(), 0);
    }

    class Band : public LineSequence {
    public:
        void Process() override {
            // Written by the thread that runs the band and read only after RunSequences has
            // returned, so it needs no lock.
            fThread = std::this_thread::get_id();
            // Renderers read the host from worker threads, as here.
            const int width = fOwner->GetDestWidth();
            // Both bounds come from the group, which fills them in before the band runs; the last
            // line is included.
            for (SInt32 y = fFirstLine; y <= fLastLine; ++y)
                for (int x = 0; x < width; ++x)
                    fOwner->fOut.Row(y)[x] = Mixed(fOwner->fIn, y, x);
        }
        MixProcess* fOwner = nullptr;
        std::thread::id fThread;
    };

    std::set<std::thread::id> Run() {
        // RunSequences takes a plain array, so there must be one band for each sequence, and the
        // vector has to live until the run is over.
        std::vector<Band> bands(GetNumSequences());
        // The vector builds its bands without an owner, so the pointer must be set before any of
        // them is run.
        for (Band& band : bands)
            band.fOwner = this;
        RunSequences(GetBankQueue(), bands.data());
        std::set<std::thread::id> threads;
        for (const Band& band : bands)
            threads.insert(band.fThread);
        return threads;
    }

    const Image& fIn;
    Image& fOut;
};

TEST(LineGroup, BandedRunEqualsSerialWorkForAnyProcessorCount) {
    for (int height : {1, 5, 64, 333}) {
        Image in(height);
        // A fixed seed gives the same noise in each run. Unsigned arithmetic wraps as defined, and
        // the shift takes higher bits, which vary better than the low bits of such a generator.
        uint32_t state = 12345;
        for (uint8_t& p : in.pixels) {
            state = state * 1103515245u + 12345u;
            p = uint8_t(state >> 16);
        }
        Image expected(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected.Row(y)[x] = Mixed(in, y, x);

        for (int processors : {1, 2, 3, 8, 64}) {
            SCOPED_TRACE(testing::Message() << height << " rows, " << processors << " processors");
            ScopedProcessorCount pin(processors);
            TestHost host;
            // The bands take the row width from this destination, so it has to agree with the
            // width of the images.
            PixWorld destination(kWidth, height);
            host.SetDestination(destination);
            // The fill makes a row that no band wrote stand out against the expected picture.
            Image out(height, 0xEE);
            MixProcess process(&host, in, out);
            std::set<std::thread::id> threads = process.Run();
            EXPECT_EQ(expected.pixels, out.pixels);
            bool serial = processors == 1;
            // With a queue the calling thread draws nothing, even when a height of 1 leaves a
            // single band; without one it draws everything.
            EXPECT_EQ(serial, threads.count(std::this_thread::get_id()) == 1);
            EXPECT_EQ(serial, host.GetBankQueue() == nullptr);
        }
    }
}

TEST(LineGroup, BandsTheQueueRefusesRunOnTheCallingThread) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(kWidth, 50);
    host.SetDestination(destination);
    // Asking now creates the queue before allocations are refused, so that it is the submissions
    // that fail later and not the making of the queue.
    ASSERT_NE(nullptr, host.GetBankQueue());
    Image in(50, 9), expected(50), out(50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < kWidth; ++x)
            expected.Row(y)[x] = Mixed(in, y, x);
    MixProcess process(&host, in, out);
    std::set<std::thread::id> threads;
    {
        ScopedNothrowNewRefusal refuse; // no queue message can be made
        threads = process.Run();
    }
    EXPECT_EQ(expected.pixels, out.pixels);
    // One thread id in the set shows that the fallback took every band and that none reached a
    // worker.
    EXPECT_EQ(std::set<std::thread::id>{std::this_thread::get_id()}, threads);
}

TEST(LineGroup, SerialRunWithoutQueueRunsBandsInOrder) {
    ScopedProcessorCount pin(4);
    TestHost host;
    // There are processors enough, but the host forbids their use, so the run is given a null
    // queue.
    host.fCanMP = false;

    class Recorder : public LineGroup {
    public:
        using LineGroup::LineGroup;
        class Band : public LineSequence {
        public:
            // Adds to the shared list without a lock, which works only because these bands run one
            // after another on one thread.
            void Process() override { fOrder->emplace_back(fFirstLine, fLastLine); }
            Bands* fOrder = nullptr;
        };
        Bands Run() {
            Bands order;
            std::vector<Band> bands(GetNumSequences());
            // The list is local to Run; the bands are done with it when RunSequences returns.
            for (Band& band : bands)
                band.fOrder = &order;
            RunSequences(GetBankQueue(), bands.data());
            return order;
        }
    } recorder(&host);
    recorder.LineGroupSetup(10);
    EXPECT_EQ((Bands{{0, 3}, {4, 7}, {8, 9}}), recorder.Run());
}

// Runs bands over a table of lines: each band marks its lines; the band
// holding badLine throws after marking its first half.
class Marker : public LineGroup {
public:
    using LineGroup::LineGroup;
    std::vector<std::atomic<int>> marks;
    SInt32 badLine = INT32_MIN; // none
    Bands calls;
    // Set when the marker is built, so a marker has to be built on the thread that later calls
    // Run.
    std::thread::id callsThread = std::this_thread::get_id();

    BandsOutcome Run(SInt32 lines, SInt32 groups, SInt32 first, SInt32 pollLines) {
        LineGroupSetup(lines, groups, first);
        // A new vector is assigned because atomics can be neither copied nor moved, which rules
        // out resize; the assignment takes over the finished buffer and starts all lines at 0.
        marks = std::vector<std::atomic<int>>(size_t(lines));
        return RunBands(GetBankQueue(), pollLines, [&](SInt32 band, SInt32 from, SInt32 to) {
            // Calls made on workers are left out, so the list is touched by one thread only and
            // needs no lock.
            if (std::this_thread::get_id() == callsThread)
                calls.emplace_back(from, to);
            // Polling can split a band into several calls, so the whole band is looked up here and
            // from .. to is not used for the test.
            const bool bad = GetFirstLine(band) <= badLine && badLine <= GetLastLine(band);
            for (SInt32 line = from; line <= to; ++line) {
                if (bad && line > (GetFirstLine(band) + GetLastLine(band)) / 2)
                    throw std::runtime_error("band " + std::to_string(band));
                // The table starts at the cut's first line, which may be other than 0 and even
                // negative.
                ++marks[size_t(line - first)];
            }
        });
    }
    // The lines marked once; every other line is unmarked.
    std::vector<SInt32> Marked(SInt32 first) const {
        std::vector<SInt32> lines;
        for (size_t i = 0; i < marks.size(); ++i) {
            // The check stands here so that a line drawn twice fails the test and is not just
            // missing from the result.
            EXPECT_LE(marks[i].load(), 1);
            if (marks[i] == 1)
                lines.push_back(first + SInt32(i));
        }
        return lines;
    }
};

// The end is left out, unlike the last line of a band: Range(0, 3) gives 0, 1 and 2.
std::vector<SInt32> Range(SInt32 first, SInt32 end) {
    std::vector<SInt32> lines;
    for (SInt32 i = first; i < end; ++i)
        lines.push_back(i);
    return lines;
}

// A marker whose calling thread takes the bands no worker has taken.
class HelpingMarker : public Marker {
public:
    // By default the calling thread draws no bands while a queue takes them, so the help has to be
    // switched on before the run.
    explicit HelpingMarker(Host* host) : Marker(host) { SetCallerRunsBands(true); }
};

TEST(LineGroup, WhenAskedTheCallingThreadTakesTheBandsNoWorkerTook) {
    ScopedProcessorCount pin(4);
    TestHost host;
    BankQueue* queue = host.GetBankQueue();
    ASSERT_NE(nullptr, queue);
    // Every worker held: the calling thread runs all ten bands itself.
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    class HeldJob : public Job {
    public:
        std::atomic<int>* started = nullptr;
        std::atomic<bool>* release = nullptr;
        void Process() override {
            ++*started;
            while (!release->load())
                std::this_thread::yield();
        }
    };
    std::vector<HeldJob> held(size_t(queue->GetWorkerCount()));
    for (HeldJob& job : held) {
        job.started = &started;
        job.release = &release;
        ASSERT_EQ(0, queue->SubmitJob(&job));
    }
    // Only when every worker is spinning is it certain that all ten bands are left to the calling
    // thread.
    while (started.load() < queue->GetWorkerCount())
        std::this_thread::yield();
    HelpingMarker alone(&host);
    // This must return while the workers are still held, so the run may wait for its own bands
    // only and not for the held jobs.
    EXPECT_FALSE(alone.Run(100, 10, 0, kNoAbortPolling).aborted);
    EXPECT_EQ(Range(0, 100), alone.Marked(0));
    Bands calls = alone.calls;
    // The rule says who runs the bands, not in which order they are taken, so the calls are sorted
    // first.
    std::sort(calls.begin(), calls.end());
    Bands expected;
    for (SInt32 first = 0; first < 100; first += 10)
        expected.emplace_back(first, first + 9);
    EXPECT_EQ(expected, calls);
    release = true;
    // The held jobs have to end before they and their two flags go out of scope, and the next run
    // needs the workers free.
    EXPECT_EQ(0, queue->WaitForAllJobsDone(queue->GetWorkerCount()));

    // With the workers free, the bands are shared out, each line drawn once.
    HelpingMarker shared(&host);
    EXPECT_FALSE(shared.Run(333, 32, 5, kNoAbortPolling).aborted);
    EXPECT_EQ(Range(5, 338), shared.Marked(5));
}

TEST(LineGroup, ABandsErrorReachesTheCallerAfterEveryOtherBandEnded) {
    // One processor covers the serial loop and four cover the queue; in both the bands after the
    // failing one still have to run.
    for (int cpus : {1, 4}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        ScopedProcessorCount pin(cpus);
        TestHost host;
        Marker marker(&host);
        marker.badLine = 45; // band 40 .. 49 of ten
        try {
            marker.Run(100, 10, 0, kNoAbortPolling);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // Type and text arrive as they were thrown, even when the band failed on a worker
            // thread.
            EXPECT_STREQ("band 4", e.what());
        }
        // All other bands ran to their end, the failing one to its fault.
        std::vector<SInt32> expected = Range(0, 45);
        for (SInt32 line : Range(50, 100))
            expected.push_back(line);
        EXPECT_EQ(expected, marker.Marked(0));
    }
}

TEST(LineGroup, TheFirstBandsErrorWins) {
    for (int cpus : {1, 4}) {
        ScopedProcessorCount pin(cpus);
        TestHost host;
        class TwoFaults : public LineGroup {
        public:
            using LineGroup::LineGroup;
            void Run() {
                // Eight bands of 8 lines each, so that bands 2 and 6 both exist.
                LineGroupSetup(64, 8, 0);
                // First means the lowest band number, not the earliest in time: with four
                // processors band 6 may fail before band 2, and 2 must still be the error that
                // comes out.
                RunBands(GetBankQueue(), kNoAbortPolling, [](SInt32 band, SInt32, SInt32) {
                    if (band == 6)
                        throw 6;
                    if (band == 2)
                        throw 2;
                });
            }
        } faults(&host);
        try {
            faults.Run();
            ADD_FAILURE() << "no error";
        } catch (int band) {
            EXPECT_EQ(2, band) << cpus;
        }
    }
}

TEST(LineGroup, OnlyBandsOnThisThreadPollBetweenTheirChecks) {
    {
        ScopedProcessorCount pin(1);
        TestHost host;
        Marker marker(&host);
        // Questions come at line numbers that are multiples of 32, here 0, 32 and 64. That splits
        // the one band into three calls, the last with 6 lines.
        BandsOutcome done = marker.Run(70, 1, 0, 32);
        EXPECT_FALSE(done.aborted);
        EXPECT_EQ(Range(0, 70), marker.Marked(0));
        EXPECT_EQ((Bands{{0, 31}, {32, 63}, {64, 69}}), marker.calls);
        EXPECT_EQ(3u, host.fProgressCalls.size());
    }
    {
        // Lines below 0 check at -32 and 0 as well.
        ScopedProcessorCount pin(1);
        TestHost host;
        Marker marker(&host);
        // The band covers -35 to 4. Its start is no multiple of 32, so the first three lines are
        // drawn before any question, and only two are asked.
        marker.Run(40, 1, -35, 32);
        EXPECT_EQ((Bands{{-35, -33}, {-32, -1}, {0, 4}}), marker.calls);
        EXPECT_EQ(2u, host.fProgressCalls.size());
    }
    {
        // An abort at line 64 stops the band there; later bands poll on their own.
        ScopedProcessorCount pin(1);
        TestHost host;
        host.fProgressAnswers = {false, false, true};
        Marker marker(&host);
        BandsOutcome stopped = marker.Run(200, 1, 0, 32);
        EXPECT_TRUE(stopped.aborted);
        // This is the first line not drawn, so the finished part is 0 to 63.
        EXPECT_EQ(64, stopped.stoppedAt);
        EXPECT_EQ(Range(0, 64), marker.Marked(0));
    }
    {
        // Bands on the queue never ask, so an abort leaves no band half done.
        ScopedProcessorCount pin(4);
        TestHost host;
        // With nothing but yes in the list, a single question from a queued band would stop the
        // run and show.
        host.fProgressAnswers = {true, true, true, true};
        Marker marker(&host);
        BandsOutcome run = marker.Run(200, 8, 0, 32);
        EXPECT_FALSE(run.aborted);
        EXPECT_EQ(Range(0, 200), marker.Marked(0));
        EXPECT_TRUE(host.fProgressCalls.empty());
    }
}

// Bands that take their lines in runs: each run is recorded with its band
// and the thread that drew it.
class RunsMarker : public LineGroup {
public:
    using LineGroup::LineGroup;
    struct Call {
        SInt32 band, first, last;
        std::thread::id thread;
    };
    std::vector<std::atomic<int>> marks;
    std::vector<Call> calls;
    // Guards the list of calls, which several workers extend; the marks are atomic and do without
    // it.
    std::mutex lock;

    BandsOutcome Run(SInt32 lines, SInt32 groups, SInt32 first, SInt32 pollLines,
                     SInt32 runLines) {
        LineGroupSetup(lines, groups, first);
        marks = std::vector<std::atomic<int>>(size_t(lines));
        return RunBandsInRuns(GetBankQueue(), pollLines, runLines,
                              [&](SInt32 band, SInt32 from, SInt32 to) {
                                  {
                                      // The inner block gives the lock back before the lines are
                                      // marked, so the bands hold each other up only while
                                      // recording.
                                      std::lock_guard<std::mutex> hold(lock);
                                      calls.push_back({band, from, to, std::this_thread::get_id()});
                                  }
                                  for (SInt32 line = from; line <= to; ++line)
                                      ++marks[size_t(line - first)];
                              });
    }
};

TEST(LineGroup, RunsGoOutOnceEachAndABandKeepsToOneThread) {
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    RunsMarker marker(&host);
    // Polling is not asked of bands on the queue, whatever the caller says.
    EXPECT_FALSE(marker.Run(333, 32, 5, 10, 8).aborted);
    EXPECT_TRUE(host.fProgressCalls.empty());
    // Every line must be marked exactly once, although the bands compete for the runs.
    for (size_t i = 0; i < marker.marks.size(); ++i)
        EXPECT_EQ(1, marker.marks[i].load()) << "line " << i + 5;
    // A band goes on taking runs until none is left, so its number can turn up many times, or not
    // at all if the others were faster. Where it does turn up, the thread must be the same.
    std::map<SInt32, std::set<std::thread::id>> threads;
    for (const RunsMarker::Call& call : marker.calls) {
        // Runs of 8 from the cut's first line; the last one shorter.
        EXPECT_EQ(0, (call.first - 5) % 8) << call.first;
        EXPECT_EQ(std::min(call.first + 7, 337), call.last);
        threads[call.band].insert(call.thread);
    }
    for (const auto& [band, set] : threads)
        EXPECT_EQ(1u, set.size()) << "band " << band;
}

TEST(LineGroup, RunsWithoutQueueAreTheBandsPolledBetweenChecks) {
    ScopedProcessorCount pin(1);
    TestHost host;
    host.fProgressAnswers = {false, true};
    RunsMarker marker(&host);
    // Without a queue the run length of 8 plays no part: the single band is drawn in pieces
    // between the questions at 0 and 32, and the second answer stops it.
    const BandsOutcome run = marker.Run(70, 1, 0, 32, 8);
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(32, run.stoppedAt);
    // One call with 32 lines, where runs of 8 would have made four.
    ASSERT_EQ(1u, marker.calls.size());
    EXPECT_EQ(0, marker.calls[0].first);
    EXPECT_EQ(31, marker.calls[0].last);
}

} // namespace
