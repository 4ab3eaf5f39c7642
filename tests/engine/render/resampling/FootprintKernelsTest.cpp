/*
 * Checks the fast kernels for one-pixel footprints against slower equivalents, byte for byte. Two
 * source rows are first blended into one row of sums, then boxes one pixel wide are averaged along
 * it; the AVX2 versions of both steps and the half-step row have to match the scalar general ones
 * exactly. The last test goes through MotionBlurResample, comparing whole lines with the general
 * average pixel by pixel. Fixed seeds feed the random input, and the vector tests are skipped on a
 * processor without AVX2.
 */
#include "render/resampling/FootprintKernelsAvx2.h"
#include "render/resampling/MotionBlurResample.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

void Randomise(EnginePixel* p, size_t n, std::mt19937& gen) {
    std::uniform_int_distribution<SInt32> value(0, kEngineChannelMax);
    std::uniform_int_distribution<SInt32> pick(0, 9);
    for (size_t i = 0; i < n; ++i) {
        // Now and then the extremes, where the quotient saturates.
        auto c = [&] {
            const SInt32 k = pick(gen);
            return Channel(k == 0 ? 0 : (k == 1 ? kEngineChannelMax : value(gen)));
        };
        // The compiler may run these four calls in any order, so a seed need not give the same
        // pixels in every build. The tests only compare results from the same input.
        p[i] = EnginePixel(c(), c(), c(), c());
    }
}

