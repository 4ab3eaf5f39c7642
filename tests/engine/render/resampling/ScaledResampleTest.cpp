/*
 * Exercises a resampler that draws a source rectangle into a destination rectangle by averaging a
 * box of source pixels for each destination pixel. Small cases are checked against source pixels
 * or an exact area mean, with tolerances for rounding. Larger random cases draw the same
 * rectangles twice or more, with the vector or reference path switched or with another processor
 * count, and must agree byte for byte. Destinations are mostly filled with kMarker first, so that
 * a comparison also shows which pixels were left alone.
 */
#include "render/resampling/ScaledResample.h"

#include "AreaMeans.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using areatest::AreaMean;
using areatest::Near;
using pixtest::Argb;
using pixtest::At;
using pixtest::Channels;
using pixtest::kFull;

using areatest::kEdgeTolA;
using areatest::kEdgeTolC;
// Boxes that end on the source's last column or row are summed by the edge
// accumulators, whose 16-bit colour sums keep eight bits.
constexpr double kCopyTol = ZKT_IS_16BIT ? 128.0 : 0.0;
const EnginePixel kMarker(1, 2, 3, 4);

// Random colours with full alpha: the weighting by alpha then treats the pixels of a box alike,
// and colours can be compared without the coarseness that a low alpha brings.
void Opaque(const PixWorld& w, unsigned seed) {
    areatest::RandomImage(w, seed);
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x].alpha = EngineChannel(kFull);
}

// Both images must have the same size, since the loop bounds come from the first alone. Rows are
// compared one by one over their visible width, so bytes between rows do not count.
bool SameImages(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

TEST(ScaledResample, PixelAlignedEqualRectanglesCopyOpaquePixels) {
    TestHost host;
    PixWorld src(7, 5), dst(7, 5);
    Opaque(src, 1);
    // A clear pixel keeps no colour through an average weighted by alpha. Its colours are
    // therefore zero from the start, or the comparison below would fail on them.
    src.LineStart(2)[3] = EnginePixel(0, 0, 0, 0);
    // The rectangles are given as left, top, right and bottom, the destination before the source.
    ScaledResample r(&host, src, dst, 0, 0, 7, 5, 0, 0, 7, 5, false, false);
    ASSERT_TRUE(r.Valid() && r.HasWork());
    EXPECT_TRUE(r.Resample());
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            EXPECT_TRUE(areatest::Near(src.LineStart(y)[x], dst.LineStart(y)[x], kCopyTol))
                << x << "," << y;
}

// Boxes are one source pixel wide when enlarging; at the right and bottom
// they stay inside the source instead of reaching past it.
TEST(ScaledResample, EnlargingBlendsNeighboursByOverlapAndKeepsTheEdgesOpaque) {
    TestHost host;
    PixWorld src(2, 2), dst(8, 8);
    Opaque(src, 3);
    ScaledResample r(&host, src, dst, 0, 0, 8, 8, 0, 0, 2, 2, false, false);
    ASSERT_TRUE(r.Resample());
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            // Two source pixels over eight destination pixels move the box by 64/256 for each
            // pixel. At x = 2 it spans 0.5 to 1.5 and blends both columns equally. From x = 4 on
            // the cap holds it at 1 to 2, where an uncapped x = 7 would reach 2.75 and mix in
            // transparency.
            const double sx = std::min(x * 64, 256) / 256.0, sy = std::min(y * 64, 256) / 256.0;
            const EnginePixel p = dst.LineStart(y)[x];
            EXPECT_EQ(kFull, p.alpha) << x << "," << y;
            EXPECT_TRUE(Near(p, AreaMean(src, sx, sx + 1, sy, sy + 1), kEdgeTolA, kEdgeTolC))
                << x << "," << y;
        }
    // The last box is held on exactly one source pixel, so the result is a copy and not a blend.
    EXPECT_TRUE(areatest::Near(src.LineStart(1)[1], dst.LineStart(7)[7], kCopyTol));
}

