// The spread blur: kernels and quantisations against profiles worked out
// here in double, image, map and alpha-map blurs against direct
// convolutions with those kernels, bands against the serial run, the
// threshold mix, the final blend and the chooser map.
#include "DirectConvolution.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/AlphaMap.h"
#include "image/ProcessMap.h"
#include "render/chooser/PcParms.h"
#include "render/filters/OneDConvolution.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/SpreadBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// ---- The kernel as the blur should build it, worked out independently.

int StepOf(int quality) {
    // Qualities 5 and 6 share step 1 and so build the same kernel. The argument must be in 0..6,
    // since it indexes the table directly.
    static const int table[] = {50, 28, 14, 8, 4, 1, 1};
    return table[quality];
}
// Coarse steps go with small peaks: step 50 starts its profile at 20, steps below 5 start at 100.
// As weights are truncated, the peak also decides how far the profile reaches.
int PeakOf(int step) {
    return step >= 50 ? 20 : step >= 20 ? 30 : step >= 5 ? 50 : 100;
}

// Returns one half of the kernel, centre first, and ends before the first weight that truncates to
// 0. Sigma 3 with peak 100 gives 100, 94, 80, 60, 41, 24, 13, 6, 2, 1; entry 10 would be 0.39.
// Shape moves the exponent from 2 at shape 0 to 3 at shape 100.
std::vector<long> Profile(double sigma, int peak, double shape) {
    std::vector<long> w;
    const double p = 2.0 + 0.01 * shape;
    for (int i = 0; i < 2000; ++i) {
        const double v = shape == 0.0
                             ? peak * std::exp(-double(i) * i / (2.0 * sigma * sigma))
                             : peak * std::exp(-std::pow(i, p) / (2.0 * std::pow(sigma, p)));
        const long t = long(v);
        if (t < 1)
            break;
        w.push_back(t);
    }
    return w;
}

// Linear reading between entries, truncated toward zero.
long ReadAt(const std::vector<long>& w, double x) {
    // x must lie between 0 and the last index. The early return also keeps a read at the last
    // entry from going past the end.
    const long i = long(x);
    if (double(i) == x || i + 1 >= long(w.size()))
        return w[size_t(i)];
    return long(double(w[size_t(i)]) + double(w[size_t(i) + 1] - w[size_t(i)]) * (x - double(i)));
}

// Moves the peak from the centre to a ring at spread * (size - 1), with the profile falling away
// on both sides. For 100, 88, 60, 32, 13, 4, 1 and spread 0.5 the ring is at 3: entry 0 reads 32,
// entry 3 reads 100 and entry 6 reads 32.
void Spread(std::vector<long>& w, double spread) {
    if (spread == 0.0 || w.empty())
        return;
    // The loop overwrites the weights it would still have to read, hence the copy. For a spread of
    // 0..1 the distance to the ring stays within the profile.
    const std::vector<long> before = w;
    const double ring = spread * double(w.size() - 1);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = ReadAt(before, std::fabs(double(i) - ring));
}

// Reduces the weights to a few levels, n = 100 / step. Sigma 3 at step 50 has the profile 20, 18,
// 16, 12, 8, 4, 2, 1 and n = 2, so the middle level is entry 4, which is 8. The levels 100, 8, 0
// have midpoints 54 and 4: the first five weights become 8, the last three 0.
void Quantise(std::vector<long>& w, int step) {
    const long n = 100 / step, count = long(w.size());
    // A profile with no more than n entries is kept as it is, which is why step 1 leaves short
    // profiles unchanged.
    if (count <= n)
        return;
    std::vector<long> level(size_t(n) + 1);
    level[0] = 100;
    level[size_t(n)] = 0;
    // The profile read linearly at c x count / n, in exact fractions.
    for (long c = 1; c < n; ++c) {
        // Whole numbers keep this free of rounding in double. Sigma 3 at step 28 has 8 entries and
        // n = 3: level 1 lies at 8 / 3, between 24 and 18, so (24 * 1 + 18 * 2) / 3 = 20. Level 2
        // is (7 * 2 + 4 * 1) / 3 = 6.
        const long i = c * count / n, r = c * count % n;
        const long next = i + 1 < count ? w[size_t(i) + 1] : w[size_t(i)];
        level[size_t(c)] = (w[size_t(i)] * (n - r) + next * r) / n;
    }
    for (long& v : w) {
        long q = 0;
        // The search goes from the top and the first midpoint exceeded wins. A weight equal to a
        // midpoint goes to the lower level, and one that exceeds no midpoint becomes 0.
        for (long j = 0; j < n; ++j)
            if (v > (level[size_t(j)] + level[size_t(j) + 1]) / 2) {
                q = level[size_t(j)];
                break;
            }
        v = q;
    }
}

// length < 0: no image limit.
Taps ExpectedKernel(double sigma, int step, double spread = 0.0, double shape = 0.0,
                    int length = -1) {
    if (sigma <= 0.0)
        return {};
    // The order is part of the result: the quantiser takes its levels from the spread profile, and
    // the image limit comes last, so a small image cuts the kernel without changing the weights
    // that remain.
    std::vector<long> w = Profile(sigma, PeakOf(step), shape);
    Spread(w, spread);
    Quantise(w, step);
    while (!w.empty() && w.back() == 0)
        w.pop_back();
    // An image length of 17 leaves at most 17 / 2 - 1 = 7 entries and so 13 taps; lengths below 4
    // leave none.
    if (length >= 0)
        w.resize(std::min<size_t>(w.size(), size_t(std::max(length / 2 - 1, 0))));
    Taps taps;
    // Mirrors the half without its centre, which the second loop adds once. A kernel that is not
    // empty therefore has an odd number of taps, 2 * size - 1.
    for (size_t i = w.size(); i-- > 1;)
        taps.push_back(int(w[i]));
    for (long v : w)
        taps.push_back(int(v));
    return taps;
}

// The quality constructor in its plain settings.
struct QualityBlur : SpreadBlur {
    // Blurs the whole source box. Alpha weights the colours unless a test says otherwise, whereas
    // FullBlur below fixes the opaque quality.
    QualityBlur(Host* host, const PixWorld& s, const PixWorld& d, float h, float v, int quality,
                ConvolutionAlphaQuality alpha = eAlphaWeighted, ProcessMap* chooserMap = nullptr,
                int option = 0, float threshold = 0.0f)
        : SpreadBlur(host, s, d, h, v, s.Box(), BlurQuality(quality), threshold,
                     eWeightedSumOrdinary, BlurPixelChooserOption(option), chooserMap, nullptr,
                     nullptr, alpha) {}
};

