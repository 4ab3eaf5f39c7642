// The unsharp mask: its stepped Gaussian kernels against the rounded
// profile worked out here, its blur against a direct convolution, flat
// images kept, bands against the serial run and the user's abort, the
// sharpening against its formula.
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

// One direction of the blur of an opaque channel, tap by tap: the taps
// inside the line, their sum divided once and rounded half up.
std::vector<long> BlurLine(const std::vector<long>& v, const Taps& taps) {
    const long n = long(v.size()), c = long(taps.size()) / 2;
    std::vector<long> out(v.size());
    for (long x = 0; x < n; ++x) {
        long sum = 0, weight = 0;
        for (long j = 0; j < long(taps.size()); ++j) {
            const long i = x + j - c;
            if (i >= 0 && i < n) {
                sum += taps[size_t(j)] * v[size_t(i)];
                weight += taps[size_t(j)];
            }
        }
        out[size_t(x)] = (2 * sum + weight) / (2 * weight);
    }
    return out;
}

Plane ExactBlur(const PixWorld& src, int ch, const Taps& rows, const Taps& columns) {
    const SInt32 w = src.Width(), h = src.Height();
    Plane g(size_t(h), std::vector<long>(size_t(w), 0L));
    for (SInt32 y = 0; y < h; ++y) {
        for (SInt32 x = 0; x < w; ++x)
            g[size_t(y)][size_t(x)] = At(src, y, x)[ch];
        if (!rows.empty())
            g[size_t(y)] = BlurLine(g[size_t(y)], rows);
    }
    if (columns.empty())
        return g;
    for (SInt32 x = 0; x < w; ++x) {
        std::vector<long> column(size_t(h), 0L);
        for (SInt32 y = 0; y < h; ++y)
            column[size_t(y)] = g[size_t(y)][size_t(x)];
        column = BlurLine(column, columns);
        for (SInt32 y = 0; y < h; ++y)
            g[size_t(y)][size_t(x)] = column[size_t(y)];
    }
    return g;
}

// One direction of the alpha-weighted blur, tap by tap: over the taps
// inside the line, alpha is the taps' mean of alpha and each colour the
// alpha-weighted mean, each divided once and rounded half up; no alpha at
// all gives a clear pixel.
std::vector<Argb> WeightedLine(const std::vector<Argb>& v, const Taps& taps) {
    const long n = long(v.size()), c = long(taps.size()) / 2;
    std::vector<Argb> out(v.size(), Argb{0, 0, 0, 0});
    for (long x = 0; x < n; ++x) {
        long weight = 0, alpha = 0, colour[3] = {0, 0, 0};
        for (long j = 0; j < long(taps.size()); ++j) {
            const long i = x + j - c;
            if (i < 0 || i >= n)
                continue;
            const long t = taps[size_t(j)], a = v[size_t(i)][0];
            weight += t;
            alpha += t * a;
            for (int k = 0; k < 3; ++k)
                colour[k] += t * a * v[size_t(i)][size_t(k) + 1];
        }
        if (alpha == 0)
            continue;
        Argb& o = out[size_t(x)];
        o[0] = int((2 * alpha + weight) / (2 * weight));
        for (int k = 0; k < 3; ++k)
            o[size_t(k) + 1] = int((2 * colour[k] + alpha) / (2 * alpha));
    }
    return out;
}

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
            const Plane b = ExactBlur(src, ch, rows, columns);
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

// See-through noise at steps that cut the kernel into many boxes, against
// the weighted blur worked tap by tap: rows, then columns.
TEST(GaussianBlur, SeeThroughPixelsBlurByTheirAlpha) {
    for (int step : {100, 10, 1})
        for (float r : {1.0f, 2.5f, 6.0f}) {
            SCOPED_TRACE(testing::Message() << r << " step " << step);
            PixWorld src(29, 23), dst(29, 23);
            AnyNoise(src, 41u);
            GaussianBlur blur(nullptr, src, dst, r, r * 0.7f, step, false, src.Box(), true);
            blur.Render();
            const Taps rows = TapsOf(blur.HorizontalKernel());
            const Taps columns = TapsOf(blur.VerticalKernel());
            std::vector<std::vector<Argb>> g(23);
            for (SInt32 y = 0; y < 23; ++y) {
                for (SInt32 x = 0; x < 29; ++x)
                    g[size_t(y)].push_back(At(src, y, x));
                g[size_t(y)] = WeightedLine(g[size_t(y)], rows);
            }
            for (SInt32 x = 0; x < 29; ++x) {
                std::vector<Argb> column;
                for (SInt32 y = 0; y < 23; ++y)
                    column.push_back(g[size_t(y)][size_t(x)]);
                column = WeightedLine(column, columns);
                for (SInt32 y = 0; y < 23; ++y)
                    ASSERT_EQ(column[size_t(y)], At(dst, y, x)) << y << ", " << x;
            }
        }
}

