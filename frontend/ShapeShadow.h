// The drop shadow the shape effects lay under the shape they drew.
#pragma once

#include "image/PixWorld.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// Writes drawn over its drop shadow into destination. The shadow renderer
// gets a key frame of its own holding the effect's softness, colour,
// distance, angle and intensity (everything else, its scale and opacity
// among them, at the dictionary's defaults) and an unturned matrix.
void LayDropShadow(FilterShell& shell, const PixWorld& drawn, const PixWorld& destination);

} // namespace effectframe

ZKT_END_NAMESPACE
