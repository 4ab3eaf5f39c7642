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
    const UInt32 a = coverage;
    if (a == 0)
        return;
#if ZKT_IS_16BIT
    if (a >= 0x8000) {
        *dst = *colour;
        return;
    }
    const UInt32 d = dst->alpha;
    if (d == 0) {
        *dst = *colour;
        dst->alpha = UInt16(a);
        return;
    }
    if (d == 0x8000) {
        const SInt32 sa = SInt32(a);
        dst->red = UInt16(dst->red + (((SInt32(colour->red) - dst->red) * sa) >> 15));
        dst->green = UInt16(dst->green + (((SInt32(colour->green) - dst->green) * sa) >> 15));
        dst->blue = UInt16(dst->blue + (((SInt32(colour->blue) - dst->blue) * sa) >> 15));
        return;
    }
    const UInt32 k = ((0x8000 - a) * d) >> 15;
    const UInt32 t = a + k;
    dst->alpha = UInt16(t);
    dst->red = UInt16((a * colour->red + k * dst->red) / t);
    dst->green = UInt16((a * colour->green + k * dst->green) / t);
    dst->blue = UInt16((a * colour->blue + k * dst->blue) / t);
#else
    if (a >= 255) {
        *dst = *colour;
        return;
    }
    const UInt32 d = dst->alpha;
    if (d == 0) {
        *dst = *colour;
        dst->alpha = UInt8(a);
        return;
    }
    if (d == 255) {
        const SInt32 sa = SInt32(a);
        dst->red = UInt8(dst->red + (((SInt32(colour->red) - dst->red) * sa) >> 8));
        dst->green = UInt8(dst->green + (((SInt32(colour->green) - dst->green) * sa) >> 8));
        dst->blue = UInt8(dst->blue + (((SInt32(colour->blue) - dst->blue) * sa) >> 8));
        return;
    }
    const UInt32 k = ((255 - a) * d) >> 8;
    const UInt32 t = a + k; // below 255
    const UInt32 q = compositedetail::kOverReciprocals.q[t];
    const UInt32 r = compositedetail::kOverReciprocals.r[t];
    dst->alpha = UInt8(t);
    dst->red = UInt8(((a * colour->red + k * dst->red) * q + r) >> 23);
    dst->green = UInt8(((a * colour->green + k * dst->green) * q + r) >> 23);
    dst->blue = UInt8(((a * colour->blue + k * dst->blue) * q + r) >> 23);
#endif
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
