// Laying one image over another: the two per-pixel over operators of
// straight-alpha pixels, the alpha-times-opacity table and the whole-image
// and offset composites. Opacity is a float on 0..256 (256 full); coverage
// runs 0..255 (0..0x8000 in the 16-bit build), full and above replacing.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

#if ZKT_IS_16BIT
using EnginePixelBase = Pix64Base;
#else
using EnginePixelBase = Pix32Base;
#endif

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
    constexpr int shift = ZKT_IS_16BIT ? 15 : 8;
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

// i * scale / 256 rounded half away from zero, for the low eight bits of
// the value; a scale of exactly 256 maps 128..255 to i + 1, so that 255
// becomes full. The 16-bit build scales the whole 0..0x8000 value.
class AlphaLookupTable {
public:
    AlphaLookupTable() = default;
    AlphaLookupTable(const AlphaLookupTable&) = delete;
    AlphaLookupTable& operator=(const AlphaLookupTable&) = delete;
    virtual ~AlphaLookupTable();

    // Builds the table once; later calls keep the first scale.
    void Initialize(float scale);
#if ZKT_IS_16BIT
    SInt32 Lookup(SInt32 value) const {
        return SInt32((int64_t(value) * fFactor + 0x8000) >> 16);
    }
#else
    SInt32 Lookup(SInt32 value) const {
        return fTable[value & 0xFF];
    }
#endif

private:
#if ZKT_IS_16BIT
    int64_t fFactor = 0; // scale / 256 in 16.16
    bool fInitialized = false;
#else
    SInt32* fTable = nullptr;
    bool fInitialized = false;
#endif
};

// 0 nothing; 1 copy; 2..8 the coverage rules (opaque source with mask,
// opacity, table of mask; source alpha through mask at full opacity; source
// alpha; source alpha through table and mask; source alpha through table).
UInt8 ChooseCompositeCase(const PixWorld* mask, SInt32 opacity, bool opaqueSource);

// src over dst in place (dst is written through the const reference). The
// source pixel at srcRect's top-left corner lands on dstRect's; the region
// is clipped to dst, to the source and to the mask, whose alpha is read at
// destination coordinates.
void CompositeOffsetPixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                            ShortRect srcRect, ShortRect dstRect, float opacity, bool opaqueSource);
// The whole of src over dst, both anchored at their top-left corners.
void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, float opacity,
                      bool opaqueSource);

ZKT_END_NAMESPACE
