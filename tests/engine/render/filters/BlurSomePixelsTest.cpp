/*
 * Checks the pixel blur by rebuilding its result from the filters it is made of. The exact path is
 * compared with a horizontal and then a vertical convolution, the fast path with one or two
 * triangle blurs at scaled amounts. Other tests cover zero amounts, an abort, field rendering and
 * runs that blur only some channels. Blur bundles the arguments with defaults, so a test sets just
 * what it varies before Run makes the call.
 */
#include "render/filters/BlurSomePixels.h"

#include "BlurTestPixels.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/ProgressReporter.h"
#include "render/filters/PixWorldBlur.h"
#include "render/filters/SeparableConvolution.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr int64_t kFull = 0x8000;
#else
constexpr int64_t kFull = 255;
#endif

using blurtest::Px;
using blurtest::Same;

void FillRandom(const PixWorld& image, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> value(0, kFull);
    // Every fourth column is opaque and the others have random alpha. The language does not fix
    // the order in which the four arguments are drawn, so a seed promises no particular pixel
    // values; results are compared only with others made from the same image.
    for (SInt32 y = 0; y < image.Height(); ++y)
        for (SInt32 x = 0; x < image.Width(); ++x)
            *image.PixelPtr(y, x) =
                Px(x % 4 == 0 ? kFull : value(rng), value(rng), value(rng), value(rng));
}

struct Blur {
    long h = 0, v = 0;
    unsigned char field = 0;
    BlurChannels channels = eBlurAllChannels;
    ConvolutionAlphaQuality quality = eAlphaWeighted;
    bool exact = false, twoPasses = false;
    void Run(Host* host, const PixWorld& src, const PixWorld& dst) const {
        PixWorld mask;
        BlurSomePixels(host, src, dst, mask, h, v, PcParms(), 100.0f, field, channels, quality,
                       exact, twoPasses);
    }
};

TEST(BlurSomePixels, NoAmountCopiesOrLeavesAlone) {
    TestHost host;
    PixWorld src(12, 9), dst(12, 9), before(12, 9);
    FillRandom(src, 1);
    src.CopyTo(before, nullptr);
    // With one image as source and destination, no amount must leave it unchanged; with two, the
    // second must still be filled. Neither run may report progress.
    Blur{}.Run(&host, src, src);
    EXPECT_TRUE(Same(src, before));
    Blur{}.Run(&host, src, dst);
    EXPECT_TRUE(Same(src, dst));
    EXPECT_TRUE(host.fProgressCalls.empty());
}

// The exact path: with a pixel aspect of 2, 256 becomes 128 (extent 1,
// fraction 128); 640 vertically is 2.5 pixels (extent 3, fraction 128).
TEST(BlurSomePixels, ExactPathIsTheSeparableConvolution) {
    TestHost host;
    host.fAspectY = 960.0f; // pixel aspect 2
    PixWorld src(21, 17), dst(21, 17), work(21, 17), expected(21, 17);
    FillRandom(src, 2);
    for (auto quality : {eAlphaWeighted, eAlphaOpaque}) {
        Blur b;
        b.h = 256;
        b.v = 640;
        b.exact = true;
        b.quality = quality;
        b.Run(&host, src, dst);
        const bool weighted = quality == eAlphaWeighted;
        // The vertical pass has to read the stored result of the horizontal one, since rounding in
        // between makes the order count.
        DoHorizontalConvolution(src, work, 1, 128, weighted);
        DoVerticalConvolution(work, expected, 3, 128, weighted);
        EXPECT_TRUE(Same(dst, expected)) << quality;
    }
    // Two qualities were run, so each run reports twice.
    EXPECT_EQ(host.fProgressCalls.size(), 4u);

    // Whole pixels take no fraction; no vertical amount copies the rows.
    Blur b;
    // The aspect halves 1536 to 768, exactly 3 * 256, so the extent is 3 with fraction 0.
    b.h = 3 * 512;
    b.exact = true;
    b.Run(&host, src, dst);
    DoHorizontalConvolution(src, expected, 3, 0, true);
    EXPECT_TRUE(Same(dst, expected));

    // The test switch forces the same path.
    gLensFlareTestParms[2] = 1;
    // The switch is a global and is cleared right after the run; left set, it would send the fast
    // path test down the exact path.
    b.exact = false;
    b.Run(&host, src, dst);
    gLensFlareTestParms[2] = 0;
    EXPECT_TRUE(Same(dst, expected));
}

