// The two-dimensional convolution: 3 x 3 and line kernels against a
// convolution worked out here pixel by pixel, the edges, the area, banded
// runs equal to serial ones, the 3 x 3 map operations and the line kernels
// laid along a direction.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "render/filters/TwoDConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// The build's sum scale: 8-bit channels whole, 16-bit ones on 0..1024.
#if ZKT_IS_16BIT
constexpr int kBits = 10;
constexpr SInt64 kF = 1024;
SInt64 In(int c) {
    return c >> 5;
}
int Out(SInt64 v) {
    return int(std::clamp<SInt64>(v, 0, kF) * 32);
}
SInt64 Premultiplied(SInt64 weight, SInt64 c) {
    return (weight * c) >> 10;
}
#else
constexpr int kBits = 8;
constexpr SInt64 kF = 255;
SInt64 In(int c) {
    return c;
}
int Out(SInt64 v) {
    return int(v & 0xFF);
}
SInt64 Premultiplied(SInt64 weight, SInt64 c) {
    return (weight * 257 * c) >> 16;
}
#endif

// A channel given on the 8-bit scale.
int Ch(int v8) {
    return v8 >= 255 ? kFull : v8 * kFull / 255;
}

void Noise(const PixWorld& w, UInt32 seed, bool opaque) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            int a = int((seed >> 8) % (kFull + 1));
            if ((seed >> 28) < 3)
                a = kFull;
            else if ((seed >> 28) == 3)
                a = 0;
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({opaque ? kFull : a, int((seed >> 4) % (kFull + 1)),
                       int((seed >> 12) % (kFull + 1)), int((seed >> 20) % (kFull + 1))}));
        }
}

bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// The fixed-point division: factor, rounding and the flag for divisor d,
// with the remainder scaled by mult.
struct Division {
    SInt64 factor, rounding;
    bool use;
};
Division Divide(SInt64 d, int shift, SInt64 mult) {
    const SInt64 p = SInt64(1) << shift;
    const SInt64 f = p / d;
    const SInt64 r = (p - f * d) * mult;
    return {f, r, r <= p - 1};
}

// Output pixel (y, x) of the kernel over src, from the formulas directly.
Argb Reference(const PixWorld& src, const TwoDConvolution& conv, SInt32 y, SInt32 x, bool opaque) {
    SInt64 alpha = 0, c[3] = {0, 0, 0}, d = 0;
    bool cut = false, negative = false;
    for (SInt32 i = 0; i < conv.Rows(); ++i)
        for (SInt32 j = 0; j < conv.Columns(); ++j) {
            const SInt64 w = conv.Tap(i, j);
            negative = negative || w < 0;
            const SInt32 sy = y + i + conv.Dy(), sx = x + j + conv.Dx();
            if (sy < 0 || sx < 0 || sy >= src.Height() || sx >= src.Width()) {
                cut = true;
                continue;
            }
            d += w;
            const Argb p = At(src, sy, sx);
            const SInt64 a = In(p[0]);
            for (int k = 0; k < 3; ++k) {
                const SInt64 v = In(p[1 + k]);
                if (opaque || a == kF)
                    c[k] += w * v;
                else if (w * a != 0)
                    c[k] += Premultiplied(w * a, v);
            }
            alpha += w * a;
        }
    d = std::max<SInt64>(1, std::llabs(d));
    const int shift = negative ? 16 : 31 - kBits;
    const Division s = Divide(d, shift, cut ? kF : (SInt64(1) << kBits));
    auto scaled = [&](SInt64 v) { return s.use ? (v * s.factor + s.rounding) >> shift : v / d; };
    if (negative) {
        Argb out{kFull, 0, 0, 0};
        for (int k = 0; k < 3; ++k)
            out[1 + k] = Out(std::clamp<SInt64>((c[k] * s.factor + s.rounding) >> 16, 0, kF));
        return out;
    }
    if (opaque)
        return {kFull, Out(scaled(c[0])), Out(scaled(c[1])), Out(scaled(c[2]))};
    if (alpha == 0 || (cut && !s.use && alpha / d == 0))
        return {0, 0, 0, 0};
    const SInt64 a = scaled(alpha);
    Argb out{Out(a), 0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        SInt64 v;
        if (out[0] == kFull) {
            v = scaled(c[k]);
        } else {
            SInt64 ck = c[k], ak = alpha;
            if (ak >= (SInt64(1) << 24)) {
                ck >>= 8;
                ak >>= 8;
            }
            v = ck * kF / ak;
        }
        out[1 + k] = Out(cut && !s.use ? std::min(v, kF) : v);
    }
    return out;
}

