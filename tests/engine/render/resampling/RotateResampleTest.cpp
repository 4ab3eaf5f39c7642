/*
 * Runs a rotating image resampler over small images and compares the result with source pixels,
 * with a mean worked out in double, or with a second run along another path. Render builds a
 * resampler from a Rotation and runs it. SampleAt narrows the destination to one pixel, so that
 * the origin alone picks the source position in 24.8. kClear is the expected result where no
 * source lies beneath a sample, and kMarker fills destinations beforehand, so that pixels a run
 * leaves alone can be told from pixels it writes.
 */
#include "render/resampling/RotateResample.h"

#include "AreaMeans.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::At;
using pixtest::Channels;
using pixtest::kFull;

const EnginePixel kMarker(1, 2, 3, 4);
constexpr Argb kClear{0, 0, 0, 0};

// The defaults describe the identity map with nearest sampling, so a test sets just the values it
// studies. The aspect has to start at 1, because a zero aspect makes the resampler invalid.
struct Rotation {
    float angle = 0, originX = 0, originY = 0, aspect = 1, centreX = 0, centreY = 0;
    bool borders = false, bilinear = false;
};

// False covers both refused settings and a run that stopped. The short circuit keeps Resample from
// running on a resampler that is not valid.
bool Render(Host* host, const PixWorld& src, const PixWorld& dst, const Rotation& s) {
    RotateResample r(host, src, dst, s.angle, s.originX, s.originY, s.aspect, s.centreX, s.centreY,
                     s.borders, s.bilinear, kFieldRenderFrames);
    return r.Valid() && r.Resample();
}

TEST(RotateResample, NoRotationCopiesWhereTheImagesOverlap) {
    TestHost host;
    PixWorld src(5, 4), dst(7, 6);
    areatest::RandomImage(src, 1);
    ASSERT_TRUE(Render(&host, src, dst, Rotation()));
    // The destination overhangs the source by two columns and two rows, which must come out clear.
    // The bounds test also keeps LineStart from being asked for rows 4 and 5 of a source with four
    // rows.
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            EXPECT_EQ(x < 5 && y < 4 ? Channels(src.LineStart(y)[x]) : kClear, At(dst, y, x));
}

TEST(RotateResample, AQuarterTurnAboutTheMiddle) {
    for (bool bilinear : {false, true}) {
        TestHost host;
        PixWorld src(5, 5), dst(5, 5);
        areatest::RandomImage(src, 2);
        // Full alpha lets one exact comparison serve both modes. In the bilinear mode a pixel of
        // zero alpha would come out clear and lose its random colours.
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 5; ++x)
                src.LineStart(y)[x].alpha = EngineChannel(kFull);
        Rotation s;
        s.angle = 90;
        // Index 2 is the middle of five, so a quarter turn about it takes whole pixels to whole
        // pixels and no bilinear blend is left to round.
        s.centreX = s.centreY = 2;
        s.bilinear = bilinear;
        ASSERT_TRUE(Render(&host, src, dst, s));
        // Destination (column j, row i) shows source column i of row 4 - j.
        for (SInt32 i = 0; i < 5; ++i)
            for (SInt32 j = 0; j < 5; ++j)
                EXPECT_EQ(Channels(src.LineStart(4 - j)[i]), At(dst, i, j)) << j << "," << i;
    }
}

TEST(RotateResample, NearestSamplesTruncateTowardZero) {
    TestHost host;
    PixWorld src(3, 3), dst(1, 1);
    areatest::RandomImage(src, 3);
    Rotation s;
    // The float holds -100/256 exactly. Truncation takes -100 to column 0, where rounding down
    // would give column -1 and a clear pixel.
    s.originX = -100.0f / 256.0f; // source h -100 at column 0
    ASSERT_TRUE(Render(&host, src, dst, s));
    EXPECT_EQ(Channels(src.LineStart(0)[0]), At(dst, 0, 0));
    // A whole pixel to the left truncates to column -1, the first position that counts as outside.
    s.originX = -1.0f; // -256
    ASSERT_TRUE(Render(&host, src, dst, s));
    EXPECT_EQ(kClear, At(dst, 0, 0));
}

// Source pixel (column h, row v) at 24.8 through the destination's first
// pixel: no rotation, the origin moves the sample.
EnginePixel SampleAt(const PixWorld& src, SInt32 h, SInt32 v) {
    TestHost host;
    PixWorld dst(1, 1);
    Rotation s;
    // Division by 256 is exact in float for values this small, so the position arrives as the
    // intended 24.8 number.
    s.originX = h / 256.0f;
    s.originY = v / 256.0f;
    s.bilinear = true;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a pixel.
    EXPECT_TRUE(Render(&host, src, dst, s));
    return dst.LineStart(0)[0];
}

