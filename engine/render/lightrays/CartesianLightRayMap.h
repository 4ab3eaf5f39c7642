// The light ray map filled by scan lines: the centre rows and columns
// first, then the four quadrants around that cross, each as one job.
#pragma once

#include "LightRayMap.h"
#include "jobs/Job.h"

#include <atomic>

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
    // One quadrant: 0 above left, 1 above right, 2 below left, 3 below right.
    // True when it stopped on an abort.
    bool ComputeQuadrant(UInt8 quadrant);
    // Asks the host; an abort is kept for the rest of the computation.
    bool Stops();

    ProcessMap* mScanMap = nullptr;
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
