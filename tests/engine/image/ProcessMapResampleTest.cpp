#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

using Rows = std::vector<std::vector<SInt32>>;

ProcessMap MapOf(const Rows& rows) {
    ProcessMap m(SInt32(rows.size()), SInt32(rows[0].size()), kProcessMapLevels);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            m.SetMapValue(SInt32(r), SInt32(c), rows[r][c]);
    return m;
}

Rows RowsOf(const ProcessMap& m) {
    Rows rows;
    for (SInt32 r = 0; r < m.Height(); ++r)
        rows.emplace_back(m.MapLineStart(r), m.MapLineStart(r) + m.Width());
    return rows;
}

ProcessMap Constant(SInt32 height, SInt32 width, SInt32 value) {
    ProcessMap m(height, width, kProcessMapLevels);
    m.Set(value);
    return m;
}

Fixed24Point At(SInt32 row, SInt32 column) {
    Fixed24Point p;
    p.v = row;
    p.h = column;
    return p;
}

} // namespace

TEST(ProcessMapResample, FloatBilinearLookup) {
    const ProcessMap m = MapOf({{100, 5, 9}, {200, 7, 11}, {1, 2, 3}});
    EXPECT_EQ(7, m.MapValue(1.0f, 1.0f));
    EXPECT_EQ(150, m.MapValue(0.5f, 0.0f));
    EXPECT_EQ(150, m.MapValue(Vector2(0.0f, 0.5f)));
    EXPECT_EQ(6, m.MapValue(0.5f, 1.0f)); // (5 + 7) / 2
    EXPECT_EQ(0, m.MapValue(3.0f - 0.003f, 0.0f));
    EXPECT_EQ(0, m.MapValue(-0.1f, 0.0f));
    EXPECT_EQ(0, m.MapValue(0.0f, 3.0f));
    // In the last row and column the missing neighbour is the edge sample.
    EXPECT_EQ(2, m.MapValue(2.5f, 1.0f));
    EXPECT_EQ(11, m.MapValue(1.0f, 2.5f));
    EXPECT_EQ(7, m.MapValue(1.5f, 2.5f)); // (11 + 3) / 2 down the last column
    EXPECT_EQ(3, m.MapValue(2.5f, 2.5f)); // the corner stands for all four
}

TEST(ProcessMapResample, FixedBilinearLookups) {
    const ProcessMap cell = MapOf({{0, 256}, {512, 768}});
    EXPECT_EQ(384, cell.MapValueFixed(0.5f, 0.5f));
    FixedPoint centre;
    centre.x = 0x8000;
    centre.y = 0x8000;
    EXPECT_EQ(384, cell.MapValueFixed(centre));
    FixedPoint halfDown;
    halfDown.x = 0;
    halfDown.y = 0x8000;
    EXPECT_EQ(0, cell.MapValueFixed(halfDown)); // one fraction at most 128: the sample itself
    halfDown.x = 0x10000 + 128;
    EXPECT_EQ(256, cell.MapValueFixed(halfDown));

    Fixed24Point p = At(128, 128);
    EXPECT_EQ(384, cell.BiLinearInside(&p));
    EXPECT_EQ(384, cell.BiLinear(&p));

    const ProcessMap flat = Constant(3, 3, 256);
    struct Case {
        SInt32 row, column, expected;
    } cases[] = {
        {-128, 0, 128},        // half the cell above the map
        {0, -128, 128},        // half left of it
        {-128, -128, 64},      // a quarter inside
        {512, 512, 256},       // the last sample
        {512 + 128, 256, 128}, // half below the last row
        {256, 512 + 128, 128}, // half right of the last column
        {-256, 0, 0},          // wholly outside
        {768, 0, 0},           {0, 768, 0},
    };
    for (const Case& c : cases) {
        Fixed24Point q = At(c.row, c.column);
        EXPECT_EQ(c.expected, flat.BiLinear(&q)) << c.row << "," << c.column;
    }
}

