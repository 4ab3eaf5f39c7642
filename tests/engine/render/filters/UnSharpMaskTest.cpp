// The unsharp mask: its stepped Gaussian kernels against the rounded
// profile worked out here, its blur against a direct convolution, the
// sharpening against its formula, and bands against the serial run.
#include "DirectConvolution.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "render/filters/OneDConvolution.h"
#include "render/filters/UnSharpMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zkt;
using namespace pixtest;

namespace {

// trunc(peak e^(-i^2 / 2 sigma^2)) while at least 1, each rounded to the
// nearest multiple of step, trailing zeros gone, cut at half the image.
// The kernel of one direction over an image side of the given length.
Taps Expected(double sigma, int step, int side) {
    std::vector<long> w;
    for (int i = 0; sigma > 0; ++i) {
        const long v = long(std::trunc(100.0 * std::exp(-double(i) * i / (2.0 * sigma * sigma))));
        if (v < 1)
            break;
        w.push_back(long(std::floor(double(v) / step + 0.5)) * step);
    }
    while (!w.empty() && w.back() == 0)
        w.pop_back();
    w.resize(std::min<size_t>(w.size(), size_t(std::max(side / 2 - 1, 0))));
    Taps t;
    for (size_t i = w.size(); i-- > 1;)
        t.push_back(int(w[i]));
    for (long v : w)
        t.push_back(int(v));
    return t;
}

long Threshold(long x, long y, long c) {
    return x > y + c ? x - c : x < y - c ? x + c : y;
}

// The sharpened channel: x = s (k + 256) - b k clamped, then the threshold.
long Sharpened(long s, long b, long amount, long t) {
    const long k = ZKT_IS_16BIT ? (3 * amount) >> 7 : 3 * amount;
    const long x = s * (k + 256) - b * k;
    const long v = x >= (long(kFull) << 8) ? kFull : x <= 0 ? 0 : x >> 8;
    return Threshold(v, s, t);
}

constexpr long kWeight = ZKT_IS_16BIT ? 0x8000 : 256;

} // namespace

TEST(GaussianBlur, KernelsAreRoundedProfilesCutAtHalfTheImage) {
    struct Case {
        int width, height;
        float h, v;
        int step;
        bool field;
    };
    const Case cases[] = {{64, 64, 2, 2, 100, false},   {64, 64, 0, 3, 100, false},
                          {64, 64, 5, 7.5f, 100, true}, {30, 100, 20, 20, 100, false},
                          {64, 64, 4, 6, 10, false},    {64, 64, 3, 0.5f, 1, false},
                          {200, 3, 4, 4, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.h << "/" << c.v);
        PixWorld src(c.width, c.height), dst(c.width, c.height);
        GaussianBlur blur(nullptr, src, dst, c.h, c.v, c.step, c.field, src.Box(), true);
        EXPECT_EQ(Expected(c.h, c.step, c.width), TapsOf(blur.HorizontalKernel()));
        EXPECT_EQ(Expected(c.field ? c.v / 2 : c.v, c.step, c.height),
                  TapsOf(blur.VerticalKernel()));
        EXPECT_EQ(c.h != 0, blur.RowPass() != nullptr);
        EXPECT_TRUE(blur.Stepped());
    }
    // Sigma 2 at step 100: a five-tap box of 100.
    EXPECT_EQ((Taps{100, 100, 100, 100, 100}), Expected(2, 100, 64));
}

TEST(GaussianBlur, WithoutStepsOneDeviationRunsOneDirection) {
    PixWorld src(40, 40), dst(40, 40);
    EXPECT_EQ(eConvolveColumns,
              GaussianBlur(nullptr, src, dst, 0, 3, 100, false, src.Box(), false).GetMode());
    EXPECT_EQ(eConvolveRows,
              GaussianBlur(nullptr, src, dst, 3, 0, 100, false, src.Box(), false).GetMode());
    EXPECT_EQ(eConvolveRowsThenColumns,
              GaussianBlur(nullptr, src, dst, 3, 3, 100, false, src.Box(), false).GetMode());
}

TEST(UnSharpMask, SharpensAgainstTheDirectBlur) {
    struct Case {
        float h, v;
        long control, amount; // threshold control on the channel scale
    };
    const Case cases[] = {{2, 2, kFull, kWeight / 2},
                          {3, 1.5f, kFull - kFull / 16, kWeight},
                          {0, 4, kFull, kWeight / 3},
                          {5, 0, kFull / 2, kWeight / 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.h << "/" << c.v << " " << c.control << " " << c.amount);
        PixWorld src(53, 41), dst(53, 41), blurred(53, 41);
        OpaqueNoise(src, 7u);
        UnSharpMask mask(nullptr, src, dst, c.h, c.v, false, src.Box(), c.control, c.amount,
                         eUnSharpChoosersScaleAmount, nullptr, 0);
        EXPECT_TRUE(mask.IsValid());
        mask.Render();
        const Taps rows = TapsOf(mask.Blur()->HorizontalKernel());
        const Taps columns = TapsOf(mask.Blur()->VerticalKernel());
        EXPECT_EQ(Expected(c.h, 100, 53), rows);
        EXPECT_EQ(Expected(c.v, 100, 41), columns);
        const long t = kFull - c.control;
        for (int ch = 1; ch <= 3; ++ch) {
            const Plane b = ExpectedChannel(src, ch, rows, columns);
            for (SInt32 y = 0; y < 41; ++y)
                for (SInt32 x = 0; x < 53; ++x)
                    ASSERT_EQ(Sharpened(At(src, y, x)[ch], b[y][x], c.amount, t), At(dst, y, x)[ch])
                        << ch << " at " << y << ", " << x;
        }
        for (SInt32 y = 0; y < 41; ++y)
            for (SInt32 x = 0; x < 53; ++x)
                ASSERT_EQ(kFull, At(dst, y, x)[0]);
    }
}

TEST(UnSharpMask, NoDeviationSharpensAgainstAnIdenticalImage) {
    PixWorld src(31, 27), dst(31, 27);
    AnyNoise(src, 3u);
    FillWorld(dst, Pixel({1, 2, 3, 4}));
    UnSharpMask mask(nullptr, src, dst, 0, 0, false, src.Box(), kFull, kWeight,
                     eUnSharpChoosersScaleAmount, nullptr, 0);
    mask.Render();
    EXPECT_TRUE(SameBytes(src, dst));
}

TEST(UnSharpMask, BandsOnTheQueueEqualTheSerialRun) {
    PixWorld src(301, 203), serial(301, 203), banded(301, 203);
    AnyNoise(src, 17u);
    {
        UnSharpMask mask(nullptr, src, serial, 6, 4, false, src.Box(), kFull - 3, kWeight / 2,
                         eUnSharpChoosersScaleAmount, nullptr, 0);
        mask.Render();
    }
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    UnSharpMask mask(&host, src, banded, 6, 4, false, src.Box(), kFull - 3, kWeight / 2,
                     eUnSharpChoosersScaleAmount, nullptr, 0);
    mask.Render();
    EXPECT_TRUE(SameBytes(serial, banded));
}