TEST(ScaledResample, PartlyCoveredEdgeColumnsGetTheirShareOfAlpha) {
    // The coverage is the fraction of the last column that the rectangle reaches, in 256ths and
    // truncated: 20.5 gives 128, and 20.3 gives 76 from 76.8.
    struct Case {
        float right;
        SInt32 rightCoverage;
    } cases[] = {{20.5f, 128}, {20.3f, 76}};
    for (const Case& c : cases) {
        TestHost host;
        PixWorld src(10, 4), inside(30, 4), whole(30, 4);
        Opaque(src, 7);
        pixtest::FillWorld(inside, kMarker);
        pixtest::FillWorld(whole, kMarker);
        ScaledResample a(&host, src, inside, 10.5f, 0, c.right, 4, 0, 0, 10, 4, false, false);
        ScaledResample b(&host, src, whole, 10.5f, 0, c.right, 4, 0, 0, 10, 4, false, false);
        // This draws just the columns that are covered whole, 11 to 19. Resample draws the partly
        // covered columns 10 and 20 as well, and must leave the inside ones with the same values.
        ASSERT_TRUE(a.ResampleInside());
        ASSERT_TRUE(b.Resample());
        for (SInt32 y = 0; y < 4; ++y) {
            EXPECT_EQ(Channels(kMarker), At(inside, y, 10));
            EXPECT_EQ(Channels(kMarker), At(inside, y, 20));
            for (SInt32 x = 11; x <= 19; ++x) {
                EXPECT_EQ(kFull, inside.LineStart(y)[x].alpha);
                EXPECT_EQ(At(inside, y, x), At(whole, y, x));
            }
            // The left edge at 10.5 covers half of column 10. Were full alpha 255, the shift would
            // give 127 here and, for a coverage of 76, 75 in column 20.
            EXPECT_EQ((kFull * 128) >> 8, whole.LineStart(y)[10].alpha);
            EXPECT_EQ((kFull * c.rightCoverage) >> 8, whole.LineStart(y)[20].alpha);
            // Columns 9 and 21 lie just outside the rectangle and show that edge drawing does not
            // spill over.
            EXPECT_EQ(Channels(kMarker), At(whole, y, 9));
            EXPECT_EQ(Channels(kMarker), At(whole, y, 21));
        }
    }
}

TEST(ScaledResample, PartlyCoveredEdgeRowsRepeatTheNeighbouringBoxes) {
    TestHost host;
    PixWorld src(4, 8), dst(4, 10);
    Opaque(src, 12);
    pixtest::FillWorld(dst, kMarker);
    // The top at 0.75 leaves a quarter of row 0 covered, or 64/256, and the bottom at 8.5 half of
    // row 8, or 128/256. Rows 1 to 7 are whole and row 9 is not touched.
    ScaledResample r(&host, src, dst, 0, 0.75f, 4, 8.5f, 0, 0, 4, 8, false, false);
    ASSERT_TRUE(r.Resample());
    for (SInt32 x = 0; x < 4; ++x) {
        EXPECT_EQ((kFull * 64) >> 8, dst.LineStart(0)[x].alpha);
        EXPECT_EQ((kFull * 128) >> 8, dst.LineStart(8)[x].alpha);
        EXPECT_EQ(Channels(kMarker), At(dst, 9, x));
        // The bottom row repeats the last inside row's colours.
        Argb last = At(dst, 7, x), edge = At(dst, 8, x);
        // Element 0 is alpha, which differs between the two rows by their coverage. Clearing it in
        // both leaves the colours to compare.
        last[0] = edge[0] = 0;
        EXPECT_EQ(last, edge);
    }
}

