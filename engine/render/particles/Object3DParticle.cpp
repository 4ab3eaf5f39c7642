/*
 * Keeps a small outline as an owned array of vertices and takes it from creation to drawing.
 * SetUpObject fills the array around the origin and gives it a first turn, and Advance turns it
 * further in place as time passes. TransformToCamera then overwrites the same array with scaled,
 * moved and camera-turned points, which Draw hands to the skeleton. The centred shape is gone
 * after that step, so a second call on the same particle would scale and move it twice.
 */
#include "Object3DParticle.h"

#include "Flat3DParticleSkeleton.h"
#include "ParticleGenerator.h"
#include "ParticleRotation.h"
#include "platform/AlertBox.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// count vertices at the origin, or null when they cannot be had.
Vector3* NewVertices(SInt64 count) {
    // A failed request gives null instead of an exception. A count of 0 still gives a pointer that
    // has to be deleted.
    Vector3* v = new (std::nothrow) Vector3[size_t(count)];
    if (v)
        for (SInt64 i = 0; i < count; ++i)
            v[i] = Vector3(0, 0, 0);
    return v;
}

} // namespace

bool Object3DParticle::SetUpObject(Object3DParticleType type) {
    // The old array goes first, so a failed request leaves null and a count of 0, which the vertex
    // loops simply pass over.
    delete[] vertices;
    vertices = nullptr;
    vertexCount = 0;
    // A size of 30 gives h = 10, so the square's corners lie at -10 and 10 and its side is 20.
    const float h = float(double(size) / 3.0);
    UInt32 count = 2;
    if (type == Object3DSquare)
        count = 4;
    else if (type == Object3DCube)
        count = 16;
    else if (type == Object3DTriangle)
        count = 3;
    Vector3* v = NewVertices(count);
    if (!v) {
        PostStringAlert("3D Particle Memory Allocation Error");
        return false;
    }
    switch (type) {
    case Object3DSquare: {
        const Vector3 square[4] = {{h, h, 0}, {h, -h, 0}, {-h, -h, 0}, {-h, h, 0}};
        std::copy(square, square + 4, v);
        break;
    }
    case Object3DCube: {
        // One closed path over all twelve edges; four are run twice.
        const Vector3 cube[16] = {{h, h, h},   {h, -h, h},   {-h, -h, h}, {-h, h, h},
                                  {-h, h, -h}, {h, h, -h},   {h, h, h},   {h, h, -h},
                                  {h, -h, -h}, {h, -h, h},   {h, -h, -h}, {-h, -h, -h},
                                  {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}};
        std::copy(cube, cube + 16, v);
        break;
    }
    case Object3DTriangle:
        v[0] = Vector3(0, h, 0);
        v[1] = Vector3(0.8f * h, -0.6f * h, 0);
        v[2] = Vector3(-0.8f * h, -0.6f * h, 0);
        verticesPerPolygon = 3;
        break;
    default:
        v[0] = Vector3(0, h, 0);
        v[1] = Vector3(0, -h, 0);
        break;
    }
    // RotateVertices works on these two members, so they must be set before the first turn below.
    vertices = v;
    vertexCount = count;
    spin = event ? event->objectSpin : Vector3();
    const float amount = event ? event->objectRandomOrientation : 0.0f;
    // Scales a draw to radians: with an amount of 0.5, a draw of 32767 adds about 3.14, half a
    // turn.
    const float r = float(double(amount) * 6.28318530718 / 32767.0);
    // Three draws whatever the amount, so the sequence does not depend on it.
    const float dx = float(zkt_rand()), dy = float(zkt_rand()), dz = float(zkt_rand());
    // Without an event the amount and r are 0, so the branch that reads event is not entered.
    if (std::fabs(r) > 1e-17) {
        const Vector3& o = event->objectOrientation;
        RotateVertices(1.0f, 0.0f, Vector3(o.x + dx * r, o.y + dy * r, o.z + dz * r));
    }
    return true;
}

