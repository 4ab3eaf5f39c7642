/*
 * Checks the cutting of regions into tiles grouped by diagonals, where a tile reads only points of
 * its own or of earlier diagonals, so that the tiles of one diagonal can run at the same time. One
 * test walks the cut by hand and marks each point with its diagonal, the next runs a recurrence
 * through Run and compares it with a plain loop, and the last stops a run midway. The first two
 * keep one grid of values per region.
 */
#include "jobs/WavefrontTiles.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

// Two regions are empty, one for lack of rows and one for lack of columns, and one is a single
// point, so the cut meets these edge cases beside large regions in the same call.
const std::vector<WavefrontRegion> kRegions = {{0, 50},   {40, 0},    {1, 1},     {33, 65},
                                               {97, 331}, {300, 700}, {1000, 10}, {31, 64}};

// Points of a region by index, row after row.
struct Points {
    long rows, columns;
    std::vector<long> v;
    explicit Points(const WavefrontRegion& r, long fill)
        : rows(r.rows), columns(r.columns), v(size_t(r.rows * r.columns), fill) {}
    // Row after row: in the region of 33 by 65, point (1, 2) is element 1 * 65 + 2 = 67. Nothing
    // checks the range, so callers must stay inside the region.
    long& At(long i, long j) { return v[size_t(i * columns + j)]; }
};

// Every point of every region lies in exactly one tile, and the points a
// tile's points take from outside it (left, above, above left) lie in tiles
// of earlier diagonals.
TEST(WavefrontTiles, TilesCoverEachPointOnceAfterTheirNeighbours) {
    const WavefrontTiles cut(kRegions.data(), SInt32(kRegions.size()));
    // Diagonals count from 0, so -1 can stand for a point that no tile has covered yet.
    std::vector<Points> diagonalOf;
    for (const WavefrontRegion& r : kRegions)
        diagonalOf.emplace_back(r, -1);
    std::vector<WavefrontTile> tiles;
    for (long d = 0; d < cut.Diagonals(); ++d) {
        cut.TilesOf(d, tiles);
        for (const WavefrontTile& t : tiles) {
            ASSERT_GE(t.region, 0);
            ASSERT_LT(size_t(t.region), kRegions.size());
            Points& p = diagonalOf[size_t(t.region)];
            // Both ends of a tile's range are inclusive, hence i1 must be strictly below the row
            // count. These are ASSERTs because the loops below index the grid with the bounds.
            ASSERT_LE(0, t.i0);
            ASSERT_LE(t.i0, t.i1);
            ASSERT_LT(t.i1, p.rows);
            ASSERT_LE(0, t.j0);
            ASSERT_LE(t.j0, t.j1);
            ASSERT_LT(t.j1, p.columns);
            for (long i = t.i0; i <= t.i1; ++i)
                for (long j = t.j0; j <= t.j1; ++j) {
                    EXPECT_EQ(-1, p.At(i, j)) << "region " << t.region << " " << i << "," << j;
                    p.At(i, j) = d;
                    // Only a tile's first row and first column reach into other tiles. A neighbour
                    // marked with the same d would lie in a tile that may run alongside this one.
                    if (i == t.i0 && i > 0) {
                        EXPECT_LT(p.At(i - 1, j), d) << t.region << ": above " << i << "," << j;
                    }
                    if (j == t.j0 && j > 0) {
                        EXPECT_LT(p.At(i, j - 1), d) << t.region << ": left " << i << "," << j;
                    }
                    if ((i == t.i0 || j == t.j0) && i > 0 && j > 0) {
                        EXPECT_GE(p.At(i - 1, j - 1), 0) << t.region << ": " << i << "," << j;
                    }
                }
        }
    }
    for (size_t r = 0; r < kRegions.size(); ++r)
        for (long v : diagonalOf[r].v)
            ASSERT_GE(v, 0) << "a point of region " << r << " in no tile";
}

