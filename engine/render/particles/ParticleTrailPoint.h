// One recorded earlier point of a particle's path. A particle keeps its
// points newest first and owns the chain.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

struct ParticleTrailPoint {
    EnginePixel color;
    float size = 0; // a fraction of the image width, like the particle's
    Vector3 position;
    ParticleTrailPoint* next = nullptr; // the next older point

    ParticleTrailPoint() = default;
    ParticleTrailPoint(const ParticleTrailPoint&) = delete;
    ParticleTrailPoint& operator=(const ParticleTrailPoint&) = delete;
    // Frees the whole chain behind this point. A loop, not a recursion: a
    // long trail must not use up the stack.
    ~ParticleTrailPoint();
};

ZKT_END_NAMESPACE
