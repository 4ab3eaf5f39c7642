// Pixel comparisons of the scene tests: channel by channel within a
// tolerance, naming both pixels when they differ.
#pragma once

#include "foundation/PixTypes.h"

#include <gtest/gtest.h>

namespace scenetest {

inline zkt::EnginePixel Colour(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    using C = decltype(zkt::EnginePixel::alpha);
    return zkt::EnginePixel(C(a), C(r), C(g), C(b));
}

inline ::testing::AssertionResult PixelNear(const zkt::EnginePixel& a, const zkt::EnginePixel& b,
                                            SInt32 tolerance) {
    const SInt32 d[4] = {a.alpha - b.alpha, a.red - b.red, a.green - b.green, a.blue - b.blue};
    for (SInt32 v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure()
                   << "(" << SInt32(a.alpha) << "," << SInt32(a.red) << "," << SInt32(a.green)
                   << "," << SInt32(a.blue) << ") vs (" << SInt32(b.alpha) << "," << SInt32(b.red)
                   << "," << SInt32(b.green) << "," << SInt32(b.blue) << ")";
    return ::testing::AssertionSuccess();
}

} // namespace scenetest
