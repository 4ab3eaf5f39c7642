// The soft drop shadow of a layer: its alpha moved by the shadow's angle and
// distance, softened and filled with the shadow colour, the layer laid over
// it; or only the shadow's density, into a compositor's map.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/filters/Convolution.h"
#include "render/layers3d/DVE.h"

ZKT_BEGIN_NAMESPACE

class ProcessMap;
class ProcessMapCompositor;

class DropShadowRenderer : public DVE {
public:
    // sourceOpacity 0..256; sourceOffset (null: (0, 0)) places the source in
    // the destination; scale (at or below 0: the destination frame over the
    // full-size layer) multiplies every length.
    DropShadowRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                       const PixWorld& destination, UInt32 sourceOpacity,
                       const LongPoint* sourceOffset, float scale, BlurQuality quality,
                       float gamma);
    ~DropShadowRenderer() override = default;
    // One renderer per frame; nothing copies one.
    DropShadowRenderer(const DropShadowRenderer&) = delete;
    DropShadowRenderer& operator=(const DropShadowRenderer&) = delete;

    // With a compositor only the shadow's density goes into its map (from
    // map, when given, instead of the source's alpha); without one the
    // finished shadow with the source over it goes into the destination.
    void Render(const PixWorld& source, ProcessMapCompositor* compositor, const ProcessMap* map);
    // The room (top, left, bottom, right) an image needs so that the shadow
    // and its blur are not cut off. The float is not used.
    void ComputeAvoidClippingOffsets(LongRect& margins, float unused);

    float GetScale() const { return fScale; }
    // The blur radius in destination pixels.
    float BlurRadius() const;

protected:
    void ShiftShadow(Vector2* points, SInt16 count) override;

private:
    // A side the shadow falls towards needs its displacement plus the blur;
    // a side it falls away from only the blur the displacement leaves.
    static SInt32 OffsetWithBlur(SInt32 offset, float shift, SInt32 blur);
    friend struct DropShadowRendererProbe;

    UInt32 fSourceOpacity;
    LongPoint fSourceOffset;
    float fScale;
    BlurQuality fQuality;
    float fGamma;
};

ZKT_END_NAMESPACE
