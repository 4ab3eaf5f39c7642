// Settings of real choosers for the tests of the code that takes them: a
// rectangle whose blends are exactly 1024 over the first columns and 0 from
// the next on, and a luma ramp.
#pragma once

#include "render/chooser/PixelChooser.h"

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

} // namespace choosertest
