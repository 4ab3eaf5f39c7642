// A straight interpolation of the colour channels of two pixels.
#pragma once

#include "PixelApply.h"

ZKT_BEGIN_NAMESPACE

// out's colour = a + (((b - a) * weight) >> shift), the low bits kept; out's
// alpha is left. The weight is on the blend-weight scale.
inline void LerpPixelRGB(const EnginePixelBase& a, const EnginePixelBase& b, EnginePixelBase& out,
                         long weight) {
    BlendPixels(&out, &b, &a, weight);
}

ZKT_END_NAMESPACE