// The full-option constructor with no chooser.
struct FullBlur : SpreadBlur {
    // The step comes in directly instead of through a quality. Field rendering is off in this
    // form; the test for it calls the SpreadBlur constructor itself with that argument true.
    FullBlur(Host* host, const PixWorld& s, const PixWorld& d, float h, float v, int step,
             float spread = 0.0f, bool stepped = true, const SInt32* profile = nullptr,
             PixelApplyMode mode = ePixelApplyNormal, float opacity = 0.0f, int option = 0,
             ProcessMap* chooserMap = nullptr, PcParms* parms = nullptr)
        : SpreadBlur(host, s, d, h, v, step, false, s.Box(), profile, mode, opacity, spread,
                     stepped, 0.0f, eAlphaOpaque, BlurPixelChooserOption(option), chooserMap,
                     nullptr, nullptr, parms, false) {}
};

// Like an effect's host, it keeps answering the abort once the user gave it.
struct StickyHost : TestHost {
    bool ProgressReport(SInt32 done, SInt32 total) override {
        // Once aborted, TestHost is not asked again, so its answers are no longer used up and the
        // reply stays true for each later poll.
        fAborted = fAborted || TestHost::ProgressReport(done, total);
        return fAborted;
    }
    bool fAborted = false;
};

// ---- The kernels.

TEST(SpreadBlur, QualityToBlurStepsTakesTheTableAndItsEdges) {
    const long want[] = {50, 28, 14, 8, 4, 1};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(want[i], QualityToBlurSteps(i)) << i;
    // Values outside 0..5 take the nearest end of the table.
    EXPECT_EQ(50, QualityToBlurSteps(-1));
    EXPECT_EQ(1, QualityToBlurSteps(6));
}

