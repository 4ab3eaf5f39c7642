// A renderer that draws a transformed shape with a drop shadow into a
// destination image it does not own.
#pragma once

#include "BaseMatrixRenderer.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "render/layers3d/ZSpaceLayerData.h"

ZKT_BEGIN_NAMESPACE

class BaseShapeRenderer : public BaseMatrixRenderer {
public:
    BaseShapeRenderer(Host* host, BaseKeyFrame& keyframe, const Matrix4& matrix,
                      const PixWorld& destination)
        : BaseMatrixRenderer(host, keyframe, matrix), fDestPixMap(destination) {}
    BaseShapeRenderer(const BaseShapeRenderer& other) = default;
    // A shape renderer keeps everything it was made with.
    void operator=(const BaseShapeRenderer&) const {}
    ~BaseShapeRenderer() override = default;

    // The layer's soft shadow, from the source's alpha, drawn by the
    // destination image with out as its mask.
    void DrawAlphaShadow(const PixWorld& source, PixWorld* out);
    // The frame over the destination image within both boxes, out as mask.
    void CompositeFrame(const PixWorld& frame, PixWorld* out);

    // The smallest whole number at or above a non-negative v, within 32
    // bits: the rounding up of every shadow length.
    static SInt32 CeilingOfPositive(long double v);

protected:
    const PixWorld& GetDestPixMap() const { return fDestPixMap; }
    Vector2& GetShadowOffset() { return fShadowOffset; }
    LongPoint GetShadowPixMapOffset() const { return fShadowPixMapOffset; }

    // The shadow's displacement from ShiftShadow, and the whole-pixel offset
    // at which a shadow image must be placed for it.
    void SetShadowOffset();
    // Moves count points by the shadow's displacement.
    virtual void ShiftShadow(Vector2* points, SInt16 count);
    // The same with destination pixels per full-size pixel given.
    void ShiftShadowAtScale(Vector2* points, SInt16 count, long double scale);
    // The destination box grown by the shadow offset.
    ShortRect ComputeUnClippedRect() const;
    // Whether a drop shadow is to be drawn (0 or 1).
    UInt8 HasShadow() const;
    // A length parameter of the full-size frame in destination pixels.
    float GetSoftness(uint32_t parameterID) const;

    // r less the crop fractions, in whole pixels or exactly.
    ShortRect CalcCropRect(ShortRect r) const;
    void CalcCropRect(ShortRect r, FloatRect& out) const;
    // False only when the lights would leave the layer unchanged.
    UInt8 HasLight() const;
    // Whether mapping one four-corner polygon onto the other needs
    // resampling.
    UInt8 IsDistorted(const Vector2* from, const Vector2* to) const;
    // The common part of a Z-space layer record.
    void ExtractCommonZSpaceLayerData(ZSpaceLayerData* layer) const;

private:
    Vector2 fShadowOffset;         // in destination pixels
    LongPoint fShadowPixMapOffset; // set by SetShadowOffset
    const PixWorld& fDestPixMap;
};

ZKT_END_NAMESPACE