// A recurrence on each point's three earlier neighbours, on four workers,
// gives what the plain row-by-row loop gives.
TEST(WavefrontTiles, ARecurrenceOnTheQueueEqualsTheSerialLoop) {
    // The unequal weights help a mixed-up neighbour show in the result, and the remainder keeps
    // values below 1000003. At (0, 0), where all three neighbours count as 1, it gives 31 + 17 + 7
    // + 0 = 55.
    auto step = [](long left, long up, long diag, long i, long j) {
        return long((uint64_t(left) * 31 + uint64_t(up) * 17 + uint64_t(diag) * 7 +
                     uint64_t(i * 1000 + j)) %
                    1000003);
    };
    // Points outside the region count as 1, so the first row and column need no case of their own.
    auto get = [](Points& p, long i, long j) { return i < 0 || j < 0 ? 1 : p.At(i, j); };
    std::vector<Points> serial;
    for (const WavefrontRegion& r : kRegions) {
        serial.emplace_back(r, 0);
        Points& p = serial.back();
        for (long i = 0; i < p.rows; ++i)
            for (long j = 0; j < p.columns; ++j)
                p.At(i, j) = step(get(p, i, j - 1), get(p, i - 1, j), get(p, i - 1, j - 1), i, j);
    }
    for (int processors : {1, 4}) {
        SCOPED_TRACE(testing::Message() << processors << " processors");
        ScopedProcessorCount pin(processors);
        TestHost host;
        PixWorld destination(8, 8);
        host.SetDestination(destination);
        // Filled with 0, so a tile run ahead of its neighbours would read zeros and tend to end up
        // with other values than the serial grid.
        std::vector<Points> tiled;
        for (const WavefrontRegion& r : kRegions)
            tiled.emplace_back(r, 0);
        // Atomic because several workers may add to it at once. The grids need no lock, as tiles
        // of one diagonal neither overlap nor read each other's points.
        std::atomic<long> points{0};
        WavefrontTiles(kRegions.data(), SInt32(kRegions.size()))
            .Run(
                &host, host.GetBankQueue(), [] { return false; },
                [&](const WavefrontTile& t) {
                    Points& p = tiled[size_t(t.region)];
                    for (long i = t.i0; i <= t.i1; ++i)
                        for (long j = t.j0; j <= t.j1; ++j)
                            p.At(i, j) = step(get(p, i, j - 1), get(p, i - 1, j),
                                              get(p, i - 1, j - 1), i, j);
                    points += (t.i1 - t.i0 + 1) * (t.j1 - t.j0 + 1);
                });
        // Computing a point twice would leave the grids equal, so the count of points is compared
        // as well.
        long total = 0;
        for (size_t r = 0; r < kRegions.size(); ++r) {
            EXPECT_EQ(serial[r].v, tiled[r].v) << "region " << r;
            total += kRegions[r].rows * kRegions[r].columns;
        }
        EXPECT_EQ(total, points.load());
    }
}

// The stop is asked before each diagonal: a yes ends the run there.
TEST(WavefrontTiles, AStopEndsTheRunBeforeTheNextDiagonal) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    const WavefrontRegion region{97, 331};
    const WavefrontTiles cut(&region, 1);
    // With three diagonals or fewer the run would end by itself and the stop would prove nothing.
    ASSERT_GT(cut.Diagonals(), 3);
    size_t expected = 0;
    std::vector<WavefrontTile> tiles;
    for (long d = 0; d < 3; ++d) {
        cut.TilesOf(d, tiles);
        expected += tiles.size();
    }
    int asked = 0;
    std::atomic<size_t> ran{0};
    // The stop says no before diagonals 0, 1 and 2 and yes before diagonal 3, so exactly the tiles
    // counted above run.
    cut.Run(
        &host, host.GetBankQueue(), [&] { return ++asked > 3; },
        [&](const WavefrontTile&) { ++ran; });
    // Four, not more: after a yes the stop is not asked again.
    EXPECT_EQ(4, asked);
    EXPECT_EQ(expected, ran.load());
}

} // namespace
