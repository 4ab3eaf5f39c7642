#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// Rectangle arithmetic of the sample placement: in 32 bits, stored
// saturated to 16.
namespace grainrect {
SInt16 Saturate16(int64_t v);
ShortPoint FromVector2(const Vector2& v);
ShortRect Make(int32_t width, int32_t height);
ShortRect CenterRect(const ShortRect& r, const ShortRect& frame);
ShortRect CenteredAt(const ShortRect& r, ShortPoint point);
ShortRect Offset(const ShortRect& r, int32_t dh, int32_t dv);
ShortRect Inset(const ShortRect& r, int32_t dh, int32_t dv);
ShortRect Sect(const ShortRect& a, const ShortRect& b);
} // namespace grainrect

ZKT_END_NAMESPACE
