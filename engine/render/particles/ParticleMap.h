// The scatter system's particle grid over a source rectangle: grid size,
// particle sizes, shape masks, visiting order and the failure counter that
// stops every scatter pass.
#pragma once

#include "ParticleAlphaMap.h"
#include "foundation/Geometry2D.h"
#include "foundation/RandomOrder.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

// 1: distortion; 2 and above: 3D; 3: four sets; 4 to 7: shaped grid.
enum ScatterMode : SInt32 {};
// 1: the shape covers the particle; 2: it fits inside; others stretch it.
enum ParticleShapeMode : SInt32 {};

class ParticleMap : public HostDependent {
public:
    ParticleMap(Host* host, ShortRect box, SInt32 particles, float ratio, float sizeFactor,
                float sizeVariation, float particleScale, ScatterMode mode);
    ParticleMap(const ParticleMap& other);
    ParticleMap& operator=(const ParticleMap& other);
    ~ParticleMap() override = default;

    bool UseShapeMap(Host*, PixWorld* shapes, SInt32 count, bool useAlpha, bool invert, float,
                     float choke, ParticleShapeMode shapeMode, SInt32 cutMode, SInt32 shapeChoice);
    // 16.16: 1.0 at t = 0 down to 0 at t = fTransition.
    SInt32 GetTransitionState(SInt32 t) const;
    void SetOffset(SInt32 dx, SInt32 dy);
    ShortRect Box() const { return fBox; }
    // Saturates, so the count never wraps back to "not cancelled".
    void CancelRender();
    bool Cancelled() const { return fFailures > 0; }

    SInt32 fParticleCount = 0;
    SInt32 fColumns = 1;
    SInt32 fRows = 1;
    SInt32 fOffsetX = 0;
    SInt32 fOffsetY = 0;
    bool fCentred = false;
    ShortRect fBox;
    std::unique_ptr<RandomOrder> fRandomOrder;
    // (fColumns + 1) x (fRows + 1) when the grid is shaped, else empty.
    std::vector<Vector2> fGridPoints;
    SInt32 fGridStride = 0;
    ParticleAlphaMap fAlphaMap;
    SInt32 fShapeChoice = 0;
    bool fUseJobs = false;
    float fBaseWidth = 1, fBaseHeight = 1;
    float fParticleWidth = 1, fParticleHeight = 1;
    float fSizeFactor = 1;
    float fSizeVariation = 0;
    SInt32 fBufferWidth = 0, fBufferHeight = 0;
    SInt64 fBufferArea = 0;
    float fMaxWidth = 0, fMaxHeight = 0;
    float fBoxWidth = 0, fBoxHeight = 0;
    SInt32 fQuality = 0;
    float fTransition = 1000.0f;
    float fParticleScale = 1;
    bool fFourSets = false;
    bool fGridShaped = false;
    SInt32 fBaseOpacity = 0;
    SInt16 fResizeMode = 2;
    ScatterMode fMode;
    SInt32 fErrorCode = 0;
    SInt16 fFailures = 0;
};

ZKT_END_NAMESPACE