TEST(RotateResample, BilinearSamplesWeighColoursByAlpha) {
    PixWorld src(4, 3);
    areatest::RandomImage(src, 6);
    // Neighbours outside the source count as transparent black, so positions such as h = 850,
    // which lies past column 3, expect a fade at the edge.
    auto px = [&](SInt32 r, SInt32 c) {
        return (r >= 0 && r < 3 && c >= 0 && c < 4) ? src.LineStart(r)[c] : EnginePixel(0, 0, 0, 0);
    };
    // The cell's integer weights (out of 256, the corner product truncated)
    // against an alpha-weighted mean in double; a low alpha sum leaves the
    // colours coarse, by up to one part in the alpha level.
    for (SInt32 h : {0, 100, 300, 600, 700, 850, -128})
        for (SInt32 v : {0, 77, 300, 600, -64}) {
            // For h = 100 and v = 77, k is 7700 >> 8 = 30 and the weights are 109, 70, 47 and 30.
            // They add up to 256 whatever k is, because it enters twice with each sign.
            const SInt32 fx = h & 0xff, fy = v & 0xff, k = (fx * fy) >> 8;
            // Masking and shifting split negative positions consistently: h = -128 gives column -1
            // and fraction 128, halfway between the missing column and column 0.
            const SInt32 c = h >> 8, r = v >> 8;
            const EnginePixel p[4] = {px(r, c), px(r, c + 1), px(r + 1, c), px(r + 1, c + 1)};
            const double w[4] = {double(256 - fx - fy + k), double(fx - k), double(fy - k),
                                 double(k)};
            double s = 0, red = 0;
            for (int i = 0; i < 4; ++i) {
                s += w[i] * p[i].alpha;
                red += w[i] * p[i].alpha * p[i].red;
            }
            const EnginePixel out = SampleAt(src, h, v);
            // The sum counts alpha in 256ths, so up to 255 it is less than one alpha level and the
            // pixel must be clear. Leaving here also keeps the floor in the colour tolerance below
            // from being zero.
            if (s <= 255) {
                EXPECT_EQ(kClear, Channels(out)) << h << "," << v;
                continue;
            }
            EXPECT_NEAR(s / 256.0, out.alpha, 1.0) << h << "," << v;
            const double mean = red / s;
            // The tolerance grows as alpha falls: with a mean of 200 and an alpha level of 2 it
            // allows 100 on top of the fixed part.
            EXPECT_NEAR(mean, out.red, (ZKT_IS_16BIT ? 8 : 1) + mean / std::floor(s / 256.0))
                << h << "," << v;
        }
}

TEST(RotateResample, BilinearSamplesWithoutEnoughAlphaAreTransparent) {
    PixWorld src(2, 1);
    src.LineStart(0)[0] = EnginePixel(255, 90, 90, 90);
    src.LineStart(0)[1] = EnginePixel(0, 200, 200, 200);
    // Weights 1 and 255: the weighted alpha sum is exactly 255.
    EXPECT_EQ(kClear, Channels(SampleAt(src, 255, 0)));
    // With both alphas zero the weighted sum is zero too, so there is nothing to divide the
    // colours by.
    src.LineStart(0)[0].alpha = 0;
    EXPECT_EQ(kClear, Channels(SampleAt(src, 128, 0)));
}

TEST(RotateResample, BilinearCellsPastTheEdgesFadeToTransparent) {
    PixWorld src(4, 4);
    const EnginePixel colour{EngineChannel(kFull), 40, 80, 120};
    pixtest::FillWorld(src, colour);
    // Half a pixel past the last column and past the last row.
    for (const auto& hv : {std::pair<SInt32, SInt32>{3 * 256 + 128, 256},
                           std::pair<SInt32, SInt32>{256, 3 * 256 + 128}}) {
        const EnginePixel out = SampleAt(src, hv.first, hv.second);
        // Half the weight falls on transparent neighbours, which halves alpha. They add nothing to
        // the colour sums, so the colours must not darken.
        EXPECT_EQ(kFull / 2, out.alpha);
        EXPECT_NEAR(40, out.red, 1);
        EXPECT_NEAR(120, out.blue, 1);
    }
    // The cell starts at column 4, one past the last, so none of its four corners touches the
    // source.
    EXPECT_EQ(kClear, Channels(SampleAt(src, 4 * 256 + 10, 0)));
}

