// The drawing renderer: a channel's edges are stroked into a map, the map
// is blurred and lights the source in the stroke colour, and the alpha is
// formed from the strokes by one of seven modes.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseRenderer.h"
#include "render/edges/BinaryEdges.h"
#include "render/edges/LightDataBlocks.h"

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class BaseKeyFrame;
class PixWorld;

// The parameters the outline reads from the key frame.
enum : uint32_t {
    kOutlineThresholdID = 0x5B0001,
    kOutlineDistanceID = 0x5B0002,
    kOutlineMinWidthID = 0x5B0003,
    kOutlineColorID = 0x5B0004,
    kOutlineAmbientID = 0x5B0005,
    kOutlineFollowID = 0x5B0006,
    kOutlinePreBlurID = 0x5B0007,
    kOutlinePostBlurID = 0x5B0008,
    kOutlineApplyMixID = 0x5B0009,
    kOutlineIntensityID = 0x5B000A,
    kOutlineBlurQualityID = 0x5B000B,
    kOutlineEdgesFromID = 0x5B000C,
    kOutlineAlphaID = 0x5B000D,
    kOutlineApplyModeID = 0x5B000E,
    kOutlineMaxWidthID = 0x5B0010,
    kOutlineFlickerID = 0x5E00B3
};

// The "Alpha" choices.
enum : UInt8 {
    kOutlineSourceAlpha = 0,
    kOutlineEdgesOnly = 1,
    kOutlineScreenAlpha = 2,
    kOutlineMultiplyAlpha = 3,
    kOutlineCompositeUnder = 4,
    kOutlineMask = 5,
    kOutlineStencil = 6
};

class EdgeOutline : public BaseRenderer {
public:
    EdgeOutline(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect area,
                unsigned char style);
    ~EdgeOutline() override;

    // True when the user aborted. edgeImage null takes the edges from the
    // source; chooserMap (0..1024, borrowed) varies the stroke width.
    bool Render(const PixWorld& source, const PixWorld& destination, const PixWorld* edgeImage,
                ChannelProcessMap* chooserMap);

    const BinaryEdgesDataBlock& GetEdgeSettings() const { return fEdges; }
    const LightApplyDataBlock& GetLightSettings() const { return fLight; }
    float GetPostBlurRadius() const { return fPostBlur; }

private:
    bool Aborted() const;
    // The stroke map blurred by the chosen quality; true on an abort.
    bool PostBlur(ChannelProcessMap& strokes, const PixWorld& source, const PixWorld& destination);

    LightApplyDataBlock fLight;
    float fPostBlur = 0;
    SInt32 fPostBlurQuality = 0;
    ShortRect fArea;
    BinaryEdgesDataBlock fEdges;
    UInt8 fAlphaMode = 0;
};

ZKT_END_NAMESPACE
