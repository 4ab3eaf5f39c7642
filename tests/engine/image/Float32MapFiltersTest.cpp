/*
 * Checks the neighbourhood passes of a float map: reducing and expanding by two, blurring,
 * three-tap filtering, spatial derivatives and the conversion of derivatives to fixed point. Small
 * maps are filled by a formula, run through one pass and compared with values worked out by hand.
 * Destinations usually start from an odd value such as -1 or -5, so that elements a pass leaves
 * alone can be told from those it writes. The last test runs the passes on maps with and without a
 * host and demands the same bits from both.
 */
#include "image/Float32Map.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

using Rows = std::vector<std::vector<float>>;

// Copies each row through its own pointer m[r], taking Width() values, so nothing is assumed about
// how far apart the rows lie in memory.
Rows Read(const Float32Map& m) {
    Rows out;
    for (SInt32 r = 0; r < m.Height(); ++r)
        out.emplace_back(m[r], m[r] + m.Width());
    return out;
}

// Calls f once for each element, row by row and left to right. FillMixed depends on that order,
// since its function steps a generator at each call.
void Fill(Float32Map& m, const std::function<float(int, int)>& f) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, f(r, c));
}

// The five-point difference of a ramp with slope 1 sums to 12: (-2) - 8(-1) + 8(1) - 2 = 12.
// Multiplying by the rounded twelfth misses 1 by one float step, so exact comparisons need this
// constant and not 1.0f.
constexpr float kTwelveTwelfths = 12.0f * 0.0833333283662796f; // 0.99999994

} // namespace

TEST(Float32MapFilters, ReduceFromTheBaseLevel) {
    // Every row 1..8: the rows give 1.375, 3, 5, the tail 6.625, then 7.
    Float32Map src(8, 8, 0, 0, false, false);
    Fill(src, [](int, int c) { return float(c + 1); });
    // A pad of 2 gives the output a border of two elements on each side of the four reduced ones,
    // which makes the 8 columns of the expected rows.
    src.SetPad(2);
    Float32Map dst(8, 8, 0, 0, false, false);
    dst.Set(-1.0f);
    src.FilterAndSubsample(&dst, 1, 0);

    // The first value agrees with weights 1 4 6 4 1 over 16 when the edge value 1 also stands in
    // for the two taps before it: (11 x 1 + 4 x 2 + 3) / 16 = 1.375. The left border is then a
    // mean that counts this value twice.
    const float side = (2 * 1.375f + 3 + 5) / 4; // 2.6875
    const std::vector<float> full = {side, side, 1.375f, 3, 5, 6.625f, 7, 7};
    std::vector<float> second = full;
    second[0] = second[1] = -1.0f; // below the corner, above the side border
    EXPECT_EQ((Rows{full, second, full, full, full, full, full, full}), Read(dst));
}

TEST(Float32MapFilters, ReduceOfAConstantKeepsItWhereverItWrites) {
    Float32Map src(12, 12, 0, 0, false, false);
    src.Set(3.0f);
    src.SetPad(2);
    Float32Map dst(8, 8, 0, 0, false, false);
    // The value -1 cannot come from averaging a constant 3, so each -1 left in the result marks an
    // element the pass did not write.
    dst.Set(-1.0f);
    src.FilterAndSubsample(&dst, 2, 0);
    const float v = 3.0f, u = -1.0f;
    const std::vector<float> all(8, v);
    // Row 0 right of the columns and rows 6..7 inside are not written.
    const std::vector<float> top = {v, v, v, v, v, v, u, u};
    const std::vector<float> low = {v, v, u, u, u, u, v, v};
    EXPECT_EQ((Rows{top, all, all, all, all, all, low, low}), Read(dst));
}

TEST(Float32MapFilters, ExpandDoublesAConstantAwayFromTheStartUp) {
    Float32Map src(8, 8, 0, 0, false, false);
    src.Set(3.0f);
    src.SetPad(2);
    Float32Map dst(14, 14, 0, 0, false, false);
    dst.Set(-1.0f);
    // The gain is 2 where all taps are present. The first rows have fewer taps, so their factors
    // are 0.25, 1 and 1.75, which turn the constant 3 into 0.75, 3 and 5.25.
    src.FilterAndUpSample(&dst);
    // Down the columns: the start-up rows, 2v, and the end taking the
    // temporary map's last row, which the source's first row left empty.
    const std::vector<float> column = {0.75f, 3, 5.25f, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5.25f, 3};
    for (SInt32 r = 0; r < 14; ++r) {
        for (SInt32 c = 0; c < 13; ++c)
            ASSERT_EQ(column[r], dst.MapValue(r, c)) << r << "," << c;
        EXPECT_EQ(0.0f, dst.MapValue(r, 13)); // the last h columns stay cleared
    }
}