TEST(SpreadBlur, QualitiesGiveTheirStepsAndPeakWeights) {
    for (int q = 0; q <= 6; ++q)
        EXPECT_EQ(StepOf(q), SpreadBlur::QuantisationStep(BlurQuality(q))) << q;
    // Out of the menu: the nearest quality.
    EXPECT_EQ(50, SpreadBlur::QuantisationStep(BlurQuality(-3)));
    EXPECT_EQ(1, SpreadBlur::QuantisationStep(BlurQuality(40)));
    // The pairs sit on either side of each change of peak: 4 and 5, 19 and 20, 49 and 50.
    const int steps[] = {1, 4, 5, 19, 20, 49, 50, 80};
    const int peaks[] = {100, 100, 50, 50, 30, 30, 20, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(peaks[i], SpreadBlur::PeakWeight(steps[i])) << steps[i];
}

TEST(SpreadBlur, KernelsOfTheWorkedExamples) {
    // An image without pixels sets no limit to the kernels.
    PixWorld img, out;
    struct Case {
        float sigma;
        int quality;
        float spread;
        Taps taps;
    };
    // Step 1 allows 100 levels and this half profile has ten entries, so the quantiser leaves it
    // alone.
    const Taps q5 = {1, 2, 6, 13, 24, 41, 60, 80, 94, 100, 94, 80, 60, 41, 24, 13, 6, 2, 1};
    const Case cases[] = {
        {3, 0, 0, Taps(9, 8)},
        {3, 1, 0, {6, 6, 6, 20, 20, 20, 20, 20, 20, 20, 6, 6, 6}},
        {3, 5, 0, q5},
        {3, 6, 0, q5},
        {2, 5, 1.0f, {100, 88, 60, 32, 13, 4, 1, 4, 13, 32, 60, 88, 100}},
        {2, 5, 0.5f, {32, 60, 88, 100, 88, 60, 32, 60, 88, 100, 88, 60, 32}},
    };
    for (const Case& c : cases) {
        SpreadBlurDataBlock block;
        block.horizontalDeviation = block.verticalDeviation = c.sigma;
        block.rect = img.Box();
        block.spread = c.spread;
        block.quality = BlurQuality(c.quality);
        SpreadBlur blur(nullptr, img, out, block, nullptr, nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        EXPECT_EQ(c.taps, TapsOf(blur.HorizontalKernel())) << c.sigma << " q" << c.quality;
        EXPECT_EQ(c.taps, TapsOf(blur.VerticalKernel())) << c.sigma << " q" << c.quality;
        EXPECT_EQ(SInt32(c.taps.size()), blur.GetHorizontalKernelLength());
        EXPECT_TRUE(blur.IsValid());
    }
}

// Deviations, qualities, spreads and shapes against the profile in double
// and the quantiser worked out here.
TEST(SpreadBlur, KernelsMatchTheQuantisedProfiles) {
    PixWorld img, out;
    // 0.4 halves to 0.2 for the vertical kernel, where only the centre weight survives. At 128 the
    // profile has hundreds of entries and is quantised even at step 1.
    const float sigmas[] = {0.4f, 1.0f, 2.0f, 3.0f, 5.5f, 8.0f, 17.0f, 32.0f, 128.0f};
    const float spreads[] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float shapes[] = {0.0f, 50.0f, 100.0f};
    for (float sigma : sigmas)
        for (int q = 0; q <= 6; ++q)
            for (float spread : spreads)
                for (float shape : shapes) {
                    SpreadBlurDataBlock block;
                    block.horizontalDeviation = sigma;
                    block.verticalDeviation = sigma / 2;
                    block.rect = img.Box();
                    block.spread = spread;
                    block.kernelShape = shape;
                    block.quality = BlurQuality(q);
                    SpreadBlur blur(nullptr, img, out, block, nullptr, nullptr, nullptr, nullptr,
                                    eAlphaWeighted);
                    const int step = StepOf(q);
                    ASSERT_EQ(ExpectedKernel(sigma, step, spread, shape),
                              TapsOf(blur.HorizontalKernel()))
                        << sigma << " q" << q << " spread " << spread << " shape " << shape;
                    ASSERT_EQ(ExpectedKernel(sigma / 2, step, spread, shape),
                              TapsOf(blur.VerticalKernel()))
                        << sigma / 2 << " q" << q << " spread " << spread << " shape " << shape;
                }
}

// A ring whose peak lies between taps: its falling reads are cut once, as
// worked out by hand (27 taps summing to 698).
TEST(SpreadBlur, RingBetweenTapsReadsTheProfileTruncated) {
    PixWorld img, out;
    // The 14 entries put the ring at 0.1 * 13 = 1.3. There the centre reads between 48 and 46: 48
    // - 2 * 0.3 = 47.4, cut to 47. The top levels are 100, 48 and 46, and 47 does not exceed the
    // midpoint of the last two, so the centre tap is 46.
    FullBlur blur(nullptr, img, out, 4.91f, 4.91f, 10, 0.1f);
    const Taps ring = {2,  5,  5,  10, 17, 17, 24, 32, 32, 40, 46, 48, 48, 46,
                       48, 48, 46, 40, 32, 32, 24, 17, 17, 10, 5,  5,  2};
    EXPECT_EQ(ring, TapsOf(blur.HorizontalKernel()));
    EXPECT_EQ(ring, TapsOf(blur.VerticalKernel()));
    EXPECT_EQ(ExpectedKernel(4.91, 10, 0.1), ring);
}

// The full-option and extents constructors take the step itself, and the
// extents are the taps from the first to the centre.
TEST(SpreadBlur, StepsGivenDirectlyAndTheExtents) {
    PixWorld img, out;
    for (int step : {1, 3, 7, 12, 25, 40, 50}) {
        FullBlur full(nullptr, img, out, 9.0f, 4.0f, step);
        EXPECT_EQ(ExpectedKernel(9.0, step), TapsOf(full.HorizontalKernel())) << step;
        EXPECT_EQ(ExpectedKernel(4.0, step), TapsOf(full.VerticalKernel())) << step;
        // Set to -1 so that an extent the constructor leaves alone is noticed.
        SInt32 he = -1, ve = -1;
        SpreadBlur extents(nullptr, img, out, 9.0f, 4.0f, step, true, 0.5f, he, ve);
        // The vertical deviation here is 2, not 4, since this constructor is given true for field
        // rendering. The extents below include the centre: 9 taps would give 5.
        const Taps h = ExpectedKernel(9.0, step, 0.5), v = ExpectedKernel(2.0, step, 0.5);
        EXPECT_EQ(SInt32(h.size() + 1) / 2, he) << step;
        EXPECT_EQ(SInt32(v.size() + 1) / 2, ve) << step;
        EXPECT_EQ(h, TapsOf(extents.HorizontalKernel()));
        EXPECT_FALSE(extents.Stepped());
        EXPECT_TRUE(extents.IsValid());
    }
}

// Each kernel stops at half the image along its own direction, never
// below no kernel at all.
TEST(SpreadBlur, SmallImagesLimitEachKernelAlongItsOwnDirection) {
    struct Case {
        SInt32 width, height;
    };
    // Length 400 is enough for the whole kernel, 17 cuts it to 13 taps, and lengths of 1 to 3
    // leave no kernel.
    for (const Case c :
         {Case{400, 3}, Case{3, 400}, Case{17, 11}, Case{1, 1}, Case{500, 1}, Case{2, 9}}) {
        PixWorld img(c.width, c.height), out(c.width, c.height);
        QualityBlur blur(nullptr, img, out, 30.0f, 30.0f, 2);
        EXPECT_EQ(ExpectedKernel(30.0, 14, 0, 0, c.width), TapsOf(blur.HorizontalKernel()))
            << c.width << " x " << c.height;
        EXPECT_EQ(ExpectedKernel(30.0, 14, 0, 0, c.height), TapsOf(blur.VerticalKernel()))
            << c.width << " x " << c.height;
        EXPECT_GE(blur.HorizontalKernel().extent, 0);
        EXPECT_GE(blur.VerticalKernel().extent, 0);
    }
    // The wide strip keeps its horizontal blur.
    PixWorld strip(400, 3), out(400, 3);
    QualityBlur blur(nullptr, strip, out, 30.0f, 30.0f, 2);
    EXPECT_GT(blur.GetHorizontalKernelLength(), 100);
    EXPECT_EQ(0, blur.GetVerticalKernelLength());
    // The noise can go in after construction because the kernels depend on the size of the image,
    // not on its pixels. With no vertical kernel the strip must equal a blur along the rows alone.
    OpaqueNoise(strip, 8);
    EXPECT_FALSE(blur.Render());
    ExpectOpaqueBlur(strip, out, TapsOf(blur.HorizontalKernel()), {});
}

TEST(SpreadBlur, FieldRenderingHalvesTheVerticalDeviationOnly) {
    PixWorld img(500, 500), out(500, 500);
    TestHost host;
    // Field rendering can come from the host or from a constructor argument; either one takes the
    // vertical deviation from 10 to 5.
    host.fFieldRendering = true;
    QualityBlur fields(&host, img, out, 10.0f, 10.0f, 3);
    EXPECT_EQ(ExpectedKernel(10.0, 8), TapsOf(fields.HorizontalKernel()));
    EXPECT_EQ(ExpectedKernel(5.0, 8), TapsOf(fields.VerticalKernel()));
    FullBlur argument(nullptr, img, out, 10.0f, 10.0f, 8);
    EXPECT_EQ(ExpectedKernel(10.0, 8), TapsOf(argument.VerticalKernel()));
    SpreadBlur halved(nullptr, img, out, 10.0f, 10.0f, 8, true, img.Box(), nullptr,
                      ePixelApplyNormal, 0.0f, 0.0f, true, 0.0f, eAlphaWeighted,
                      BlurPixelChooserOption(0), nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(ExpectedKernel(5.0, 8), TapsOf(halved.VerticalKernel()));
}

TEST(SpreadBlur, PassAreasReachOneKernelBeyondTheRect) {
    PixWorld img(300, 200), out(300, 200);
    SpreadBlurDataBlock block;
    block.horizontalDeviation = 3.0f; // 9 taps at quality 0
    block.verticalDeviation = 3.0f;
    block.rect = ShortRect(5, 100, 50, 150);
    SpreadBlur blur(nullptr, img, out, block, nullptr, nullptr, nullptr, nullptr, eAlphaWeighted);
    // The row area is the rect grown by nine on each side and cut to the image: 100 - 9 = 91, 150
    // + 9 = 159 and 50 + 9 = 59, while 5 - 9 stops at 0. The column area is the rect itself.
    const ShortRect& r = blur.RowArea();
    EXPECT_EQ((std::vector<int>{0, 91, 59, 159}),
              (std::vector<int>{r.top, r.left, r.bottom, r.right}));
    const ShortRect& c = blur.ColumnArea();
    EXPECT_EQ((std::vector<int>{5, 100, 50, 150}),
              (std::vector<int>{c.top, c.left, c.bottom, c.right}));
    // A size map sets the limits of the areas.
    ProcessMap size(40, 120, kProcessMapChannel);
    block.rect = ShortRect(30, 100, 60, 150);
    // 30 - 9 = 21 and 100 - 9 = 91 still fit, but 69 and 159 are cut to the map's 40 rows and 120
    // columns.
    SpreadBlur sized(nullptr, img, out, block, nullptr, nullptr, nullptr, &size, eAlphaWeighted);
    EXPECT_EQ((std::vector<int>{21, 91, 40, 120}),
              (std::vector<int>{sized.RowArea().top, sized.RowArea().left, sized.RowArea().bottom,
                                sized.RowArea().right}));
}

// ---- Images.

struct ImageCase {
    SInt32 width, height;
    float h, v;
    int quality;
};

TEST(SpreadBlur, ImagesMatchADirectConvolutionWithTheQuantisedKernels) {
    const ImageCase cases[] = {
        {61, 47, 3.0f, 3.0f, 0}, {61, 47, 3.0f, 1.5f, 1}, {40, 52, 5.0f, 2.0f, 2},
        {33, 33, 2.0f, 7.0f, 3}, {70, 30, 4.0f, 4.0f, 4}, {64, 64, 6.0f, 3.0f, 5},
        {64, 64, 6.0f, 3.0f, 6}, {45, 38, 0.0f, 5.0f, 2}, {45, 38, 5.0f, 0.0f, 5}};
    for (const ImageCase& c : cases)
        for (ConvolutionAlphaQuality alpha : {eAlphaOpaque, eAlphaWeighted}) {
            PixWorld src(c.width, c.height), dst(c.width, c.height);
            OpaqueNoise(src, UInt32(c.width * 7 + c.quality));
            QualityBlur blur(nullptr, src, dst, c.h, c.v, c.quality, alpha);
            EXPECT_TRUE(blur.Stepped());
            EXPECT_FALSE(blur.Render());
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.h << "/"
                                            << c.v << " q" << c.quality << " alpha " << alpha);
            // The source is opaque throughout, so both alpha qualities must match the opaque
            // reference and leave alpha at full scale.
            ExpectOpaqueBlur(src, dst, TapsOf(blur.HorizontalKernel()),
                             TapsOf(blur.VerticalKernel()));
            for (SInt32 y = 0; y < c.height; ++y)
                for (SInt32 x = 0; x < c.width; ++x)
                    ASSERT_EQ(kFull, At(dst, y, x)[0]);
        }
}

TEST(SpreadBlur, NoDeviationCopiesTheSourceAndOneDeviationBlursOneWay) {
    PixWorld src(30, 20), dst(30, 20);
    OpaqueNoise(src, 4);
    // The marker makes sure that the equality below comes from the render.
    FillWorld(dst, Pixel({1, 2, 3, 4}));
    QualityBlur none(nullptr, src, dst, 0.0f, 0.0f, 2);
    EXPECT_EQ(0, none.GetHorizontalKernelLength());
    EXPECT_EQ(0, none.GetVerticalKernelLength());
    EXPECT_FALSE(none.Render());
    EXPECT_TRUE(SameBytes(src, dst));
    // A single zero deviation drops just that pass: nine equal taps work along the rows and
    // nothing is blurred along the columns.
    QualityBlur across(nullptr, src, dst, 3.0f, 0.0f, 0, eAlphaOpaque);
    EXPECT_FALSE(across.Render());
    ExpectOpaqueBlur(src, dst, Taps(9, 8), {});
}

TEST(SpreadBlur, OptionFourWithoutAChooserMapDoesNotBlur) {
    PixWorld src(30, 20), dst(30, 20);
    OpaqueNoise(src, 5);
    FullBlur blur(nullptr, src, dst, 5.0f, 5.0f, 4, 0.0f, true, nullptr, ePixelApplyNormal, 0.0f,
                  4);
    // Both deviations are 5, yet the kernels come out empty, and empty kernels turn the render
    // into a copy.
    EXPECT_EQ(0, blur.GetHorizontalKernelLength());
    EXPECT_EQ(0, blur.GetVerticalKernelLength());
    EXPECT_FALSE(blur.Render());
    EXPECT_TRUE(SameBytes(src, dst));
}

TEST(SpreadBlur, TransparentStaysTransparentAndAlphaWeightsTheColours) {
    PixWorld src(40, 30), dst(40, 30);
    FillWorld(src, Pixel({0, 0, 0, 0}));
    QualityBlur clear(nullptr, src, dst, 4.0f, 4.0f, 2);
    EXPECT_FALSE(clear.Render());
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            ASSERT_EQ((Argb{0, 0, 0, 0}), At(dst, y, x));
    // A red half on transparency: colour stays red wherever alpha reaches.
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 20; ++x)
            Put(src, y, x, Pixel({kFull, kFull, 0, 0}));
    // The red half ends at column 19. A plain sum would mix in the black of the clear pixels and
    // darken the red as alpha falls. The slack of one percent leaves room for truncation where
    // alpha is small.
    QualityBlur half(nullptr, src, dst, 4.0f, 4.0f, 2);
    EXPECT_FALSE(half.Render());
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x) {
            const Argb p = At(dst, y, x);
            if (p[0] > 0) {
                ASSERT_NEAR(kFull, p[1], kFull / 100) << y << ", " << x;
            }
            ASSERT_EQ(0, p[2]);
        }
    // Column 22 is the third clear one, near enough to receive some alpha and too far out to be
    // opaque.
    EXPECT_LT(At(dst, 10, 22)[0], kFull);
    EXPECT_GT(At(dst, 10, 22)[0], 0);
}