TEST(ProcessMapResample, DownsampledLookupAtFullResolution) {
    ProcessMap m = MapOf({{0, 0, 0}, {0, 40, 80}, {0, 60, 0}});
    EXPECT_EQ(40, m.DownsampledMapValue(1, 1));
    m.SetDownSample(1);
    EXPECT_EQ(40, m.DownsampledMapValue(2, 2));
    EXPECT_EQ(60, m.DownsampledMapValue(2, 3)); // half way to 80
    EXPECT_EQ(50, m.DownsampledMapValue(3, 2)); // half way to 60
    EXPECT_EQ(0, m.DownsampledMapValue(4, 4));  // the last sample, through the edge form
    EXPECT_EQ(40, m.DownsampledMapValue(3, 4)); // 80 and the 0 below it
}

TEST(ProcessMapResample, BicubicIsExactAtSamplesAndZeroNearEdges) {
    ProcessMap m(7, 8, kProcessMapLevels);
    for (SInt32 r = 0; r < 7; ++r)
        for (SInt32 c = 0; c < 8; ++c)
            m.SetMapValue(r, c, (r * 31 + c * 17) % 23);
    for (SInt32 r = 2; r <= 4; ++r)
        for (SInt32 c = 2; c <= 5; ++c)
            EXPECT_EQ(float(m.MapValue(r, c)), m.MapValueBicubic(float(r), float(c)));
    EXPECT_EQ(0.0f, m.MapValueBicubic(1.9f, 3.0f));
    EXPECT_EQ(0.0f, m.MapValueBicubic(5.0f, 3.0f));
    EXPECT_EQ(0.0f, m.MapValueBicubic(3.0f, 6.0f));
    // A ramp is reproduced between samples: cubic weights are exact for it.
    ProcessMap ramp(7, 8, kProcessMapLevels);
    for (SInt32 r = 0; r < 7; ++r)
        for (SInt32 c = 0; c < 8; ++c)
            ramp.SetMapValue(r, c, 10 * c + 100 * r);
    EXPECT_NEAR(325.0f, ramp.MapValueBicubic(3.0f, 2.5f), 1e-4);
    EXPECT_NEAR(375.0f, ramp.MapValueBicubic(3.5f, 2.5f), 1e-4);
}

TEST(ProcessMapResample, ExpandDoublesAndInterpolates) {
    ProcessMap dst(6, 8, kProcessMapLevels);
    Constant(3, 4, 1000).UpsampleScaled(&dst);
    for (const auto& row : RowsOf(dst))
        for (SInt32 v : row)
            EXPECT_EQ(2000, v);

    // A one-row step, worked through the kernel by hand.
    ProcessMap step = MapOf({{0, 64}});
    ProcessMap up(2, 4, kProcessMapLevels);
    up.Set(-1);
    step.Upsample(&up);
    EXPECT_EQ((Rows{{16, 64, 112, 128}, {16, 64, 112, 128}}), RowsOf(up));
    up.Set(-1);
    step.Upsample(0.5f, &up);
    EXPECT_EQ((Rows{{16, 64, 112, 128}, {16, 64, 112, 128}}), RowsOf(up));
}

TEST(ProcessMapResample, ExpandFromThePadCountsSamplesBeforeItAsZero) {
    ProcessMap padded = MapOf({{9, 9, 9}, {9, 0, 64}});
    padded.SetPad(2); // the source starts at row 1, column 1
    ProcessMap up(2, 4, kProcessMapLevels);
    padded.FilterAndUpSample(&up);
    // Across: [8, 32, 56, 64] as for the step below. Down, the first row
    // has a zero above it (3/8 v + 1/16 v) and the second the sample and its
    // repeat (1/4 of 2v), each times 4.
    EXPECT_EQ((Rows{{16, 56, 100, 112}, {16, 64, 112, 128}}), RowsOf(up));
}

