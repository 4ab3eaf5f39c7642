/*
 * Tests AspectResample, which chooses a mode and a tap count from two image sizes, builds column
 * weights out of 256, and then resamples rows on the calling thread or in bands on the host's
 * queue. The first tests read only the mode and the tables; later ones call Resample and compare
 * pixels with values worked out from those weights. TestHost carries the quality setting and the
 * queue, and the processor count pinned before it is built decides whether there is a queue. The
 * last tests compare banded with serial results, refuse allocations, and make one band throw.
 */
#include "image/RatioResample.h"

#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

EnginePixel Grey(int v, int alpha = kFull) {
    return EnginePixel(alpha, v, v, v);
}

// A top-down image over its own memory. With a spare pixel at the end of
// every row, a resampler that reads past a row picks up the marker colour
// there; without one, the last row ends the allocation, where the
// sanitizer build sees any read past it.
struct PaddedImage {
    // The memory must be declared before the world: members are initialised in declaration order,
    // and the world is given memory.data().
    std::vector<EnginePixel> memory;
    PixWorld world;

    // The row stride handed to the world is in bytes and includes the spare pixels, so column
    // width of each row is the marker and not the next row's first pixel.
    PaddedImage(SInt32 width, SInt32 height, EnginePixel fill, EnginePixel marker, SInt32 spare = 1)
        : memory(size_t(width + spare) * height, fill),
          world(width, height, SInt32((width + spare) * sizeof(EnginePixel)), memory.data()) {
        // Without spare pixels nothing may be marked: column width would then be the first pixel
        // of the next row, and for the last row it would lie past the end of the memory.
        for (SInt32 r = 0; spare > 0 && r < height; ++r)
            memory[size_t(r) * (width + spare) + width] = marker;
    }
};

// Writes from column 0 on; the list must not be longer than the row is wide.
void SetRow(const PixWorld& w, SInt32 row, const std::vector<EnginePixel>& pixels) {
    for (size_t i = 0; i < pixels.size(); ++i)
        *w.PixelPtr(row, SInt32(i)) = pixels[i];
}

// The cases hold that the height must stay the same or halve exactly, and that a width reduced by
// a factor of 3 is refused. Halving both needs an exact half of the width too: 20 to 10 qualifies,
// while 21 to 10 halves only the height. At the same height the taps grow with the reduction: 2
// when enlarging, 3 for 15 to 10, 4 for 20 to 10.
TEST(AspectResample, ModeAndTapsFollowTheSizes) {
    struct Case {
        SInt32 sw, sh, dw, dh;
        AspectResample::Mode mode;
        SInt32 taps;
    } cases[] = {
        {10, 10, 20, 10, AspectResample::kSameHeight, 2},
        {29, 10, 10, 10, AspectResample::kSameHeight, 4},
        {15, 10, 10, 10, AspectResample::kSameHeight, 3},
        {20, 10, 10, 10, AspectResample::kSameHeight, 4},
        {30, 10, 10, 10, AspectResample::kNotUsable, 4}, // a factor of 3
        {20, 20, 10, 10, AspectResample::kHalveBoth, 4},
        {21, 20, 10, 10, AspectResample::kHalveHeight, 4},
        {10, 10, 12, 5, AspectResample::kHalveHeight, 2},
        {30, 20, 10, 10, AspectResample::kNotUsable, 4},
        {10, 30, 10, 10, AspectResample::kNotUsable, 2}, // a third of the height
        {10, 5, 10, 10, AspectResample::kNotUsable, 2},  // twice the height
        {1, 1, 1, 1, AspectResample::kSameHeight, 2},
    };
    for (const Case& c : cases) {
        PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
        AspectResample r(nullptr, src, dst, false);
        EXPECT_EQ(c.mode, r.GetMode()) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
        EXPECT_EQ(c.taps, r.GetTaps()) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
        EXPECT_EQ(c.mode != AspectResample::kNotUsable, r.Usable());
    }
    // A default-constructed world must make the resampler unusable both as source and as
    // destination.
    PixWorld none, dst(4, 4);
    EXPECT_FALSE(AspectResample(nullptr, none, dst, false).Usable());
    EXPECT_FALSE(AspectResample(nullptr, dst, none, false).Usable());
}