TEST(Float32MapFilters, BlurLeavesOutTapsBeyondTheMap) {
    Float32Map ones(6, 7, 0, 0, false, false);
    ones.Set(1.0f);
    Float32Map dst(8, 9, 0, 0, false, false);
    dst.Set(-1.0f);
    ones.BlurFloatMap(&dst);
    // With weights 1 4 6 4 1 over 16, the edge element keeps 6 + 4 + 1 = 11 sixteenths, or 0.6875,
    // and its neighbour 15 sixteenths, or 0.9375. The sum is not rescaled for the missing taps, so
    // a blurred map darkens towards its edges.
    const std::vector<float> rowWeight = {0.6875f, 0.9375f, 1, 1, 0.9375f, 0.6875f};
    const std::vector<float> colWeight = {0.6875f, 0.9375f, 1, 1, 1, 0.9375f, 0.6875f};
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 c = 0; c < 9; ++c) {
            // The destination is larger than the source. Its surplus rows and columns come out as
            // 0 and not as the -1 they held, so the blur writes the whole destination.
            const float expected = r < 6 && c < 7 ? rowWeight[r] * colWeight[c] : 0.0f;
            ASSERT_EQ(expected, dst.MapValue(r, c)) << r << "," << c;
        }

    // An impulse spreads as the outer product of the kernel.
    Float32Map impulse(5, 5, 0, 0, false, false);
    // 256 is 16 x 16, the product of the two kernel sums, so the results are whole numbers: 36 in
    // the centre, 1 in the corners.
    impulse.SetMapValue(2, 2, 256.0f);
    Float32Map out(5, 5, 0, 0, false, false);
    impulse.BlurFloatMap(&out);
    const float k[5] = {1, 4, 6, 4, 1};
    for (SInt32 r = 0; r < 5; ++r)
        for (SInt32 c = 0; c < 5; ++c)
            EXPECT_EQ(k[r] * k[c], out.MapValue(r, c)) << r << "," << c;
}

TEST(Float32MapFilters, ThreeTapFilterAddsIntoTheDestination) {
    Float32Map src(3, 4, 0, 0, false, false);
    Fill(src, [](int r, int c) { return float(10 * r + c + 1); });
    float identity[3] = {0, 1, 0};
    Float32Map dst(3, 4, 0, 0, false, false);
    dst.Set(1.0f);
    src.FilterMap(&dst, identity, identity);
    Rows expected = Read(src);
    for (auto& row : expected)
        for (float& v : row)
            v += 1.0f;
    EXPECT_EQ(expected, Read(dst));

    // Taps at -1 across and +1 down: element (r, c) gets (r + 1, c - 1),
    // and nothing from beyond the map.
    float left[3] = {1, 0, 0}, below[3] = {0, 0, 1};
    Float32Map moved(3, 4, 0, 0, false, false);
    // The first kernel works across and the second down, which two identity kernels could not tell
    // apart. Element (0, 1) takes source (1, 0), which is 11. Column 0 has no left neighbour and
    // the last row none below, so both stay 0.
    src.FilterMap(&moved, left, below);
    EXPECT_EQ((Rows{{0, 11, 12, 13}, {0, 21, 22, 23}, {0, 0, 0, 0}}), Read(moved));
}