TEST(ScaledResample, ANegativeLeftCutsTheSourceAndKeepsTheScale) {
    TestHost host;
    PixWorld src(20, 2), dst(10, 2);
    Opaque(src, 5);
    // Twenty source columns go to twenty destination columns, the first ten of them left of the
    // image. Destination column 0 must show source column 10. Squeezing the whole source into the
    // visible part would change the scale.
    ScaledResample r(&host, src, dst, -10, 0, 10, 2, 0, 0, 20, 2, false, false);
    ASSERT_TRUE(r.Resample());
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 10; ++x)
            EXPECT_TRUE(areatest::Near(src.LineStart(y)[x + 10], dst.LineStart(y)[x], kCopyTol))
                << x;
}

// 300 x 300 source pixels per destination pixel: beyond 2^32 of weight.
TEST(ScaledResample, LargeBoxesAverageWithoutWrapping) {
    TestHost host;
    // In 256ths along both axes a box weighs 76800 x 76800, about 5.9 thousand million, while an
    // unsigned 32-bit sum ends near 4.3 thousand million. That is before any channel value is
    // multiplied in.
    PixWorld src(600, 600), dst(2, 2);
    areatest::RandomImage(src, 17);
    ScaledResample r(&host, src, dst, 0, 0, 2, 2, 0, 0, 600, 600, false, false);
    ASSERT_TRUE(r.Resample());
    EXPECT_TRUE(Near(dst.LineStart(0)[0], AreaMean(src, 0, 300, 0, 300), areatest::kInsideTolA,
                     areatest::kInsideTolC))
        << At(dst, 0, 0)[0] << " " << AreaMean(src, 0, 300, 0, 300).alpha;
}

TEST(ScaledResample, RowJobsGiveTheSameBytesAsOneProcessor) {
    PixWorld src(300, 200);
    areatest::RandomImage(src, 23);
    // The rectangle drawn below has fractional edges on all four sides and leaves a margin around
    // it. The comparison therefore covers inside pixels, partly covered edges and untouched
    // markers.
    PixWorld serial(123, 140), banded(123, 140);
    pixtest::FillWorld(serial, kMarker);
    pixtest::FillWorld(banded, kMarker);
    {
        ScopedProcessorCount one(1);
        TestHost host;
        // A missing queue shows that this run is the serial one. The run on four processors
        // asserts the opposite, or both could take the same route unnoticed.
        ASSERT_EQ(nullptr, host.GetBankQueue());
        ScaledResample r(&host, src, serial, 3.5f, 2.25f, 110.7f, 135.9f, 5, 3, 290, 190, false,
                         false);
        ASSERT_TRUE(r.Resample());
        // Only the row loop asks about an abort, before rows 0, 64 and 128.
        EXPECT_EQ(3u, host.fProgressCalls.size());
    }
    {
        ScopedProcessorCount four(4);
        TestHost host;
        ASSERT_NE(nullptr, host.GetBankQueue());
        ScaledResample r(&host, src, banded, 3.5f, 2.25f, 110.7f, 135.9f, 5, 3, 290, 190, false,
                         false);
        ASSERT_TRUE(r.Resample());
    }
    EXPECT_TRUE(SameImages(serial, banded));
}

TEST(ScaledResample, StopsWhenTheHostAsks) {
    ScopedProcessorCount one(1);
    TestHost host;
    // The first question about progress is answered with an abort. It comes before row 0, so
    // Resample must report false with the destination untouched.
    host.fProgressAnswers = {true};
    PixWorld src(8, 8), dst(8, 8);
    Opaque(src, 2);
    pixtest::FillWorld(dst, kMarker);
    ScaledResample r(&host, src, dst, 0, 0, 8, 8, 0, 0, 8, 8, false, false);
    EXPECT_FALSE(r.Resample());
    EXPECT_EQ(Channels(kMarker), At(dst, 0, 0));
}

