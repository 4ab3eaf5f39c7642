// The 3 x 3 map convolution against a direct sum with repeated edges, and
// the plain pixel arrays.
#include "EdgeTestMaps.h"
#include "MapGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/edges/BoxConvolution.h"
#include "render/edges/RawPixMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

using namespace zkt;
using namespace maptest;
using edgetest::Direct;
using edgetest::Pattern;

namespace {

using edgetest::Kernel;

// The weights as the kernel table lists them, with their sums.
const Kernel kTable[9] = {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, {0, -1, 0, -1, 4, -1, 0, -1, 0},
                          {-1, 0, -1, 0, 4, 0, -1, 0, -1},     {1, 1, 1, 1, 8, 1, 1, 1, 1},
                          {1, 2, 1, 2, 4, 2, 1, 2, 1},         {1, 1, 1, 1, 4, 1, 1, 1, 1},
                          {0, 2, 0, 2, 8, 2, 0, 2, 0},         {-1, -2, -1, 0, 0, 0, 1, 2, 1},
                          {-1, 0, 1, -2, 0, 2, -1, 0, 1}};
// The sum is the factor a kernel applies to a flat map: a map of 100 comes out as 1600 for type 4,
// 1200 for type 5 and 0 for the edge kernels.
const SInt32 kSums[9] = {0, 0, 0, 16, 16, 12, 16, 0, 0};

ShortRect Rows(int rows, int cols) {
    return ShortRect(0, 0, SInt16(rows), SInt16(cols));
}

} // namespace

TEST(BoxConvolution, EveryKernelAgainstTheDirectSum) {
    for (int t = 0; t < 9; ++t) {
        Kernel k{};
        // KernelOfType points at nine weights in row order, and the copy lets them be compared as
        // one value.
        std::copy(BoxConvolution::KernelOfType(t), BoxConvolution::KernelOfType(t) + 9, k.begin());
        EXPECT_EQ(kTable[t], k) << t;
        SInt32 sum = 0;
        for (SInt32 w : k)
            sum += w;
        EXPECT_EQ(kSums[t], sum) << t;
        // Shapes with one row, one column and a single value reach both edges at once.
        for (auto [rows, cols] :
             {std::pair{6, 7}, std::pair{1, 5}, std::pair{4, 1}, std::pair{1, 1}}) {
            const MapGrid in = Pattern(rows, cols, UInt32(t * 31 + rows));
            // The destination starts at 7 everywhere, so a cell the convolution skips shows up in
            // the comparison unless its right result happens to be 7.
            ProcessMap src = MapOf(in), dst = MapOf(MapGrid(rows, std::vector<SInt32>(cols, 7)));
            BoxConvolution c(nullptr, t, Rows(rows, cols));
            ASSERT_TRUE(c.IsValid());
            EXPECT_FALSE(c.Convolve(&src, &dst, false, 0));
            EXPECT_EQ(Direct(in, kTable[t]), Values(dst)) << t << " " << rows << "x" << cols;
        }
    }
}

TEST(BoxConvolution, ConstantMapsAndTheCeiling) {
    const MapGrid flat(5, std::vector<SInt32>(6, 100));
    // The ceiling applies to the weighted sum and not to the input. Type 4 makes 1600 from 100,
    // which 1000 lowers and 5000 leaves alone. A negative ceiling works too: the 0 of type 0 comes
    // down to -5.
    struct Case {
        int type;
        bool clip;
        SInt32 ceiling, expected;
    } cases[] = {{4, false, 0, 1600},   {0, false, 0, 0},      {5, false, 0, 1200},
                 {4, true, 1000, 1000}, {4, true, 5000, 1600}, {0, true, -5, -5}};
    for (const Case& c : cases) {
        ProcessMap src = MapOf(flat), dst = MapOf(flat);
        BoxConvolution conv(nullptr, c.type, Rows(5, 6));
        EXPECT_FALSE(conv.Convolve(&src, &dst, c.clip, c.ceiling));
        EXPECT_EQ(MapGrid(5, std::vector<SInt32>(6, c.expected)), Values(dst)) << c.type;
    }
    // The ceiling lowers, it never raises.
    const MapGrid in = Pattern(6, 6, 3);
    ProcessMap src = MapOf(in), dst = MapOf(in);
    // Type 8 has weights of both signs, so sums can fall below zero, and those must pass under the
    // ceiling of 300 unchanged.
    BoxConvolution conv(nullptr, 8, Rows(6, 6));
    EXPECT_FALSE(conv.Convolve(&src, &dst, true, 300));
    EXPECT_EQ(Direct(in, kTable[8], true, 300), Values(dst));
}

