// The glint: the bright cells of the source each get a star of coloured
// rays with a grey glow in its middle, added over the source (and an
// optional background map) with the 3D render system.
#pragma once

#include "ZktConfig.h"
#include "rs3d/GLStarRenderer.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

namespace glint {

// Parameter IDs of the effect.
enum : UInt32 {
    kBrightness = 0x730001,
    kColor = 0x730002,
    kScale = 0x730003,
    kAngle = 0x730004,
    kShape = 0x730005,
    kScaleAspect = 0x730006,
    kThreshhold = 0x730007,
    kFrequency = 0x730008,
    kPreserveAlpha = 0x730009,
    kMixWithOriginal = 0x73000A,
    kRayWidth = 0x73000B,
    kRayHeight = 0x73000C,
    kCounts = 0x73000D,
    kScaleVariance = 0x73000E,
    kScaleSeed = 0x73000F,
    kColorVariance = 0x730010,
    kColorSeed = 0x730011,
    kBackGroundMapLayer = 0x730013
};

// The threshold byte of "Glint Threshhold": value x 0.01 x 255 + 0.5.
UInt8 ThresholdByte(float threshhold);
// Cell width on a source of width W at "Glint Frequency": at least 10.
SInt32 CellWidth(SInt32 width, float frequency);

} // namespace glint

class GlintRenderer : public GLStarRenderer {
public:
    GlintRenderer(Host* inContext, BaseKeyFrame& inKeyFrame, PixWorld& inDest);
    ~GlintRenderer() override;
    GlintRenderer(const GlintRenderer&) = delete;
    GlintRenderer& operator=(const GlintRenderer&) = delete;

    void SetUseBackGoundMap(bool use) { mUseBackGroundLayer = use; }
    // backgroundlayer is src again when the effect has no map.
    void Render(const PixWorld& src, const PixWorld& dest, const PixWorld& backgroundlayer);

private:
    friend class GlintRendererTestAccess;

    void DrawGlints(const PixWorld& src);

    bool mUseBackGroundLayer = false;
};

// The shared drawing objects, for the tests that look at what was applied.
RS3dMaterial& GlintRayMaterial();
RS3dMaterial& GlintGlowMaterial();

ZKT_END_NAMESPACE
