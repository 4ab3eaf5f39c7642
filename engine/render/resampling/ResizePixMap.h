// Scales one image to another image's size.
#pragma once

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

class Host;

// Copies equal sizes, takes the separable aspect resampler where it
// applies (unless only the second flag is set) and otherwise the polygon
// resampler: opaque, with alpha for the second flag, else a footprint
// average.
void ResizePixMap(Host* host, const PixWorld& source, const PixWorld& destination, bool opaque,
                  bool secondFlag);

ZKT_END_NAMESPACE
