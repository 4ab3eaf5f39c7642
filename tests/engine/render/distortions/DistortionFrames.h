// Pictures and comparisons of the distortion tests.
#pragma once

#include "PixelGrids.h"

#include <cstring>

namespace distortiontest {

using pixtest::kFull;
using zkt::PixWorld;

// Every channel varies from pixel to pixel; translucent pictures also vary
// their alpha.
inline void Pattern(const PixWorld& w, bool translucent = false) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const int alpha = translucent ? kFull - (x * y) % 5 * (kFull / 10) : kFull;
            pixtest::Put(w, y, x,
                         pixtest::Pixel({alpha, (x * 37 + y * 11) % 200 * kFull / 255 + 10,
                                         (x * 5 + y * 53) % 180 * kFull / 255 + 20,
                                         (x * y + 17) % 150 * kFull / 255 + 30}));
        }
}

// Byte for byte.
inline bool Same(const PixWorld& a, const PixWorld& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y),
                        size_t(a.Width()) * sizeof(zkt::EnginePixel)))
            return false;
    return true;
}

} // namespace distortiontest
