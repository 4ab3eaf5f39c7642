// The light ray map filled by scan lines: the centre rows and columns
// first, then the four quadrants around that cross, each as one job.
#pragma once

#include "LightRayMap.h"
#include "jobs/Job.h"

#include <atomic>
#include <memory>

ZKT_BEGIN_NAMESPACE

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
    // 1 rightward) through column last, from mHalfSteps.
    void ComputePlainSpan(long row, long towardRow, long first, long last, long step);
    // One quadrant: 0 above left, 1 above right, 2 below left, 3 below right.
    // True when it stopped on an abort.
    bool ComputeQuadrant(UInt8 quadrant);
    // Asks the host; an abort is kept for the rest of the computation.
    bool Stops();
    // True when a quadrant point's persistence step depends on its position
    // alone: no colours, views, bias, noise, texture or mask on the steps,
    // the plain directional weights and no H/V bias.
    bool PlainSteps() const;
    // mHalfSteps for every point, in bands on the host's queue; left null
    // when the memory cannot be had.
    void ComputeHalfSteps(Host* host);
    // mTowardShares of a row's quadrant points.
    void TowardShares(long row, UInt32* out) const;

    ProcessMap* mScanMap = nullptr;
    // With PlainSteps, every point's step halved (what StepLight uses),
    // rows of mWidth + 1, made in bands before the quadrants; else null.
    std::unique_ptr<UInt16[]> mHalfSteps;
    // Beside them, each quadrant point's interpolation position: the 16.16
    // distance of its ray from the leading neighbour, and kSteepShare when
    // that neighbour is the one of the row toward the centre.
    std::unique_ptr<UInt32[]> mTowardShares;
    static constexpr UInt32 kSteepShare = 1u << 17;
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
