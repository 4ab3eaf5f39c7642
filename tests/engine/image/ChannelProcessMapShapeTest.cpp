/*
 * Checks the curves and arithmetic that reshape a map whose full weight is 1024. The lookup table
 * is tested first by itself and then through LevelsGamma, where map values pass through such a
 * table. Scaling and channel combination are compared with ReferenceScale and ReferenceCombine,
 * which restate the formulas without calling the class. Right shifts in those formulas round
 * downward, for negative products too, so a plain division in their place would change expected
 * values.
 */
#include "MapGrids.h"
#include "image/ChannelProcessMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zkt;
using maptest::MapGrid;
using maptest::Values;

namespace {

TEST(MakeLevelsGammaLookup, IdentityEndsAndGammaCurve) {
    std::vector<SInt32> t(1025);
    // A maximum of -1 leaves the curve on the table's own scale, so 1025 entries end at 1024.
    MakeLevelsGammaLookup(1.0f, 0.0f, 1.0f, t.data(), 1025, -1);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(i, t[i]) << i;
    // A maximum scales the curve: 1025 levels onto 0..255 is the rounded
    // map-to-channel conversion.
    MakeLevelsGammaLookup(1.0f, 0.0f, 1.0f, t.data(), 1025, 255);
    // Halves round up: entry 512 is 127.5 before rounding and must be 128.
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(int(std::floor(i * 255.0 / 1024.0 + 0.5)), t[i]) << i;

    // Gamma 2 over 11 levels: nearest(10 * sqrt(i / 10)).
    SInt32 g[11];
    MakeLevelsGammaLookup(2.0f, 0.0f, 1.0f, g, 11, -1);
    // Entry 1 is 10 * sqrt(0.1) = 3.16, so 3; entry 8 is 8.94, so 9.
    const SInt32 expected[11] = {0, 3, 4, 5, 6, 7, 8, 8, 9, 9, 10};
    EXPECT_EQ(std::vector<SInt32>(expected, expected + 11), std::vector<SInt32>(g, g + 11));
    // Gamma is held to at least 0.01: any smaller gamma gives that curve.
    SInt32 tiny[11], floor001[11];
    MakeLevelsGammaLookup(-3.0f, 0.0f, 1.0f, tiny, 11, -1);
    MakeLevelsGammaLookup(0.01f, 0.0f, 1.0f, floor001, 11, -1);
    EXPECT_EQ(std::vector<SInt32>(floor001, floor001 + 11), std::vector<SInt32>(tiny, tiny + 11));
    EXPECT_EQ(0, tiny[9]); // (0.9)^100 is 0 after rounding
    EXPECT_EQ(10, tiny[10]);
}

TEST(MakeLevelsGammaLookup, BlackAndWhitePointsAgainstTheCurve) {
    struct Case {
        float gamma, black, white;
        int count, maximum;
    };
    // The last two cases have white equal to black and white below black, which leaves no sloped
    // part between the two ends.
    const Case cases[] = {{1.0f, 0.25f, 0.75f, 1025, -1}, {0.5f, 0.1f, 0.9f, 256, -1},
                          {2.2f, 0.0f, 0.5f, 256, 1024},  {1.7f, 0.3f, 1.0f, 1025, 255},
                          {1.0f, 0.5f, 0.5f, 11, -1},     {1.0f, 0.7f, 0.2f, 11, 100}};
    for (const Case& c : cases) {
        std::vector<SInt32> t(size_t(c.count));
        MakeLevelsGammaLookup(c.gamma, c.black, c.white, t.data(), c.count, c.maximum);
        const double last = c.count - 1;
        // The black and white points in single precision, as the table's.
        const double lo = float(last) * c.black, hi = float(last) * c.white;
        // A maximum replaces the top and stretches the curve by the same ratio: 256 entries with
        // maximum 1024 are scaled by 1024 / 255.
        const int top = c.maximum >= 0 ? c.maximum : c.count - 1;
        const double scale = c.maximum >= 0 ? c.maximum / last : 1.0;
        for (int i = 0; i < c.count; ++i) {
            // Black is tested first, so it wins where both tests hold. With black 0.7 and white
            // 0.2 over 11 levels, lo is 7 and hi is 2: entries 0 to 7 are 0 and entries 8 to 10
            // are the top. The last branch is reached only when lo < i < hi, which keeps the
            // division away from zero and the base of pow between 0 and 1.
            if (std::floor(lo + 0.5) >= i) {
                ASSERT_EQ(0, t[size_t(i)]) << i;
            } else if (std::floor(hi + 0.5) <= i) {
                ASSERT_EQ(top, t[size_t(i)]) << i;
            } else {
                // Single against double precision: one step at most.
                const double v = last * std::pow((i - lo) / (hi - lo), 1.0 / c.gamma) * scale;
                ASSERT_LE(std::abs(int(std::floor(v + 0.5)) - t[size_t(i)]), 1) << i;
            }
        }
    }
    // White at or below black: 0 up to the black point, the top above it.
    SInt32 t[11];
    MakeLevelsGammaLookup(1.0f, 0.5f, 0.5f, t, 11, -1);
    EXPECT_EQ((std::vector<SInt32>{0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10}),
              std::vector<SInt32>(t, t + 11));
    // A null table and a count of zero have no expectation of their own; the calls just have to
    // return.
    MakeLevelsGammaLookup(1.0f, 0.5f, 0.5f, nullptr, 11, -1);
    MakeLevelsGammaLookup(1.0f, 0.5f, 0.5f, t, 0, -1);
    SInt32 one = -1;
    // With a single entry the last level is 0, so black covers it and the maximum of 7 never
    // shows. Starting from -1 proves that the entry was written.
    MakeLevelsGammaLookup(1.0f, 0.0f, 1.0f, &one, 1, 7);
    EXPECT_EQ(0, one);
}

ChannelProcessMap RampMap() {
    // Every level 0..1024 once, plus values outside the scale.
    ChannelProcessMap m(2, 1025, false, true);
    for (SInt32 x = 0; x < 1025; ++x) {
        m.SetMapValue(0, x, x);
        // Odd columns lie below the scale and even ones above it: x = 1 holds -6 and x = 2 holds
        // 1027.
        m.SetMapValue(1, x, x % 2 ? -5 - x : 1025 + x);
    }
    return m;
}

TEST(ChannelProcessMapShape, LevelsGammaOnTheMapLevels) {
    ChannelProcessMap m = RampMap();
    // Black and white are given on a 0..255 scale in both builds, so 0 and 255 with gamma 1 must
    // leave levels 0..1024 as they are.
    m.LevelsGamma(0.0f, 255.0f, 1.0f, m.Box());
    for (SInt32 x = 0; x < 1025; ++x) {
        ASSERT_EQ(x, m.MapValue(0, x));
        // Outside the scale: the nearest end of the table.
        ASSERT_EQ(x % 2 ? 0 : 1024, m.MapValue(1, x)) << x;
    }
    ChannelProcessMap k = RampMap();
    // Black falls at 1024 * 64 / 255 = 257.004 and white at 1024 * 192 / 255 = 771.01, hence the
    // limits 257 and 771 below. The rectangle ends at row 1, so only row 0 is changed.
    k.LevelsGamma(64.0f, 192.0f, 1.0f, ShortRect(0, 0, 1, 1025));
    for (SInt32 x = 0; x < 1025; ++x) {
        if (x <= 257)
            ASSERT_EQ(0, k.MapValue(0, x)) << x;
        else if (x >= 771)
            ASSERT_EQ(1024, k.MapValue(0, x)) << x;
        else
            ASSERT_NEAR(1024.0 * (x - 1024.0 * 64 / 255) / (1024.0 * 128 / 255), k.MapValue(0, x),
                        1.0)
                << x;
    }
    EXPECT_EQ(-6, k.MapValue(1, 1)); // outside the rectangle
}

// The scale of one value, from the definition with n the factor in 1/1024
// steps.
SInt32 ReferenceScale(SInt32 v, float f) {
    // The factor is cut to 1/256 steps before it is multiplied by 4: 0.3 gives 76 and n = 304,
    // while 0.001 gives n = 0 and so turns every value into 1024. The sign is dropped here because
    // the branches below choose the direction.
    const int64_t n = std::llabs(4 * int64_t(std::trunc(256.0 * f)));
    if (f == 1.0f)
        return v;
    if (f == 0.0f)
        return 1024;
    if (f == -1.0f)
        return 1024 - v;
    // A positive factor scales the distance to 1024, not the value: 100 at 0.3 is 1024 - ((924 *
    // 304) >> 10) = 750.
    if (f > 0 && f < 1)
        return SInt32(1024 - (((1024 - v) * n) >> 10));
    // Factors above 1 can push the distance past 1024; the limit stops the result at 0. For
    // example, 512 at factor 4 has distance 2048 and becomes 0.
    if (f > 1)
        return SInt32(1024 - std::min<int64_t>(((1024 - v) * n) >> 10, 1024));
    // A negative factor scales the value itself and then inverts it: 512 at -0.5 is 1024 - 256 =
    // 768.
    if (f > -1)
        return SInt32(1024 - ((v * n) >> 10));
    return SInt32(1024 - std::min<int64_t>((v * n) >> 10, 1024));
}

TEST(ChannelProcessMapShape, ScaleTowardFull) {
    const SInt32 values[] = {0, 1, 100, 511, 512, 900, 1023, 1024};
    const float factors[] = {1.0f, 0.0f, -1.0f, 0.5f,  0.3f,  0.001f, 0.999f,
                             1.5f, 4.0f, -0.5f, -0.3f, -2.0f, -1.25f};
    for (float f : factors) {
        ChannelProcessMap m(1, 8, false, false); // unused rows count too
        for (SInt32 x = 0; x < 8; ++x)
            m.SetMapValue(0, x, values[x]);
        ChannelProcessMap kept = m;
        // With false as the second argument the call must leave the map alone, which the copy
        // shows next to the scaled original.
        kept.Scale(f, false);
        m.Scale(f, true);
        for (SInt32 x = 0; x < 8; ++x) {
            EXPECT_EQ(ReferenceScale(values[x], f), m.MapValue(0, x)) << f << " " << values[x];
            EXPECT_EQ(values[x], kept.MapValue(0, x));
        }
    }
    ChannelProcessMap h(1, 2, false, true);
    h.SetMapValue(0, 0, 0);
    h.SetMapValue(0, 1, 1024);
    // 0 is 1024 away from full and moves halfway to 512; 1024 has no distance to scale and stays.
    h.Scale(0.5f, true);
    EXPECT_EQ((MapGrid{{512, 1024}}), Values(h));
}

TEST(ChannelProcessMapShape, ProductsWithAFactorAndAMap) {
    ChannelProcessMap m(2, 3, false, true);
    maptest::Load(m, {{0, 512, 1024}, {-8, 300, 2}});
    ChannelProcessMap copy = m;
    copy.Multiply(3);
    EXPECT_EQ((MapGrid{{0, 1536, 3072}, {-24, 900, 6}}), Values(copy));
    // The destination is one row and one column larger than the map, and the 5s show that cells
    // beyond the map are not written.
    ProcessMap dst(3, 4, kProcessMapLevels);
    dst.Set(5);
    m.Multiply(-2, &dst);
    EXPECT_EQ((MapGrid{{0, -1024, -2048, 5}, {16, -600, -4, 5}, {5, 5, 5, 5}}), Values(dst));
    // other = (other * this) >> 10, arithmetic.
    ProcessMap other(2, 3, kProcessMapLevels);
    // Negative products round down: -8 * 100 = -800 gives -1 and 300 * -100 = -30000 gives -30,
    // where truncation would give 0 and -29.
    maptest::Load(other, {{700, 700, 700}, {100, -100, 4096}});
    m.ScaleProcessMap(&other);
    EXPECT_EQ((MapGrid{{0, 350, 700}, {-1, -30, 8}}), Values(other));
    EXPECT_EQ((MapGrid{{0, 512, 1024}, {-8, 300, 2}}), Values(m));
    // Null targets are accepted; both calls just have to return.
    m.Multiply(2, nullptr);
    m.ScaleProcessMap(nullptr);
}

// The combination of the other map's value o with this map's value m.
int64_t ReferenceCombine(int mode, int64_t o, int64_t m) {
    // Computed before the switch because modes 7 and 14 both use it.
    const int64_t screen = 1024 - (((1024 - o) * (1024 - m)) >> 10);
    switch (mode) {
    case 5:
        return std::min(o, m);
    case 6:
        return (o * m) >> 10;
    case 7:
        return screen;
    case 8:
        return std::llabs(o - m);
    case 9:
        return std::min<int64_t>((o * m) >> 8, 1024);
    case 10:
        return 1024 - std::min<int64_t>(((1024 - o) * (1024 - m)) >> 9, 1024);
    case 11:
        return std::min<int64_t>(o + m, 1024);
    case 12:
        // The other map's value picks the half: o = 700 with m = 100 gives 1024 - ((324 * 924) >>
        // 9) = 440.
        return o < 512 ? (o * m) >> 9 : 1024 - (((1024 - o) * (1024 - m)) >> 9);
    case 13:
        return std::max<int64_t>(
            o + int64_t(std::floor(double((1024 - o) * o * (m - 512)) / 524288.0)), 0);
    case 14: {
        // Dividing by 511 makes the upper half reach the full screen result at m = 1023. At m =
        // 1024 it overshoots: o = 1 gives 1 + 1025 = 1026, which the limit brings back to 1024.
        const double r = m <= 512 ? double((512 - m) * (((o * m) >> 10) - o)) / 512.0
                                  : double((m - 512) * (screen - o)) / 511.0;
        return std::min<int64_t>(o + int64_t(std::trunc(r)), 1024);
    }
    // In the test below this covers modes 1 to 4 and 15 to 17, which must all take the larger
    // value.
    default:
        return std::max(o, m);
    }
}

TEST(ChannelProcessMapShape, ApplyChannelToProcessMapEveryModeAndAmount) {
    const SInt32 levels[] = {0, 1, 100, 511, 512, 513, 700, 1023, 1024};
    constexpr SInt32 n = 9;
    for (int mode = 0; mode <= 17; ++mode)
        for (SInt32 amount : {256, 100, 1, 0}) {
            // Row r of the other map holds levels[r]; column c of this map
            // levels[c]. The last row and column lie outside the rectangle.
            ChannelProcessMap other(n, n, false, true), m(n, n, false, true);
            for (SInt32 r = 0; r < n; ++r)
                for (SInt32 c = 0; c < n; ++c) {
                    other.SetMapValue(r, c, levels[r]);
                    m.SetMapValue(r, c, levels[c]);
                }
            m.ApplyChannelToProcessMap(&other, AlphaApplyMode(mode), amount,
                                       ShortRect(0, 0, n - 1, n - 1));
            for (SInt32 r = 0; r < n; ++r)
                for (SInt32 c = 0; c < n; ++c) {
                    const int64_t o = levels[r], v = levels[c];
                    int64_t expected = v;
                    // Mode 0, amount 0 and cells outside the rectangle keep this map's own value.
                    if (mode != 0 && amount != 0 && r < n - 1 && c < n - 1) {
                        const int64_t x = ReferenceCombine(mode, o, v);
                        // The amount weighs the combination against the old value in 1/256 steps:
                        // amount 100 with x = 0 and v = 1024 gives (156 * 1024) >> 8 = 624.
                        expected = amount == 256 ? x : (amount * x + (256 - amount) * v) >> 8;
                    }
                    ASSERT_EQ(expected, m.MapValue(r, c))
                        << "mode " << mode << " amount " << amount << " o " << o << " m " << v;
                }
        }
}

TEST(ChannelProcessMapShape, ApplyChannelToProcessMapPartsEdgeCases) {
    // One-cell maps at amount 256 return the bare combination, with nothing of the old value mixed
    // in.
    const auto combine = [](int mode, SInt32 o, SInt32 v) {
        ChannelProcessMap other(1, 1, false, true), m(1, 1, false, true);
        other.Set(o);
        m.Set(v);
        m.ApplyChannelToProcessMap(&other, AlphaApplyMode(mode), 256, m.Box());
        return m.MapValue(0, 0);
    };
    EXPECT_EQ(1024, combine(11, 700, 700));
    EXPECT_EQ(300, combine(13, 300, 512));
    // The adjustment is 512 * 512 * 512 / 524288 = 256, added at m = 1024 and subtracted at m = 0.
    EXPECT_EQ(768, combine(13, 512, 1024));
    EXPECT_EQ(256, combine(13, 512, 0));
    // The factor (1024 - o) * o is zero at both ends, so o = 0 and o = 1024 cannot move whatever
    // this map holds.
    for (SInt32 v : {0, 200, 512, 1024}) {
        EXPECT_EQ(0, combine(13, 0, v));
        EXPECT_EQ(1024, combine(13, 1024, v));
    }
    // Mode 14 is neutral at 512, gives 0 at 0 and equals mode 7 at 1023.
    for (SInt32 o : {0, 100, 600, 1024}) {
        EXPECT_EQ(o, combine(14, o, 512));
        EXPECT_EQ(0, combine(14, o, 0));
        EXPECT_EQ(combine(7, o, 1023), combine(14, o, 1023));
    }
    ChannelProcessMap m(1, 1, false, true);
    m.Set(5);
    // Without another map nothing is combined and the 5 stays.
    m.ApplyChannelToProcessMap(nullptr, AlphaApplyMode(6), 256, m.Box());
    EXPECT_EQ(5, m.MapValue(0, 0));
}

} // namespace
