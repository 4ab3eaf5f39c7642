// Two frames mixed by a weight on premultiplied colour.
#pragma once

#include "PixWorld.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

class Host;

// a becomes weightA * a + (1 - weightA) * b; b is unchanged. From 0.999 up
// a stays, to 0.001 down it becomes a copy of b. Only the pixels inside
// both images are mixed.
void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA);
// The same, the rows in bands on host's queue where it has one.
void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA, Host* host);

ZKT_END_NAMESPACE