// Without the stepped passes the lab's general passes give the same blur.
TEST(SpreadBlur, TheGeneralPassesGiveTheSameBlur) {
    PixWorld src(50, 41), stepped(50, 41), general(50, 41);
    OpaqueNoise(src, 6);
    // The two forms must agree byte for byte, so rounding in one has to be matched in the other.
    // Deviations of 0 cover a single pass and no pass at all.
    for (float h : {0.0f, 4.0f})
        for (float v : {0.0f, 3.0f}) {
            FullBlur a(nullptr, src, stepped, h, v, 8);
            FullBlur b(nullptr, src, general, h, v, 8, 0.0f, false);
            EXPECT_TRUE(a.Stepped());
            EXPECT_FALSE(b.Stepped());
            EXPECT_FALSE(a.Render());
            EXPECT_FALSE(b.Render());
            ExpectOpaqueBlur(src, stepped, TapsOf(a.HorizontalKernel()),
                             TapsOf(a.VerticalKernel()));
            EXPECT_TRUE(SameBytes(stepped, general)) << h << " " << v;
        }
}

// Only the rect's columns are written; the sums still read around it.
TEST(SpreadBlur, OnlyTheRectIsWritten) {
    PixWorld src(60, 50), dst(60, 50), whole(60, 50);
    OpaqueNoise(src, 7);
    const EnginePixel marker = Pixel({1, 2, 3, 4});
    FillWorld(dst, marker);
    SpreadBlurDataBlock block;
    block.horizontalDeviation = block.verticalDeviation = 3.0f;
    block.quality = eGaussianHigh;
    // The order is top, left, bottom, right. Inside, the pixels must equal those of a blur of the
    // whole image, which holds only if the sums read past the rect.
    block.rect = ShortRect(10, 12, 30, 40);
    SpreadBlur part(nullptr, src, dst, block, nullptr, nullptr, nullptr, nullptr, eAlphaOpaque);
    EXPECT_FALSE(part.Render());
    block.rect = src.Box();
    SpreadBlur all(nullptr, src, whole, block, nullptr, nullptr, nullptr, nullptr, eAlphaOpaque);
    EXPECT_FALSE(part.WritesEveryPixel());
    EXPECT_TRUE(all.WritesEveryPixel());
    EXPECT_FALSE(all.Render());
    for (SInt32 y = 0; y < 50; ++y)
        for (SInt32 x = 0; x < 60; ++x) {
            const bool inside = y >= 10 && y < 30 && x >= 12 && x < 40;
            ASSERT_EQ(inside ? At(whole, y, x) : Channels(marker), At(dst, y, x)) << y << ", " << x;
        }
}