TEST(ProcessMapResample, ReduceWithoutBorderRepeatsTheEdges) {
    ProcessMap dst(3, 4, kProcessMapLevels);
    Constant(6, 8, 1000).FilterAndSubsample(&dst, 0, 0);
    for (const auto& row : RowsOf(dst))
        for (SInt32 v : row)
            EXPECT_EQ(1000, v);
    Constant(5, 7, 777).FilterAndSubsample(&dst, 0, 0); // odd sizes read one past the end
    for (const auto& row : RowsOf(dst))
        for (SInt32 v : row)
            EXPECT_NEAR(777, v, 1);

    // An impulse, worked through the kernel by hand: rows [4, 24, 4], then the
    // single row filtered with itself repeated.
    ProcessMap impulse = MapOf({{0, 0, 64, 0, 0, 0}});
    ProcessMap one(1, 3, kProcessMapLevels);
    impulse.FilterAndSubsample(&one, 0, 0);
    EXPECT_EQ((Rows{{5, 24, 5}}), RowsOf(one));
}

TEST(ProcessMapResample, ReduceWithBorderFillsEveryValueOfAConstant) {
    for (SInt16 mode : {0, 1}) {
        ProcessMap dst(10, 10, kProcessMapLevels);
        dst.Set(-1);
        Constant(20, 20, 1000).FilterAndSubsample(&dst, mode, 2);
        for (const auto& row : RowsOf(dst))
            for (SInt32 v : row)
                EXPECT_EQ(1000, v) << "mode " << mode;
    }
}

TEST(ProcessMapResample, DerivativesOfARamp) {
    ProcessMap v(7, 9, kProcessMapLevels);
    for (SInt32 r = 0; r < 7; ++r)
        for (SInt32 c = 0; c < 9; ++c)
            v.SetMapValue(r, c, 12 * c + 24 * r * r);
    ProcessMap dx(7, 9, kProcessMapLevels), dy(7, 9, kProcessMapLevels);
    dx.Set(5);
    dy.Set(5);
    v.ComputeSpatialDerivatives(&dx, &dy);
    for (SInt32 r = 0; r < 7; ++r) {
        for (SInt32 c = 0; c < 9; ++c) {
            EXPECT_EQ(12, dx.MapValue(r, c));
            // d(24 r^2)/dr = 48 r: the five-point form is exact for it, the
            // central difference too; the outer rows stay 0.
            const SInt32 expected = (r == 0 || r == 6) ? 0 : 48 * r;
            EXPECT_EQ(expected, dy.MapValue(r, c)) << r << "," << c;
        }
    }
    // Too small for any stencil: everything is cleared, nothing read outside.
    ProcessMap tiny = MapOf({{1, 2}}), tdx(1, 2, kProcessMapLevels), tdy(1, 2, kProcessMapLevels);
    tdx.Set(3);
    tiny.ComputeSpatialDerivatives(&tdx, &tdy);
    EXPECT_EQ((Rows{{0, 0}}), RowsOf(tdx));
}

TEST(ProcessMapResample, NudgesAverageWithTheOriginalNeighbours) {
    ProcessMap up = MapOf({{0}, {10}, {20}, {41}});
    up.NudgeOneHalfUp();
    EXPECT_EQ((Rows{{0}, {15}, {30}, {41}}), RowsOf(up));
    ProcessMap down = MapOf({{0}, {10}, {20}, {41}});
    down.NudgeOneHalfDown();
    EXPECT_EQ((Rows{{0}, {5}, {15}, {41}}), RowsOf(down));
}

namespace {

// The 16.16 product of a sum of samples and a binomial weight.
SInt32 Fix(int64_t a, SInt32 w) {
    return SInt32(UInt32(uint64_t(a * w + 0x8000) >> 16));
}

ProcessMap RandomMap(SInt32 height, SInt32 width, uint32_t seed) {
    ProcessMap m(height, width, kProcessMapFixed);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c) {
            seed = seed * 1103515245u + 12345u;
            // Every third value anywhere in 32 bits, the rest 16.16 levels.
            m.SetMapValue(r, c, c % 3 ? SInt32(seed >> 12) : SInt32(seed));
        }
    return m;
}

} // namespace

