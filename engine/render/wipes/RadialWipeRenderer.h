// The radial family of wipes: a soft-edged ellipse around a centre (radial
// and multi-stretch wipes), or a square-measure shape bent per direction
// (the rectangular wipe's "Distortion"). Distances are 24.8 pixels from the
// centre (squared pixels in squared mode); the edge tables hold one limit per
// 1/8 degree of direction.
#pragma once

#include "GeometricWipeRenderer.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// 0 ellipse; any other value the square measure max(dx^2, dy^2). 1 and 2
// halve the width parameter; 2 also applies "Scale Aspect to Image".
enum RadialWipeRenderType : UInt8 {
    kRadialEllipse = 0,
    kRadialSquare = 1,
    kRadialSquareAspect = 2,
    kRadialSquareRotated = 3,
    kRadialSquareRotated2 = 4
};

namespace radialparams {
enum : uint32_t {
    kRadius = 0x710003,
    kSoftness = 0x710004,
    kStretch = 0x710005,
    kAngle = 0x710006,
    kScaleToRadius = 0x710011,
    kTaffiness = 0x710033,
    kTaffyStretch = 0x710034,
    kTaffyAngle = 0x710035,
    kTaffyCount = 0x710037,
    kScaleAspect = 0x710057,
    kLastVariance = 0x710074
};
} // namespace radialparams

class RadialWipeRenderer : public GeometricWipeRenderer {
public:
    enum { kAngleSteps = 2880 };

    // table and count are accepted and not used.
    RadialWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                       const PixWorld& destination, const PixWorld& influence,
                       ChannelProcessMap* texture, ChannelProcessMap* second, float* table,
                       UInt32 count, const PixWorld* background, CompositeDataBlock* composite,
                       RadialWipeRenderType type);
    ~RadialWipeRenderer() override;

    void RenderLine(SInt32 row) override;

    void StretchRadiusArrays(float stretch, float angle);
    void TaffyStretchRadiusArrays(float amount, float angle, float taffiness);
    void ComputeWipeRadiusKeyframeValueFromPercentDone();
    void ComputeLimitRadii(float& smallest, float& largest) const;

    float GetScalePercent() const { return fScalePercent; }
    bool ScalesToRadius() const { return fScaleToRadius; }
    const SquareRootByLookup* GetSquareRoot() const { return fSquareRoot.get(); }
    const DistanceTable* GetInnerTable() const { return fInnerTable.get(); }
    const DistanceTable* GetOuterTable() const { return fOuterTable.get(); }
    int64_t GetSmallestRSQ() const { return fSmallestRSQ; }
    int64_t GetLargestRSQ() const { return fLargestRSQ; }

protected:
    void MakeDistanceTables() override;

private:
    // The 24.8 distance of a 24.8 squared distance.
    SInt32 Root(int64_t r2) const;

    bool fScaleToRadius = false;
    RadialWipeRenderType fType;
    bool fUseSquareRoot = false;
};

ZKT_END_NAMESPACE
