/*
 * Checks that the AVX2 rows of the colour composite give the same bytes as the scalar rows. Random
 * pixels, random map values and a gamma table go through both. The vector call handles whole
 * groups of eight pixels and returns how many it did, and the scalar call finishes the rest from
 * that offset, which is how the two have to be combined. VectorRowsFit is the gate in front of the
 * vector rows: it must accept the settings first, and the last test lists settings it turns down.
 */
#include "render/edges/ColourCompositeRowsAvx2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

// Mostly random channels, with the extremes (clear, opaque) often enough to
// reach every case of the rule.
std::vector<EnginePixel> RandomRow(size_t n, std::mt19937& gen) {
    std::uniform_int_distribution<SInt32> value(0, kEngineChannelMax);
    std::uniform_int_distribution<SInt32> pick(0, 5);
    auto c = [&] {
        // One draw in six gives 0 and one in six gives the channel maximum; evenly spread values
        // alone would hardly ever hit either.
        const SInt32 k = pick(gen);
        return Channel(k == 0 ? 0 : (k == 1 ? kEngineChannelMax : value(gen)));
    };
    std::vector<EnginePixel> row(n);
    for (EnginePixel& p : row)
        p = EnginePixel(c(), c(), c(), c());
    return row;
}

// Map values across and past 0..1024, with 0 and full often.
std::vector<SInt32> RandomMap(size_t n, std::mt19937& gen) {
    // Values below 0 and above 1024 are drawn on purpose, so both versions must bring them into
    // range in the same way.
    std::uniform_int_distribution<SInt32> value(-40, 1100);
    std::uniform_int_distribution<SInt32> pick(0, 5);
    std::vector<SInt32> m(n);
    for (SInt32& v : m) {
        const SInt32 k = pick(gen);
        v = k == 0 ? 0 : (k == 1 ? 1024 : value(gen));
    }
    return m;
}

// A levels gamma curve over the map's range onto the channel's.
std::vector<SInt32> Gamma(double gamma) {
    // The extra entry makes the full map value a valid index. Entry 0 is 0 and the last is the
    // channel maximum for any gamma here; a gamma of 2.2 lifts the middle entry to about 0.73 of
    // the maximum.
    std::vector<SInt32> g(size_t(colourcomposite::kMapFull) + 1);
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = SInt32(std::pow(double(i) / colourcomposite::kMapFull, 1.0 / gamma) *
                      kEngineChannelMax);
    return g;
}

#if defined(__GNUC__) && defined(__x86_64__)
TEST(ColourCompositeRows, VectorRowsEqualScalar) {
    // The surrounding condition only says that the compiler can build the vector code. Whether
    // this processor can run it is known only at run time, so the test skips itself when it can't.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    // A fixed seed repeats the same rows on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 gen(65);
    for (double gamma : {1.0, 0.45, 2.2}) {
        const std::vector<SInt32> table = Gamma(gamma);
        for (int64_t colourOpacity : {256, 255, 128, 1, 0}) {
            for (int64_t sourceOpacity : {256, 200, 0}) {
                const colourcomposite::Settings k{
                    table.data(), colourOpacity, sourceOpacity,
                    EnginePixel(kEngineChannelMax, Channel(kEngineChannelMax / 5),
                                Channel(kEngineChannelMax / 2), Channel(3))};
                ASSERT_TRUE(colourcomposite::VectorRowsFit(k));
                // Widths 1 and 7 never fill a group, 8 fills exactly one and 9 leaves a single
                // pixel over. At 101 the vector rows do 96 and the scalar rows the last 5.
                for (SInt32 width : {1, 7, 8, 9, 23, 64, 101}) {
                    const std::vector<EnginePixel> source = RandomRow(size_t(width), gen);
                    const std::vector<SInt32> map = RandomMap(size_t(width), gen);
                    std::vector<EnginePixel> want(source.size()), got(source.size());
                    colourcomposite::SourceRow(k, source.data(), map.data(), want.data(), width);
                    SInt32 done = colourcomposite::avx2::SourceRow(k, source.data(), map.data(),
                                                                   got.data(), width);
                    EXPECT_EQ(done, width / 8 * 8);
                    colourcomposite::SourceRow(k, source.data() + done, map.data() + done,
                                               got.data() + done, width - done);
                    ASSERT_EQ(
                        0, std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)))
                        << "source row, width " << width << " gamma " << gamma << " opacities "
                        << colourOpacity << " " << sourceOpacity;

                    // Both rows hold the same pixels after the check above, so any difference
                    // found next comes from the colour step alone.
                    colourcomposite::ColourRow(k, map.data(), want.data(), width);
                    done = colourcomposite::avx2::ColourRow(k, map.data(), got.data(), width);
                    colourcomposite::ColourRow(k, map.data() + done, got.data() + done,
                                               width - done);
                    ASSERT_EQ(
                        0, std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)))
                        << "colour row, width " << width;
                }
            }
        }
    }
}

#if ZKT_IS_16BIT
// Channels past full scale, as a careless source may hold: the rows still
// agree (alpha past full goes the scalar way a group at a time).
TEST(ColourCompositeRows, VectorRowsEqualScalarPastFullScale) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 gen(66);
    // The range covers every 16-bit value, while full scale is 0x8000.
    std::uniform_int_distribution<SInt32> value(0, 0xFFFF);
    const std::vector<SInt32> table = Gamma(1.0);
    const colourcomposite::Settings k{table.data(), 200, 256,
                                      EnginePixel(0x8000, 7, 0x4000, 0x8000)};
    for (SInt32 width : {8, 33, 256}) {
        std::vector<EnginePixel> source(static_cast<size_t>(width));
        // About a third of the alphas come from the whole range and the others are halved to at
        // most 0x7FFF, so roughly one in six lies past full. Groups of eight with such an alpha
        // and groups without one both turn up in the longer rows.
        for (EnginePixel& p : source)
            p = EnginePixel(Channel(value(gen) % 3 == 0 ? value(gen) : value(gen) / 2),
                            Channel(value(gen)), Channel(value(gen)), Channel(value(gen)));
        const std::vector<SInt32> map = RandomMap(source.size(), gen);
        std::vector<EnginePixel> want(source.size()), got(source.size());
        colourcomposite::SourceRow(k, source.data(), map.data(), want.data(), width);
        const SInt32 done =
            colourcomposite::avx2::SourceRow(k, source.data(), map.data(), got.data(), width);
        colourcomposite::SourceRow(k, source.data() + done, map.data() + done, got.data() + done,
                                   width - done);
        ASSERT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(EnginePixel)))
            << "width " << width;
    }
}
#endif
#endif

// Each case breaks one condition and keeps the rest in range. Colour opacity may not pass 256 or
// go below 0, source opacity may not pass 256, and a single table entry above the channel maximum
// is enough to turn the vector rows down. No vector code runs here, so the test needs no AVX2.
TEST(ColourCompositeRows, OpacitiesPastFullTakeTheScalarRows) {
    const std::vector<SInt32> table = Gamma(1.0);
    const EnginePixel tint(kEngineChannelMax, 1, 2, 3);
    EXPECT_FALSE(colourcomposite::VectorRowsFit({table.data(), 257, 256, tint}));
    EXPECT_FALSE(colourcomposite::VectorRowsFit({table.data(), 256, 300, tint}));
    EXPECT_FALSE(colourcomposite::VectorRowsFit({table.data(), -1, 256, tint}));
    std::vector<SInt32> high = table;
    high[5] = kEngineChannelMax + 1;
    EXPECT_FALSE(colourcomposite::VectorRowsFit({high.data(), 256, 256, tint}));
}

} // namespace
