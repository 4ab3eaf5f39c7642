// A renderer that places a layer in 3D: it keeps a copy of the geometry, so
// later changes to the caller's matrix are not seen.
#pragma once

#include "BaseRenderer.h"
#include "ZktConfig.h"
#include "render/layers3d/Matrix4.h"

ZKT_BEGIN_NAMESPACE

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

private:
    Matrix4 fMatrix;
};

ZKT_END_NAMESPACE
