// The eleven transfer modes at the build's depth: hand-worked values, the
// edge cases of each mode, and a sweep against the modes' formulas written
// out channel by channel.
#include "render/paths/UBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

using namespace zkt;

namespace {

// Full scale of a channel. The expected values below are worked for two depths, 255 and 0x8000, so
// tests write colours as fractions of M instead of plain numbers.
constexpr int64_t M = kPackedChannelMax;
constexpr int kBits = kPackedChannelBits;

// Channels are held in 64 bits so that the reference formulas can multiply by 65536 and go below
// zero without overflow or wraparound.
struct Px {
    int64_t a, r, g, b;
    bool operator==(const Px& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
};

::std::ostream& operator<<(::std::ostream& os, const Px& p) {
    return os << "(" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << ")";
}

// Alpha sits in the lowest bits, then red, green and blue. Each channel is widened to TPackedColor
// before its shift, and masked so that an oversized value can't spill into its neighbour.
TPackedColor Pack(const Px& p) {
    const TPackedColor mask = kPackedChannelMask;
    return (TPackedColor(p.a) & mask) | ((TPackedColor(p.r) & mask) << kBits) |
           ((TPackedColor(p.g) & mask) << 2 * kBits) | ((TPackedColor(p.b) & mask) << 3 * kBits);
}

Px Unpack(TPackedColor c) {
    const TPackedColor mask = kPackedChannelMask;
    return {int64_t(c & mask), int64_t((c >> kBits) & mask), int64_t((c >> 2 * kBits) & mask),
            int64_t((c >> 3 * kBits) & mask)};
}

// The mode is a plain int so that tests can also pass numbers with no mode of their own, such as
// 11 or 200. The op colour matters only to mode 6 in the reference.
Px Apply(int mode, int64_t coverage, const Px& s, const Px& d, const Px& op = {0, 0, 0, 0}) {
    return Unpack(
        GetTransferProc(UBlit::ETransferMode(mode))(SInt32(coverage), Pack(s), Pack(d), Pack(op)));
}

// p * q / full scale as the build takes it.
int64_t Mul(int64_t p, int64_t q) {
    // At 255, multiplying by 257/65536 stands in for dividing by 255, with rounding: 128 * 255
    // gives 128. At 0x8000 the shift by 15 divides exactly by full scale and drops the fraction.
    // Either way, full scale times p gives p back.
    return M == 255 ? (p * q * 257 + 0x8000) >> 16 : (p * q) >> 15;
}

// Apply's results come back through the channel mask, so reference values are cut to the same bits
// before comparing.
int64_t Low(int64_t v) {
    return v & int64_t(kPackedChannelMask);
}

// The modes as their table states them.
Px Reference(int mode, int64_t c, const Px& s, const Px& d, const Px& op) {
    const int64_t sa = s.a, da = d.a;
    // Coverage is 16.16, so 0x8000 of alpha 255 gives 128 after rounding. Every mode but 10 works
    // from this reduced alpha.
    const int64_t a = (c * sa + 0x8000) >> 16;
    const int64_t x = Mul(a, da);
    // The union of the two alphas, with the overlap x counted once. As x can't exceed a, ra is at
    // least da, so the divisions by ra below are sound once da == 0 has returned.
    const int64_t ra = a + da - x;
    // 16.16 shares of source and destination in the result. Both are truncated, so they may add up
    // to slightly less than 65536: a = 128 over da = 255 gives 32896 and 32639.
    const int64_t ws = ra ? (a * 65536) / ra : 0, wd = ra ? ((da - x) * 65536) / ra : 0;
    const int64_t sc[3] = {s.r, s.g, s.b}, dc[3] = {d.r, d.g, d.b};
    auto channels = [&](int64_t alpha, auto f) {
        int64_t o[3];
        for (int i = 0; i < 3; ++i)
            o[i] = Low(f(sc[i], dc[i]));
        return Px{Low(alpha), o[0], o[1], o[2]};
    };
    auto blend = [&] {
        return channels(ra,
                        [&](int64_t sv, int64_t dv) { return (ws * sv + wd * dv + 0x8000) >> 16; });
    };
    const Px sourceWithA{Low(a), s.r, s.g, s.b};
    const bool sameColor = s.r == d.r && s.g == d.g && s.b == d.b;
    switch (mode) {
    case 1: {
        if (da == 0)
            return sourceWithA;
        // The destination's weight keeps the overlap here, unlike wd, so the two weights can pass
        // 65536 together and the sum needs its cap at M.
        const int64_t wdd = (da * 65536) / ra;
        return channels(ra, [&](int64_t sv, int64_t dv) {
            return std::min(M, (ws * sv + wdd * dv + 0x8000) >> 16);
        });
    }
    case 2: {
        if (da == 0)
            return {Low(a), 0, 0, 0};
        const int64_t wdd = (da * 65536) / ra;
        return channels(ra, [&](int64_t sv, int64_t dv) {
            // A source stronger than the destination makes this negative; it stops at zero, since
            // masking would wrap it to a bright value.
            const int64_t v = (wdd * dv - ws * sv + 0x8000) >> 16;
            return v < 0 ? 0 : v;
        });
    }
    case 3:
    case 4: {
        // Must precede the next test: darken with either side clear gives clear, while lighten
        // over a clear destination gives the source.
        if (mode == 4 && (da == 0 || a <= 0))
            return {0, 0, 0, 0};
        if (da == 0)
            return sourceWithA;
        auto pick = [&](int64_t p, int64_t q) {
            return mode == 3 ? std::max(p, q) : std::min(p, q);
        };
        // The colour with the smaller alpha is scaled by the ratio of the alphas before the
        // comparison, and the larger alpha is kept. With a = 128 and da = 255 the ratio is 32896,
        // so a source channel of 200 competes as 100.
        if (a > da)
            return channels(a, [&](int64_t sv, int64_t dv) {
                return pick(sv, (dv * ((da * 65536) / a) + 0x8000) >> 16);
            });
        return channels(da, [&](int64_t sv, int64_t dv) {
            return pick((sv * ((a * 65536) / da) + 0x8000) >> 16, dv);
        });
    }
    case 5:
        if (da == 0)
            return sourceWithA;
        // Equal colours add their alphas instead of taking the union: 100 and 100 give 200, where
        // blend would give 161 at 255 full scale.
        if (sameColor)
            return {std::min(a + da, M), s.r, s.g, s.b};
        return blend();
    case 6:
        // Only the colour channels are compared; the op colour's alpha plays no part.
        if (d.r != op.r || d.g != op.g || d.b != op.b)
            return d;
        if (da == 0 || a >= M)
            return sourceWithA;
        return blend();
    case 7:
    case 8:
    case 9: {
        if (a <= 0)
            return d;
        if (da == 0)
            return sourceWithA;
        // Three weights: destination alone, overlap, and source alone. The last is the remainder,
        // so they total exactly 0x10000 and it absorbs the truncation of the others. With both
        // alphas full, only the overlap counts.
        const int64_t wp = (x * 65536) / ra, wsb = 0x10000 - wd - wp;
        return channels(ra, [&](int64_t sv, int64_t dv) {
            const int64_t both = mode == 7   ? Mul(sv, dv)
                                 : mode == 8 ? M - Mul(M - sv, M - dv)
                                             : std::llabs(sv - dv);
            return (wd * dv + wp * both + wsb * sv + 0x8000) >> 16;
        });
    }
    // This mode interpolates by coverage alone, treating alpha as one more channel rather than as
    // a weight.
    case 10: {
        if (c >= 0x10000)
            return s;
        auto mix = [&](int64_t sv, int64_t dv) {
            return Low((sv * c + dv * (0x10000 - c) + 0x8000) >> 16);
        };
        return {mix(s.a, d.a), mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b)};
    }
    // Mode 0 and numbers without a case, 11 and 12 in the sweep, share the ordinary blend.
    default:
        if (a >= M)
            return s;
        if (da == 0)
            return sourceWithA;
        return blend();
    }
}

TEST(TransferModes, MatchTheirFormulas) {
    std::mt19937 random(20261219);
    // Both bounds are inclusive, so full scale itself can be drawn.
    std::uniform_int_distribution<int64_t> channel(0, M);
    std::uniform_int_distribution<int64_t> coverage(1, 0x10000);
    auto pixel = [&] {
        // Braces evaluate left to right, which fixes the order of the draws; a fixed seed then
        // repeats the same pixels with the same standard library.
        return Px{channel(random), channel(random), channel(random), channel(random)};
    };
    for (int mode = 0; mode <= 12; ++mode)
        for (int i = 0; i < 4000; ++i) {
            Px s = pixel(), d = pixel(), op = pixel();
            int64_t c = coverage(random);
            // Random draws would rarely hit exact equalities, so six of every eight rounds force
            // one; the other two stay fully random.
            switch (i % 8) { // the boundaries the modes branch on
            case 0:
                c = 0x10000;
                s.a = M;
                break;
            case 1:
                d.a = 0;
                break;
            case 2:
                d.a = M;
                break;
            case 3:
                // Alphas stay independent, so mode 5 reaches its equal-colour branch with sums
                // both below and above full scale.
                d.r = s.r, d.g = s.g, d.b = s.b;
                break;
            case 4:
                // Without this, mode 6 would nearly always return the destination untouched.
                op = d;
                break;
            case 5:
                c = 0x10000;
                break;
            default:
                break;
            }
            ASSERT_EQ(Reference(mode, c, s, d, op), Apply(mode, c, s, d, op))
                << "mode " << mode << " coverage " << c << " source " << s << " destination " << d
                << " op " << op;
        }
}

TEST(TransferModes, HandWorkedValues) {
    const Px white{M, M, M, M}, black{M, 0, 0, 0};
    // Half coverage of opaque white over opaque black.
    const Px half = Apply(0, 0x8000, white, black);
    if (M == 255) {
        // a = 128, x = 128, ra = 255, ws = 32896: channels 128.
        EXPECT_EQ((Px{255, 128, 128, 128}), half);
    } else {
        // a = 0x4000, x = 0x4000, ra = 0x8000, ws = 0x8000: channels 0x4000.
        EXPECT_EQ((Px{0x8000, 0x4000, 0x4000, 0x4000}), half);
    }
    // Full coverage of an opaque source over an opaque destination: a, da
    // at full scale, where a * 65536 passes 2^31 in the 16-bit build.
    const Px s{M, M / 2, M / 4, 0}, d{M, M / 4, M / 4, M};
    EXPECT_EQ(s, Apply(0, 0x10000, s, d));
    // Blue is 0 + M and red M / 2 + M / 4, as both weights are 65536 when the alphas are full.
    EXPECT_EQ((Px{M, M / 2 + M / 4, M / 4 + M / 4, M}), Apply(1, 0x10000, s, d)); // add
    EXPECT_EQ((Px{M, 0, 0, M}), Apply(2, 0x10000, s, d));                         // subtract
    EXPECT_EQ((Px{M, M / 2, M / 4, M}), Apply(3, 0x10000, s, d));                 // lighten
    EXPECT_EQ((Px{M, M / 4, M / 4, 0}), Apply(4, 0x10000, s, d));                 // darken
    EXPECT_EQ((Px{M, M / 2 - M / 4, 0, M}), Apply(9, 0x10000, s, d));             // difference
    EXPECT_EQ(s, Apply(10, 0x10000, s, d));
    // Against a zero channel screen returns the source, and against a full one it stays full.
    EXPECT_EQ((Px{M, M / 2, M / 4, M}), Apply(8, 0x10000, s, Px{M, 0, 0, M})); // screen
    EXPECT_EQ((Px{M, 0, 0, 0}), Apply(7, 0x10000, s, Px{M, 0, 0, M}));         // multiply
}

TEST(TransferModes, EdgeCases) {
    // The destination has colour but zero alpha, so any of that colour showing up in a result is
    // an error.
    const Px s{M, M, M / 2, 0}, clearDest{0, M, M, M};
    EXPECT_EQ((Px{0, 0, 0, 0}), Apply(4, 0x8000, s, clearDest)); // darken over clear
    EXPECT_EQ((Px{(0x8000 * M + 0x8000) >> 16, 0, 0, 0}),
              Apply(2, 0x8000, s, clearDest)); // subtract from clear: black
    // Different divisors keep the four channels distinct, so a swapped pair would show.
    const Px d{M / 2, M / 3, M / 5, M / 7};
    for (int mode : {11, 200})
        EXPECT_EQ(Apply(0, 0x6000, s, d), Apply(mode, 0x6000, s, d)) << mode;
    // Paint over the op colour leaves other colours alone.
    EXPECT_EQ(d, Apply(6, 0x10000, s, d, Px{0, 1, 2, 3}));
    // Alpha 9 differs from d's alpha, yet the colours match and the paint goes through.
    EXPECT_EQ(s, Apply(6, 0x10000, s, d, Px{9, d.r, d.g, d.b}));
    // Accumulating the same colour adds the alphas up to full scale.
    EXPECT_EQ((Px{M, d.r, d.g, d.b}), Apply(5, 0x10000, Px{M, d.r, d.g, d.b}, d));
    // Coverage mix blends alpha too.
    const Px mixed = Apply(10, 0x8000, Px{M, M, 0, 0}, Px{0, 0, M, 0});
    // Adding one before halving matches the rounding: 128 at 255 and 0x4000 at 0x8000.
    EXPECT_EQ((Px{(M + 1) / 2, (M + 1) / 2, (M + 1) / 2, 0}), mixed);
    // No coverage of the source leaves multiply's destination alone.
    EXPECT_EQ(d, Apply(7, 0x10000, Px{0, M, M, M}, d));
}

TEST(TransferModes, ConstantColors) {
    EXPECT_EQ((Px{M, 0, 0, 0}), Unpack(kBlackColor));
    EXPECT_EQ((Px{M, M, M, M}), Unpack(kWhiteColor));
    // Compared in packed form, so alpha and colour bits must all be zero.
    EXPECT_EQ(TPackedColor(0), kClearColor);
}

} // namespace
