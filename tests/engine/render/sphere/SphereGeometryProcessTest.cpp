/*
 * Checks which rows the geometry pass hands to a sphere support, and how it polls and cancels,
 * without mapping anything. RecordingSupport stands in for the real support and notes the row pair
 * of each mapping call. A test fixes the processor count, lets a SphereGeometryProcess run over
 * the support, then compares the sorted record with the expected pairs. Bands may run on several
 * threads, so the record is guarded by a mutex.
 */
#include "render/sphere/CommonSphereSupport.h"
#include "render/sphere/SphereGeometryProcess.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

// A support that only records which row operations the pass asks for.
class RecordingSupport : public CommonSphereSupport {
public:
    // The first two modes each set one flag of the base class. kAboutCentre leaves both clear, and
    // the pass then calls MapLinesAboutCentre.
    enum Mode { kPerLine, kSymmetric, kAboutCentre };

    RecordingSupport(Host* host, PixWorld& texture, PixWorld& dest, Mode mode, SInt16 centreRow)
        : CommonSphereSupport(host, 4, 100, dest.Height(), dest.Width(), texture.Height(),
                              texture.Width(), 4, kRenderFront, centreRow, 1, 0, 0, 1, 1,
                              kWrapAround, &texture, 0, 0, 0, 0, 0, float(texture.Width()),
                              float(texture.Height()), &dest, false, 256) {
        // Assigned after the base constructor has run, so the mode and centre row hold whatever
        // the geometry passed to it would have given.
        fPerLineMode = mode == kPerLine;
        fSymmetric = mode == kSymmetric;
        fCentreRow = centreRow;
        fImageCentreRow = centreRow;
    }
    EngineChannel EdgeCoverage(long, long) const override { return 0; }
    void MapMirroredLines(long row, long mirror) override { Record(row, mirror); }
    void MapLinesAboutCentre(long above, long below) override { Record(above, below); }
    // A single row is recorded as a pair with itself, the same form as the centre pair of a
    // symmetric pass.
    void MapLine(long row) override { Record(row, row); }
    void MapEdgePixels() override {}
    void SetInside(long row, bool inside) { fRowSpans[row].inside = inside ? 1 : 0; }

    // Threads add their calls in no fixed order, so a sorted copy is returned. Duplicates are
    // kept, and a row mapped twice fails the comparison.
    std::vector<std::pair<long, long>> Calls() {
        std::lock_guard<std::mutex> lock(fMutex);
        std::vector<std::pair<long, long>> calls = fCalls;
        std::sort(calls.begin(), calls.end());
        return calls;
    }

private:
    void Record(long a, long b) {
        std::lock_guard<std::mutex> lock(fMutex);
        fCalls.emplace_back(a, b);
    }
    std::mutex fMutex;
    std::vector<std::pair<long, long>> fCalls;
};

std::vector<std::pair<long, long>> Rows(long first, long last) {
    std::vector<std::pair<long, long>> rows;
    for (long r = first; r <= last; ++r)
        rows.emplace_back(r, r);
    return rows;
}

// A pass over 301 map rows on the given processors, the host answering
// its polls in turn.
struct PerLinePass {
    // Members are built in this order: the count is pinned before the host exists, and the host
    // and both worlds exist before the support that takes their addresses.
    ScopedProcessorCount processors;
    TestHost host;
    PixWorld texture{8, 8}, dest{4, 300};
    RecordingSupport support{&host, texture, dest, RecordingSupport::kPerLine, 150};

    PerLinePass(int cpus, std::deque<bool> answers) : processors(cpus) {
        host.fProgressAnswers = std::move(answers);
        SphereGeometryProcess process(&host, &support);
        process.Process();
    }
};

TEST(SphereGeometryProcess, OneBandOnTheCallingThreadPollsEvery128Rows) {
    PerLinePass pass(1, {});
    EXPECT_EQ(Rows(0, 300), pass.support.Calls());
    // The next poll would fall at row 384, beyond the last row, 300.
    EXPECT_EQ(3u, pass.host.fProgressCalls.size()); // rows 0, 128 and 256
    EXPECT_FALSE(pass.support.IsCancelled());
}

TEST(SphereGeometryProcess, ACancelAtRow128LeavesTheRestUnmapped) {
    // The poll at row 0 is answered false and the one at row 128 true. The poll comes before its
    // row is mapped, so 127 is the last row recorded.
    PerLinePass pass(1, {false, true});
    EXPECT_EQ(Rows(0, 127), pass.support.Calls());
    EXPECT_TRUE(pass.support.IsCancelled());
}

TEST(SphereGeometryProcess, RowsOfTheSupportsModes) {
    ScopedProcessorCount serial(1);
    TestHost host;
    PixWorld texture(8, 8), dest(4, 10);
    {
        // A centred sphere: the pairs (n, 10 - n) for n = 0..5 whose row
        // crosses the disc.
        RecordingSupport support(&host, texture, dest, RecordingSupport::kSymmetric, 5);
        // Only row 2 is marked as off the disc. Its partner, row 8, is marked inside, yet the pair
        // (2, 8) is dropped, so the upper row decides.
        for (long r = 0; r <= 10; ++r)
            support.SetInside(r, r != 2);
        SphereGeometryProcess process(&host, &support);
        process.Process();
        const std::vector<std::pair<long, long>> expected = {
            {0, 10}, {1, 9}, {3, 7}, {4, 6}, {5, 5}};
        EXPECT_EQ(expected, support.Calls());
    }
    {
        // Distances from row 3: as far as the farther edge, 11 - 3 = 8 rows.
        RecordingSupport support(&host, texture, dest, RecordingSupport::kAboutCentre, 3);
        SphereGeometryProcess process(&host, &support);
        process.Process();
        std::vector<std::pair<long, long>> expected;
        // The upper row goes negative once n passes 3, ending with the pair (-4, 10). An
        // implementation of MapLinesAboutCentre has to cope with a row outside the frame.
        for (long n = 0; n < 8; ++n)
            expected.emplace_back(3 - n, 3 + n);
        // The loop yields first rows from 3 down to -4, whereas Calls returns them ascending.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, support.Calls());
    }
}

TEST(SphereGeometryProcess, QueuedBandsMapEveryRowOnceAndNeverPoll) {
    PerLinePass pass(4, {});
    // Equality with the full sorted list shows that the bands neither leave a gap nor overlap
    // where they meet.
    EXPECT_EQ(Rows(0, 300), pass.support.Calls());
    EXPECT_FALSE(pass.support.IsCancelled());
}

} // namespace