bool SamePixels(const EnginePixel* a, const EnginePixel* b, SInt32 n) {
    return std::memcmp(a, b, size_t(n) * sizeof(EnginePixel)) == 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
TEST(FootprintKernels, VectorKernelsEqualScalar) {
    // The build condition covers the compiler and architecture only. Without this check at run
    // time, a processor lacking AVX2 would stop at an illegal instruction.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    using footprint::Blend;
    std::mt19937 gen(11);
    // Small and mostly odd widths, so that loops taking several pixels at once also have to deal
    // with leftovers.
    for (SInt32 width : {1, 2, 3, 5, 9, 17, 63, 101}) {
        std::vector<EnginePixel> top(static_cast<size_t>(width)), bottom(top.size());
        Randomise(top.data(), top.size(), gen);
        Randomise(bottom.data(), bottom.size(), gen);
        // The two row weights always total 256. At 0 the bottom row has no share, and 255 is the
        // most it can get.
        for (UInt32 bf : {0u, 1u, 77u, 128u, 255u}) {
            std::vector<Blend> want(top.size() * 4), got(want.size());
            footprint::BlendRows(top.data(), bottom.data(), 256 - bf, bf, want.data(), width);
            footprint::avx2::BlendRows(top.data(), bottom.data(), 256 - bf, bf, got.data(), width);
            ASSERT_EQ(want, got) << "width " << width << " bf " << bf;
        }
        // Boxes over blends of the extremes and of random rows, starting
        // anywhere up to the last column, from a base column of 3.
        std::vector<Blend> blends((top.size() + 1) * 4);
        for (UInt32 bf : {0u, 255u, 100u}) {
            // blends has room for one pixel more than width, still zero. A box starting exactly on
            // the last column ends where that pixel begins.
            footprint::BlendRows(top.data(), bottom.data(), 256 - bf, bf, blends.data(), width);
            const SInt32 base = 3;
            for (SInt32 n : {1, 3, 4, 7, 13, 31}) {
                std::vector<SInt32> columns(static_cast<size_t>(n));
                // Positions are absolute columns in 1/256 pixel, while blends starts at column
                // base. For width 5 they run from 3 * 256 = 768 to 7 * 256 = 1792.
                std::uniform_int_distribution<SInt32> at(base * 256, (base + width - 1) * 256);
                for (SInt32& h : columns)
                    h = at(gen);
                // Puts the furthest allowed start into every run, even the one with a single box,
                // instead of leaving it to chance.
                columns[0] = (base + width - 1) * 256;
                std::vector<EnginePixel> want(static_cast<size_t>(n)), got(want.size());
                footprint::UnitBoxRow(blends.data(), columns.data(), base, want.data(), n);
                footprint::avx2::UnitBoxRow(blends.data(), columns.data(), base, got.data(), n);
                ASSERT_TRUE(SamePixels(want.data(), got.data(), n))
                    << "width " << width << " n " << n << " bf " << bf;
            }
        }
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Boxes half a pixel apart, as a doubling has them, at every phase of the
// first box and several fractions: the scalar and vector half-step rows
// equal the general row over the same columns, on odd widths.
TEST(FootprintKernels, HalfStepRowsEqualTheGeneralRow) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    using footprint::Blend;
    std::mt19937 gen(23);
    for (SInt32 n : {1, 3, 7, 9, 17, 33, 101}) {
        // Just enough columns for the largest start, 320: the last of 101 boxes begins at 320 +
        // 128 * 100 = 13120, or column 51.25, and touches columns 51 and 52 of the 53 available.
        const SInt32 base = 2, width = n / 2 + 3;
        std::vector<EnginePixel> top(static_cast<size_t>(width)), bottom(top.size());
        Randomise(top.data(), top.size(), gen);
        Randomise(bottom.data(), bottom.size(), gen);
        std::vector<Blend> blends(top.size() * 4);
        footprint::BlendRows(top.data(), bottom.data(), 256 - 77, 77, blends.data(), width);
        // The values on both sides of 128 matter because the next box, half a pixel on, crosses
        // into the following column from there. The last start skips a whole column first.
        for (SInt32 start : {0, 1, 77, 127, 128, 129, 255, 256 + 64}) {
            const SInt32 h0 = base * 256 + start;
            std::vector<SInt32> columns(static_cast<size_t>(n));
            for (SInt32 j = 0; j < n; ++j)
                columns[size_t(j)] = h0 + 128 * j;
            std::vector<EnginePixel> want(static_cast<size_t>(n)), scalar(want.size()),
                vector(want.size());
            // The general row is the reference for both half-step versions, so a failure tells
            // which of the two differs.
            footprint::UnitBoxRow(blends.data(), columns.data(), base, want.data(), n);
            footprint::UnitBoxRowHalfStep(blends.data(), h0, base, scalar.data(), n);
            footprint::avx2::UnitBoxRowHalfStep(blends.data(), h0, base, vector.data(), n);
            ASSERT_TRUE(SamePixels(want.data(), scalar.data(), n)) << "n " << n << " at " << start;
            ASSERT_TRUE(SamePixels(want.data(), vector.data(), n)) << "n " << n << " at " << start;
        }
    }
}
#endif

// The line kernel of one-pixel footprints against the general footprint
// average, pixel by pixel, for upscales of odd sizes, crops with fractions
// and a mirrored map.
TEST(FootprintKernels, UnitBoxLinesEqualGeneralFootprintAverage) {
    struct Case {
        SInt32 sw, sh, dw, dh;
        FloatRect crop;
        bool mirrored;
    };
    const Case cases[] = {
        {9, 7, 18, 14, FloatRect(0, 0, 9, 7), false},
        {37, 23, 74, 46, FloatRect(0, 0, 37, 23), false},
        {11, 13, 33, 39, FloatRect(0, 0, 11, 13), false},
        {7, 5, 19, 13, FloatRect(0, 0, 7, 5), false},
        {1, 1, 3, 5, FloatRect(0, 0, 1, 1), false},
        {21, 17, 61, 45, FloatRect(2.5f, 1.25f, 19.75f, 15.5f), false},
        {15, 9, 31, 19, FloatRect(0, 0, 15, 9), true},
    };
    TestHost host;
    std::mt19937 gen(5);
    for (const Case& c : cases) {
        PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
        for (SInt32 y = 0; y < c.sh; ++y)
            Randomise(src.LineStart(y), size_t(c.sw), gen);
        const float w = float(c.dw), h = float(c.dh);
        const Vector2 upright[4] = {Vector2(0, 0), Vector2(w, 0), Vector2(w, h), Vector2(0, h)};
        // Same rectangle with left and right corners swapped, so source columns run backwards
        // along each line.
        const Vector2 mirrored[4] = {Vector2(w, 0), Vector2(0, 0), Vector2(0, h), Vector2(w, h)};
        QuadriLateral quad;
        quad.SetCornersFromPoly(c.mirrored ? mirrored : upright);
        DistortionData data;
        data.footprintAverage = true;
        MotionBlurResample resampler(&host, src, c.dh, c.dw, 0, 1, 0, &quad, &c.crop, 0.0f, nullptr,
                                     0, nullptr, kLayerFootprintAverage, &data, &dst);
        SInt32 bw = 0, bh = 0, area = 0;
        resampler.GetLineMapper(0)->GetDimensions(bw, bh, area);
        // Makes sure the case really has a footprint of one pixel, 256 by 256 in 1/256 units.
        // Otherwise the comparison would not exercise the kernel meant here.
        ASSERT_EQ(256, bw);
        ASSERT_EQ(256, bh);
        std::vector<EnginePixel> got(size_t(c.dw)), want(size_t(c.dw));
        for (SInt32 line = 0; line < c.dh; ++line) {
            // Comes before the mapper is read: SampleBoxAverage is given a column but no line, so
            // the mapper itself has to stand at the line just resampled.
            resampler.ResampleSnapshotLine(line, got.data());
            const RectangleMapper& m = *resampler.GetLineMapper(0);
            // The span can reach past the destination row, so it is cut to 0 .. dw. Pixels outside
            // it are not compared, since the buffers are reused from line to line and may hold
            // older values there.
            const SInt32 first = std::max<SInt32>(m.SpanStart(), 0);
            const SInt32 end = std::min(m.SpanEnd(), c.dw);
            // An empty span would let the line pass without comparing anything.
            ASSERT_LT(first, end);
            for (SInt32 j = first; j < end; ++j)
                resampler.SampleBoxAverage(want[size_t(j)], j, m);
            ASSERT_TRUE(SamePixels(want.data() + first, got.data() + first, end - first))
                << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " line " << line;
        }
    }
}

} // namespace