TEST(Float32MapFilters, DerivativesOfRampsAndAQuadratic) {
    const float u = -5.0f; // untouched
    Float32Map across(6, 7, 0, 0, false, false), down(6, 7, 0, 0, false, false);
    Fill(across, [](int, int c) { return float(c); });
    Fill(down, [](int r, int) { return float(r); });
    Float32Map dx(6, 7, 0, 0, false, false), dy(6, 7, 0, 0, false, false);

    dx.Set(u);
    dy.Set(u);
    across.ComputeSpatialDerivatives(&dx, &dy);
    for (SInt32 r = 0; r < 6; ++r)
        EXPECT_EQ(std::vector<float>(7, kTwelveTwelfths), Read(dx)[r]) << r;
    // The vertical derivative leaves the first and last rows unwritten, while the horizontal one
    // fills every column. A caller must not count on those two rows of dy.
    EXPECT_EQ(
        (Rows{std::vector<float>(7, u), std::vector<float>(7, 0.0f), std::vector<float>(7, 0.0f),
              std::vector<float>(7, 0.0f), std::vector<float>(7, 0.0f), std::vector<float>(7, u)}),
        Read(dy));

    dx.Set(u);
    dy.Set(u);
    down.ComputeSpatialDerivatives(&dx, &dy);
    EXPECT_EQ(Rows(6, std::vector<float>(7, 0.0f)), Read(dx));
    // Rows 1 and 4 lack a neighbour two rows away and give exactly 1, while rows 2 and 3 have all
    // five points and give the rounded twelve twelfths.
    EXPECT_EQ((Rows{std::vector<float>(7, u), std::vector<float>(7, 1.0f),
                    std::vector<float>(7, kTwelveTwelfths), std::vector<float>(7, kTwelveTwelfths),
                    std::vector<float>(7, 1.0f), std::vector<float>(7, u)}),
              Read(dy));

    // The five-point difference is exact for a quadratic: (c^2)' = 2c.
    Float32Map square(1, 8, 0, 0, false, false);
    Fill(square, [](int, int c) { return float(c * c); });
    Float32Map sx(1, 8, 0, 0, false, false), sy(1, 8, 0, 0, false, false);
    square.ComputeSpatialDerivatives(&sx, &sy);
    // For squares the weighted sum is 24c. At c = 3 it is 1 - 8 x 4 + 8 x 16 - 25 = 72, and a
    // twelfth of that is 6.
    const auto d = [](int c) { return float(24 * c) * 0.0833333283662796f; };
    // Columns 0 and 1 repeat the derivative of column 2, and columns 6 and 7 that of column 5. The
    // edge values are therefore not the true slopes: column 0 reads about 4 where the slope of c
    // squared is 0.
    EXPECT_EQ((std::vector<float>{d(2), d(2), d(2), d(3), d(4), d(5), d(5), d(5)}), Read(sx)[0]);
}

TEST(Float32MapFilters, DerivativesIntoProcessMapsAreSixteenSixteen) {
    Float32Map down(6, 3, 0, 0, false, false);
    Fill(down, [](int r, int) { return float(r); });
    ProcessMap dx(6, 3, kProcessMapFixed), dy(6, 3, kProcessMapFixed);
    dx.Set(9);
    dy.Set(9);
    down.ComputeSpatialDerivatives(&dx, &dy);
    // Rows 0 and 5 of the derivative come from a cleared temporary map.
    const SInt32 expected[6] = {0, 65536, 65536, 65536, 65536, 0};
    for (SInt32 r = 0; r < 6; ++r) {
        EXPECT_EQ(expected[r], dy.MapValue(r, 1)) << r; // 0.99999994 rounds to 65536
        EXPECT_EQ(0, dx.MapValue(r, 1));
    }
    // Maps of another size are left alone.
    ProcessMap other(5, 3, kProcessMapFixed), same(6, 3, kProcessMapFixed);
    other.Set(9);
    same.Set(9);
    // The second map has the right size, yet it is left alone too: one mismatch stops the whole
    // call.
    down.ComputeSpatialDerivatives(&other, &same);
    EXPECT_EQ(9, other.MapValue(2, 1));
    EXPECT_EQ(9, same.MapValue(2, 1));
}

namespace {

// Values of every sign and size from a fixed stream, a few of them tiny.
void FillMixed(Float32Map& m, uint32_t seed) {
    // The generator relies on unsigned arithmetic wrapping at 32 bits, so a seed gives the same
    // values on every platform.
    uint32_t state = seed;
    Fill(m, [&state](int, int) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits, centred on zero, give values from -2048 up to just below 2048 in
        // steps of 1/4096, all of them exact in a float.
        const float v = float(SInt32(state >> 8) - (1 << 23)) / 4096.0f;
        return (state & 0xF0) == 0 ? v * 1e-30f : v;
    });
}

