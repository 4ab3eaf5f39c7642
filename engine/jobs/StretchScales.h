// Stretch amounts of the ray, lens, lighting and twirl renderers turned
// into horizontal and vertical scales, corrected for non-square pixels.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class Host;

// Both scales 1; a positive stretch widens by 0.1 a unit, a negative one
// heightens. The horizontal scale is then divided by the host's pixel
// aspect (no host: square pixels).
void ConvertStretch(float stretch, float& xScale, float& yScale, Host* host);

ZKT_END_NAMESPACE
