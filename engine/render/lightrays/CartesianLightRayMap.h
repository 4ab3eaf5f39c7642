// The light ray map filled by scan lines: the centre rows and columns
// first, then the four quadrants around that cross, each as one job, or in
// tiles on a queue.
#pragma once

#include "LightRayMap.h"
#include "jobs/Job.h"

#include <atomic>

ZKT_BEGIN_NAMESPACE

class BankQueue;

class CartesianLightRayMap : public LightRayMap {
public:
    CartesianLightRayMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                         const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                         const PixWorld* colorSource, NoiseProcessMap* noiseMap,
                         const ShortRect* area, const LongPoint* offset);
    ~CartesianLightRayMap() override;

    bool ComputeMap() override;
    void ApplyAlpha(WipeApplyMode mode, float gamma, long offset) override;
    void RenderImage(LightMixDataBlock& block) override;

    void ComputeCenterColumns(long row, long towardRow);
    void ComputeLeftSpan(long row, long towardRow);
    void ComputeRightSpan(long row, long towardRow);
    void ComputeLine(long row, long towardRow);
    // The quadrant points of a row from column first by step (-1 leftward,
    // 1 rightward) through column last, from their packed positions.
    void ComputePlainSpan(long row, long towardRow, long first, long last, long step);
    // One quadrant: 0 above left, 1 above right, 2 below left, 3 below right.
    // True when it stopped on an abort.
    bool ComputeQuadrant(UInt8 quadrant);
    // A quadrant's rows and columns from the centre cross outward: index i
    // is row first + i * step, index j column colFirst + j * colStep.
    struct QuadrantSpan {
        long first = 0, step = 1, rows = 0;
        long colFirst = 0, colStep = 1, columns = 0;
    };
    QuadrantSpan SpanOf(UInt8 quadrant) const;
    // Rows i0 .. i1 and columns j0 .. j1 (by index) of a quadrant, whose
    // points before them in their rows and above them are computed. True
    // when it stopped on an abort.
    bool ComputeTile(UInt8 quadrant, long i0, long i1, long j0, long j1);
    // Every quadrant in tiles on the queue, a wavefront of tiles at a time.
    void ComputeQuadrantTiles(Host* host, BankQueue* queue);
    // Asks the host; an abort is kept for the rest of the computation.
    bool Stops();
    // True when a quadrant point's persistence step depends on its position
    // alone: no colours, views, bias, noise, texture or mask on the steps,
    // the plain directional weights and no H/V bias.
    bool PlainSteps() const;
    // With PlainSteps, every quadrant point's step and interpolation
    // position, in bands on the host's queue, each packed into the point's
    // own light map entry (PackPosition) until the quadrants overwrite it.
    void ComputePositions(Host* host);
    // The 16.16 distances of a row's quadrant points' rays from their
    // leading neighbours (InterpolatePrevious's position).
    void TowardShares(long row, UInt32* out) const;
    // A step halved (0 .. 0x8000) and a distance (0 .. 0x10000) in 32 bits.
    static UInt32 PackPosition(UInt32 halfStep, UInt32 t16) { return t16 * 32769u + halfStep; }

    ProcessMap* mScanMap = nullptr;
    // Whether the quadrants step from packed positions.
    bool mPackedPositions = false;
    long mCenterColL = 0, mCenterColR = 0;
    // An abort seen by a quadrant or a line loop; the map is then partial.
    std::atomic<bool> mAborted{false};
};

class CartesianLightMapTask : public Job {
public:
    CartesianLightMapTask(CartesianLightRayMap* map, UInt8 quadrant)
        : fMap(map), fQuadrant(quadrant) {}
    void Process() override { fMap->ComputeQuadrant(fQuadrant); }

private:
    CartesianLightRayMap* fMap;
    UInt8 fQuadrant;
};

ZKT_END_NAMESPACE
