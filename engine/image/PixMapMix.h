// Pixel-by-pixel mixing of two images and alpha arithmetic in place. Two
// images are expected to be of one size; only what both hold is touched.
// Weights are in 1/256 (1/32768 in the 16-bit build). The Host is not used.
#pragma once

#include "PixWorld.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

// Each channel b + ((a - b) * weight >> shift): kept to its low bits, or
// clamped to 0..full.
void MixPixel(EnginePixel& dst, const EnginePixel& a, const EnginePixel& b, SInt32 weight);
void MixPixelClamped(EnginePixel& dst, const EnginePixel& a, const EnginePixel& b, SInt32 weight);
// dst = src + (dst - src) * weight >> shift, clamped when the weight lies
// outside 0..full.
void MixPixelLine(const EnginePixel* src, EnginePixel* dst, SInt32 length, SInt32 weight);

// b = a + (b - a) * (full - rounded mix) >> shift; mix 0 does nothing.
void MixPixMapsNoComposite(const PixWorld& a, const PixWorld& b, float mix);
void MixPixMapsWeighted(const PixWorld& src, const PixWorld& dst, UInt32 weight);
// The same, the rows in bands on the host's queue where it has one.
void MixPixMapsWeighted(const PixWorld& src, const PixWorld& dst, UInt32 weight, Host* host);

// Premultiplied against black, or against the colour.
void PreMultiplyPixMap(const PixWorld& src, const PixWorld& dst);
void PreMultiplyWithColor(const PixWorld& src, const PixWorld& dst, const EnginePixel& colour,
                          SInt32 unused);
// dst = src with alpha scaled by the percentage (100 full).
void CopyPixMapWithOpacity(const PixWorld& src, const PixWorld& dst, float percent);

void MultiplyAlpha(const PixWorld& src, const PixWorld& dst, Host* host);
// out = a with alpha a alpha * b alpha.
void MultiplyAlpha(const PixWorld& a, const PixWorld& b, const PixWorld& out, Host* host);
void ScreenAlpha(const PixWorld& src, const PixWorld& dst, Host* host);
void CopyAlpha(const PixWorld& src, const PixWorld& dst, Host* host);
void DifferenceAlpha(const PixWorld& src, const PixWorld& dst, Host* host);
void ConvertAlphaToLuma(const PixWorld& image, bool invert, Host* host);
void ConvertLumaToAlpha(const PixWorld& image, bool invert, Host* host);
// Alpha plus the offset, clamped at 0 and full.
void AddAlphaOffset(const PixWorld& image, SInt32 offset);
// A red overlay where the matte is transparent; the result is opaque.
void MakeRubyMask(const PixWorld& image);
// The share (percent) of transparent pixels among random samples.
float PercentTransparent(const PixWorld& image, SInt32 samples);

ZKT_END_NAMESPACE