TEST(BlurSomePixels, ExactPathStopsOnAnAbort) {
    TestHost host;
    PixWorld src(10, 10), dst(10, 10);
    FillRandom(src, 3);
    dst.Fill(Px(1, 2, 3, 4));
    // The first progress call answers with an abort. Only red is chosen, so the check also shows
    // that the other channels were not copied from the source: the middle pixel keeps all four old
    // values.
    host.fProgressAnswers = {true};
    Blur b;
    b.h = b.v = 300;
    b.exact = true;
    b.channels = eBlurRed;
    b.Run(&host, src, dst);
    EXPECT_TRUE(Same(dst.Pixel(5, 5), Px(1, 2, 3, 4)));
}

TEST(BlurSomePixels, FastPathIsOneOrTwoTriangleBlurs) {
    TestHost host;
    PixWorld src(25, 19), dst(25, 19), expected(25, 19);
    FillRandom(src, 4);
    ProgressReporter reporter(nullptr, 0.0f, 0.0f, 10);
    for (bool twoPasses : {false, true}) {
        Blur b;
        b.h = 700;
        b.v = 1000;
        b.twoPasses = twoPasses;
        b.Run(&host, src, dst);
        // An amount of 700 becomes 4.55 for a single blur and about 3.2 for each of two.
        const float scale = twoPasses ? 0.0065f * 0.7037037f : 0.0065f;
        PixWorldTriangleBlur(reporter, expected, src, nullptr)
            .blur(700 * scale, 1000 * scale, true, false);
        // The second blur works in place on the first one's result.
        if (twoPasses)
            PixWorldTriangleBlur(reporter, expected, expected, nullptr)
                .blur(700 * scale, 1000 * scale, true, false);
        EXPECT_TRUE(Same(dst, expected)) << twoPasses;
    }
    // Field rendering halves the vertical amount first.
    Blur field;
    field.h = 700;
    field.v = 2000;
    field.field = 1;
    field.Run(&host, src, expected);
    Blur plain;
    plain.h = 700;
    plain.v = 1000;
    plain.Run(&host, src, dst);
    EXPECT_TRUE(Same(dst, expected));
}

// Chosen channels are blurred, the others equal the source, on both paths
// and also when the destination is the source.
TEST(BlurSomePixels, UnchosenChannelsComeFromTheSource) {
    TestHost host;
    PixWorld src(16, 14), dst(16, 14), all(16, 14), inPlace(16, 14);
    FillRandom(src, 5);
    struct Case {
        BlurChannels channels;
        bool a, r, g, b; // blurred
    } cases[] = {
        {eBlurAlphaOnly, true, false, false, false},
        {eBlurRed, false, true, false, false},
        {eBlurRGB, false, true, true, true},
        {eBlurGreenBlue, false, false, true, true},
    };
    for (bool exact : {false, true})
        for (const Case& c : cases) {
            Blur b;
            b.h = b.v = 900;
            b.exact = exact;
            b.channels = c.channels;
            b.Run(&host, src, dst);
            // The previous run overwrote inPlace, so it is refilled each time.
            src.CopyTo(inPlace, nullptr);
            b.Run(&host, inPlace, inPlace);
            Blur whole = b;
            // This run supplies the blurred values. Alpha needs the run over all channels, because
            // an RGB run keeps the source's alpha.
            whole.channels = c.channels == eBlurAlphaOnly ? eBlurAllChannels : eBlurRGB;
            whole.Run(&host, src, all);
            bool changed = false;
            for (SInt32 y = 0; y < 14; ++y)
                for (SInt32 x = 0; x < 16; ++x) {
                    const EnginePixel s = src.Pixel(y, x), d = dst.Pixel(y, x), w = all.Pixel(y, x);
                    ASSERT_TRUE(Same(d, inPlace.Pixel(y, x))) << exact << " " << c.channels;
                    ASSERT_EQ(d.alpha, c.a ? w.alpha : s.alpha) << exact << " " << c.channels;
                    ASSERT_EQ(d.red, c.r ? w.red : s.red) << exact << " " << c.channels;
                    ASSERT_EQ(d.green, c.g ? w.green : s.green) << exact << " " << c.channels;
                    ASSERT_EQ(d.blue, c.b ? w.blue : s.blue) << exact << " " << c.channels;
                    // If the blur did nothing, the comparisons above would still hold, so at least
                    // one pixel must differ from the source.
                    changed = changed || !Same(d, s);
                }
            EXPECT_TRUE(changed) << exact << " " << c.channels;
        }
}

} // namespace
