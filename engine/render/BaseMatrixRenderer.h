// A renderer that places a layer in 3D: it keeps a copy of the geometry, so
// later changes to the caller's matrix are not seen.
#pragma once

#include "BaseRenderer.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/Matrix4.h"

ZKT_BEGIN_NAMESPACE

// How a face's corners are reordered: mirrored left and right (1), top and
// bottom (2), both (3), or turned a quarter either way (4, 5). Other values
// leave the corners.
enum FaceFlip : SInt32 {
    eFaceFlipNone = 0,
    eFaceFlipHorizontal = 1,
    eFaceFlipVertical = 2,
    eFaceFlipBoth = 3,
    eFaceFlipTurnRight = 4,
    eFaceFlipTurnLeft = 5
};

class BaseMatrixRenderer : public BaseRenderer {
public:
    BaseMatrixRenderer(Host* host, BaseKeyFrame& keyframe, const Matrix4& matrix)
        : BaseRenderer(host, keyframe), fMatrix(matrix) {}
    BaseMatrixRenderer(const BaseMatrixRenderer& other) = default;
    // Takes the other's matrix only; host and keyframe stay.
    BaseMatrixRenderer& operator=(const BaseMatrixRenderer& other) {
        fMatrix = other.fMatrix;
        return *this;
    }
    ~BaseMatrixRenderer() override = default;

    Matrix4& GetMatrix() { return fMatrix; }

    // Four corners, clockwise from the top left, of the layer centred in the
    // frame, less the keyframe's crop fractions when asked (whole pixels
    // unless exactCrop).
    void SetPolyToFrame(Vector2* poly, ShortRect frame, ShortRect layer, bool crop, bool exactCrop);
    // The four corners of the cropped source, reordered by the flip.
    void CropSource(ShortRect source, Vector2* poly, FaceFlip flip);

private:
    Matrix4 fMatrix;
};

ZKT_END_NAMESPACE
