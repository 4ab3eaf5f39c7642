// Settings of real choosers for the tests of the code that takes them: a
// rectangle whose blends are exactly 1024 over the first columns and 0 from
// the next on, and a luma ramp.
#pragma once

#include "PixelGrids.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

namespace choosertest {

// Columns 0..last - 1 fully chosen, last on not at all, every row: the
// rectangle from column 0 to column last widened by half a pixel has its
// soft edge (one pixel) wholly inside column last; it reaches well past the
// top and bottom rows (and is taller than wide, last < height).
inline zkt::PcParms FirstColumns(SInt32 last, SInt32 height) {
    return zkt::MakeRegionOfInterestParms(zkt::RegionOfInterest(0), zkt::Vector2(0.0f, -4.0f),
                                          zkt::Vector2(float(last), float(height + 4)), 0.0f);
}

// Luma at or above white fully chosen, at or below black not chosen.
inline zkt::PcParms LumaLevels(float black, float white) {
    return zkt::MakeLevelsParms(1, black, white, zkt::Pix32());
}

// Colours (and, unless opaque, alphas) that vary from pixel to pixel.
inline void Scramble(const zkt::PixWorld& w, SInt32 seed, bool opaque) {
    using CV = zkt::EngineChannel;
    constexpr SInt32 full = zkt::kEngineChannelMax;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (seed * 7919 + y * 131 + x * 977 + (x * y) % 7 * 53) % (full + 1);
            w.LineStart(y)[x] = zkt::EnginePixel(CV(opaque ? full : full - v / 3), CV(v),
                                                 CV(full - v), CV((v * 3) % (full + 1)));
        }
}

// Every pixel of got equals chosen's in the columns before last, other's
// from last on.
inline void ExpectSplit(const zkt::PixWorld& got, const zkt::PixWorld& chosen,
                        const zkt::PixWorld& other, SInt32 last) {
    for (SInt32 y = 0; y < got.Height(); ++y)
        for (SInt32 x = 0; x < got.Width(); ++x)
            ASSERT_EQ(pixtest::At(x < last ? chosen : other, y, x), pixtest::At(got, y, x))
                << y << "," << x;
}

} // namespace choosertest