// Where the blur says it writes every pixel, nothing of the destination's
// first bytes shows, on one worker or four: a destination of junk ends as
// one of zeros does.
TEST(SpreadBlur, ABlurThatWritesEveryPixelHidesTheDestination) {
    PixWorld src(45, 37), zeros(45, 37), junk(45, 37);
    AnyNoise(src, 12);
    for (int workers : {1, 4}) {
        ScopedProcessorCount pin(workers);
        TestHost host;
        for (float h : {0.0f, 4.0f})
            for (float v : {0.0f, 3.0f})
                for (bool stepped : {true, false}) {
                    FillWorld(zeros, Pixel({0, 0, 0, 0}));
                    FillWorld(junk, Pixel({kFull, 7, kFull / 3, kFull}));
                    // The same blur goes onto two unlike backgrounds. A pixel left unwritten, or
                    // mixed with what was there before, would make them differ.
                    FullBlur a(&host, src, zeros, h, v, 8, 0.4f, stepped, nullptr,
                               ePixelApplyNormal, 256.0f);
                    FullBlur b(&host, src, junk, h, v, 8, 0.4f, stepped, nullptr, ePixelApplyNormal,
                               256.0f);
                    EXPECT_TRUE(b.WritesEveryPixel());
                    EXPECT_FALSE(a.Render());
                    EXPECT_FALSE(b.Render());
                    EXPECT_TRUE(SameBytes(zeros, junk))
                        << workers << " " << h << " " << v << " " << stepped;
                }
    }
    // A destination of another size is not the one the blur can speak for.
    PixWorld small(44, 37);
    EXPECT_FALSE(FullBlur(nullptr, src, small, 4.0f, 3.0f, 8).WritesEveryPixel());
}

// Profiles of more than 50 levels blur like any other; only the user stops
// a blur.
TEST(SpreadBlur, ManyLevelsBlurAndOnlyTheUserAborts) {
    PixWorld src(300, 260), dst(300, 260);
    OpaqueNoise(src, 9);
    TestHost host;
    QualityBlur fine(&host, src, dst, 25.0f, 25.0f, 5, eAlphaOpaque);
    ASSERT_NE(nullptr, fine.RowPass());
    EXPECT_GT(fine.RowPass()->StepCount(), 50);
    EXPECT_FALSE(fine.Render());
    ExpectOpaqueBlur(src, dst, TapsOf(fine.HorizontalKernel()), TapsOf(fine.VerticalKernel()));
    // "Gaussian Highest" and the finest step with a ring.
    QualityBlur highest(&host, src, dst, 60.0f, 60.0f, 4, eAlphaOpaque);
    EXPECT_FALSE(highest.Render());
    ExpectOpaqueBlur(src, dst, TapsOf(highest.HorizontalKernel()),
                     TapsOf(highest.VerticalKernel()));
    SpreadBlurDataBlock block;
    block.horizontalDeviation = block.verticalDeviation = 30.0f;
    block.quality = ePyramid;
    block.spread = 0.5f;
    block.rect = src.Box();
    SpreadBlur ring(&host, src, dst, block, nullptr, nullptr, nullptr, nullptr, eAlphaOpaque);
    EXPECT_GT(ring.RowPass()->StepCount(), 50);
    EXPECT_FALSE(ring.Render());
    ExpectOpaqueBlur(src, dst, TapsOf(ring.HorizontalKernel()), TapsOf(ring.VerticalKernel()));

    // The user's abort, at the first, a middle and the last poll of a run.
    ScopedProcessorCount pin(1);
    // A quiet run counts the polls first. One worker keeps that count the same from run to run, so
    // it can be used to place the abort in the runs that follow.
    size_t polls;
    {
        StickyHost quiet;
        QualityBlur blur(&quiet, src, dst, 20.0f, 20.0f, 5, eAlphaOpaque);
        EXPECT_FALSE(blur.Render());
        polls = quiet.fProgressCalls.size();
        ASSERT_GT(polls, 3u);
    }
    for (size_t at : {size_t(1), polls / 2, polls}) {
        StickyHost aborting;
        // The answers are at - 1 times no and then a yes, so the abort falls on exactly that poll.
        // Render must return true even when it comes with the last one.
        aborting.fProgressAnswers.assign(at - 1, false);
        aborting.fProgressAnswers.push_back(true);
        QualityBlur blur(&aborting, src, dst, 20.0f, 20.0f, 5, eAlphaOpaque);
        EXPECT_TRUE(blur.Render()) << at << " of " << polls;
    }
}

// Bands on a four-worker queue write the serial run's bytes.
TEST(SpreadBlur, BandsOnTheQueueEqualTheSerialRun) {
    PixWorld src(307, 211), serial(307, 211), banded(307, 211);
    AnyNoise(src, 11);
    ProcessMap map(211, 307, kProcessMapChannel), serialMap(211, 307, kProcessMapChannel),
        bandedMap(211, 307, kProcessMapChannel);
    // % 1025 keeps the values in 0..1024, the full range of a 10-bit map.
    for (SInt32 y = 0; y < 211; ++y)
        for (SInt32 x = 0; x < 307; ++x)
            map.SetMapValue(y, x, (x * 37 + y * 91) % 1025);
    for (int quality : {0, 2, 5}) {
        {
            // With a null host this is the serial run that the bands are compared with.
            QualityBlur blur(nullptr, src, serial, 9.0f, 6.0f, quality);
            EXPECT_FALSE(blur.Render());
            EXPECT_FALSE(blur.RenderProcessMap(&map, &serialMap, 10));
        }
        ScopedProcessorCount pin(4);
        TestHost host;
        // Without a queue the second run would be serial too, and the comparison would prove
        // nothing.
        ASSERT_NE(nullptr, host.GetBankQueue());
        QualityBlur blur(&host, src, banded, 9.0f, 6.0f, quality);
        EXPECT_FALSE(blur.Render());
        EXPECT_FALSE(blur.RenderProcessMap(&map, &bandedMap, 10));
        EXPECT_TRUE(SameBytes(serial, banded)) << quality;
        for (SInt32 y = 0; y < 211; ++y)
            ASSERT_EQ(0, std::memcmp(serialMap.MapLineStart(y), bandedMap.MapLineStart(y),
                                     307 * sizeof(SInt32)))
                << quality;
    }
}

