// Sine of an angle in degrees from a filled one-period wave table.
#pragma once

#include "WaveTable.h"

ZKT_BEGIN_NAMESPACE

// Interpolates the table in 1/256 degree steps; entries 0 .. 360 must be
// filled. Non-finite angles read entry 0.
float LookupSine(float angle, const WaveTable& table);

ZKT_END_NAMESPACE