TEST(AspectResample, ColumnTablesAreBoxWeightsOutOf256) {
    // Each weight is the covered part of a source column over the span's length, times 256 and cut
    // down; the last tap takes what is left, so the four sum to 256. For 7 to 4, column 1 has
    // length 1.75: 0.25 / 1.75 gives 36, 1 / 1.75 gives 146, and 74 remain for the half column at
    // the end.
    struct Case {
        SInt32 sw, dw, column, first;
        std::array<SInt32, 4> w;
    } cases[] = {
        {3, 4, 0, 0, {256, 0, 0, 0}},  // inside one source column
        {3, 4, 1, 0, {85, 171, 0, 0}}, // 0.25 of 0.75, then the rest
        {3, 4, 2, 1, {170, 86, 0, 0}},
        {7, 4, 1, 1, {36, 146, 74, 0}},  // 1.75 .. 3.5
        {11, 4, 1, 2, {23, 93, 93, 47}}, // 2.75 .. 5.5: the third capped at the second
        {3, 2, 1, 1, {85, 171, 0, 0}},
        // From 256 on, p - 0.00001 rounds back to p: an inner column whose
        // span ends on a whole column gets a third tap of weight 1.
        {300, 200, 171, 256, {85, 170, 1, 0}},
    };
    for (const Case& c : cases) {
        PixWorld src(c.sw, 1), dst(c.dw, 1);
        AspectResample r(nullptr, src, dst, false);
        ASSERT_TRUE(r.Usable());
        EXPECT_EQ(c.first, r.FirstColumn(c.column)) << c.sw << " to " << c.dw;
        for (SInt32 t = 0; t < 4; ++t)
            EXPECT_EQ(c.w[t], r.Weight(t, c.column)) << c.sw << " to " << c.dw << " tap " << t;
    }
}

TEST(AspectResample, SameHeightInterpolatesAndCopiesTheEnds) {
    TestHost host;
    const int s0 = 0, s1 = 90 * kFull / 255, s2 = kFull;
    PixWorld src(3, 2), dst(4, 2);
    for (SInt32 row = 0; row < 2; ++row)
        SetRow(src, row, {Grey(s0), Grey(s1), Grey(s2)});
    AspectResample r(&host, src, dst, false);
    r.Resample();
    // Output columns 0 and 3 lie wholly inside the first and the last source column and so are
    // copies. With kFull 255 the inner two are (171 * 90) >> 8 = 60 and (170 * 90 + 86 * 255) >> 8
    // = 145.
    const int expected[4] = {s0, (85 * s0 + 171 * s1) >> 8, (170 * s1 + 86 * s2) >> 8, s2};
    for (SInt32 row = 0; row < 2; ++row)
        for (SInt32 i = 0; i < 4; ++i)
            EXPECT_EQ(Channels(Grey(expected[i])), Channels(dst.Pixel(row, i))) << i;
}

TEST(AspectResample, DoublingTheWidthCopiesEverySourcePixel) {
    TestHost host;
    PixWorld src(3, 1), dst(6, 1);
    // The second pixel is clear but has colours, which must come through unchanged: colour is not
    // multiplied by alpha.
    const std::vector<EnginePixel> px = {EnginePixel(kFull, 1, 2, 3), EnginePixel(0, 40, 50, 60),
                                         EnginePixel(kFull / 2, 7, 8, 9)};
    SetRow(src, 0, px);
    AspectResample(&host, src, dst, false).Resample();
    for (SInt32 i = 0; i < 6; ++i)
        EXPECT_EQ(Channels(px[i / 2]), Channels(dst.Pixel(0, i))) << i;
}

