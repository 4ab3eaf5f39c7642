// The passes over a scatter map's particle list: placing on the grid,
// the start motion, the move to a frame time and the drawing. Each covers
// one stretch [first, end) and runs on the caller's thread; ranges, random
// skip-ahead and flags keep any stretch independent of the others.
#pragma once

#include "ScatterMap.h"
#include "jobs/Job.h"

ZKT_BEGIN_NAMESPACE

// Places a band of grid cells, jittered by draws of the thread's generator.
class ResetParticleList : public Job {
public:
    ResetParticleList() = default;
    ResetParticleList(const ResetParticleList&) = default;
    ResetParticleList& operator=(const ResetParticleList&) = default;
    ~ResetParticleList() override = default;

    void Initialize(SInt32 startColumn, SInt32 startRow, SInt32 endColumn, SInt32 endRow,
                    float cellWidth, float cellHeight, float jitter, Particle* first,
                    ParticleMap* map);
    void Process() override;

    SInt32 fStartColumn;
    SInt32 fStartRow;
    SInt32 fEndColumn;
    SInt32 fEndRow;
    float fCellWidth;
    float fCellHeight;
    float fJitter;
    Particle* fFirstParticle;
    ParticleMap* fMap;

private:
    void PlaceBand(Particle* p, bool grid) const;
};

// Velocity, spin and acceleration of a stretch, from the pass's seed
// skipped ahead by a fixed number of draws per particle.
class InitScatterList : public Job {
public:
    InitScatterList() = default;
    ~InitScatterList() override = default;

    void Initialize(SInt32 first, SInt32 end, ScatterMap* map, SInt32 seed, PartDirection direction,
                    PartDirection accelerationDirection);
    void Process() override;

    bool fFailed = false;
    SInt32 fFirst = 0;
    SInt32 fEnd = 0;
    ScatterMap* fMap = nullptr;
    ScatterDrawMode fDrawMode{};
    SInt32 fRandomSeed = 0;
    SInt32 fDrawsPerParticle = 0;
};

// Moves a stretch to a time, each particle delayed by its place in the
// start order or by the brightness under it.
class MoveScatterList : public Job {
public:
    MoveScatterList() = default;
    ~MoveScatterList() override = default;

    void Initialize(SInt32 first, SInt32 end, SInt32 listOffset, ScatterMap* map,
                    PartOrientation orientation, float spread, const PixWorld* colorWorld,
                    float time);
    void Process() override;

    ScatterMap* fMap = nullptr;
    SInt32 fFirst = 0;
    SInt32 fEnd = 0;
    SInt32 fListOffset = 0;
    PartOrientation fOrientation{};
    float fSpread = 0;
    const PixWorld* fColorWorld = nullptr;
    float fTime = 0;
    bool fOK = false;
};

// Draws a stretch into the target: resting flat particles first, in list
// order, then the moved ones in the frame's order; depth lists in list
// order through the resizing path.
class ResampleDrawScatterList : public Job {
public:
    ResampleDrawScatterList() = default;
    ~ResampleDrawScatterList() override = default;

    void Initialize(SInt32 first, SInt32 end, EnginePixel* buffer, PixWorld* target,
                    const PixWorld* source, ScatterMap* map, ZType zType, float scale);
    void Process() override;

    ScatterMap* fMap = nullptr;
    EnginePixel* fBuffer = nullptr;
    PixWorld* fTarget = nullptr;
    const PixWorld* fSource = nullptr;
    SInt32 fFirst = 0;
    SInt32 fEnd = 0;
    bool fOK = true;
    ZType fZType{};
    float fParticleScale = 0;

private:
    void Draw();
};

// The depth sort's comparison, for the standard library's quicksort.
int CompareScatterDepth(const void* a, const void* b);

ZKT_END_NAMESPACE
