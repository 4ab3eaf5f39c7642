// A particle drawn as a small wire-frame object in 3D: a line, a square, a
// triangle or a cube outline that turns about its own centre as the particle
// lives. It walks its array with its own size and owns its vertices.
#pragma once

#include "PixelParticle.h"
#include "ParticleTypes.h"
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

    // The life step of the 2D particle; when that moved the particle itself,
    // the object turns by spin x elapsed.
    bool Advance(float elapsed, float delayScale) override;
    // The outlines through the generator's camera; always true.
    bool Draw(PixWorld* destination) override;
    GenerationParticle* Next() override { return this + 1; }
    // The base record, then the polygon count, the vertices per polygon and
    // the vertices. A count that no object has (negative, or above
    // kMaxStreamVertices) leaves the particle without vertices, reads none
    // and sets the stream's error to -50.
    Stream& Read(Stream& stream) override;
    Stream& Write(Stream& stream) override;

    // Builds the object at a third of the particle's size, with the event's
    // spin and its initial orientation. Three random draws, always. False
    // (and an alert) when the vertices cannot be had.
    bool SetUpObject(Object3DParticleType type);
    // Turns every vertex by angles x elapsed, about x, then y, then z.
    bool RotateVertices(float elapsed, float delayScale, const Vector3& angles);
    // The drawing pass's step: floor clip, then the vertices scaled by the
    // generator's object scale, moved to the position and turned into the
    // camera's orientation with the position.
    bool TransformToCamera();

    // Exchanges the whole state with another particle of the same array.
    void SwapWith(Object3DParticle& other) noexcept;

    static constexpr SInt64 kMaxStreamVertices = 4096;

    Vector3* vertices = nullptr; // owned
    UInt32 vertexCount = 0;
    SInt32 verticesPerPolygon = 1;
    Vector3 spin; // radians per frame about x, y, z
};

ZKT_END_NAMESPACE
