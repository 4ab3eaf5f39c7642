// Square roots of 24.8 squared distances as 24.8 distances, integer only:
// floor(sqrt(v)) x 16, so a result is exact to 1/16 pixel.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

SInt32 FixedSqrt(UInt32 v);
// The same rule for squared distances beyond 32 bits (frames past 4096
// pixels from the centre).
int64_t FixedSqrt64(uint64_t v);

ZKT_END_NAMESPACE
