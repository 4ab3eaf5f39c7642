// Two frames of a clip mixed at a ratio into a third image, banded on the
// host's job queue.
#pragma once

#include "ImageCompositing.h"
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

// FrameBlend's mix at one ratio a row at a time, for a caller that forms
// several blends of the same rows while they are in cache: the same bytes.
class FrameBlendRows {
public:
    FrameBlendRows(float ratio, bool opaque);
    // count pixels of a and b mixed into out, which may be a or b.
    void Row(const EnginePixel* a, const EnginePixel* b, EnginePixel* out, SInt32 count) const;

private:
    AlphaLookupTable fTableA, fTableB;
    SInt32 fWeightA = 0;
    bool fOpaque = false;
};

ZKT_END_NAMESPACE
