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

// The mix of one row, for a pass that makes a's row and mixes it while it
// is in cache: BlendFrames, where a weight between the two ends mixes, is
// Row over every row inside both images.
class FrameBlend {
public:
    explicit FrameBlend(float weightA);
    // Whether weightA mixes at all, rather than keeping a or copying b.
    static bool Mixes(float weightA) { return weightA < 0.999f && weightA > 0.001f; }
    void Row(EnginePixel* a, const EnginePixel* b, SInt32 columns) const;

private:
    UInt32 fWeightA, fWeightB;
};

ZKT_END_NAMESPACE