// Both depths against the real-valued convolution of the same 8-bit
// picture: within the floors of the two passes (8-bit) or of the 16-bit
// sum scale.
TEST(SpreadBlur, DepthsAgreeWithTheRealConvolution) {
    PixWorld src(80, 64), dst(80, 64);
    std::vector<std::vector<double>> eight(64, std::vector<double>(80));
    UInt32 seed = 77;
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 80; ++x) {
            // The multiplication wraps, which is defined for unsigned numbers, so both depths get
            // the same picture. Bits 8 to 15 serve as the 8-bit value.
            seed = seed * 1664525u + 1013904223u;
            const int v = int((seed >> 8) & 0xFF);
            eight[size_t(y)][size_t(x)] = v;
            Put(src, y, x, Pixel({kFull, FromEight(v), FromEight(v), FromEight(v)}));
        }
    QualityBlur blur(nullptr, src, dst, 5.0f, 4.0f, 3, eAlphaOpaque);
    EXPECT_FALSE(blur.Render());
    const Taps rows = TapsOf(blur.HorizontalKernel()), columns = TapsOf(blur.VerticalKernel());
    // Taps outside the line are dropped and the sum is divided by the weights that remain, so the
    // edges are not darkened.
    auto line = [](const std::vector<double>& v, const Taps& k) {
        const long n = long(v.size()), r = long(k.size() / 2);
        std::vector<double> out(v.size());
        for (long p = 0; p < n; ++p) {
            double t = 0, w = 0;
            for (long j = 0; j < long(k.size()); ++j)
                if (p - r + j >= 0 && p - r + j < n) {
                    t += k[size_t(j)] * v[size_t(p - r + j)];
                    w += k[size_t(j)];
                }
            out[size_t(p)] = t / w;
        }
        return out;
    };
    // Rows first, then columns over that result. Nothing is truncated in between, so eight ends up
    // exact but for the rounding of double.
    for (auto& l : eight)
        l = line(l, rows);
    for (SInt32 x = 0; x < 80; ++x) {
        std::vector<double> c(64);
        for (SInt32 y = 0; y < 64; ++y)
            c[size_t(y)] = eight[size_t(y)][size_t(x)];
        c = line(c, columns);
        for (SInt32 y = 0; y < 64; ++y)
            eight[size_t(y)][size_t(x)] = c[size_t(y)];
    }
#if ZKT_IS_16BIT
    // The bounds are in 8-bit steps, since got is divided by scale. In 8 bits each of the two
    // passes can truncate by almost one step, so a result may lie nearly 2 below the real value
    // and not above it.
    const double scale = 32768.0 / 255.0, below = 1.0, above = 0.2;
#else
    const double scale = 1.0, below = 2.0, above = 0.0;
#endif
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 80; ++x) {
            const double got = At(dst, y, x)[1] / scale, want = eight[size_t(y)][size_t(x)];
            ASSERT_LT(got, want + above + 1e-9) << y << ", " << x;
            ASSERT_GT(got, want - below) << y << ", " << x;
        }
}

// ---- The threshold mix, the final blend and the chooser map.

TEST(SpreadBlur, TheThresholdMixAndTheFinalBlend) {
    PixWorld src(40, 40), dst(40, 40), plain(40, 40);
    OpaqueNoise(src, 12);
    QualityBlur reference(nullptr, src, plain, 4.0f, 4.0f, 2);
    EXPECT_FALSE(reference.Render());
    // A threshold of full scale takes every difference away.
    QualityBlur all(nullptr, src, dst, 4.0f, 4.0f, 2, eAlphaWeighted, nullptr, 0, 255.0f);
    EXPECT_FALSE(all.Render());
    EXPECT_TRUE(SameBytes(src, dst));
    // A threshold t keeps differences above t, shrunk by t.
    const int t = 20;
    QualityBlur some(nullptr, src, dst, 4.0f, 4.0f, 2, eAlphaWeighted, nullptr, 0, float(t));
    EXPECT_FALSE(some.Render());
    // The threshold is given on 0..255 and has to be scaled to the channel: 20 becomes 2570 in 16
    // bits.
    const int scaled = int(std::lround(t * double(kFull) / 255.0));
    for (SInt32 y = 0; y < 40; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            for (int c = 1; c <= 3; ++c) {
                const int s = At(src, y, x)[size_t(c)], b = At(plain, y, x)[size_t(c)];
                // In 8 bits with threshold 20, a source of 100 and a blur of 150 give 130, a blur
                // of 60 gives 80, and a blur of 110 gives back 100.
                const int want = b > s + scaled ? b - scaled : b < s - scaled ? b + scaled : s;
                ASSERT_NEAR(want, At(dst, y, x)[size_t(c)], kFull / 255) << y << ", " << x;
            }
    // A maximum deviation limits what is left.
    QualityBlur limited(nullptr, src, dst, 4.0f, 4.0f, 2);
    // The limit is set after construction and before the render. It too is on 0..255: 10 becomes
    // 1285 in 16 bits, and the check allows one more for rounding.
    limited.SetMaximumDeviation(10.0f);
    EXPECT_FALSE(limited.Render());
    for (SInt32 y = 0; y < 40; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            ASSERT_LE(std::abs(At(src, y, x)[1] - At(dst, y, x)[1]), 10 * kFull / 255 + 1);
    // The final blend: the blur laid onto the source in the apply mode at
    // the opacity (truncated).
    FullBlur blended(nullptr, src, dst, 4.0f, 4.0f, 14, 0.0f, true, nullptr, ePixelApplyScreen,
                     128.9f);
    EXPECT_FALSE(blended.Render());
    FullBlur unblended(nullptr, src, plain, 4.0f, 4.0f, 14);
    EXPECT_FALSE(unblended.Render());
    // The reference is made by hand: the plain blur is laid onto the source with weight 128, since
    // 128.9 loses its fraction. Apply leaves the result in plain.
    PixMapApply(src, plain, ePixelApplyScreen, BlendWeightFrom256(128), BlendWeightFrom256(256))
        .Apply(false);
    EXPECT_TRUE(SameBytes(plain, dst));
}

// 0 in the left half, one column of 512, then 1024: no blur, half of it and all of it. ProcessMap
// takes the rows first, the reverse of this function's own arguments.
ProcessMap HalfChosen(SInt32 width, SInt32 height) {
    ProcessMap m(height, width, kProcessMapChannel);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            m.SetMapValue(y, x, x < width / 2 ? 0 : x == width / 2 ? 512 : 1024);
    return m;
}

// With the chooser map in force the blur is mixed back toward the source
// through the map; options 0 and 1, or an ignored chooser, blur plainly.
TEST(SpreadBlur, AChooserMapInForceMixesTheBlurThroughIt) {
    PixWorld src(50, 30), dst(50, 30), plain(50, 30);
    OpaqueNoise(src, 13);
    ProcessMap chooser = HalfChosen(50, 30);
    QualityBlur reference(nullptr, src, plain, 4.0f, 3.0f, 2);
    EXPECT_FALSE(reference.Render());
    for (int option = 0; option <= 5; ++option) {
        // A fresh marker for each option, so that a result cannot be left over from the option
        // before.
        FillWorld(dst, Pixel({1, 2, 3, 4}));
        QualityBlur blur(nullptr, src, dst, 4.0f, 3.0f, 2, eAlphaWeighted, &chooser, option);
        EXPECT_EQ(option >= 2, blur.ChooserMapInForce());
        EXPECT_FALSE(blur.Render());
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 50; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int s = At(src, y, x)[size_t(c)], b = At(plain, y, x)[size_t(c)];
                    const int m = option < 2 ? 1024 : chooser.MapValue(y, x);
                    // floor rounds down on both sides of zero: a source of 10 and a blur of 7 at
                    // 512 give 10 - 2 = 8, where truncation would give 9.
                    const int want = s + int(std::floor((b - s) * m / 1024.0));
                    ASSERT_EQ(want, At(dst, y, x)[size_t(c)])
                        << "option " << option << " at " << y << ", " << x;
                }
    }
    // The full-option form takes the map only with an active chooser.
    PcParms parms;
    FullBlur ignored(nullptr, src, dst, 4.0f, 3.0f, 14, 0.0f, true, nullptr, ePixelApplyNormal,
                     0.0f, 3, &chooser, &parms);
    EXPECT_FALSE(ignored.ChooserMapInForce());
    // The mode is set between the two constructions, because PcParms as created does not count as
    // an active chooser.
    parms.mode = 3;
    FullBlur active(nullptr, src, dst, 4.0f, 3.0f, 14, 0.0f, true, nullptr, ePixelApplyNormal, 0.0f,
                    3, &chooser, &parms);
    EXPECT_TRUE(active.ChooserMapInForce());
    EXPECT_FALSE(active.Render());
    // Column 3 lies in the left half, where the map is 0, so the source must come through
    // unchanged.
    EXPECT_EQ(At(src, 5, 3), At(dst, 5, 3));
    // The same through the general passes, and in place.
    PixWorld general(50, 30), inPlace(50, 30);
    FullBlur unstepped(nullptr, src, general, 4.0f, 3.0f, 14, 0.0f, false, nullptr,
                       ePixelApplyNormal, 0.0f, 3, &chooser, &parms);
    EXPECT_FALSE(unstepped.Render());
    EXPECT_TRUE(SameBytes(dst, general));
    inPlace.Duplicate(src);
    // Source and destination are one image here, so the blur overwrites pixels the mix still
    // needs. Equality with dst shows that their first values were kept.
    FullBlur own(nullptr, inPlace, inPlace, 4.0f, 3.0f, 14, 0.0f, true, nullptr, ePixelApplyNormal,
                 0.0f, 3, &chooser, &parms);
    EXPECT_FALSE(own.Render());
    EXPECT_TRUE(SameBytes(dst, inPlace));
}

// ---- Maps.

ProcessMap MapNoise(SInt32 width, SInt32 height, UInt32 seed, SInt32 top) {
    ProcessMap m(height, width, kProcessMapChannel);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The values run from 0 to top inclusive, hence the top + 1.
            m.SetMapValue(y, x, SInt32((seed >> 8) % UInt32(top + 1)));
        }
    return m;
}

