#include "PixelParticle.h"

#include "ParticleGenerator.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Whether a point at height y lies on the side of the floor that is not drawn.
bool Hidden(ParticleFloorRender render, float y, float floorY) {
    if (render == FloorRenderAbove)
        return y > floorY;
    if (render == FloorRenderBelow)
        return y <= floorY;
    return false;
}

// Moves the hidden end a along the segment to b until it meets the floor.
void CutAtFloor(Vector3& a, const Vector3& b, float floorY) {
    float d = std::fabs(a.y - b.y);
    if (d < 1e-17)
        d = 1e-17f;
    const float s = std::fabs(a.y - floorY) / d;
    a.y = floorY;
    a.x -= s * (a.x - b.x);
    a.z -= s * (a.z - b.z);
}

} // namespace

PixelParticle::~PixelParticle() {
    delete trail;
    trail = nullptr;
}

bool PixelParticle::Advance(float, float) {
    return false;
}

bool PixelParticle::Draw(PixWorld*) {
    return false;
}

bool PixelParticle::FloorClipAndRotate() {
    if (!generator || !generator->camera.Initialized())
        return false;
    if (Hidden(generator->floorRender, position.y, generator->floorY)) {
        visible = false;
        return false;
    }
    position = generator->camera.Rotate(position);
    return true;
}

bool PixelParticle::FloorClipAndRotateLine() {
    if (!trail)
        return FloorClipAndRotate();
    if (!generator || !generator->camera.Initialized())
        return false;
    const ParticleFloorRender render = generator->floorRender;
    const float floorY = generator->floorY;
    Vector3& head = position;
    Vector3& tail = trail->position;
    const bool headHidden = Hidden(render, head.y, floorY);
    const bool tailHidden = Hidden(render, tail.y, floorY);
    if (headHidden && tailHidden) {
        visible = false;
        return false;
    }
    if (headHidden)
        CutAtFloor(head, tail, floorY);
    else if (tailHidden)
        CutAtFloor(tail, head, floorY);
    const ParticleCamera& c = generator->camera;
    for (ParticleTrailPoint* p = trail->next; p; p = p->next)
        p->position = c.Rotate(p->position);
    head = c.Rotate(head);
    tail = c.Rotate(tail);
    return true;
}

ZKT_END_NAMESPACE