TEST(ScaledResample, UnusableRectanglesDrawNothing) {
    // Comparisons with NaN are false, so a check that merely looks for a right edge smaller than
    // the left one would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float dl, dt, dr, db, sl, st, sr, sb;
    } cases[] = {
        {0, 0, 8, 8, 4, 0, 2, 8},       // negative source width
        {-20, 0, -1, 8, 0, 0, 8, 8},    // left of the destination
        {0, 9, 8, 20, 0, 0, 8, 8},      // below it
        {nan, 0, 8, 8, 0, 0, 8, 8},     // not a number
        {3.2f, 0, 3.8f, 8, 0, 0, 8, 8}, // narrower than one whole pixel
    };
    for (const Case& c : cases) {
        TestHost host;
        PixWorld src(8, 8), dst(8, 8);
        Opaque(src, 4);
        pixtest::FillWorld(dst, kMarker);
        ScaledResample r(&host, src, dst, c.dl, c.dt, c.dr, c.db, c.sl, c.st, c.sr, c.sb, false,
                         false);
        // An empty drawing is not an error: the resampler stays valid, reports no work, and
        // Resample returns true without writing. Callers must not take true to mean that pixels
        // changed.
        EXPECT_TRUE(r.Valid());
        EXPECT_FALSE(r.HasWork()) << c.dl << " " << c.sl;
        EXPECT_TRUE(r.Resample());
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 8; ++x)
                ASSERT_EQ(Channels(kMarker), At(dst, y, x));
    }
}

} // namespace

// The inside loop keeps the general box mixer's bytes: random images, some
// opaque, and random rectangles that shrink, enlarge and overhang.
TEST(ScaledResample, InsideLoopEqualsTheGeneralBoxMixer) {
    TestHost host;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 60; ++trial) {
        const SInt32 sw = 1 + SInt32(gen() % 90), sh = 1 + SInt32(gen() % 70);
        const SInt32 dw = 1 + SInt32(gen() % 60), dh = 1 + SInt32(gen() % 50);
        PixWorld src(sw, sh), fast(dw, dh), slow(dw, dh);
        if (trial % 3 == 0)
            Opaque(src, unsigned(trial));
        else
            areatest::RandomImage(src, unsigned(trial));
        // The left edge lies between -0.3 and 0.7 of the destination width and the rectangle is
        // 0.2 to 1.7 widths wide. Many trials are thus cut at a side, while the width stays
        // positive.
        const float dl = (unit(gen) - 0.3f) * float(dw), dt = (unit(gen) - 0.3f) * float(dh);
        const float dr = dl + (0.2f + 1.5f * unit(gen)) * float(dw);
        const float db = dt + (0.2f + 1.5f * unit(gen)) * float(dh);
        const float sl = unit(gen) * 0.5f * float(sw), st = unit(gen) * 0.5f * float(sh);
        // The source rectangle covers 0.05 to 0.55 of the source and can end up to a twentieth
        // past its right side, so boxes there need their limits handled.
        const float sr = sl + (0.05f + 0.5f * unit(gen)) * float(sw);
        const float sb = st + (0.05f + 0.5f * unit(gen)) * float(sh);
        fast.Fill(kMarker);
        slow.Fill(kMarker);
        ScaledResample a(&host, src, fast, dl, dt, dr, db, sl, st, sr, sb, false, false);
        ScaledResample b(&host, src, slow, dl, dt, dr, db, sl, st, sr, sb, false, false);
        b.SetReferencePath(true);
        // Both results are compared and not required to be true, since what matters is that the
        // two paths agree.
        ASSERT_EQ(a.Resample(), b.Resample());
        EXPECT_TRUE(SameImages(fast, slow)) << "trial " << trial;
    }
}

