// An angular variance spread over an image-sized map: every pixel holds the
// variance of its direction seen from a centre point, in 16.16, so that a
// map of light levels or distances can be scaled by a star-shaped pattern.
#pragma once

#include "GeometricVariance.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/ProcessMap.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

class AngularVarianceMap : public ProcessMap, public AngularVariance {
public:
    // centre.y is the centre's row, centre.x its column. The table is built
    // by ComputeMap.
    AngularVarianceMap(SInt32 height, SInt32 width, const AngularVarianceDataBlock& block,
                       const Vector2& centre, const float* profile, UInt32 profileCount);
    ~AngularVarianceMap() override = default;

    // Builds the table (without host or keyframe: the noise kinds stay 0)
    // and fills the map.
    void ComputeMap();
    // target x (1 + variance), never below 0, over the part both maps cover.
    void ApplyVariance(ProcessMap* target) const;
    // Grey levels: -1 black, 0 mid grey, +1 white.
    void ViewMap(const PixWorld& world) const;

private:
    std::vector<float> fColumnOffsets;
    float fCentreRow;
    float fCentreColumn;
};

ZKT_END_NAMESPACE
