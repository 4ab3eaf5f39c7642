// The base of the wipes whose edge is a shape around a centre or along a
// line: the pixel grid rotated into the wipe's frame (four integer arrays,
// two additions a pixel) and the angular pattern variances that bend every
// distance table of the renderer by angle.
#pragma once

#include "WipeRenderer.h"
#include "ZktConfig.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

struct AngularVarianceDataBlock;

namespace wipevariance {
// Per block b these add 4096 x b.
enum : uint32_t {
    kBlockCount = 0x710010,
    kKind = 0x5E0041,
    kShapeA = 0x5E0042,
    kShapeB = 0x5E0043,
    kAmount = 0x5E0044,
    kDetail = 0x5E0045,
    kRotation = 0x5E0046,
    kSeed = 0x5E0048,
    kPhase = 0x5E00AF,
    kMasterRotation = 0x710013,
    kDetailFactor = 0x71006D,
    kCustomFourier = 0x710079,
    kFourierFirst = 0x71007A,
    kStride = 0x1000
};
} // namespace wipevariance

class GeometricWipeRenderer : public WipeRenderer {
public:
    GeometricWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                          const PixWorld& destination, const PixWorld& influence,
                          ChannelProcessMap* texture, ChannelProcessMap* second,
                          const PixWorld* background, CompositeDataBlock* composite);
    ~GeometricWipeRenderer() override;

    void MakeRotatedDistanceArrays();
    bool HasAnyVariances() const;
    // Fills block from the parameters of variance block `block`.
    void SetVarianceData(UInt8 kind, UInt32 block, AngularVarianceDataBlock& data);
    // Every listed table times the profile of block, modulated by block
    // `second` (-1: none).
    void ApplyAngularVariance(UInt32 block, SInt32 second);

    bool HasVariance() const { return fHasVariance; }

protected:
    bool fHasVariance = false;
    float fStretch = 1.0f;
    float fAngle = 0;
    float fScalePercent = 0;
    bool fScale = false;
    std::vector<SInt32> fRowCos, fRowSin, fColumnNegSin, fColumnCos;
};

ZKT_END_NAMESPACE
