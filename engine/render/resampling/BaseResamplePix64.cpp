// The area sums of WeightedPixel in the 16-bit build; BaseResample.cpp holds
// what both builds share.
#include "BaseResample.h"

#include <algorithm>

#if ZKT_IS_16BIT

// Resolves accumulated sums into channels that run from 0 to 0x8000, dividing colour by the alpha
// weight and alpha by the total weight. Scaling is split between the weight, the sum and a final
// shift, and large weights move more of it to the divisor at the cost of coarser steps. Resolving
// reduces the stored weights, so each accumulator should be resolved once. WeightedAlpha uses the
// same 0x10000 per whole opaque pixel as the 8-bit build.
ZKT_BEGIN_NAMESPACE

namespace {

using Channel = EngineChannel;

} // namespace

namespace {

// The quotient in 32 bits when it fits: 64-bit division is several times
// slower, and most boxes are small.
inline UInt64 Divide(UInt64 n, UInt64 d) {
    if (((n | d) >> 32) == 0)
        return UInt32(n) / UInt32(d);
    return n / d;
}

template <class Div> inline Channel Resolve16(UInt64 sum, UInt64 w, Div& div) {
    // The weight was already divided by 4, so 4 * 1024 * 8 makes up the 0x8000 scale. A sum of
    // 0x8000 over a weight of 0x10000 gives 2048 << 3 = 0x4000, one half. Results are multiples of
    // 8.
    return Channel(std::min<UInt64>(0x8000, div(sum * 1024 + w - 1, w) << 3));
}
inline Channel Resolve16(UInt64 sum, UInt64 w) {
    return Channel(std::min<UInt64>(0x8000, Divide(sum * 1024 + w - 1, w) << 3));
}
inline Channel ResolveLarge16(UInt64 sum, UInt64 w) {
    return Channel(std::min<UInt64>(0x8000, ((sum + w - 1) / w) << 3));
}

struct PlainDivide {
    UInt64 operator()(UInt64 n, UInt64 d) const { return Divide(n, d); }
};

struct CachedDivide {
    CachedDivisor& cache;
    UInt64 operator()(UInt64 n, UInt64 d) const { return cache.Divide(n, d); }
};

template <class Div> EnginePixel ResolvePix32(WeightedPixel& p, Div colour, Div alpha) {
    // Must precede the zero test, since a weight below 4 becomes 0 here and then yields a
    // transparent pixel.
    p.totalWeight /= 4;
    p.alphaWeight /= 4;
    const UInt64 w = p.alphaWeight;
    if (w == 0 || p.totalWeight == 0)
        return EnginePixel(0, 0, 0, 0);
    EnginePixel out;
    if (p.totalWeight <= 0x80000) {
        out.red = Resolve16(p.red, w, colour);
        out.green = Resolve16(p.green, w, colour);
        out.blue = Resolve16(p.blue, w, colour);
        out.alpha = Channel(std::min<UInt64>(0x8000, alpha(p.alphaSum * 1024, p.totalWeight) << 3));
        return out;
    }
    // With the earlier 4 this divides by 1024, and the shift by 5 below supplies the remaining 32.
    // The total is above 0x80000 here, so the divisor stays at 2048 or more.
    p.totalWeight /= 256;
    if (w < 0x80000) {
        out.red = Resolve16(p.red, w, colour);
        out.green = Resolve16(p.green, w, colour);
        out.blue = Resolve16(p.blue, w, colour);
    } else {
        // Divides by 4096 in all, leaving the factor 8 to the shift in ResolveLarge16.
        p.alphaWeight /= 1024;
        out.red = ResolveLarge16(p.red, p.alphaWeight);
        out.green = ResolveLarge16(p.green, p.alphaWeight);
        out.blue = ResolveLarge16(p.blue, p.alphaWeight);
    }
    out.alpha = Channel(std::min<UInt64>(0x8000, (p.alphaSum / p.totalWeight) << 5));
    return out;
}

} // namespace

EnginePixel WeightedPixel::GetPix32() {
    return ResolvePix32(*this, PlainDivide{}, PlainDivide{});
}

EnginePixel WeightedPixel::GetPix32(CachedDivisor& colour, CachedDivisor& alpha) {
    return ResolvePix32(*this, CachedDivide{colour}, CachedDivide{alpha});
}

EnginePixel WeightedPixel::GetOpaquePix32() {
    totalWeight /= 4;
    alphaWeight /= 4;
    EnginePixel out; // alpha full
    const UInt64 w = alphaWeight;
    // Opaque black, where GetPix32 would return a transparent pixel.
    if (w == 0)
        return EnginePixel(0x8000, 0, 0, 0);
    if (totalWeight <= 0x80000 || w < 0x80000) {
        out.red = Resolve16(red, w);
        out.green = Resolve16(green, w);
        out.blue = Resolve16(blue, w);
    } else {
        alphaWeight /= 1024;
        out.red = ResolveLarge16(red, alphaWeight);
        out.green = ResolveLarge16(green, alphaWeight);
        out.blue = ResolveLarge16(blue, alphaWeight);
    }
    return out;
}

void WeightedAlpha::AddAlphaWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 a = p.alpha;
    // A weight of 256 at alpha 0x4000 adds 32768, half of a whole pixel.
    sum += a == 0x8000 ? w << 8 : (w * a) >> 7;
}

void WeightedAlpha::AddAlphaWeight16(const EnginePixel& p, UInt32 w) {
    const UInt32 a = p.alpha;
    // The shift by 15 divides by the full alpha of 0x8000, so the weight is scaled by the pixel's
    // share of opacity.
    sum += a == 0x8000 ? w : UInt32((UInt64(w) * a) >> 15);
}

void WeightedAlpha::AddAlphaFull(const EnginePixel& p) {
    // Doubling maps 0x8000 exactly to 0x10000, so no branch for full alpha is needed.
    sum += 2u * p.alpha;
}

EngineChannel WeightedAlpha::GetAlpha(UInt64 area) const {
    if (sum == 0 || area == 0)
        return 0;
    if (sum == area)
        return 0x8000;
    // Below this bound area >> 2 is at most 0x80000, the same cutoff ResolvePix32 uses. The lower
    // limit of 1 covers areas under 4.
    if (area < 0x200004)
        return Channel(
            std::min<UInt64>(0x8000, ((sum << 10) / std::max<UInt64>(area >> 2, 1)) * 8));
    // 1024 * 32 is again 0x8000, with results in steps of 32.
    return Channel(std::min<UInt64>(0x8000, (sum / (area >> 10)) * 32));
}

ZKT_END_NAMESPACE

#endif
