// Each SSE2 over kernel against the scalar over it stands for, pixel for
// pixel, over every coverage and destination alpha the build's scale
// allows at 8 bits and random and edge levels at 16.
#include "image/PixelOverAvx2Pix32.h"
#include "image/PixelOverAvx2Pix64.h"
#include "image/PixelOverAvx512Pix32.h"
#include "image/PixelOverSse2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zkt;

namespace {

#if defined(__SSE2__)

using Channel = EngineChannel;
constexpr SInt32 kGroup = sse2::kOverGroup;
constexpr UInt32 kFull = UInt32(kEngineChannelMax);

struct Lcg {
    UInt32 state;
    UInt32 Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// A level of the scale: the edges often, else any.
UInt32 Level(Lcg& rng) {
    static const UInt32 edges[] = {0, 1, 2, kFull / 2, kFull - 2, kFull - 1, kFull};
    const UInt32 pick = rng.Next() % 16;
    return pick < 7 ? edges[pick] : rng.Next() % (kFull + 1);
}

EnginePixel RandomPixel(Lcg& rng) {
    return EnginePixel(Channel(Level(rng)), Channel(Level(rng)), Channel(Level(rng)),
                       Channel(Level(rng)));
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// OverGroup on a group equals CompositePixelWithOpacity on each pixel;
// coverage walks the whole scale at 8 bits against every destination alpha.
TEST(PixelOverSse2, OverGroupEqualsTheScalarOver) {
    Lcg rng{99};
    const int rounds = ZKT_IS_16BIT ? 200000 : 256 * 256 / kGroup * 8;
    for (int n = 0; n < rounds; ++n) {
        EnginePixel d[kGroup], s[kGroup], expected[kGroup];
        alignas(16) UInt16 cut[kGroup];
        for (int i = 0; i < kGroup; ++i) {
            d[i] = RandomPixel(rng);
            s[i] = RandomPixel(rng);
#if !ZKT_IS_16BIT
            // Every (coverage, destination alpha) pair meets, eight times.
            const int pair = (n * kGroup + i) % (256 * 256);
            cut[i] = UInt16(pair & 255);
            d[i].alpha = Channel(pair >> 8);
#else
            cut[i] = UInt16(Level(rng));
#endif
            expected[i] = d[i];
            CompositePixelWithOpacity(&expected[i], &s[i], cut[i]);
        }
        ASSERT_TRUE(sse2::OverGroupInRange(d) && sse2::OverGroupInRange(s));
        sse2::OverGroup(d, s, cut);
        for (int i = 0; i < kGroup; ++i)
            ASSERT_TRUE(Same(expected[i], d[i])) << "round " << n << " pixel " << i;
    }
}

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// The AVX2 over of sixteen pixels likewise, where the processor has it.
TEST(PixelOverSse2, Avx2OverGroupEqualsTheScalarOver) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    constexpr int kWide = avx2::kOverGroup;
    Lcg rng{77};
    for (int n = 0; n < 256 * 256 / kWide * 8; ++n) {
        EnginePixel d[kWide], s[kWide], expected[kWide];
        alignas(32) UInt16 cut[kWide];
        for (int i = 0; i < kWide; ++i) {
            d[i] = RandomPixel(rng);
            s[i] = RandomPixel(rng);
            const int pair = (n * kWide + i) % (256 * 256);
            cut[i] = UInt16(pair & 255);
            d[i].alpha = Channel(pair >> 8);
            expected[i] = d[i];
            CompositePixelWithOpacity(&expected[i], &s[i], cut[i]);
        }
        EnginePixel bySource[kWide], bySourceExpected[kWide];
        for (int i = 0; i < kWide; ++i) {
            bySource[i] = bySourceExpected[i] = d[i];
            CompositePixelWithOpacity(&bySourceExpected[i], &s[i], s[i].alpha);
        }
        avx2::OverGroup(d, s, cut);
        // Without coverage, each source pixel's alpha is its coverage.
        avx2::OverGroup(bySource, s, nullptr);
        for (int i = 0; i < kWide; ++i) {
            ASSERT_TRUE(Same(expected[i], d[i])) << "round " << n << " pixel " << i;
            ASSERT_TRUE(Same(bySourceExpected[i], bySource[i])) << "round " << n << " pixel " << i;
        }
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// The AVX2 and AVX-512 row overs likewise, on rows of odd widths: their
// whole groups equal the scalar over with coverage and by each source's
// alpha, every (coverage, destination alpha) pair meeting; rows of opaque
// destinations, whole or but for a few pixels, take their shorter road
// where a group allows; the pixels past the last whole group stay.
struct RowOver {
    const char* name;
    bool supported;
    SInt32 (*row)(EnginePixel*, const EnginePixel*, const UInt16*, SInt32);
    SInt32 group;
};

TEST(PixelOverSse2, RowOversEqualTheScalarOver) {
    const RowOver kernels[] = {
        {"AVX2", __builtin_cpu_supports("avx2") != 0, avx2::OverRow, avx2::kOverGroup},
        {"AVX-512",
         __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0,
         avx512::OverRow, avx512::kOverGroup},
    };
    for (const RowOver& kernel : kernels) {
        if (!kernel.supported)
            continue;
        Lcg rng{31};
        int pair = 0;
        for (int n = 0; n < 700; ++n) {
            const SInt32 width =
                kernel.group * SInt32(rng.Next() % 9) + 1 + 2 * SInt32(rng.Next() % 16);
            const bool opaqueRow = n % 5 == 4, mostlyOpaque = n % 5 == 3;
            std::vector<EnginePixel> d(width), s(width), covered, bySource, expected,
                expectedBySource;
            std::vector<UInt16> cut(width);
            for (SInt32 i = 0; i < width; ++i, ++pair) {
                d[i] = RandomPixel(rng);
                s[i] = RandomPixel(rng);
                cut[i] = UInt16(pair & 255);
                const bool opaque = opaqueRow || (mostlyOpaque && i % 11 != 5);
                d[i].alpha = Channel(opaque ? kFull : (pair >> 8) & 255);
            }
            // A row of no coverage at all is left whole.
            if (n % 7 == 6)
                std::fill(cut.begin(), cut.end(), UInt16(0));
            covered = bySource = expected = expectedBySource = d;
            const SInt32 whole = width / kernel.group * kernel.group;
            for (SInt32 i = 0; i < whole; ++i) {
                CompositePixelWithOpacity(&expected[i], &s[i], cut[i]);
                CompositePixelWithOpacity(&expectedBySource[i], &s[i], s[i].alpha);
            }
            ASSERT_EQ(whole, kernel.row(covered.data(), s.data(), cut.data(), width));
            ASSERT_EQ(whole, kernel.row(bySource.data(), s.data(), nullptr, width));
            for (SInt32 i = 0; i < width; ++i) {
                ASSERT_TRUE(Same(expected[i], covered[i]))
                    << kernel.name << " row " << n << " pixel " << i;
                ASSERT_TRUE(Same(expectedBySource[i], bySource[i]))
                    << kernel.name << " row " << n << " pixel " << i;
            }
        }
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// The AVX2 over's division is the scalar over's (n * q + r) >> 23 for
// every alpha sum t and every weighted channel sum n up to 255 t: the
// float quotient of 2^23 * 65537 by t * 65537, cut to an integer, is
// floor(2^23 / t), and the top byte of (255 t - n) * -2 floor(2^23 / t),
// less one, is the channel.
TEST(PixelOverSse2, Avx2DivisionGivesTheReciprocalDivision) {
    for (UInt32 t = 1; t < 256; ++t) {
        const UInt32 q = compositedetail::kOverReciprocals.q[t];
        const UInt32 r = compositedetail::kOverReciprocals.r[t];
        volatile float top = -8388608.0f * 65537.0f;
        const SInt32 negQ = SInt32(top / float(t * 65537));
        ASSERT_EQ(-SInt32(q), negQ) << "sum " << t;
        for (UInt32 n = 0; n <= 255 * t; ++n) {
            const UInt32 product = (255 * t - n) * UInt32(2 * negQ);
            ASSERT_EQ((n * q + r) >> 23, ((product >> 24) + 255) & 255)
                << "sum " << t << " n " << n;
        }
    }
}

// Every (coverage, destination alpha) pair, in groups whose lanes step
// through either, against a grid of source and destination levels (the
// three channels apart): the AVX2 over equals the scalar over, by the
// given coverage and by each source's alpha.
TEST(PixelOverSse2, Avx2OverGroupEqualsTheScalarOverOnEveryAlphaPair) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    constexpr int kWide = avx2::kOverGroup;
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 51)
        levels.push_back(v);
    levels.insert(levels.end(), {1, 127, 128, 254});
    for (const bool byCoverage : {false, true})
        for (const bool lanesByDestination : {false, true})
            for (const int sl : levels)
                for (const int dl : levels)
                    for (int pair = 0; pair < 256 * 256; pair += kWide) {
                        EnginePixel s[kWide], d[kWide], expected[kWide];
                        alignas(32) UInt16 cut[kWide];
                        for (int i = 0; i < kWide; ++i) {
                            const int p = pair + i;
                            const int cover = lanesByDestination ? p >> 8 : p & 255;
                            const int alpha = lanesByDestination ? p & 255 : p >> 8;
                            const int sourceAlpha = byCoverage ? (sl * 7 + dl + i) & 255 : cover;
                            s[i] = EnginePixel(Channel(sourceAlpha), Channel(sl),
                                               Channel((sl + 85) & 255), Channel((sl + 170) & 255));
                            d[i] = EnginePixel(Channel(alpha), Channel(dl),
                                               Channel((dl + 37) & 255), Channel((dl + 201) & 255));
                            cut[i] = UInt16(cover);
                            expected[i] = d[i];
                            CompositePixelWithOpacity(&expected[i], &s[i], UInt32(cover));
                        }
                        avx2::OverGroup(d, s, byCoverage ? cut : nullptr);
                        for (int i = 0; i < kWide; ++i)
                            ASSERT_TRUE(Same(expected[i], d[i]))
                                << "source " << sl << " destination " << dl << " pair " << pair + i
                                << (byCoverage ? " by coverage" : " by source alpha");
                    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
// The AVX-512 over's divisors give the scalar over's reciprocal division,
// (n * floor(2^23 / t) + (2^23 mod t) * 255) >> 23, for every alpha sum t
// and every weighted channel sum n up to 255 t, rounding bumps included.
TEST(PixelOverSse2, Avx512DivisorsGiveTheReciprocalDivision) {
    for (UInt32 t = 1; t < 256; ++t) {
        const UInt64 q = (UInt64(1) << 23) / t, r = ((UInt64(1) << 23) % t) * 255;
        UInt32 shift = 0;
        while ((2u << shift) <= t)
            ++shift;
        const avx512::OverDivisor d = avx512::kOverDivisors[t];
        for (UInt32 n = 0; n <= 255 * t; ++n) {
            const UInt32 bumped = n + (n < d.below ? 1 : 0);
            ASSERT_EQ(UInt32((n * q + r) >> 23),
                      UInt32((UInt64(bumped) * d.multiplier) >> (16 + shift)))
                << "sum " << t << " n " << n;
        }
    }
}
#endif

// Over opaque destinations by the source's own alpha the shorter blend
// equals the scalar over; a group with any other destination is refused
// and left as it was.
TEST(PixelOverSse2, OverOpaqueBySourceAlphaEqualsTheScalarOver) {
    Lcg rng{5};
    for (int n = 0; n < 40000; ++n) {
        EnginePixel d[kGroup], s[kGroup], expected[kGroup];
        for (int i = 0; i < kGroup; ++i) {
            d[i] = RandomPixel(rng);
            d[i].alpha = Channel(kFull);
            s[i] = RandomPixel(rng);
            expected[i] = d[i];
            CompositePixelWithOpacity(&expected[i], &s[i], s[i].alpha);
        }
        const bool notOpaque = n % 4 == 3;
        if (notOpaque)
            d[n % kGroup].alpha = Channel(Level(rng) % kFull);
        EnginePixel before[kGroup];
        std::copy(d, d + kGroup, before);
        const bool done = sse2::OverOpaqueBySourceAlpha(d, s);
        ASSERT_EQ(!notOpaque, done) << n;
        for (int i = 0; i < kGroup; ++i) {
            if (done)
                ASSERT_TRUE(Same(expected[i], d[i])) << "round " << n << " pixel " << i;
            else
                ASSERT_TRUE(Same(before[i], d[i])) << "round " << n << " pixel " << i;
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__) && ZKT_IS_16BIT
// The 16-bit AVX2 group, eight pixels at once, equals the scalar over on
// random and edge levels of every channel and coverage; its range test
// refuses a channel past full scale in either half.
TEST(PixelOverSse2, Avx2OverGroupEqualsTheScalarOver16) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    constexpr int kWide = avx2::kOverGroup;
    Lcg rng{123};
    for (int n = 0; n < 200000; ++n) {
        EnginePixel d[kWide], s[kWide], expected[kWide];
        alignas(16) UInt16 cut[kWide];
        for (int i = 0; i < kWide; ++i) {
            d[i] = RandomPixel(rng);
            s[i] = RandomPixel(rng);
            cut[i] = UInt16(Level(rng));
            expected[i] = d[i];
            CompositePixelWithOpacity(&expected[i], &s[i], cut[i]);
        }
        ASSERT_TRUE(avx2::InRange(d) && avx2::InRange(s));
        avx2::OverGroup(d, s, cut);
        for (int i = 0; i < kWide; ++i)
            ASSERT_TRUE(Same(expected[i], d[i])) << "round " << n << " pixel " << i;
    }
    EnginePixel p[kWide];
    for (int i = 0; i < kWide; ++i)
        p[i] = EnginePixel(0x8000, 0x8000, 0, 0x8000);
    EXPECT_TRUE(avx2::InRange(p));
    for (int i : {0, 3, 4, 7}) {
        p[i].green = 0x8001;
        EXPECT_FALSE(avx2::InRange(p)) << i;
        p[i].green = 0;
    }
}
#endif

#if ZKT_IS_16BIT
// Channels past full scale are not the kernels' to take: the range test
// and the opaque blend leave them to the scalar over.
TEST(PixelOverSse2, PastFullScaleGoesTheScalarWay) {
    EnginePixel d[kGroup], s[kGroup];
    for (int i = 0; i < kGroup; ++i) {
        d[i] = EnginePixel(0x8000, 10, 20, 30);
        s[i] = EnginePixel(0x4000, 100, 200, 300);
    }
    EXPECT_TRUE(sse2::OverGroupInRange(d));
    s[2].blue = 0x8001;
    EXPECT_FALSE(sse2::OverGroupInRange(s));
    s[2].blue = 0;
    s[1].alpha = 0x8001;
    EXPECT_FALSE(sse2::OverOpaqueBySourceAlpha(d, s));
    EXPECT_EQ(10, d[0].red);
}
#endif

#else
TEST(PixelOverSse2, NotBuilt) {
    GTEST_SKIP() << "no SSE2";
}
#endif

} // namespace
