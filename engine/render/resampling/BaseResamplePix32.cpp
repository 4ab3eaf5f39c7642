// The area sums of WeightedPixel in the 8-bit build; BaseResample.cpp holds
// what both builds share.
#include "BaseResample.h"

#include <algorithm>

#if !ZKT_IS_16BIT

// Resolves accumulated sums into 8-bit channels, dividing colour by the alpha weight and alpha by
// the total weight. Small weights allow the sum to be scaled by 255 first; for large ones the
// weight is divided by 255 instead. That changes the WeightedPixel, so each accumulator should be
// resolved once. WeightedAlpha adds single pixels on a scale where a whole opaque one is 0x10000,
// and GetAlpha brings the sum back to 0 to 255.
ZKT_BEGIN_NAMESPACE

namespace {

using Channel = EngineChannel;

} // namespace

namespace {

constexpr double kResolveLimit = 16777215.0;

// The quotient in 32 bits when it fits: 64-bit division is several times
// slower, and most boxes are small.
inline UInt64 Divide(UInt64 n, UInt64 d) {
    if (((n | d) >> 32) == 0)
        return UInt32(n) / UInt32(d);
    return n / d;
}

// Rounded up. 65794 lets an opaque 255 added whole come to 256: held at 255.
template <class Div> inline Channel Resolve8(UInt64 sum, UInt64 w, Div& div) {
    return Channel(std::min<UInt64>(255, div(sum * 255u + w - 1, w)));
}
inline Channel Resolve8(UInt64 sum, UInt64 w) {
    return Channel(std::min<UInt64>(255, Divide(sum * 255u + w - 1, w)));
}
inline Channel ResolveLarge8(UInt64 sum, UInt64 w) {
    return Channel(std::min<UInt64>(255, (sum + w - 1) / w));
}

struct PlainDivide {
    UInt64 operator()(UInt64 n, UInt64 d) const { return Divide(n, d); }
};

// Holds a reference, so copies of this functor still share the caller's cached divisor.
struct CachedDivide {
    CachedDivisor& cache;
    UInt64 operator()(UInt64 n, UInt64 d) const { return cache.Divide(n, d); }
};

template <class Div> EnginePixel ResolvePix32(WeightedPixel& p, Div colour, Div alpha) {
    const UInt64 w = p.alphaWeight;
    if (w == 0 || p.totalWeight == 0)
        return EnginePixel(0, 0, 0, 0);
    EnginePixel out;
    if (double(p.totalWeight) <= kResolveLimit) {
        out.red = Resolve8(p.red, w, colour);
        out.green = Resolve8(p.green, w, colour);
        out.blue = Resolve8(p.blue, w, colour);
        out.alpha = Channel(std::min<UInt64>(255, alpha(p.alphaSum * 255u, p.totalWeight)));
        return out;
    }
    // Dividing by w / 255 replaces multiplying the sum by 255. Above the limit the result is at
    // least 65793, so it cannot become a zero divisor.
    p.totalWeight /= 255;
    // The alpha weight may be small even when the total is large, as in a mostly transparent box,
    // so it is tested by itself.
    if (double(w) <= kResolveLimit) {
        out.red = Resolve8(p.red, w, colour);
        out.green = Resolve8(p.green, w, colour);
        out.blue = Resolve8(p.blue, w, colour);
    } else {
        p.alphaWeight /= 255;
        out.red = ResolveLarge8(p.red, p.alphaWeight);
        out.green = ResolveLarge8(p.green, p.alphaWeight);
        out.blue = ResolveLarge8(p.blue, p.alphaWeight);
    }
    out.alpha = Channel(std::min<UInt64>(255, p.alphaSum / p.totalWeight));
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
    const UInt64 w = alphaWeight;
    EnginePixel out; // alpha full
    // Without any weight the result is opaque black, not the transparent pixel GetPix32 gives.
    if (w == 0)
        return EnginePixel(255, 0, 0, 0);
    if (double(totalWeight) <= kResolveLimit || double(w) <= kResolveLimit) {
        out.red = Resolve8(red, w);
        out.green = Resolve8(green, w);
        out.blue = Resolve8(blue, w);
    } else {
        alphaWeight /= 255;
        out.red = ResolveLarge8(red, alphaWeight);
        out.green = ResolveLarge8(green, alphaWeight);
        out.blue = ResolveLarge8(blue, alphaWeight);
    }
    return out;
}

void WeightedAlpha::AddAlphaWeight8(const EnginePixel& p, UInt32 w) {
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    // The branch for 255 also prevents overflow: 255 * 256 * 65794 exceeds 32 bits, while 254
    // still fits.
    sum += a == 255 ? w << 8 : (a * w * 65794u) >> 16;
}

void WeightedAlpha::AddAlphaWeight16(const EnginePixel& p, UInt32 w) {
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    // For 255 the product would be w * 65535, which shifts down to w - 1, so full alpha adds w
    // directly.
    sum += a == 255 ? w : (w * 257u * a) >> 16;
}

void WeightedAlpha::AddAlphaFull(const EnginePixel& p) {
    const UInt32 a = p.alpha;
    // An alpha of 128 adds 32897, and over an area of 0x10000 GetAlpha returns 32897 * 255 / 65536
    // = 128 again.
    sum += a == 255 ? 0x10000u : (a * 65794u) >> 8;
}

EngineChannel WeightedAlpha::GetAlpha(UInt64 area) const {
    if (sum == 0 || area == 0)
        return 0;
    if (sum == area)
        return 255;
    if (double(sum) <= 8388607.0)
        return Channel(std::min<UInt64>(255, sum * 255u / area));
    // A large sum is divided by area / 255 instead of being multiplied. An area below 255 would
    // make that divisor 0.
    const UInt64 d = area / 255;
    return Channel(d == 0 ? 255 : std::min<UInt64>(255, sum / d));
}

ZKT_END_NAMESPACE

#endif