// Every pixel of dest against the reference in the area, the source in the
// area rows outside the area columns, and the marker outside the area rows.
void ExpectConvolution(const PixWorld& src, const PixWorld& dest, const TwoDConvolution& conv,
                       bool opaque, const Argb& marker) {
    const ShortRect& area = conv.Area();
    int wrong = 0;
    for (SInt32 y = 0; y < src.Height() && wrong < 5; ++y)
        for (SInt32 x = 0; x < src.Width() && wrong < 5; ++x) {
            Argb expected = marker;
            if (y >= area.top && y < area.bottom)
                expected = x >= area.left && x < area.right ? Reference(src, conv, y, x, opaque)
                                                            : At(src, y, x);
            if (At(dest, y, x) != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << y << ", " << x << ")";
                EXPECT_EQ(expected, At(dest, y, x));
            }
        }
}

struct ImageCase {
    const char* name;
    SInt32 width, height;
    SInt32 taps[9];
    bool opaqueImage;
    bool faint = false; // alpha 0 or the smallest the sums see
};

const ImageCase kThreeByThree[] = {
    {"box", 23, 17, {1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
    {"binomial", 19, 13, {1, 2, 1, 2, 4, 2, 1, 2, 1}, false},
    {"binomial opaque", 19, 13, {1, 2, 1, 2, 4, 2, 1, 2, 1}, true},
    {"uneven", 16, 9, {7, 0, 3, 0, 1, 0, 5, 11, 0}, false},
    {"sharpen", 21, 11, {0, -1, 0, -1, 5, -1, 0, -1, 0}, false},
    {"edges", 12, 10, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, true},
    // Remainders too large for the factor: the edges divide.
    {"large weights", 17, 12, {70001, 0, 30003, 0, 10007, 0, 50021, 110017, 0}, false},
    {"large signed", 17, 12, {-70001, 0, 30003, 0, 910007, 0, -50021, 110017, 0}, false},
    {"faint", 17, 12, {70001, 0, 30003, 0, 10007, 0, 50021, 110017, 0}, false, true},
    {"narrow image", 2, 5, {1, 2, 1, 2, 4, 2, 1, 2, 1}, false},
    {"single pixel", 1, 1, {1, 2, 1, 2, 4, 2, 1, 2, 1}, false},
};

TEST(TwoDConvolution, ThreeByThreeKernelsMatchTheFormulas) {
    TestHost host;
    const Argb marker{Ch(3), Ch(5), Ch(7), Ch(9)};
    for (const ImageCase& c : kThreeByThree) {
        SCOPED_TRACE(c.name);
        PixWorld src(c.width, c.height), dest(c.width, c.height);
        Noise(src, 7u + UInt32(c.width), c.opaqueImage);
        if (c.faint)
            for (SInt32 y = 0; y < c.height; ++y)
                for (SInt32 x = 0; x < c.width; ++x) {
                    Argb p = At(src, y, x);
                    p[0] = (x * 7 + y * 3) % 4 == 0 ? kFull / 255 + 1 : 0;
                    Put(src, y, x, Pixel(p));
                }
        FillWorld(dest, Pixel(marker));
        TwoDConvolution conv(&host, c.taps, 0, src, nullptr, eTwoDChannelLuminance);
        ASSERT_TRUE(conv.IsValid());
        EXPECT_EQ(-1, conv.Dy());
        EXPECT_EQ(-1, conv.Dx());
        EXPECT_FALSE(conv.ConvolveImage(src, dest));
        ExpectConvolution(src, dest, conv, false, marker);
    }
}

TEST(TwoDConvolution, SingleCentreTapCopiesTheSource) {
    TestHost host;
    PixWorld src(14, 9), dest(14, 9);
    Noise(src, 99u, false);
    const SInt32 taps[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    TwoDConvolution conv(&host, taps, 0, src, nullptr, 0);
    EXPECT_EQ(1, conv.TapCount());
    conv.ConvolveImage(src, dest);
    // Opaque pixels come through whole and alpha always; translucent colour
    // goes through the premultiplied sums (the formulas above check it), and
    // fully transparent pixels come out as (0, 0, 0, 0).
    for (SInt32 y = 0; y < 9; ++y)
        for (SInt32 x = 0; x < 14; ++x) {
            // The 16-bit sums keep 10 value bits.
            Argb s = At(src, y, x);
            for (int& c : s)
                c = Out(In(c));
            const Argb d = At(dest, y, x);
            if (s[0] == 0 || s[0] == kFull)
                EXPECT_EQ((s[0] == 0 ? Argb{0, 0, 0, 0} : s), d);
            else
                EXPECT_EQ(s[0], d[0]);
        }
}

// Line kernels: taps 1..n laid along an angle.
struct LineCase {
    const char* name;
    SInt32 width, height, taps;
    float degrees;
    bool halfHeight, shift, useArea;
    ShortRect area;
    ConvolutionAlphaQuality quality;
};

const LineCase kLines[] = {
    {"horizontal", 31, 12, 5, 0.0f, false, false, false, ShortRect(), eAlphaWeighted},
    {"shallow shifted", 40, 25, 9, 20.0f, false, true, false, ShortRect(), eAlphaWeighted},
    {"steep", 30, 40, 7, 70.0f, false, false, false, ShortRect(), eAlphaWeighted},
    {"steep half height", 30, 40, 7, 110.0f, true, true, false, ShortRect(), eAlphaOpaqueInOneD},
    {"diagonal opaque", 33, 29, 11, 225.0f, false, true, false, ShortRect(), eAlphaOpaque},
    {"area", 36, 24, 6, 30.0f, false, false, true, ShortRect(5, 7, 19, 30), eAlphaWeighted},
    {"area past the image", 20, 16, 5, 300.0f, false, true, true, ShortRect(-4, 3, 40, 99),
     eAlphaOpaque},
    {"clamped to the image", 9, 7, 40, 10.0f, false, false, false, ShortRect(), eAlphaWeighted},
};

void FillKernel(ConvolutionKernel& k, SInt32 n) {
    k.length = n;
    for (SInt32 i = 0; i < n; ++i)
        k.elements[i] = 1 + i * 3 % 7;
    k.ComputeDerivedValues();
}

TEST(TwoDConvolution, LineKernelsMatchTheFormulas) {
    TestHost host;
    const Argb marker{Ch(40), Ch(50), Ch(60), Ch(70)};
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        PixWorld src(c.width, c.height), dest(c.width, c.height);
        Noise(src, 5u + UInt32(c.height), false);
        FillWorld(dest, Pixel(marker));
        ConvolutionKernel kernel;
        FillKernel(kernel, c.taps);
        TwoDConvolution conv(&host, &kernel, c.degrees * 3.14159265f / 180.0f, c.halfHeight, src,
                             c.shift, c.useArea, c.area, c.quality);
        ASSERT_TRUE(conv.IsValid());
        EXPECT_LE(conv.Rows(), (c.height - 1) / 2);
        EXPECT_LE(conv.Columns(), (c.width - 1) / 2);
        // The output's own source pixel always weighs.
        EXPECT_NE(0, conv.Tap(-conv.Dy(), -conv.Dx()));
        conv.ConvolveImage(src, dest);
        ExpectConvolution(src, dest, conv, c.quality == eAlphaOpaque, marker);
    }
}

TEST(TwoDConvolution, HorizontalLineIsTheKernelInTheMiddleRow) {
    TestHost host;
    PixWorld image(60, 40);
    ConvolutionKernel kernel;
    kernel.length = 5;
    const SInt32 taps[5] = {1, 2, 3, 4, 5};
    std::copy(taps, taps + 5, kernel.elements);
    kernel.ComputeDerivedValues();
    TwoDConvolution conv(&host, &kernel, 0.0f, false, image, false, false, ShortRect(),
                         eAlphaWeighted);
    ASSERT_EQ(3, conv.Rows());
    ASSERT_EQ(7, conv.Columns());
    const SInt32 middle[7] = {0, 1, 2, 3, 4, 5, 0};
    for (SInt32 j = 0; j < 7; ++j) {
        EXPECT_EQ(0, conv.Tap(0, j));
        EXPECT_EQ(middle[j], conv.Tap(1, j));
        EXPECT_EQ(0, conv.Tap(2, j));
    }
    EXPECT_EQ(5, conv.TapCount());
    // Shifted half its size back along the line.
    TwoDConvolution shifted(&host, &kernel, 0.0f, false, image, true, false, ShortRect(),
                            eAlphaWeighted);
    EXPECT_EQ(0, shifted.VerticalOffset());
    EXPECT_EQ(-1, shifted.HorizontalOffset());
    EXPECT_EQ(-4, shifted.Dx());
}

TEST(TwoDConvolution, VerticalLineFollowsTheKernelDownTheMiddleColumn) {
    TestHost host;
    PixWorld image(60, 40);
    ConvolutionKernel kernel;
    kernel.length = 5;
    const SInt32 taps[5] = {10, 20, 30, 40, 50};
    std::copy(taps, taps + 5, kernel.elements);
    kernel.ComputeDerivedValues();
    TwoDConvolution conv(&host, &kernel, 3.14159265f / 2.0f, false, image, false, false,
                         ShortRect(), eAlphaWeighted);
    ASSERT_EQ(7, conv.Rows());
    ASSERT_EQ(3, conv.Columns());
    // Row i reads the kernel at i - 1, weighed by (1 - distance) for a
    // distance of at most 3 / 1000 from the line.
    const SInt32 column[7] = {0, 10, 20, 30, 40, 50, 0};
    for (SInt32 i = 0; i < 7; ++i) {
        EXPECT_NEAR(column[i], conv.Tap(i, 1), 1.0 + column[i] * 0.004);
        EXPECT_EQ(0, conv.Tap(i, 0));
        EXPECT_EQ(0, conv.Tap(i, 2));
    }
}

TEST(TwoDConvolution, BandedRunEqualsSerialRun) {
    ConvolutionKernel kernel;
    FillKernel(kernel, 13);
    PixWorld src(211, 97);
    Noise(src, 3u, false);
    const SInt32 sharpen[9] = {-1, -2, -1, -2, 13, -2, -1, -2, -1};
    auto run = [&](int cpus, int which) {
        ScopedProcessorCount pin(cpus);
        TestHost host;
        EXPECT_EQ(cpus > 1, host.GetBankQueue() != nullptr);
        auto dest = std::make_unique<PixWorld>(211, 97);
        std::unique_ptr<TwoDConvolution> conv;
        if (which == 0)
            conv = std::make_unique<TwoDConvolution>(&host, &kernel, 0.6f, false, src, true, false,
                                                     ShortRect(), eAlphaWeighted);
        else
            conv = std::make_unique<TwoDConvolution>(&host, sharpen, 0, src, nullptr, 0);
        EXPECT_FALSE(conv->ConvolveImage(src, *dest));
        return dest;
    };
    for (int which = 0; which < 2; ++which) {
        auto serial = run(1, which);
        auto banded = run(4, which);
        EXPECT_TRUE(SameBytes(*serial, *banded)) << "kernel " << which;
    }
}

TEST(TwoDConvolution, InPlaceEqualsSeparateImages) {
    TestHost host;
    PixWorld src(40, 30), dest(40, 30), same(40, 30);
    Noise(src, 17u, false);
    same.Duplicate(src);
    const SInt32 taps[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    TwoDConvolution conv(&host, taps, 0, src, nullptr, 0);
    conv.ConvolveImage(src, dest);
    conv.ConvolveImage(same, same);
    EXPECT_TRUE(SameBytes(dest, same));
}

TEST(TwoDConvolution, RefusesWhatItCannotSumAndImagesOfAnotherSize) {
    TestHost host;
    PixWorld src(10, 10), dest(10, 10), other(11, 10);
    const SInt32 huge[9] = {0x40000000, 0, 0, 0, 0x40000000, 0, 0, 0, 1};
    EXPECT_FALSE(TwoDConvolution(&host, huge, 0, src, nullptr, 0).IsValid());
    ConvolutionKernel empty;
    EXPECT_FALSE(
        TwoDConvolution(&host, &empty, 0.0f, false, src, false, false, ShortRect(), eAlphaWeighted)
            .IsValid());
    const SInt32 taps[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    TwoDConvolution conv(&host, taps, 0, src, nullptr, 0);
    FillWorld(other, Pixel({1, 2, 3, 4}));
    EXPECT_FALSE(conv.ConvolveImage(src, other));
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(other, 5, 5));
}

// One channel value of a pixel as the map operations read it.
SInt64 MapChannel(const Argb& p, int channel) {
    switch (channel) {
    case 0:
        return p[0];
    case 1:
        return (77 * SInt64(p[1]) + 150 * SInt64(p[2]) + 29 * SInt64(p[3])) >> 8;
    default:
        return p[channel - 1];
    }
}

// The 3 x 3 sum at (y, x) of value(row, column), rows always repeated at
// the ends, columns repeated or mirrored.
template <class Value>
SInt64 BoxSum(const SInt32 k[9], SInt32 w, SInt32 h, SInt32 y, SInt32 x, bool mirror, Value value) {
    SInt64 sum = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const SInt32 sy = std::clamp(y + i - 1, 0, h - 1);
            SInt32 sx = x + j - 1;
            if (sx < 0)
                sx = mirror && w > 1 ? 1 : 0;
            if (sx >= w)
                sx = mirror && w > 1 ? w - 2 : w - 1;
            sum += SInt64(k[i * 3 + j]) * value(sy, sx);
        }
    return sum;
}

const SInt32 kEdgeTaps[9] = {-1, -2, -1, 0, 3, 0, 1, 2, 5};

TEST(TwoDConvolution, ImageToMapSumsOneChannel) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld src(37, 23);
    Noise(src, 11u, false);
    for (int channel : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(channel);
        ProcessMap map(23, 37, kProcessMapLevels);
        map.Set(12345);
        TwoDConvolution conv(&host, kEdgeTaps, 42, src, &map, channel);
        EXPECT_EQ(42, conv.KeptValue());
        EXPECT_FALSE(conv.ConvolveImageToMap(src));
        for (SInt32 y = 0; y < 23; ++y)
            for (SInt32 x = 0; x < 37; ++x) {
                const SInt64 expected =
                    channel > 4 ? 0
                                : BoxSum(kEdgeTaps, 37, 23, y, x, false, [&](SInt32 r, SInt32 c) {
                                      return MapChannel(At(src, r, c), channel);
                                  });
                ASSERT_EQ(expected, map.MapValue(y, x)) << y << ", " << x;
            }
    }
}

TEST(TwoDConvolution, MapToMapMirrorsTheColumnsAndQuartersTheInput) {
    TestHost host;
    PixWorld image(19, 8);
    ProcessMap source(8, 19, kProcessMapLevels), out(8, 19, kProcessMapLevels);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 19; ++x)
            source.SetMapValue(y, x, (y * 37 + x * x * 11) % 1025 - 100);
    for (bool quarter : {false, true}) {
        TwoDConvolution conv(&host, kEdgeTaps, 0, image, &out, 0);
        EXPECT_FALSE(conv.ConvolveProcessMap(source, quarter));
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 19; ++x) {
                const SInt64 expected =
                    BoxSum(kEdgeTaps, 19, 8, y, x, true, [&](SInt32 r, SInt32 c) {
                        const SInt32 v = source.MapValue(r, c);
                        return SInt64(quarter ? v >> 2 : v);
                    });
                ASSERT_EQ(expected, out.MapValue(y, x)) << quarter << " " << y << ", " << x;
            }
    }
}