Plane PlaneOf(const ProcessMap& m) {
    Plane g(size_t(m.Height()), std::vector<long>(size_t(m.Width())));
    for (SInt32 y = 0; y < m.Height(); ++y)
        for (SInt32 x = 0; x < m.Width(); ++x)
            g[size_t(y)][size_t(x)] = m.MapValue(y, x);
    return g;
}

TEST(SpreadBlur, MapsMatchADirectConvolution) {
    const ImageCase cases[] = {{61, 47, 3.0f, 3.0f, 0}, {40, 52, 5.0f, 2.0f, 2},
                               {64, 64, 6.0f, 3.0f, 5}, {45, 38, 0.0f, 5.0f, 2},
                               {45, 38, 5.0f, 0.0f, 1}, {30, 30, 0.0f, 0.0f, 1}};
    for (const ImageCase& c : cases)
        for (int bits : {10, 16}) {
            PixWorld img(c.width, c.height), out(c.width, c.height);
            QualityBlur blur(nullptr, img, out, c.h, c.v, c.quality);
            const ProcessMap src = MapNoise(c.width, c.height, UInt32(c.quality + bits), 1 << bits);
            // The render gets a copy, since it takes a pointer it may write through, and the const
            // original stays for the reference. The in-place call further down starts from the
            // same copy, so it also shows that the first render left its source as it was.
            ProcessMap copy(src), dst(c.height, c.width, kProcessMapChannel);
            EXPECT_FALSE(blur.RenderProcessMap(&copy, &dst, bits));
            const Plane want = Separable(PlaneOf(src), TapsOf(blur.HorizontalKernel()),
                                         TapsOf(blur.VerticalKernel()), bits);
            EXPECT_EQ(want, PlaneOf(dst)) << c.width << "x" << c.height << " q" << c.quality;
            // In place, without a threshold: the same through a work map.
            EXPECT_FALSE(blur.RenderProcessMap(&copy, bits));
            EXPECT_EQ(want, PlaneOf(copy));
        }
}

// A curve stops the map rows; the columns still blur the map.
TEST(SpreadBlur, ACurveLeavesTheMapRowsAndTheColumnsBlur) {
    PixWorld img(40, 30), out(40, 30);
    SpreadBlurDataBlock block;
    block.horizontalDeviation = block.verticalDeviation = 3.0f;
    block.rect = img.Box();
    block.quality = eGaussianHigh;
    block.curveValue = 0.5f;
    SpreadBlur blur(nullptr, img, out, block, nullptr, nullptr, nullptr, nullptr, eAlphaWeighted);
    ASSERT_TRUE(blur.RowPass()->CurvePresent());
    const ProcessMap src = MapNoise(40, 30, 8, 1024);
    ProcessMap map(src), dst(30, 40, kProcessMapChannel);
    EXPECT_FALSE(blur.RenderProcessMap(&map, &dst, 10));
    // The empty list stands for the row pass that does not run.
    EXPECT_EQ(Separable(PlaneOf(src), {}, TapsOf(blur.VerticalKernel()), 10), PlaneOf(dst));
}

