// Two frames mixed by a weight on premultiplied colour.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

// a becomes weightA * a + (1 - weightA) * b; b is unchanged. From 0.999 up
// a stays, to 0.001 down it becomes a copy of b. Only the pixels inside
// both images are mixed.
void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA);

ZKT_END_NAMESPACE