bool Object3DParticle::RotateVertices(float elapsed, float, const Vector3& angles) {
    const float ax = float(angles.x * elapsed * 1.0f);
    const float ay = float(angles.y * elapsed * 1.0f);
    const float az = float(angles.z * elapsed * 1.0f);
    if (std::fabs(ax) + std::fabs(ay) + std::fabs(az) < 1e-17)
        return true;
    // The angles go in negated, which flips the sines and leaves the cosines: 0.5 gives -0.479 and
    // 0.878.
    const float sx = float(std::sin(-double(ax))), cx = float(std::cos(-double(ax)));
    const float sy = float(std::sin(-double(ay))), cy = float(std::cos(-double(ay)));
    const float sz = float(std::sin(-double(az))), cz = float(std::cos(-double(az)));
    // The vertices are turned in place, so the turns of successive steps add up.
    for (UInt32 i = 0; i < vertexCount; ++i)
        RotateVector3(vertices[i], sx, cx, sy, cy, sz, cz, 0);
    return true;
}

bool Object3DParticle::Advance(float elapsed, float delayScale) {
    if (!PixelParticle::Advance(elapsed, delayScale))
        return false;
    RotateVertices(elapsed, delayScale, spin);
    return true;
}

bool Object3DParticle::Draw(PixWorld* destination) {
    if (!visible || !generator)
        return true;
    ParticleGenerator& g = *generator;
    // The whole object is kept or dropped by the depth of its position; a depth equal to either
    // limit is still drawn.
    if (g.partialRender && (position.z < g.partialRenderMinZ || position.z > g.partialRenderMaxZ))
        return true;
    Flat3DParticleSkeleton skeleton(g.GetHost(), &color, event ? event->mixer : nullptr);
    skeleton.Draw(destination, SInt32(vertexCount), vertices, verticesPerPolygon, &g.camera);
    return true;
}

bool Object3DParticle::TransformToCamera() {
    if (!generator || !generator->camera.Initialized())
        return false;
    const ParticleGenerator& g = *generator;
    // The floor test needs the height before the camera turns the position, and it leaves the
    // vertices untouched when it hides the particle.
    if (HiddenByFloor(g.floorRender, position.y, g.floorY)) {
        visible = false;
        return false;
    }
    const float s = g.objectScale;
    for (UInt32 i = 0; i < vertexCount; ++i) {
        const Vector3& v = vertices[i];
        vertices[i] = g.camera.Rotate(
            Vector3(v.x * s + position.x, v.y * s + position.y, v.z * s + position.z));
    }
    // The position is turned last, because the loop adds the unturned one to the vertices.
    position = g.camera.Rotate(position);
    return true;
}

void Object3DParticle::SwapWith(Object3DParticle& o) noexcept {
    PixelParticle::SwapWith(o);
    // Swapping the pointers leaves each array with exactly one owner, so neither destructor frees
    // the other's.
    std::swap(vertices, o.vertices);
    std::swap(vertexCount, o.vertexCount);
    std::swap(verticesPerPolygon, o.verticesPerPolygon);
    std::swap(spin, o.spin);
}

Stream& Object3DParticle::Write(Stream& stream) {
    if (stream.GetError() != 0)
        return stream;
    GenerationParticle::Write(stream);
    // A line of 2 vertices at 1 per polygon is written as 2 and 1, a triangle as 1 and 3; Read
    // multiplies them back.
    const SInt64 polygons = verticesPerPolygon == 0 ? 0 : SInt64(vertexCount) / verticesPerPolygon;
    stream << SInt32(polygons) << SInt32(verticesPerPolygon);
    for (UInt32 i = 0; i < vertexCount; ++i)
        stream << vertices[i].x << vertices[i].y << vertices[i].z;
    return stream;
}

Stream& Object3DParticle::Read(Stream& stream) {
    if (stream.GetError() != 0)
        return stream;
    GenerationParticle::Read(stream);
    SInt32 polygons = 0, perPolygon = 0;
    stream >> polygons >> perPolygon;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the test
    // below.
    const SInt64 count = SInt64(polygons) * perPolygon;
    delete[] vertices;
    vertices = nullptr;
    vertexCount = 0;
    verticesPerPolygon = perPolygon;
    if (count < 0 || count > kMaxStreamVertices) {
        // No object has that many: the values are not read.
        stream.SetError(-50);
        return stream;
    }
    Vector3* v = NewVertices(count);
    // The floats are consumed even without memory for them, so the stream still ends up behind
    // this record.
    for (SInt64 i = 0; i < count; ++i) {
        float x = 0, y = 0, z = 0;
        stream >> x >> y >> z;
        if (v)
            v[i] = Vector3(x, y, z);
    }
    if (v) {
        vertices = v;
        vertexCount = UInt32(count);
    }
    return stream;
}

ZKT_END_NAMESPACE