TEST(TwoDConvolution, ChannelMapsByMode) {
    TestHost host;
    PixWorld src(15, 9);
    Noise(src, 23u, false);
    // Channel read into each of the four maps by mode; -1: cleared only.
    const int filled[6][4] = {{2, 3, 4, -1},   {2, 3, 4, 0},     {2, 3, 4, -1},
                              {-1, -1, -1, 0}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(mode);
        ProcessMap maps[4] = {
            ProcessMap(9, 15, kProcessMapLevels), ProcessMap(9, 15, kProcessMapLevels),
            ProcessMap(9, 15, kProcessMapLevels), ProcessMap(9, 15, kProcessMapLevels)};
        ProcessMap* outputs[4] = {&maps[0], &maps[1], &maps[2], &maps[3]};
        for (ProcessMap& m : maps)
            m.Set(-77);
        TwoDConvolution conv(&host, kEdgeTaps, src, outputs, mode);
        EXPECT_FALSE(conv.ConvolveImageToChannelMaps(src));
        for (int m = 0; m < 4; ++m)
            for (SInt32 y = 0; y < 9; ++y)
                for (SInt32 x = 0; x < 15; ++x) {
                    const int ch = filled[mode][m];
                    const SInt64 expected =
                        ch < 0 ? 0 : BoxSum(kEdgeTaps, 15, 9, y, x, false, [&](SInt32 r, SInt32 c) {
                            return MapChannel(At(src, r, c), ch);
                        });
                    ASSERT_EQ(expected, maps[m].MapValue(y, x)) << m << ": " << y << ", " << x;
                }
    }
}