TEST(AspectResample, ThreeTapsWeighEveryCoveredColumn) {
    TestHost host;
    PixWorld src(7, 1), dst(4, 1);
    std::vector<EnginePixel> px;
    for (int i = 0; i < 7; ++i)
        px.push_back(EnginePixel(kFull, 10 * i, kFull - 20 * i, 3));
    SetRow(src, 0, px);
    AspectResample(&host, src, dst, false).Resample();
    // Output column 1 spans 1.75 to 3.5 and so draws on source columns 1, 2 and 3. Red is (360 +
    // 2920 + 2220) >> 8 = 21.
    const EnginePixel& out = dst.Pixel(0, 1);
    EXPECT_EQ((36 * 10 + 146 * 20 + 74 * 30) >> 8, out.red);
    EXPECT_EQ((36 * (kFull - 20) + 146 * (kFull - 40) + 74 * (kFull - 60)) >> 8, out.green);
    // A channel that is constant across the row must come back exactly, which works only because
    // the weights sum to 256.
    EXPECT_EQ(3 * 256 >> 8, out.blue);
    EXPECT_EQ(kFull, out.alpha);
}

// An exact halving of the width has a zero weight on the third and fourth
// tap; at the last column those would lie past the row.
TEST(AspectResample, HalvingTheWidthReadsNothingPastTheRow) {
    TestHost host;
    // Width 600 brings in column positions above 256, where the small offset used in finding a
    // span's end is lost in single precision.
    for (SInt32 sw : {8, 600}) {
        PaddedImage src(sw, 2, Grey(0), EnginePixel::White, 0);
        // Row 1 alternates a clear 50 with an opaque 100. The result is a grey of 75 at half
        // alpha, so colours are averaged without regard to alpha. Row 0 stays 0 and would show
        // anything taken from row 1.
        for (SInt32 x = 0; x < sw; ++x)
            *src.world.PixelPtr(1, x) = Grey((x % 2) ? 100 : 50, (x % 2) ? kFull : 0);
        PixWorld dst(sw / 2, 2);
        AspectResample r(&host, src.world, dst, false);
        // The tap count is 4 even though two taps weigh nothing, which is why reads past the last
        // column have to be ruled out here.
        ASSERT_EQ(4, r.GetTaps());
        r.Resample();
        for (SInt32 i = 0; i < sw / 2; ++i) {
            EXPECT_EQ(Channels(Grey(0)), Channels(dst.Pixel(0, i))) << sw << " column " << i;
            EXPECT_EQ(Channels(Grey(75, kFull / 2)), Channels(dst.Pixel(1, i)))
                << sw << " column " << i;
        }
    }
}

// 300 to 200: the last column's span ends on column 300 in single precision;
// its taps stay on the row's last two columns.
TEST(AspectResample, LastColumnKeepsItsTapsInsideTheRow) {
    TestHost host;
    PaddedImage src(300, 1, Grey(0), EnginePixel::White);
    *src.world.PixelPtr(0, 298) = Grey(kFull);
    PixWorld dst(200, 1);
    AspectResample r(&host, src.world, dst, false);
    // The last column spans 298.5 to 300: half of column 298 gives 85 and column 299 takes the
    // remaining 171. A third tap would land on column 300, the white marker.
    EXPECT_EQ(298, r.FirstColumn(199));
    EXPECT_EQ(85, r.Weight(0, 199));
    EXPECT_EQ(171, r.Weight(1, 199));
    EXPECT_EQ(0, r.Weight(2, 199));
    r.Resample();
    // Only column 298 is lit, so the result is its weight alone: with kFull 255, (85 * 255) >> 8 =
    // 84.
    EXPECT_EQ(Channels(Grey((85 * kFull) >> 8)), Channels(dst.Pixel(0, 199)));
}

TEST(AspectResample, HalvingBothAveragesEachBlock) {
    TestHost host;
    PixWorld src(4, 2), dst(2, 1);
    SetRow(src, 0, {EnginePixel(kFull, 1, 2, 3), EnginePixel(0, 5, 6, 7), Grey(kFull), Grey(0)});
    SetRow(
        src, 1,
        {EnginePixel(kFull, 9, 10, 11), EnginePixel(kFull, 14, 15, 16), Grey(kFull), Grey(kFull)});
    AspectResample r(&host, src, dst, false);
    ASSERT_EQ(AspectResample::kHalveBoth, r.GetMode());
    r.Resample();
    // All four values are summed before one shift. Red is 1 + 5 + 9 + 14 = 29, giving 7, and three
    // of the four alphas are full.
    EXPECT_EQ((Argb{(3 * kFull) >> 2, 29 >> 2, 33 >> 2, 37 >> 2}), Channels(dst.Pixel(0, 0)));
    EXPECT_EQ(Channels(Grey((3 * kFull) >> 2)), Channels(dst.Pixel(0, 1)));
}

