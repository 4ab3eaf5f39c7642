// A renderer that draws a transformed shape with a drop shadow into a
// destination image it does not own.
#pragma once

#include "BaseMatrixRenderer.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"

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

protected:
    const PixWorld& GetDestPixMap() const { return fDestPixMap; }
    Vector2& GetShadowOffset() { return fShadowOffset; }
    LongPoint GetShadowPixMapOffset() const { return fShadowPixMapOffset; }

    // The shadow's displacement from ShiftShadow, and the whole-pixel offset
    // at which a shadow image must be placed for it.
    void SetShadowOffset();
    // Moves count points by the shadow's displacement.
    virtual void ShiftShadow(Vector2* points, SInt16 count);

private:
    Vector2 fShadowOffset;         // in destination pixels
    LongPoint fShadowPixMapOffset; // set by SetShadowOffset
    const PixWorld& fDestPixMap;
};

ZKT_END_NAMESPACE
