// Whole-image operations of PixWorld cut into bands of rows on the host's
// queue (on the calling thread without one): each row's result is the one
// the PixWorld member gives, whatever the bands.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

class Host;

// image.SetAlpha(a).
void SetAlphaInBands(Host* host, const PixWorld& image, EngineChannel a);
// source.Composite(dst, mask, srcRect, dstRect, opacity, nullptr): no light.
void CompositeInBands(Host* host, const PixWorld& source, const PixWorld& dst, PixWorld* mask,
                      ShortRect srcRect, ShortRect dstRect, float opacity);
// source.MergeAlpha(dst, srcRect, dstRect, level).
void MergeAlphaInBands(Host* host, const PixWorld& source, PixWorld& dst, ShortRect srcRect,
                       ShortRect dstRect, UInt32 level);
// source.CompositeMask(dst, mask, colour).
void CompositeMaskInBands(Host* host, const PixWorld& source, const PixWorld& dst, PixWorld* mask,
                          EnginePixel colour);

// source.CopyAlpha(dst, srcRect, dstRect, level, invert).
void CopyAlphaInBands(Host* host, const PixWorld& source, PixWorld& dst, ShortRect srcRect,
                      ShortRect dstRect, UInt32 level, unsigned char invert);

ZKT_END_NAMESPACE