TEST(AspectResample, HalvingTheHeightSumsRowPairs) {
    TestHost host;
    PixWorld src(3, 4), dst(4, 2);
    // These fill source rows 2 and 3, the pair behind output row 1. Rows 0 and 1 are left as
    // constructed, so output row 0 is not checked.
    const int a[3] = {0, 80, 200}, b[3] = {10, 100, 255};
    for (SInt32 x = 0; x < 3; ++x) {
        *src.PixelPtr(2, x) = Grey(a[x]);
        *src.PixelPtr(3, x) = Grey(b[x]);
    }
    AspectResample r(&host, src, dst, true);
    ASSERT_EQ(AspectResample::kHalveHeight, r.GetMode());
    r.Resample();
    // Each row pair is summed first and then weighted; the single shift by 9 removes the 8 bits of
    // weight and halves the pair. Column 1 is (85 * 10 + 171 * 180) >> 9 = 61. Shifting in two
    // steps around the weighting could lose a unit.
    const int expected[4] = {(a[0] + b[0]) >> 1, (85 * (a[0] + b[0]) + 171 * (a[1] + b[1])) >> 9,
                             (170 * (a[1] + b[1]) + 86 * (a[2] + b[2])) >> 9,
                             (256 * (a[2] + b[2])) >> 9};
    for (SInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(Channels(Grey(expected[i])), Channels(dst.Pixel(1, i))) << i;
}

TEST(AspectResample, OpaqueWritesFullAlpha) {
    TestHost host;
    PixWorld src(4, 2), dst(3, 2);
    // The source alphas are all below full, so a full alpha in the output can only come from the
    // opaque flag.
    for (SInt32 r = 0; r < 2; ++r)
        SetRow(src, r, {Grey(9, 0), Grey(9, 3), Grey(9, 0), Grey(9, 100)});
    AspectResample(&host, src, dst, true).Resample();
    for (SInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(Channels(Grey(9)), Channels(dst.Pixel(1, i)));
}

TEST(AspectResample, LowQualityTakesNearestSourcePixels) {
    TestHost host;
    // Quality 1 makes the resampler pick single source pixels instead of weighing several.
    host.fQuality = 1;
    // One case for each usable mode: same height, both halved, and height halved with a wider row.
    struct Case {
        SInt32 sw, sh, dw, dh;
    } cases[] = {{7, 3, 4, 3}, {8, 6, 4, 3}, {5, 6, 7, 3}};
    for (const Case& c : cases) {
        PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
        // Every pixel stores its own column in red and its row in green, so an output pixel tells
        // which source pixel it was taken from.
        for (SInt32 y = 0; y < c.sh; ++y)
            for (SInt32 x = 0; x < c.sw; ++x)
                *src.PixelPtr(y, x) = EnginePixel(kFull, x, y, 7);
        AspectResample r(&host, src, dst, false);
        ASSERT_TRUE(r.Usable());
        r.Resample();
        // 1 at the same height and 2 when the height is halved, where the upper row of each pair
        // is the one taken.
        const SInt32 rowStep = c.sh / c.dh;
        for (SInt32 y = 0; y < c.dh; ++y)
            for (SInt32 i = 0; i < c.dw; ++i) {
                // Halving both takes the left column of each block; the other modes take the
                // column of the first tap, for 7 to 4 at output column 1 that is source column 1.
                const SInt32 column =
                    r.GetMode() == AspectResample::kHalveBoth ? 2 * i : r.FirstColumn(i);
                EXPECT_EQ((Argb{kFull, column, rowStep * y, 7}), Channels(dst.Pixel(y, i)));
            }
    }
}

TEST(AspectResample, OnePixelImages) {
    TestHost host;
    PixWorld one(1, 1), two(2, 1), square(2, 2);
    *one.PixelPtr(0, 0) = EnginePixel(kFull / 3, 4, 5, 6);
    AspectResample(&host, one, two, false).Resample();
    EXPECT_EQ(Channels(one.Pixel(0, 0)), Channels(two.Pixel(0, 0)));
    EXPECT_EQ(Channels(one.Pixel(0, 0)), Channels(two.Pixel(0, 1)));
    for (SInt32 y = 0; y < 2; ++y)
        SetRow(square, y, {Grey(4 * y), Grey(4 * y + 8)});
    // The single pixel now serves as the destination and is overwritten, so this has to follow the
    // checks that read it as the source.
    AspectResample(&host, square, one, false).Resample();
    EXPECT_EQ(Channels(Grey((0 + 8 + 4 + 12) >> 2)), Channels(one.Pixel(0, 0)));
}

TEST(AspectResample, MaximumWidthStaysInsideItsRows) {
    TestHost host;
    const SInt32 widest = XGWorld::MaxWidth();
    // One pixel narrower, just above half and exactly half: the reductions run from almost none to
    // a factor of 2.
    const SInt32 targets[] = {widest - 1, widest / 2 + 1, widest / 2};
    PaddedImage src(widest, 2, Grey(77), EnginePixel::White);
    for (SInt32 dw : targets) {
        PixWorld dst(dw, 2);
        AspectResample r(&host, src.world, dst, false);
        ASSERT_TRUE(r.Usable()) << dw;
        r.Resample();
        // A uniform grey must return as exactly 77, since the weights sum to 256. A tap that
        // reached the white marker beyond the row would change it.
        for (SInt32 i = 0; i < dw; ++i)
            ASSERT_EQ(Channels(Grey(77)), Channels(dst.Pixel(1, i))) << dw << " column " << i;
    }
}

// Short images go in whole bands; tall ones in runs of rows that the band
// jobs take in turn.
TEST(AspectResample, BandsEqualSerialRows) {
    struct Case {
        SInt32 sw, sh;
        std::vector<std::array<SInt32, 2>> sizes;
    };
    // The first image is resampled narrower and wider at its own height, then to half the height
    // at two widths; the second has many rows at the same height. No width here is an exact half:
    // 203 to 101 misses it by one pixel.
    const Case cases[] = {{203, 122, {{150, 122}, {300, 122}, {101, 61}, {90, 61}}},
                          {61, 301, {{45, 301}, {130, 301}}}};
    for (const Case& c : cases) {
        PixWorld src(c.sw, c.sh);
        UInt32 seed = 12345;
        for (SInt32 y = 0; y < c.sh; ++y)
            for (SInt32 x = 0; x < c.sw; ++x) {
                // A fixed seed and unsigned arithmetic, which wraps by definition, give the same
                // image on every run.
                seed = seed * 1103515245u + 12345u;
                *src.PixelPtr(y, x) = EnginePixel((seed >> 8) % (kFull + 1), (seed >> 12) % 256,
                                                  (seed >> 16) % (kFull + 1), (seed >> 20) % 256);
            }
        for (const auto& size : c.sizes) {
            std::vector<std::vector<EnginePixel>> results;
            for (int cpus : {1, 3, 8}) {
                // The count is pinned before the host is constructed, so that the host is set up
                // under it. The check below expects a queue only for more than one processor.
                ScopedProcessorCount pin(cpus);
                TestHost host;
                EXPECT_EQ(cpus > 1, host.GetBankQueue() != nullptr);
                PixWorld dst(size[0], size[1]);
                AspectResample r(&host, src, dst, false);
                ASSERT_TRUE(r.Usable());
                r.Resample();
                // Pixels are gathered row by row, so any padding between the rows of the world
                // stays out of the comparison.
                std::vector<EnginePixel> pixels;
                for (SInt32 y = 0; y < size[1]; ++y)
                    pixels.insert(pixels.end(), dst.LineStart(y), dst.LineStart(y) + size[0]);
                results.push_back(pixels);
            }
            // The first result comes from the one-processor run, which has no queue, and is the
            // reference for the others.
            for (size_t k = 1; k < results.size(); ++k)
                EXPECT_EQ(0, std::memcmp(results[0].data(), results[k].data(),
                                         results[0].size() * sizeof(EnginePixel)))
                    << size[0] << "x" << size[1];
        }
    }
}

// Without room for the band jobs the rows are resampled on the calling
// thread, to the same result.
TEST(AspectResample, RefusedJobsFallBackToTheCallingThread) {
    ScopedProcessorCount pin(4);
    TestHost host;
    // Without a queue both runs would be serial and the comparison would prove nothing, so the
    // test stops here.
    ASSERT_NE(nullptr, host.GetBankQueue());
    PixWorld src(37, 20), queued(25, 10), serial(25, 10);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 37; ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, 5 * x % 256, 11 * y % 256, (x * y) % 256);
    AspectResample(&host, src, queued, false).Resample();
    {
        // The refusal lasts until the end of this block and covers only the second run. The images
        // and the host are created earlier, outside its reach.
        ScopedNothrowNewRefusal refuse;
        AspectResample(&host, src, serial, false).Resample();
    }
    for (SInt32 y = 0; y < 10; ++y)
        ASSERT_EQ(0,
                  std::memcmp(queued.LineStart(y), serial.LineStart(y), 25 * sizeof(EnginePixel)));
}

// Fails the band that holds a chosen row, after the rows before it.
class FailingResampleProcess : public AspectResampleProcess {
public:
    using AspectResampleProcess::AspectResampleProcess;
    // Rows count from 0, so -1 lies in no band and nothing fails until a test sets a row.
    SInt32 fBadRow = -1;

protected:
    // Both ends of the range are inclusive. The band that holds fBadRow writes the rows before it
    // and then throws, leaving that row and the rest of the band untouched; other bands run in
    // full.
    void ResampleRows(SInt32 first, SInt32 last) const override {
        if (first <= fBadRow && fBadRow <= last) {
            AspectResampleProcess::ResampleRows(first, fBadRow - 1);
            throw std::runtime_error("bad row");
        }
        AspectResampleProcess::ResampleRows(first, last);
    }
};

TEST(AspectResample, ABandsErrorReachesTheCallerSerialAndBanded) {
    PixWorld src(60, 64), reference(30, 64);
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 60; ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, 3 * x % 256, 7 * y % 256, (x + y) % 256);
    AspectResample(nullptr, src, reference, false).Resample();
    // The marker's alpha is 1, while every resampled pixel here is opaque, so an untouched pixel
    // cannot be mistaken for a written one.
    const EnginePixel marker(1, 2, 3, 4);
    for (int cpus : {1, 4}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        ScopedProcessorCount pin(cpus);
        TestHost host;
        const bool queued = host.GetBankQueue() != nullptr;
        PixWorld dst(30, 64);
        for (SInt32 y = 0; y < 64; ++y)
            std::fill(dst.LineStart(y), dst.LineStart(y) + 30, marker);
        AspectResample resampler(&host, src, dst, false);
        ASSERT_EQ(AspectResample::kSameHeight, resampler.GetMode());
        FailingResampleProcess process(&host, resampler, 64, 0);
        process.fBadRow = 20;
        // The exception has to come out of Run on the calling thread, also when a band job on the
        // queue threw it.
        EXPECT_THROW(process.Run(), std::runtime_error);
        // Serially one band stops at row 20; banded, eight bands of 8 rows
        // run but 16 .. 23 stops there too.
        for (SInt32 y = 0; y < 64; ++y) {
            // With a queue only rows 20 to 23 stay unwritten, the rest of the failing band; the
            // bands after it still finish. Serially everything from row 20 on is missing.
            const bool done = y < 20 || (queued && y >= 24);
            // A null row means that the output must still hold the marker there.
            const EnginePixel* expected = done ? reference.LineStart(y) : nullptr;
            for (SInt32 x = 0; x < 30; ++x) {
                const EnginePixel& p = dst.LineStart(y)[x];
                EXPECT_EQ(0, std::memcmp(expected ? &expected[x] : &marker, &p, sizeof p))
                    << y << " " << x;
            }
        }
    }
}

} // namespace