// A refused convolution answers false, the same as a finished one, since true is kept for aborts.
// What tells them apart is the destination, which keeps its old values, so callers have to check
// IsValid and the map sizes themselves.
TEST(BoxConvolution, RefusesKernelTypesOutsideTheTableAndMismatchedMaps) {
    const MapGrid in = Pattern(4, 4, 9), marks(4, std::vector<SInt32>(4, 55));
    for (int t : {-1, 9, 1000}) {
        EXPECT_EQ(nullptr, BoxConvolution::KernelOfType(t));
        BoxConvolution c(nullptr, t, Rows(4, 4));
        EXPECT_FALSE(c.IsValid());
        ProcessMap src = MapOf(in), dst = MapOf(marks);
        EXPECT_FALSE(c.Convolve(&src, &dst, false, 0));
        EXPECT_EQ(marks, Values(dst)) << t;
    }
    BoxConvolution c(nullptr, 3, Rows(4, 4));
    // The destination is one row short of the convolution's bounds, and its 55s must survive.
    ProcessMap src = MapOf(in), small = MapOf(MapGrid(3, std::vector<SInt32>(4, 55)));
    EXPECT_FALSE(c.Convolve(&src, &small, false, 0));
    EXPECT_EQ(MapGrid(3, std::vector<SInt32>(4, 55)), Values(small));
    EXPECT_FALSE(c.Convolve(&src, &src, false, 0)); // in place would read written rows
    EXPECT_EQ(in, Values(src));
}

TEST(BoxConvolution, BandsOnTheQueueMatchTheSerialRows) {
    const int rows = 203, cols = 157;
    const MapGrid in = Pattern(rows, cols, 77);
    const MapGrid expected = Direct(in, kTable[4], true, 9000);
    // The processor count stays at 4 for both runs. Only the test switch below turns the second
    // one into the serial path.
    ScopedProcessorCount pin(4);
    TestHost host;
    ProcessMap src = MapOf(in), banded = MapOf(in), serial = MapOf(in);
    BoxConvolution c(&host, 4, Rows(rows, cols));
    EXPECT_FALSE(c.Convolve(&src, &banded, true, 9000));
    EXPECT_EQ(expected, Values(banded));
    EXPECT_EQ(1u, host.fProgressCalls.size()); // only the final answer

    // The record is emptied so that the count at the end covers the serial run alone.
    host.fProgressCalls.clear();
    gLensFlareTestParms[0] = 1;
    const bool aborted = c.Convolve(&src, &serial, true, 9000);
    gLensFlareTestParms[0] = 0;
    EXPECT_FALSE(aborted);
    EXPECT_EQ(expected, Values(serial));
    // Every 64 rows of the serial path, then the final answer.
    EXPECT_EQ(5u, host.fProgressCalls.size());
}

