// Placing an image inside another at an integer offset, masking alpha by
// an offset mask, clearing outside a box, soft borders, and a rectangle as
// the corners of a polygon.
#pragma once

#include "PixWorld.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

// dst = src shifted by the offset (horizontal first), transparent elsewhere.
void CopyOffsetPixMap(const PixWorld& src, const PixWorld& dst, LongPoint offset);
// The same in bands of rows on the host's queue, where it has one.
void CopyOffsetPixMap(const PixWorld& src, const PixWorld& dst, LongPoint offset, Host* host);
// Its rows, for a pass that reads each as soon as it is copied: row(i)
// writes row i of dst alone. Both images must outlive it; null when dst has
// no pixels of this build.
std::function<void(SInt32)> CopyOffsetPixMapRows(const PixWorld& src, const PixWorld& dst,
                                                 LongPoint offset);
// dst alpha times the mask's alpha, the mask shifted by (dx, dy); dst alpha
// outside the shifted mask becomes 0.
void MaskAlphaWithOffset(const PixWorld& mask, const PixWorld& dst, SInt32 dx, SInt32 dy);
// Every pixel outside the box becomes (0, 0, 0, 0).
void ClearPixMapOutsideBox(const PixWorld& image, const ShortRect& box);
// Alpha of the outermost columns (h), rows (v) and corners (h * v), as
// fractions of full.
void SetBorderAlpha(const PixWorld& image, float h, float v);
// Corners (top, left), (top, right), (bottom, right), (bottom, left).
void SetPolyToRect(Vector2* corners, ShortRect r);

ZKT_END_NAMESPACE
