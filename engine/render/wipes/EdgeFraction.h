// The 10-bit weight of a distance inside a soft edge.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// 1024 x (c - a) / (c - b) for b <= a <= c, b < c: 1024 at a = b, 0 at
// a = c. Wide edges drop low bits of both differences first.
SInt32 EdgeFraction(SInt32 a, SInt32 b, SInt32 c);

ZKT_END_NAMESPACE
