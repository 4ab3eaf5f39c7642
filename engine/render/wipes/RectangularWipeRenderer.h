// The rectangular wipe: a rotated rectangle of a given aspect that grows
// from the centre with a soft edge. The distance is how far a pixel lies
// beyond the rectangle's boundary (negative inside); the limits are one
// constant pair.
#pragma once

#include "GeometricWipeRenderer.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class RectangularWipeRenderer : public GeometricWipeRenderer {
public:
    RectangularWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                            const PixWorld& destination, const PixWorld& influence,
                            ChannelProcessMap* texture, ChannelProcessMap* second,
                            const PixWorld* background, CompositeDataBlock* composite);
    ~RectangularWipeRenderer() override;

    void RenderLine(SInt32 row) override;

    void ComputeWipeRadiusKeyframeValueFromPercentDone();
    void ComputeLimitHalfWidths(float& smallest, float& largest) const;

    // Views for tests.
    float GetScalePercent() const { return fScalePercent; }
    float GetStretch() const { return fStretch; }
    SInt32 GetHalfAlong() const { return fHalfAlong; }
    SInt32 GetHalfAcross() const { return fHalfAcross; }
    // The distance of a pixel before modulation: 0 on the boundary.
    SInt32 BoundaryDistance(SInt32 row, SInt32 column) const;

protected:
    void MakeDistanceTables() override;

private:
    SInt32 fHalfAlong = 0, fHalfAcross = 0;
};

ZKT_END_NAMESPACE