// Compares bytes, so 0 and -0 differ and two NaNs with the same bits agree, which a comparison of
// floats would not do.
bool SameBits(const Float32Map& a, const Float32Map& b) {
    if (a.Height() != b.Height() || a.Width() != b.Width())
        return false;
    for (SInt32 r = 0; r < a.Height(); ++r)
        if (std::memcmp(a[r], b[r], size_t(a.Width()) * sizeof(float)) != 0)
            return false;
    return true;
}

} // namespace

// The passes a context's queue bands give the one-thread values bit for bit,
// on maps tall enough for every band and on a few rows.
TEST(Float32MapFilters, BandedPassesMatchTheOneThreadPasses) {
    // The count is pinned before the host exists and, by the order of destruction, released after
    // it has gone.
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    // Without a queue there would be no bands to compare, and the checks below could pass without
    // testing them.
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (auto [rows, cols] : {std::pair<SInt32, SInt32>{301, 77}, {9, 13}}) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        Float32Map one(rows, cols, 0, 0, false, false);
        Float32Map banded(&host, rows, cols, 0, 0, false, false);
        FillMixed(one, 7);
        one.CopyTo(banded);
        EXPECT_TRUE(SameBits(one, banded));
        for (SInt16 level : {1, 2}) {
            one.SetPad(2);
            banded.SetPad(2);
            // Half the size plus a border of two on each side: 301 x 77 gives 154 x 42, and 9 x 13
            // gives 8 x 10.
            const SInt32 h = rows / 2 + 4, w = cols / 2 + 4;
            Float32Map a(h, w, 0, 0, false, false), b(&host, h, w, 0, 0, false, false);
            one.FilterAndSubsample(&a, level, 0);
            banded.FilterAndSubsample(&b, level, 0);
            EXPECT_TRUE(SameBits(a, b)) << "reduce to level " << level;
            Float32Map upA(rows, cols, 0, 0, false, false),
                upB(&host, rows, cols, 0, 0, false, false);
            a.SetPad(2);
            b.SetPad(2);
            a.FilterAndUpSample(&upA);
            b.FilterAndUpSample(&upB);
            EXPECT_TRUE(SameBits(upA, upB)) << "expand from level " << level;
        }
        Float32Map dxA(rows, cols, 0, 0, false, false), dyA(rows, cols, 0, 0, false, false);
        Float32Map dxB(&host, rows, cols, 0, 0, false, false),
            dyB(&host, rows, cols, 0, 0, false, false);
        one.ComputeSpatialDerivatives(&dxA, &dyA);
        banded.ComputeSpatialDerivatives(&dxB, &dyB);
        EXPECT_TRUE(SameBits(dxA, dxB));
        EXPECT_TRUE(SameBits(dyA, dyB));
        ProcessMap pa(rows, cols, kProcessMapLevels), pb(rows, cols, kProcessMapLevels);
        one.ConvertToProcessMap(pa);
        banded.ConvertToProcessMap(pb);
        for (SInt32 r = 0; r < rows; ++r)
            for (SInt32 c = 0; c < cols; ++c)
                ASSERT_EQ(pa.MapValue(r, c), pb.MapValue(r, c)) << r << "," << c;
        // The mixed values' sums round in the order taken: the bands then
        // sum row by row as the one thread does.
        ShortRect inner(2, 3, SInt16(rows - 2), SInt16(cols - 1));
        // The rectangle's bottom and right are exclusive, so 301 x 77 leaves 297 rows of 73
        // columns.
        const float mixed = one.Mean(inner), mixedBanded = banded.Mean(inner);
        EXPECT_EQ(0, std::memcmp(&mixed, &mixedBanded, sizeof mixed));
        // Whole levels sum exactly in any order.
        Fill(one, [](int r, int c) { return float((r * 31 + c * 17) % 256); });
        // The levels are below 256, so even the larger rectangle sums to less than 297 x 73 x 255,
        // about 5.5 million. That is under 2^24, where floats still hold every whole number.
        one.CopyTo(banded);
        EXPECT_EQ(one.Mean(inner), banded.Mean(inner));
        one.Set(0.5f);
        banded.Set(0.5f);
        EXPECT_TRUE(SameBits(one, banded));
    }
}
