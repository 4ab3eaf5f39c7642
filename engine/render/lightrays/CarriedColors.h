// The colours that light maps carry along with their light: one Pix64 per
// lattice point, full at kCarriedFull in both channels and alpha. The light
// attenuation map and the light-ray maps mix them with these operations.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// 255 * 128 from 8-bit pixels; the 16-bit build carries its own full scale,
// so an opaque carry stays opaque in either build.
#if ZKT_IS_16BIT
constexpr UInt32 kCarriedFull = 0x8000;
#else
constexpr UInt32 kCarriedFull = 0x7F80;
#endif

// Lays src over dst with a coverage 0..kCarriedFull (full = replace).
void MixPixelWithCoverage(Pix64& dst, const Pix64Base& src, UInt32 coverage);

// The weighted mix of two colour points; a zero weight takes the other point
// with its weight as alpha (both zero: b, transparent).
void MixTwoPixelsWeighted(const Pix64& a, const Pix64& b, Pix64& out, UInt32 weightA,
                          UInt32 weightB);

// Three colour points; each weight (0x8000 = one) times the point's alpha is
// its share; alpha is the capped sum of the shares, a zero sum transparent.
void MixThreePix64(const Pix64& a, const Pix64& b, const Pix64& c, Pix64& out, UInt32 wa, UInt32 wb,
                   UInt32 wc);

// Four image pixels of the build into one carried colour.
void Mix4PixelsEvenly(Pix64Base& out, const EnginePixelBase& a, const EnginePixelBase& b,
                      const EnginePixelBase& c, const EnginePixelBase& d);

// Four carried colours back into one image pixel of the build.
void Mix464BitPixelsEvenly(EnginePixelBase& out, const Pix64Base& a, const Pix64Base& b,
                           const Pix64Base& c, const Pix64Base& d);

ZKT_END_NAMESPACE
