// The per-pixel over operators of straight-alpha pixels in the build's
// depth. Coverage runs 0..255 (0..0x8000 in the 16-bit build), full and
// above replacing.
#pragma once

#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

namespace compositedetail {

// floor(2^23 / A) and its rounding term (2^23 - q * A) * 255, for A < 256.
struct OverReciprocals {
    UInt32 q[256];
    UInt32 r[256];
    constexpr OverReciprocals() : q(), r() {
        for (UInt32 a = 1; a < 256; ++a) {
            q[a] = (1u << 23) / a;
            r[a] = ((1u << 23) - q[a] * a) * 255;
        }
    }
};
inline constexpr OverReciprocals kOverReciprocals{};

} // namespace compositedetail

// The colour over the destination pixel, in place, with the given coverage.
inline void CompositePixelWithOpacity(EnginePixel* dst, const EnginePixel* colour,
                                      UInt32 coverage) {
    using Channel = decltype(EnginePixel::alpha);
    constexpr UInt32 full = UInt32(kEngineChannelMax);
    constexpr int shift = channelmath::kShift;
    const UInt32 a = coverage;
    if (a == 0)
        return;
    const EnginePixel s = *colour;
    if (a >= full) {
        *dst = s;
        return;
    }
    EnginePixel d = *dst;
    if (d.alpha == 0) {
        d = s;
        d.alpha = Channel(a);
    } else if (d.alpha == full) {
        // d + ((s - d) * a >> shift), flooring, is this sum of non-negatives.
        const UInt32 inv = (1u << shift) - a;
        d.red = Channel((d.red * inv + s.red * a) >> shift);
        d.green = Channel((d.green * inv + s.green * a) >> shift);
        d.blue = Channel((d.blue * inv + s.blue * a) >> shift);
    } else {
        const UInt32 k = ((full - a) * d.alpha) >> shift;
        const UInt32 t = a + k;
#if ZKT_IS_16BIT
        d.red = Channel((a * s.red + k * d.red) / t);
        d.green = Channel((a * s.green + k * d.green) / t);
        d.blue = Channel((a * s.blue + k * d.blue) / t);
#else
        // t is below 255: one reciprocal, rounded so that 255 stays 255.
        const UInt32 q = compositedetail::kOverReciprocals.q[t];
        const UInt32 r = compositedetail::kOverReciprocals.r[t];
        d.red = Channel(((a * s.red + k * d.red) * q + r) >> 23);
        d.green = Channel(((a * s.green + k * d.green) * q + r) >> 23);
        d.blue = Channel(((a * s.blue + k * d.blue) * q + r) >> 23);
#endif
        d.alpha = Channel(t);
    }
    *dst = d;
}

// The foreground over the background by the foreground's alpha, into the
// result, which may be either input.
void CompositePixelInFront(const EnginePixelBase* background, const EnginePixelBase* foreground,
                           EnginePixelBase* result);

ZKT_END_NAMESPACE
