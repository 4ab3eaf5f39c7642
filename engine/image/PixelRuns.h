// Runs of consecutive pixels in the build's pixel type: fill, copy with a
// fixed alpha, scale alpha or colour. A run length of 0 or less does
// nothing. Copies and scalers take the source first; FillPixels and
// CopyAlphaOverBlack take the destination first.
#pragma once

#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

void FillPixels(EnginePixel* dst, const EnginePixel& colour, SInt32 n);
void CopyPixels(const EnginePixel* src, EnginePixel* dst, SInt32 n);
void CopyPixelRun(const EnginePixel* src, EnginePixel* dst, SInt32 n);
void CopyPixelsClearAlpha(const EnginePixel* src, EnginePixel* dst, SInt32 n);
void CopyPixelsOpaque(const EnginePixel* src, EnginePixel* dst, SInt32 n);
// Black with the source's alpha.
void CopyAlphaOverBlack(EnginePixel* dst, const EnginePixel* src, SInt32 n);
// The value is stored as it is, also in 16-bit alpha.
void SetAlphaRun(EnginePixel* p, UInt8 value, SInt32 n);
void ClearAlphaRun(EnginePixel* p, SInt32 n);
// Weights are capped at full (256, or 0x8000 in the 16-bit build).
void ScaleAlphaByWeights(EnginePixel* p, const UInt32* weights, SInt32 n);
// Colour times factor / 256 (arithmetic shift), low bits kept; alpha copied.
void ScaleColorPixels(const EnginePixel* src, EnginePixel* dst, SInt32 n, SInt32 factor);
void CopyPixelsMultiplyAlpha(const EnginePixel* src, const EnginePixel* mask, EnginePixel* dst,
                             SInt32 n);
void MultiplyAlphaRun(const EnginePixel* mask, EnginePixel* dst, SInt32 n);

ZKT_END_NAMESPACE