TEST(SpreadBlur, AMapInPlaceWithAThresholdStaysWithinItOfTheBlur) {
    PixWorld img(40, 40), out(40, 40);
    const ProcessMap src = MapNoise(40, 40, 3, 1024);
    ProcessMap map(src);
    QualityBlur blur(nullptr, img, out, 4.0f, 4.0f, 2, eAlphaWeighted, nullptr, 0, 50.7f);
    EXPECT_FALSE(blur.RenderProcessMap(&map, 10));
    const Plane blurred =
        Separable(PlaneOf(src), TapsOf(blur.HorizontalKernel()), TapsOf(blur.VerticalKernel()), 10);
    for (SInt32 y = 0; y < 40; ++y)
        for (SInt32 x = 0; x < 40; ++x) {
            const long b = blurred[size_t(y)][size_t(x)], v = src.MapValue(y, x);
            // The threshold 50.7 is cut to 50 and is in map units, not scaled from 0..255. The
            // result is the source held within 50 of the blur: 500 with a blur of 600 becomes 550,
            // while 580 stays.
            ASSERT_EQ(std::clamp(v, b - 50, b + 50), map.MapValue(y, x)) << y << ", " << x;
        }
}

TEST(SpreadBlur, MapsMixThroughAChooserMapInForce) {
    PixWorld img(50, 30), out(50, 30);
    ProcessMap chooser = HalfChosen(50, 30);
    const ProcessMap src = MapNoise(50, 30, 5, 1024);
    ProcessMap map(src), dst(30, 50, kProcessMapChannel);
    QualityBlur blur(nullptr, img, out, 4.0f, 3.0f, 2, eAlphaWeighted, &chooser, 2);
    EXPECT_FALSE(blur.RenderProcessMap(&map, &dst, 10));
    const Plane blurred =
        Separable(PlaneOf(src), TapsOf(blur.HorizontalKernel()), TapsOf(blur.VerticalKernel()), 10);
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 50; ++x) {
            const long s = src.MapValue(y, x), b = blurred[size_t(y)][size_t(x)];
            const long m = chooser.MapValue(y, x);
            // The same mix as for images: source in the left half, blur in the right, and column
            // 25 halfway between them, rounded down.
            ASSERT_EQ(s + long(std::floor(double((b - s) * m) / 1024.0)), dst.MapValue(y, x));
        }
    // In place too: the mix reads the map as it was.
    EXPECT_FALSE(blur.RenderProcessMap(&map, 10));
    EXPECT_EQ(PlaneOf(dst), PlaneOf(map));
}

TEST(SpreadBlur, AlphaMapsDivideTheirEdgesByTheWholeKernel) {
    PixWorld img(45, 37), out(45, 37);
    for (int quality : {0, 3, 5}) {
        QualityBlur blur(nullptr, img, out, 4.0f, 3.0f, quality);
        AlphaMap src(nullptr, 37, 45), dst(nullptr, 37, 45);
        // g holds the same values as the map, in the form the reference takes.
        Plane g(37, std::vector<long>(45));
        UInt32 seed = UInt32(quality + 1);
        for (SInt32 y = 0; y < 37; ++y)
            for (SInt32 x = 0; x < 45; ++x) {
                seed = seed * 1664525u + 1013904223u;
                g[size_t(y)][size_t(x)] = long((seed >> 8) % UInt32(kFull + 1));
                src.rows[y][x] = AlphaMap::Value(g[size_t(y)][size_t(x)]);
            }
        EXPECT_FALSE(blur.RenderToAlphaMap(&src, &dst));
        // The last argument selects the other edge rule, division by the whole kernel; the process
        // map tests above leave it at its default.
        const Plane want =
            Separable(g, TapsOf(blur.HorizontalKernel()), TapsOf(blur.VerticalKernel()), 0, true);
        for (SInt32 y = 0; y < 37; ++y)
            for (SInt32 x = 0; x < 45; ++x)
                ASSERT_EQ(want[size_t(y)][size_t(x)], long(dst.rows[y][x]))
                    << "q" << quality << " at " << y << ", " << x;
    }
    // No kernel: a copy.
    QualityBlur none(nullptr, img, out, 0.0f, 0.0f, 2);
    AlphaMap src(nullptr, 37, 45), dst(nullptr, 37, 45);
    // % 200 keeps the values within the 8-bit range too.
    for (SInt32 y = 0; y < 37; ++y)
        for (SInt32 x = 0; x < 45; ++x)
            src.rows[y][x] = AlphaMap::Value((x * y) % 200);
    EXPECT_FALSE(none.RenderToAlphaMap(&src, &dst));
    for (SInt32 y = 0; y < 37; ++y)
        ASSERT_EQ(0, std::memcmp(src.rows[y], dst.rows[y], 45 * sizeof(AlphaMap::Value)));
}

TEST(SpreadBlur, MismatchedMapsAreRefused) {
    PixWorld img(20, 20), out(20, 20);
    QualityBlur blur(nullptr, img, out, 2.0f, 2.0f, 2);
    ProcessMap a(20, 20, kProcessMapChannel), b(10, 20, kProcessMapChannel);
    // A refusal gives true, the same answer as an abort, so the result alone does not tell a
    // caller which of the two happened. Refused here are a map of other dimensions and a null
    // pointer.
    EXPECT_TRUE(blur.RenderProcessMap(&a, &b, 10));
    EXPECT_TRUE(blur.RenderProcessMap(nullptr, 10));
    AlphaMap c(nullptr, 20, 20), d(nullptr, 20, 10);
    EXPECT_TRUE(blur.RenderToAlphaMap(&c, &d));
}

// ---- Settings.

TEST(SpreadBlur, AProfileIsNormalisedIntoACopyAndKeepsTheGaussianKernels) {
    PixWorld img(200, 200), out(200, 200);
    const SInt32 given[4] = {10, 40, 20, 5};
    // The largest entry becomes 100 and the others follow: 10 * 100 / 40 = 25, and 5 * 100 / 40 =
    // 12.5 is cut to 12. The caller's array must stay untouched, and the kernels are the ones
    // expected without a profile.
    FullBlur blur(nullptr, img, out, 3.0f, 3.0f, 1, 0.0f, true, given);
    EXPECT_EQ((std::vector<int>{25, 100, 50, 12}),
              std::vector<int>(blur.Profile(), blur.Profile() + 4));
    EXPECT_EQ((std::vector<int>{10, 40, 20, 5}), std::vector<int>(given, given + 4));
    EXPECT_EQ(ExpectedKernel(3.0, 1), TapsOf(blur.HorizontalKernel()));
    FullBlur none(nullptr, img, out, 3.0f, 3.0f, 1);
    EXPECT_EQ(nullptr, none.Profile());
}

// Checked at compile time, so a change that makes the class copyable stops the build.
static_assert(!std::is_copy_constructible<SpreadBlur>::value &&
                  !std::is_copy_assignable<SpreadBlur>::value,
              "blurs own their passes and kernels once");

} // namespace
