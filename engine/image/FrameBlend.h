// Two frames of a clip mixed at a ratio into a third image, banded on the
// host's job queue.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

class Host;

// out = A and B mixed, ratio 0 giving A and 1 giving B (out is written
// through the const reference). Opaque mixes the colours and makes alpha
// full; otherwise each frame weighs by its alpha. Ratios outside 0..1 are
// taken as the nearer end. Only the pixels inside all three images are
// written.
void FrameBlend(Host* host, const PixWorld& a, const PixWorld& b, const PixWorld& out, float ratio,
                bool opaque);

ZKT_END_NAMESPACE
