/*
 * Runs StoppableBands over 300 rows with a stop question that records its rows and a row body that
 * counts its runs, once without a worker queue and once with one, and compares both records with
 * the row where the stop was placed.
 */
#include "jobs/BandedRows.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace zkt;

namespace {

// Every stop is asked on the calling thread in row order up to the first
// yes; the rows before it run once each, the rest not at all.
TEST(StoppableBands, AsksTheStopsInOrderAndRunsOnlyTheRowsBeforeTheFirstYes) {
    constexpr SInt32 kRows = 300;
    for (int processors : {1, 4})
        for (SInt32 stopAt : {-1, 0, 137, kRows - 1}) {
            SCOPED_TRACE(testing::Message() << processors << " processors, stop at " << stopAt);
            ScopedProcessorCount pin(processors);
            TestHost host;
            PixWorld destination(8, kRows);
            host.SetDestination(destination);
            // One processor leaves the host without a queue, so the two rounds cover serial and
            // queued work.
            ASSERT_EQ(processors == 1, host.GetBankQueue() == nullptr);
            std::vector<SInt32> asked;
            // Bands on worker threads may count at the same time, so the counters are atomic; the
            // list of questions needs no guard because one thread asks them.
            std::vector<std::atomic<int>> runs(kRows);
            const bool stopped = StoppableBands(
                &host, kRows,
                [&](SInt32 row) {
                    asked.push_back(row);
                    return row == stopAt;
                },
                [&](SInt32 first, SInt32 last) {
                    for (SInt32 row = first; row <= last; ++row)
                        ++runs[size_t(row)];
                });
            EXPECT_EQ(stopAt >= 0, stopped);
            const SInt32 done = stopAt >= 0 ? stopAt : kRows;
            // The row that answers yes is asked but not run: a stop at 137 gives 138 questions and
            // 137 rows, while -1 matches no row and gives 300 of both.
            ASSERT_EQ(size_t(stopAt >= 0 ? stopAt + 1 : kRows), asked.size());
            for (SInt32 i = 0; i < SInt32(asked.size()); ++i)
                EXPECT_EQ(i, asked[size_t(i)]);
            for (SInt32 row = 0; row < kRows; ++row)
                EXPECT_EQ(row < done ? 1 : 0, runs[size_t(row)].load()) << row;
        }
}

} // namespace
