/*
 * Computes the colour that results from drawing a packed source over a packed destination at a
 * given coverage. GetTransferProc turns a mode into one function of a common signature, which
 * handles a single pixel. Except for CoverageMix, these functions build a Terms from the coverage
 * and both alphas, settle cases such as an empty destination early, and otherwise weight the
 * unpremultiplied channels in 16.16 before Pack joins them. They keep no state, so a result
 * depends on the arguments alone.
 */
#include "UBlit.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Every intermediate is 64-bit: at the 16-bit build's full scale 0x8000 a
// weight times a channel already passes 2^31.
constexpr SInt64 kMax = kPackedChannelMax;
constexpr int kBits = kPackedChannelBits;
constexpr TPackedColor kMask = kPackedChannelMask;
constexpr TPackedColor kColorMask = ~kMask; // red, green and blue

SInt64 Channel(TPackedColor c, int i) {
    // Index 0 is alpha, 1 to 3 are red, green and blue. The result is signed, so differences of
    // channels may go below zero.
    return SInt64((c >> (i * kBits)) & kMask);
}

// Only the low bits of each channel are kept.
TPackedColor Pack(SInt64 a, SInt64 r, SInt64 g, SInt64 b) {
    // Masking stops a value from spilling into its neighbour but does not clamp it: at full scale
    // 255 a sum of 300 would be stored as 44.
    return (TPackedColor(a) & kMask) | ((TPackedColor(r) & kMask) << kBits) |
           ((TPackedColor(g) & kMask) << 2 * kBits) | ((TPackedColor(b) & kMask) << 3 * kBits);
}

TPackedColor WithAlpha(TPackedColor c, SInt64 a) {
    return (c & kColorMask) | (TPackedColor(a) & kMask);
}

// p * q / full scale.
SInt64 Product(SInt64 p, SInt64 q) {
#if ZKT_IS_16BIT
    return (p * q) >> 15;
#else
    // 257 / 65536 is very nearly 1 / 255, so 255 times 255 gives 255 again. The 16-bit build's
    // full scale is a power of two and needs only the shift.
    return (p * q * 257 + 0x8000) >> 16;
#endif
}

// Truncating toward zero; a zero divisor (only reached by channels beyond
// full scale) weighs nothing.
SInt64 Div(SInt64 n, SInt64 d) {
    return d == 0 ? 0 : n / d;
}

// The terms every blending mode shares.
struct Terms {
    // Source alpha after coverage, destination alpha, their overlap and their union. Members are
    // initialised in this order, and x needs a and da, ra all three. At full scale 255, coverage
    // 0x8000 with both colours opaque gives a = 128, da = 255, x = 128, ra = 255.
    SInt64 a, da, x, ra;
    Terms(SInt32 coverage, TPackedColor s, TPackedColor d)
        : a((SInt64(coverage) * Channel(s, 0) + 0x8000) >> 16), da(Channel(d, 0)),
          x(Product(a, da)), ra(a + da - x) {}
};

TPackedColor Blend(const Terms& t, TPackedColor s, TPackedColor d) {
    // The destination counts only where the source leaves it uncovered. With the numbers given at
    // Terms, ws is 32896 and wd 32639, so white over black yields 128.
    const SInt64 ws = Div(t.a * 0x10000, t.ra), wd = Div((t.da - t.x) * 0x10000, t.ra);
    SInt64 c[3];
    for (int i = 1; i <= 3; ++i)
        c[i - 1] = (ws * Channel(s, i) + wd * Channel(d, i) + 0x8000) >> 16;
    return Pack(t.ra, c[0], c[1], c[2]);
}

TPackedColor Normal(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.a >= kMax)
        return s;
    // A clear destination may still hold colour bits; they must not tint the result.
    if (t.da == 0)
        return WithAlpha(s, t.a);
    return Blend(t, s, d);
}

TPackedColor Add(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.da == 0)
        return WithAlpha(s, t.a);
    // The overlap is not taken off wd, so the weights can total up to twice 0x10000. Hence the
    // cap: opaque 200 plus opaque 100 gives 255.
    const SInt64 ws = Div(t.a * 0x10000, t.ra), wd = Div(t.da * 0x10000, t.ra);
    SInt64 c[3];
    for (int i = 1; i <= 3; ++i)
        c[i - 1] = std::min(kMax, (ws * Channel(s, i) + wd * Channel(d, i) + 0x8000) >> 16);
    return Pack(t.ra, c[0], c[1], c[2]);
}

TPackedColor Subtract(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.da == 0)
        return Pack(t.a, 0, 0, 0);
    const SInt64 ws = Div(t.a * 0x10000, t.ra), wd = Div(t.da * 0x10000, t.ra);
    SInt64 c[3];
    for (int i = 1; i <= 3; ++i) {
        const SInt64 v = wd * Channel(d, i) - ws * Channel(s, i) + 0x8000;
        // Negative differences become zero here, since Pack would keep their low bits as a bright
        // channel.
        c[i - 1] = v < 0 ? 0 : v >> 16;
    }
    return Pack(t.ra, c[0], c[1], c[2]);
}

