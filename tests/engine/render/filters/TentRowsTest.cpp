/*
 * Checks that two implementations of a row filter, a plain one and an AVX2 one, write identical
 * bytes for the same pixels and radius. One test feeds both random premultiplied rows over a grid
 * of radii and widths, the other uniform rows. Both tests first make a one-pixel AVX2 call and
 * skip if it returns false.
 */
#include "render/filters/PixWorldBlur.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

// Premultiplied rows: random alpha with clear and opaque runs, colours at
// most the alpha.
std::vector<EnginePixel> RandomRow(size_t n, std::mt19937& gen) {
    std::uniform_int_distribution<SInt32> value(0, kEngineChannelMax);
    std::uniform_int_distribution<SInt32> pick(0, 7);
    std::vector<EnginePixel> row(n);
    SInt32 run = 0, kind = 0;
    for (EnginePixel& p : row) {
        // The pixel that draws a run counts too, so a kind lasts run + 1 pixels: a pick of 1 gives
        // run 3 and four pixels.
        if (run-- <= 0) {
            run = pick(gen) * 3;
            kind = pick(gen);
        }
        // Kind 0 is clear, 1 and 2 are opaque, and 3 to 7 draw a fresh alpha for each pixel.
        const SInt32 a = kind == 0 ? 0 : kind < 3 ? kEngineChannelMax : value(gen);
        auto c = [&] { return Channel(a == 0 ? 0 : value(gen) % (a + 1)); };
        p = EnginePixel(Channel(a), c(), c(), c());
    }
    return row;
}

TEST(TentRows, VectorRowEqualsScalar) {
    // The fixed seed repeats the sequence, but reordering the loops changes which row each case
    // gets.
    std::mt19937 gen(6565);
    std::vector<EnginePixel> probe(1), out(1);
    if (!tentrows::IntRowAvx2(probe.data(), 1, 1.0f, out.data()))
        GTEST_SKIP() << "no AVX2";
    for (float radius : {0.06f, 0.5f, 1.0f, 1.37f, 2.8f, 4.0f, 7.5f, 31.2f, 180.0f}) {
        // Width 1 with radius 180 covers a radius far larger than the row.
        for (SInt32 width : {1, 2, 3, 5, 17, 64, 333}) {
            const std::vector<EnginePixel> row = RandomRow(size_t(width), gen);
            std::vector<EnginePixel> want(row.size()), got(row.size());
            tentrows::IntRow(row.data(), width, radius, want.data());
            ASSERT_TRUE(tentrows::IntRowAvx2(row.data(), width, radius, got.data()));
            ASSERT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)))
                << "radius " << radius << " width " << width;
        }
    }
}

// A full-scale row at the widest integer radius, where the sums are
// largest, and a row of one translucent level.
TEST(TentRows, LargestSumsAgree) {
    std::vector<EnginePixel> probe(1), out(1);
    if (!tentrows::IntRowAvx2(probe.data(), 1, 1.0f, out.data()))
        GTEST_SKIP() << "no AVX2";
    const Channel full = Channel(kEngineChannelMax);
    // EXPECT below lets the second pixel run even if the first mismatches.
    for (const EnginePixel& p : {EnginePixel(full, full, full, full), EnginePixel(1, 1, 0, 1)}) {
        const std::vector<EnginePixel> row(500, p);
        std::vector<EnginePixel> want(row.size()), got(row.size());
        tentrows::IntRow(row.data(), 500, 180.0f, want.data());
        tentrows::IntRowAvx2(row.data(), 500, 180.0f, got.data());
        EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)));
    }
}

} // namespace
