// A particle drawn as a small wire-frame object in 3D. Its own life step,
// drawing and stream record are not part of the class yet; it walks its
// array with its own size and owns its vertices.
#pragma once

#include "PixelParticle.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Object3DParticle : public PixelParticle {
public:
    Object3DParticle() = default;
    Object3DParticle(const Object3DParticle&) = delete;
    Object3DParticle& operator=(const Object3DParticle&) = delete;
    ~Object3DParticle() {
        delete[] vertices;
        vertices = nullptr;
    }

    GenerationParticle* Next() override { return this + 1; }

    Vector3* vertices = nullptr; // owned
    UInt32 vertexCount = 0;
    SInt32 verticesPerPolygon = 1;
    Vector3 spin; // radians per frame about x, y, z
};

ZKT_END_NAMESPACE