TEST(TwoDConvolution, SerialImageToMapPollsEvery64RowsAndStopsOnAbort) {
    TestHost host;
    PixWorld src(8, 150);
    Noise(src, 31u, true);
    ProcessMap map(150, 8, kProcessMapLevels);
    gLensFlareTestParms[0] = 1;
    {
        map.Set(5);
        TwoDConvolution conv(&host, kEdgeTaps, 0, src, &map, 2);
        EXPECT_FALSE(conv.ConvolveImageToMap(src));
        const std::vector<std::pair<SInt32, SInt32>> calls = {{0, 0}, {0, 0}, {0, 0}};
        EXPECT_EQ(calls, host.fProgressCalls);
    }
    {
        map.Set(5);
        host.fProgressCalls.clear();
        host.fProgressAnswers = {false, true};
        TwoDConvolution conv(&host, kEdgeTaps, 0, src, &map, 2);
        EXPECT_TRUE(conv.ConvolveImageToMap(src));
        EXPECT_EQ(2u, host.fProgressCalls.size());
        EXPECT_NE(5, map.MapValue(63, 3));
        EXPECT_EQ(5, map.MapValue(64, 3));
    }
    gLensFlareTestParms[0] = 0;
}

// Both builds against the same 8-bit image: the 16-bit result lies within
// the depth conversion of the exact average.
TEST(TwoDConvolution, DepthsAgreeOnTheAverage) {
    TestHost host;
    const SInt32 w = 24, h = 14;
    PixWorld src(w, h), dest(w, h);
    std::vector<int> v8(size_t(w * h * 3));
    UInt32 seed = 77u;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1664525u + 1013904223u;
                c[k] = v8[size_t((y * w + x) * 3 + k)] = int((seed >> 16) % 256);
            }
            Put(src, y, x,
#if ZKT_IS_16BIT
                Pixel({kFull, Channel8To16(UInt8(c[0])), Channel8To16(UInt8(c[1])),
                       Channel8To16(UInt8(c[2]))}));
#else
                Pixel({255, c[0], c[1], c[2]}));
#endif
        }
    const SInt32 taps[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    TwoDConvolution conv(&host, taps, 0, src, nullptr, 0);
    conv.ConvolveImage(src, dest);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                double sum = 0, weight = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        const SInt32 sy = y + i - 1, sx = x + j - 1;
                        if (sy < 0 || sx < 0 || sy >= h || sx >= w)
                            continue;
                        sum += taps[i * 3 + j] * v8[size_t((sy * w + sx) * 3 + k)];
                        weight += taps[i * 3 + j];
                    }
                const double got = At(dest, y, x)[1 + k] * 255.0 / kFull;
                EXPECT_NEAR(sum / weight, got, ZKT_IS_16BIT ? 1.5 : 1.0)
                    << y << ", " << x << " channel " << k;
            }
}

} // namespace