TEST(ProcessMapResample, WideStepsEqualTheClampedFiveAndThreeTapSums) {
    // Sizes whose reduce never runs past the samples, border 0: every output
    // is the 1/16 1/4 3/8 1/4 1/16 sum with reads clamped to the map, first
    // along the rows, then down the columns.
    for (const auto& size : {std::pair<SInt32, SInt32>{38, 74}, {21, 75}, {9, 131}}) {
        const SInt32 H = size.first, W = size.second;
        const ProcessMap src = RandomMap(H, W, 7);
        auto reduce = [](auto s, SInt32 i) {
            return SInt32(UInt32(Fix(int64_t(s(i - 1)) + s(i + 1), 16384)) +
                          UInt32(Fix(int64_t(s(i - 2)) + s(i + 2), 4096)) +
                          UInt32(Fix(s(i), 24576)));
        };
        const SInt32 dH = H / 2, dW = W / 2;
        Rows across(static_cast<size_t>(H), std::vector<SInt32>(static_cast<size_t>(dW)));
        for (SInt32 y = 0; y < H; ++y)
            for (SInt32 c = 0; c < dW; ++c)
                across[size_t(y)][size_t(c)] = reduce(
                    [&](SInt32 i) { return src.MapValue(y, std::clamp(i, 0, W - 1)); }, 2 * c);
        Rows want(static_cast<size_t>(dH), std::vector<SInt32>(static_cast<size_t>(dW)));
        for (SInt32 j = 0; j < dH; ++j)
            for (SInt32 c = 0; c < dW; ++c)
                want[size_t(j)][size_t(c)] = reduce(
                    [&](SInt32 i) { return across[size_t(std::clamp(i, 0, H - 1))][size_t(c)]; },
                    2 * j);
        ProcessMap half(dH, dW, kProcessMapFixed);
        src.FilterAndSubsample(&half, 0, 0);
        EXPECT_EQ(want, RowsOf(half)) << H << " x " << W;

        // The expand: even outputs 3/8 of their sample and 1/16 of each
        // neighbour, odd ones 1/4 of the two around them; times 2 across and
        // 4 down.
        auto expand = [](auto s, SInt32 x, SInt32 shift) {
            const SInt32 j = x >> 1;
            const UInt32 v = (x & 1) == 0 ? UInt32(Fix(s(j), 24576)) +
                                                UInt32(Fix(int64_t(s(j - 1)) + s(j + 1), 4096))
                                          : UInt32(Fix(int64_t(s(j)) + s(j + 1), 16384));
            return SInt32(v << shift);
        };
        const SInt32 uH = 2 * H + 1, uW = 2 * W - 1;
        Rows wide(static_cast<size_t>(H), std::vector<SInt32>(static_cast<size_t>(uW)));
        for (SInt32 y = 0; y < H; ++y)
            for (SInt32 x = 0; x < uW; ++x)
                wide[size_t(y)][size_t(x)] = expand(
                    [&](SInt32 i) { return src.MapValue(y, std::clamp(i, 0, W - 1)); }, x, 1);
        Rows up(static_cast<size_t>(uH), std::vector<SInt32>(static_cast<size_t>(uW)));
        for (SInt32 y = 0; y < uH; ++y)
            for (SInt32 x = 0; x < uW; ++x)
                up[size_t(y)][size_t(x)] = expand(
                    [&](SInt32 i) { return wide[size_t(std::clamp(i, 0, H - 1))][size_t(x)]; }, y,
                    2);
        ProcessMap doubled(uH, uW, kProcessMapFixed);
        src.UpsampleScaled(&doubled);
        EXPECT_EQ(up, RowsOf(doubled)) << H << " x " << W;
    }
}