TEST(RotateResample, BordersLeaveTheDestinationAlone) {
    TestHost host;
    PixWorld src(4, 4), dst(4, 4);
    areatest::RandomImage(src, 9);
    pixtest::FillWorld(dst, kMarker);
    Rotation s;
    s.borders = true;
    RotateResample r(&host, src, dst, 10, 0, 0, 1, 2, 2, true, false, kFieldRenderFrames);
    ASSERT_TRUE(r.Valid());
    EXPECT_TRUE(r.Resample());
    // The entry point for single rows must honour the borders flag by itself, not just through
    // Resample.
    r.ResampleLine(1, dst.LineStart(1));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            EXPECT_EQ(Channels(kMarker), At(dst, y, x));
}

TEST(RotateResample, AZeroAspectIsRefused) {
    TestHost host;
    PixWorld src(4, 4), dst(4, 4);
    pixtest::FillWorld(dst, kMarker);
    // The eighth argument is the aspect. Resample is called despite the failed Valid, to show that
    // it refuses as well and writes nothing.
    RotateResample r(&host, src, dst, 10, 0, 0, 0, 2, 2, false, true, kFieldRenderFrames);
    EXPECT_FALSE(r.Valid());
    EXPECT_FALSE(r.Resample());
    EXPECT_EQ(Channels(kMarker), At(dst, 0, 0));
}

TEST(RotateResample, RowJobsGiveTheSameBytesAsOneProcessor) {
    PixWorld src(200, 150);
    areatest::RandomImage(src, 31);
    for (bool bilinear : {false, true}) {
        Rotation s;
        s.angle = 33;
        s.aspect = 1.2f;
        s.originX = 3.5f;
        s.originY = -2.25f;
        s.centreX = 90;
        s.centreY = 70;
        s.bilinear = bilinear;
        PixWorld serial(180, 170), banded(180, 170);
        {
            // Declared before the host, the processor count is in force when the host is made and
            // until after it is destroyed.
            ScopedProcessorCount one(1);
            TestHost host;
            ASSERT_TRUE(Render(&host, src, serial, s));
            EXPECT_EQ(3u, host.fProgressCalls.size()); // rows 0, 64 and 128
        }
        {
            ScopedProcessorCount four(4);
            TestHost host;
            // Without a queue the second run would be serial too, and the comparison would say
            // nothing about row jobs.
            ASSERT_NE(nullptr, host.GetBankQueue());
            ASSERT_TRUE(Render(&host, src, banded, s));
        }
        for (SInt32 y = 0; y < 170; ++y)
            ASSERT_EQ(
                0, std::memcmp(serial.LineStart(y), banded.LineStart(y), 180 * sizeof(EnginePixel)))
                << y;
    }
}

} // namespace

// The faster quotients keep the bytes of plain division: random images,
// angles, aspects (1 among them) and centres, nearest and bilinear.
TEST(RotateResample, FastQuotientsEqualDivision) {
    TestHost host;
    std::mt19937 gen(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 40; ++trial) {
        const SInt32 sw = 1 + SInt32(gen() % 60), sh = 1 + SInt32(gen() % 50);
        const SInt32 dw = 1 + SInt32(gen() % 60), dh = 1 + SInt32(gen() % 50);
        PixWorld src(sw, sh), fast(dw, dh), slow(dw, dh);
        areatest::RandomImage(src, unsigned(trial));
        const float angle = 360.0f * unit(gen) - 180.0f;
        // Even trials use an aspect of exactly 1, odd ones a value from 0.3 to 2.3, which stays
        // clear of the refused zero.
        const float aspect = trial % 2 == 0 ? 1.0f : 0.3f + 2.0f * unit(gen);
        const float ox = 10.0f * unit(gen) - 5.0f, oy = 10.0f * unit(gen) - 5.0f;
        const float cx = float(sw) * unit(gen), cy = float(sh) * unit(gen);
        for (bool bilinear : {false, true}) {
            // Refilling before both modes keeps pixels of the nearest run from hiding one that the
            // bilinear run fails to write.
            fast.Fill(kMarker);
            slow.Fill(kMarker);
            RotateResample a(&host, src, fast, angle, ox, oy, aspect, cx, cy, false, bilinear,
                             kFieldRenderFrames);
            RotateResample b(&host, src, slow, angle, ox, oy, aspect, cx, cy, false, bilinear,
                             kFieldRenderFrames);
            // Only b is switched to the reference path, and before it runs. Its settings otherwise
            // match those of a, so a difference in bytes comes from the path.
            b.SetReferencePath(true);
            ASSERT_TRUE(a.Resample() && b.Resample());
            for (SInt32 y = 0; y < dh; ++y)
                ASSERT_EQ(0, std::memcmp(fast.LineStart(y), slow.LineStart(y),
                                         size_t(dw) * sizeof(EnginePixel)))
                    << "trial " << trial << " bilinear " << bilinear << " row " << y;
        }
    }
}