TEST(BoxConvolution, AnAbortStopsTheRows) {
    const MapGrid in = Pattern(100, 8, 5);
    TestHost host;
    // The first answer, at row 0, lets the work go on, and the second, at row 64, stops it. Rows 0
    // to 63 are then finished, and row 64 still holds the 55s it was filled with.
    host.fProgressAnswers = {false, true};
    ProcessMap src = MapOf(in), dst = MapOf(MapGrid(100, std::vector<SInt32>(8, 55)));
    BoxConvolution c(&host, 3, Rows(100, 8));
    gLensFlareTestParms[0] = 1;
    const bool aborted = c.Convolve(&src, &dst, false, 0);
    gLensFlareTestParms[0] = 0;
    EXPECT_TRUE(aborted);
    const MapGrid done = Direct(in, kTable[3]);
    EXPECT_EQ(done[63], Values(dst)[63]);
    EXPECT_EQ(std::vector<SInt32>(8, 55), Values(dst)[64]);
}

TEST(RawPixMap, RowsOfEightBytePixels) {
    static_assert(!std::is_copy_constructible<Raw64BitPixMap>::value, "owned once");
    static_assert(!std::is_copy_assignable<Raw64BitPixMap>::value, "owned once");
    Raw64BitPixMap m;
    EXPECT_TRUE(m.IsEmpty());
    m.Size(3, 5);
    ASSERT_FALSE(m.IsEmpty());
    EXPECT_EQ(3, m.Rows());
    EXPECT_EQ(5, m.Columns());
    // The shift is the base-two logarithm of the pixel size, 3 for eight bytes.
    EXPECT_EQ(3, m.PixelShift());
    // The casts make the pointer arithmetic count bytes. Five pixels of eight bytes give rows of
    // 40, so pixel (2,4) lies 2 * 40 + 4 * 8 = 112 bytes from the start.
    const auto* start = reinterpret_cast<const unsigned char*>(m.LineStart(0));
    EXPECT_EQ(start + 40, reinterpret_cast<const unsigned char*>(m.LineStart(1)));
    EXPECT_EQ(start + 2 * 40 + 4 * 8, reinterpret_cast<const unsigned char*>(m.PixelPtr(2, 4)));
    EXPECT_EQ(m.PixelPtr(2, 4), &m.Pixel(2, 4));
    m.Pixel(2, 4) = Pix64(0x8000, 1, 2, 3);
    EXPECT_EQ(3, m.LineStart(2)[4].blue);

    // Sizing again replaces the old shape, and only the rectangle's extent counts: 12 - 10 rows
    // and 23 - 20 columns.
    m.Size(ShortRect(10, 20, 12, 23)); // 2 rows of 3
    EXPECT_EQ(2, m.Rows());
    EXPECT_EQ(3, m.Columns());
}

TEST(RawPixMap, PixelSizesWithoutAShiftLeaveItEmpty) {
    // A shift of -1 marks a size that must be refused. Being a power of two is not enough, as 32
    // is refused along with 0, 3 and 12.
    struct Case {
        SInt32 bytes, shift;
    } cases[] = {{4, 2}, {8, 3}, {16, 4}, {0, -1}, {3, -1}, {12, -1}, {32, -1}};
    for (const Case& c : cases) {
        RawPixMap m;
        m.Allocate(4, 6, c.bytes);
        if (c.shift < 0) {
            EXPECT_TRUE(m.IsEmpty()) << c.bytes;
            EXPECT_EQ(0, m.Rows());
            EXPECT_EQ(0, m.Columns());
        } else {
            ASSERT_FALSE(m.IsEmpty());
            EXPECT_EQ(c.shift, m.PixelShift());
            // Rows follow each other without padding. For eight-byte pixels row 3 starts 3 * 6 * 8
            // = 144 bytes in, and column 5 lies another 40 bytes on.
            EXPECT_EQ(m.RowStart(0) + 3 * 6 * c.bytes, m.RowStart(3));
            EXPECT_EQ(m.RowStart(3) + 5 * c.bytes, m.Address(3, 5));
        }
    }
    RawPixMap m;
    // A negative row count is refused as well, even with a usable pixel size.
    m.Allocate(-1, 6, 8);
    EXPECT_TRUE(m.IsEmpty());
}
