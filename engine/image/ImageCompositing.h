// Laying one image over another: the alpha-times-opacity table and the
// whole-image and offset composites (the per-pixel over operators are in
// PixelOver.h). Opacity is a float on 0..256 (256 full); coverage
// runs 0..255 (0..0x8000 in the 16-bit build), full and above replacing.
#pragma once

#include "PixWorld.h"
#include "PixelOver.h"

ZKT_BEGIN_NAMESPACE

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