// The vector form of the inside loop keeps the scalar loop's bytes: random
// rows of opaque, clear and translucent pixels, shrunk by whole and
// fractional factors into widths that leave every tail of eight.
TEST(ScaledResample, VectorInsideLoopEqualsTheScalarLoop) {
    TestHost host;
    std::mt19937 gen(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 48; ++trial) {
        // Eight trials in a row go through all the remainders of the width modulo eight, and the
        // random multiple of eight adds up to five full groups before the tail.
        const SInt32 dw = 1 + trial % 8 + 8 * SInt32(gen() % 6), dh = 1 + SInt32(gen() % 6);
        // Every fourth trial shrinks by exactly 1, 2 or 3 on both axes and starts on a whole
        // pixel, so its boxes have no fractional edges. The others use separate factors from 1 to
        // 5.
        const float fx = trial % 4 == 0 ? float(1 + trial % 3) : 1.0f + 4.0f * unit(gen);
        const float fy = trial % 4 == 0 ? fx : 1.0f + 4.0f * unit(gen);
        // The start is at most 2, so three spare columns and rows keep the boxes off the last
        // column and row of the source. Boxes ending there go to the edge accumulators instead.
        const SInt32 sw = SInt32(std::ceil(float(dw) * fx)) + 3;
        const SInt32 sh = SInt32(std::ceil(float(dh) * fy)) + 3;
        PixWorld src(sw, sh), vector(dw, dh), scalar(dw, dh), reference(dw, dh);
        if (trial % 5 == 0)
            Opaque(src, unsigned(trial));
        else
            areatest::RandomImage(src, unsigned(trial));
        const float sl = trial % 4 == 0 ? 1.0f : 2.0f * unit(gen);
        const float st = trial % 4 == 0 ? 1.0f : 2.0f * unit(gen);
        const float sr = sl + float(dw) * fx, sb = st + float(dh) * fy;
        PixWorld* outs[3] = {&vector, &scalar, &reference};
        for (int i = 0; i < 3; ++i) {
            outs[i]->Fill(kMarker);
            ScaledResample r(&host, src, *outs[i], 0, 0, float(dw), float(dh), sl, st, sr, sb,
                             false, false);
            // Output 0 takes the vector loop, output 1 the scalar loop and output 2 the reference
            // path with vectors off. Comparing neighbours in that order tells which of the two
            // steps broke the bytes.
            r.SetVectorPath(i == 0);
            r.SetReferencePath(i == 2);
            ASSERT_TRUE(r.Resample());
        }
        EXPECT_TRUE(SameImages(vector, scalar)) << "trial " << trial;
        EXPECT_TRUE(SameImages(scalar, reference)) << "trial " << trial;
    }
}

// The exact halving, which reads its boxes along the rows: from whole and
// half-pixel starts, into widths that leave every tail of eight.
TEST(ScaledResample, HalvingEqualsTheScalarLoop) {
    TestHost host;
    for (int trial = 0; trial < 40; ++trial) {
        // Opaque frames large enough that the rounding of whole opaque
        // pixels shows in some quotients.
        const bool large = trial % 6 == 0;
        // The wide frame has 325 columns, forty groups of eight and a tail of five. Small widths
        // run from 1 to 40 and reach every remainder.
        const SInt32 dw = large ? 325 : 1 + trial % 8 + 8 * (trial % 5);
        const SInt32 dh = large ? 33 : 1 + trial % 4;
        // From a whole start a box takes two full columns. From 0.5 it takes half of one, a whole
        // one and half of the next, so the weights differ. Large frames come at multiples of six
        // and so start at 0.
        const float start = trial % 3 == 0 ? 0.0f : trial % 3 == 1 ? 1.0f : 0.5f;
        // Twice the size plus four leaves at least three unused columns and rows, even when the
        // rectangle starts at 1.
        PixWorld src(2 * dw + 4, 2 * dh + 4), vector(dw, dh), scalar(dw, dh);
        if (large)
            Opaque(src, unsigned(trial));
        else
            areatest::RandomImage(src, unsigned(trial));
        PixWorld* outs[2] = {&vector, &scalar};
        for (int i = 0; i < 2; ++i) {
            outs[i]->Fill(kMarker);
            ScaledResample r(&host, src, *outs[i], 0, 0, float(dw), float(dh), start, start,
                             start + 2.0f * float(dw), start + 2.0f * float(dh), false, false);
            r.SetVectorPath(i == 0);
            ASSERT_TRUE(r.Resample());
        }
        EXPECT_TRUE(SameImages(vector, scalar)) << "trial " << trial;
    }
}