// A flat image blurs to itself at every radius and step, opaque or not, so
// sharpening it changes nothing.
TEST(GaussianBlur, FlatImagesStayFlat) {
    const int greys[] = {ZKT_IS_16BIT ? 15420 : 120, ZKT_IS_16BIT ? 3855 : 30, 1, kFull};
    const int alphas[] = {kFull, ZKT_IS_16BIT ? 11565 : 90, 1};
    for (float r : {0.7f, 1.0f, 3.0f, 4.91f, 9.0f})
        for (int step : {100, 10, 1})
            for (int a : alphas)
                for (int v : greys) {
                    SCOPED_TRACE(testing::Message()
                                 << r << " step " << step << " " << a << " " << v);
                    PixWorld src(37, 23), dst(37, 23), sharp(37, 23);
                    FillWorld(src, Pixel({a, v, v, v}));
                    GaussianBlur blur(nullptr, src, dst, r, r, step, false, src.Box(), true);
                    blur.Render();
                    ASSERT_TRUE(SameBytes(src, dst));
                    UnSharpMask mask(nullptr, src, sharp, r, r, false, src.Box(), kFull,
                                     kWeight * 3 / 2, eUnSharpChoosersScaleAmount, nullptr, 0);
                    mask.Render();
                    ASSERT_TRUE(SameBytes(src, sharp));
                }
}

// A step edge: the dark side darkens and the bright side brightens next to
// it, and pixels beyond the kernel's reach keep their values.
TEST(UnSharpMask, AnEdgeSharpensOnlyNearIt) {
    const int dark = ZKT_IS_16BIT ? 6425 : 50, bright = ZKT_IS_16BIT ? 25700 : 200;
    PixWorld src(30, 5), dst(30, 5);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 30; ++x) {
            const int v = x < 15 ? dark : bright;
            Put(src, y, x, Pixel({kFull, v, v, v}));
        }
    UnSharpMask mask(nullptr, src, dst, 3, 0, false, src.Box(), kFull, kWeight,
                     eUnSharpChoosersScaleAmount, nullptr, 0);
    mask.Render();
    const SInt32 reach = SInt32(TapsOf(mask.Blur()->HorizontalKernel()).size()) / 2;
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 30; ++x) {
            const long got = At(dst, y, x)[1], in = At(src, y, x)[1];
            if (x < 15 - reach || x >= 15 + reach)
                EXPECT_EQ(in, got) << x;
            else if (x < 15)
                EXPECT_LE(got, in) << x;
            else
                EXPECT_GE(got, in) << x;
        }
    EXPECT_LT(At(dst, 0, 14)[1], dark);
    EXPECT_GT(At(dst, 0, 15)[1], bright);
}

// The blur's two passes in bands on a four-worker queue write the bytes
// of the one-processor run, see-through pixels, one direction, a part of
// the image and field rendering included.
TEST(GaussianBlur, BandsOnTheQueueEqualTheSerialRun) {
    struct Case {
        float horizontal, vertical;
        ShortRect area;
        bool fields;
    };
    const Case cases[] = {
        {6.0f, 4.0f, ShortRect(0, 0, 203, 301), false},
        {9.0f, 0.0f, ShortRect(0, 0, 203, 301), false},
        {0.0f, 7.0f, ShortRect(0, 0, 203, 301), false},
        {3.0f, 5.0f, ShortRect(40, 60, 150, 230), false},
        {5.0f, 8.0f, ShortRect(0, 0, 203, 301), true},
    };
    PixWorld src(301, 203), serial(301, 203), banded(301, 203);
    AnyNoise(src, 23u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << " x " << c.vertical << " at "
                                        << c.area.top << ", " << c.area.left);
        FillWorld(serial, Pixel({1, 2, 3, 4}));
        FillWorld(banded, Pixel({1, 2, 3, 4}));
        {
            ScopedProcessorCount pin(1);
            TestHost host;
            ASSERT_EQ(nullptr, host.GetBankQueue());
            GaussianBlur blur(&host, src, serial, c.horizontal, c.vertical, 100, c.fields, c.area,
                              true);
            ASSERT_TRUE(blur.Stepped());
            blur.Render();
            EXPECT_FALSE(host.fProgressCalls.empty());
        }
        ScopedProcessorCount pin(4);
        TestHost host;
        ASSERT_NE(nullptr, host.GetBankQueue());
        GaussianBlur blur(&host, src, banded, c.horizontal, c.vertical, 100, c.fields, c.area,
                          true);
        blur.Render();
        EXPECT_TRUE(SameBytes(serial, banded));
    }
}

// The user's abort during the row pass, at its first or its last poll,
// ends the blur before the columns: the destination keeps what it held.
TEST(GaussianBlur, AnAbortInTheRowsLeavesTheDestination) {
    PixWorld src(301, 203), dst(301, 203);
    AnyNoise(src, 29u);
    ScopedProcessorCount pin(1);
    // One band of rows 0 .. 202 asks before rows 0, 32, .., 192.
    const size_t rowPolls = 7;
    for (size_t at : {size_t(1), rowPolls}) {
        SCOPED_TRACE(at);
        FillWorld(dst, Pixel({1, 2, 3, 4}));
        TestHost host;
        host.fProgressAnswers.assign(at - 1, false);
        host.fProgressAnswers.push_back(true);
        GaussianBlur blur(&host, src, dst, 6.0f, 4.0f, 100, false, src.Box(), true);
        blur.Render();
        EXPECT_EQ(at, host.fProgressCalls.size());
        PixWorld marker(301, 203);
        FillWorld(marker, Pixel({1, 2, 3, 4}));
        EXPECT_TRUE(SameBytes(marker, dst));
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