// Lighten and darken: the lighter colour is scaled down to the other's
// alpha before the channels are compared.
template <bool kLighter> TPackedColor Compare(const Terms& t, TPackedColor s, TPackedColor d) {
    auto pick = [](SInt64 p, SInt64 q) { return kLighter ? std::max(p, q) : std::min(p, q); };
    SInt64 c[3];
    if (t.a > t.da) {
        // The side with less alpha is scaled by the ratio of the alphas, and the result takes the
        // larger alpha. For a = 200 and da = 100, w is 0x8000 and a destination channel of 180 is
        // compared as 90.
        const SInt64 w = Div(t.da * 0x10000, t.a);
        for (int i = 1; i <= 3; ++i)
            c[i - 1] = pick(Channel(s, i), (Channel(d, i) * w + 0x8000) >> 16);
        return Pack(t.a, c[0], c[1], c[2]);
    }
    const SInt64 w = Div(t.a * 0x10000, t.da);
    for (int i = 1; i <= 3; ++i)
        c[i - 1] = pick((Channel(s, i) * w + 0x8000) >> 16, Channel(d, i));
    return Pack(t.da, c[0], c[1], c[2]);
}

TPackedColor Lighten(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.da == 0)
        return WithAlpha(s, t.a);
    return Compare<true>(t, s, d);
}

TPackedColor Darken(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.da == 0 || t.a <= 0)
        return kClearColor;
    return Compare<false>(t, s, d);
}

TPackedColor AccumulateSameColor(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.da == 0)
        return WithAlpha(s, t.a);
    // Equal colours add their alphas instead of overlapping: 128 on 128 reaches 255, where Blend
    // would stop at 192.
    if ((s & kColorMask) == (d & kColorMask))
        return WithAlpha(s, std::min(t.a + t.da, kMax));
    return Blend(t, s, d);
}

TPackedColor PaintOverOpColor(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor op) {
    // Alpha is left out of the comparison, so a partly covered pixel of the op colour is still
    // painted.
    if ((d & kColorMask) != (op & kColorMask))
        return d;
    const Terms t(coverage, s, d);
    if (t.da == 0 || t.a >= kMax)
        return WithAlpha(s, t.a);
    return Blend(t, s, d);
}

SInt64 MultiplyTerm(SInt64 s, SInt64 d) {
    return Product(s, d);
}
SInt64 ScreenTerm(SInt64 s, SInt64 d) {
    // Multiplies the complements: a zero channel leaves the other unchanged, a full one gives full
    // scale.
    return kMax - Product(kMax - s, kMax - d);
}
SInt64 DifferenceTerm(SInt64 s, SInt64 d) {
    return s > d ? s - d : d - s;
}

// Where both are opaque the channel is the mode's term B of source and
// destination; elsewhere destination, B and source mix by the coverage of
// each alone and of both.
template <SInt64 (*kTerm)(SInt64, SInt64)>
TPackedColor Combine(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    const Terms t(coverage, s, d);
    if (t.a <= 0)
        return d;
    if (t.da == 0)
        return WithAlpha(s, t.a);
    const SInt64 wd = Div((t.da - t.x) * 0x10000, t.ra), wp = Div(t.x * 0x10000, t.ra);
    // Taking the source's weight as the remainder makes the three total exactly 0x10000, whatever
    // the divisions truncated. With both opaque, wp is 0x10000 and only the term counts.
    const SInt64 ws = 0x10000 - wd - wp;
    SInt64 c[3];
    for (int i = 1; i <= 3; ++i) {
        const SInt64 sc = Channel(s, i), dc = Channel(d, i);
        c[i - 1] = (wd * dc + wp * kTerm(sc, dc) + ws * sc + 0x8000) >> 16;
    }
    return Pack(t.ra, c[0], c[1], c[2]);
}

TPackedColor CoverageMix(SInt32 coverage, TPackedColor s, TPackedColor d, TPackedColor) {
    // Past full coverage the destination's weight below would turn negative.
    if (coverage >= 0x10000)
        return s;
    const SInt64 c = coverage;
    SInt64 v[4];
    // Alpha is mixed like the colours and the source's alpha does not scale the coverage, so a
    // clear source fades the destination out.
    for (int i = 0; i < 4; ++i)
        v[i] = (Channel(s, i) * c + Channel(d, i) * (0x10000 - c) + 0x8000) >> 16;
    return Pack(v[0], v[1], v[2], v[3]);
}

} // namespace

UBlit::TransferProc GetTransferProc(UBlit::ETransferMode mode) {
    switch (mode) {
    case UBlit::kAdd:
        return Add;
    case UBlit::kSubtract:
        return Subtract;
    case UBlit::kLighten:
        return Lighten;
    case UBlit::kDarken:
        return Darken;
    case UBlit::kAccumulateSameColor:
        return AccumulateSameColor;
    case UBlit::kPaintOverOpColor:
        return PaintOverOpColor;
    case UBlit::kMultiply:
        return Combine<MultiplyTerm>;
    case UBlit::kScreen:
        return Combine<ScreenTerm>;
    case UBlit::kDifference:
        return Combine<DifferenceTerm>;
    case UBlit::kCoverageMix:
        return CoverageMix;
    default:
        return Normal;
    }
}

ZKT_END_NAMESPACE
