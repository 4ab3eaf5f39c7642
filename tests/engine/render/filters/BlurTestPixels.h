// Pixels made from channel values and compared whole, for the blur tests.
#pragma once

#include "image/PixWorld.h"

#include <cstdint>

namespace blurtest {

using zkt::EnginePixel;
using zkt::PixWorld;

// Casts without clamping, so values have to lie within the channel's range.
inline EnginePixel Px(int64_t a, int64_t r, int64_t g, int64_t b) {
    EnginePixel p;
    p.alpha = zkt::EngineChannel(a);
    p.red = zkt::EngineChannel(r);
    p.green = zkt::EngineChannel(g);
    p.blue = zkt::EngineChannel(b);
    return p;
}

inline bool Same(const EnginePixel& x, const EnginePixel& y) {
    return x.alpha == y.alpha && x.red == y.red && x.green == y.green && x.blue == y.blue;
}

// Only the size of x is used: y must be at least as large, a larger y can still match, and an x
// without pixels is the same as anything.
inline bool Same(const PixWorld& x, const PixWorld& y) {
    for (SInt32 r = 0; r < x.Height(); ++r)
        for (SInt32 c = 0; c < x.Width(); ++c)
            if (!Same(x.Pixel(r, c), y.Pixel(r, c)))
                return false;
    return true;
}

} // namespace blurtest
