// The back-and-forth wrap of texture positions on a sphere.
#pragma once

#include "foundation/PositiveModulo.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

// x mod 2w folded at w, one unit below the mirror image; a texture
// without extent (w <= 0) gives 0.
inline SInt32 SphereMirror(SInt32 x, SInt32 w) {
    if (w <= 0)
        return 0;
    const SInt32 twice = SInt32(std::min<SInt64>(SInt64(w) * 2, INT32_MAX));
    const SInt32 m = PositiveModulo(x, twice);
    return m < w ? m : twice - m - 1;
}

ZKT_END_NAMESPACE
