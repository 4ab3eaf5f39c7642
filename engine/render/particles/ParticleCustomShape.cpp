/*
 * Draws a particle as an upright, motion-aligned or tilted image. Draw projects the point through
 * the camera, builds a quad around it from the base width and the perspective factor, turns the
 * quad by TurnDegrees where the type asks for it, and hands it to the shape's levels for stamping.
 * With nothing to draw it returns true, so false can come only from DrawShape.
 */
#include "ParticleCustomShape.h"

#include "ParticleCamera.h"
#include "image/PixWorld.h"
#include "image/Matrix4.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

ParticleCustomShape::ParticleCustomShape(Host* host, float size, SInt32, RGBMix* mix)
    : HostDependent(host), baseSize(size), mixer(mix) {}

double ParticleCustomShape::TurnDegrees(ParticleCustomShapeType type, double dx, double dy,
                                        float angle) {
    if (type == CustomTilting)
        return angle * 3.0;
    if (type != CustomWeighted)
        return 0;
    double turn = 0;
    // The arctangent covers half a circle, so a motion to the left gets 180 more: (1, 1) gives 45
    // + 90 = 135, (-1, 0) gives 180 + 90 = 270.
    if (std::fabs(dx) > 1e-17) {
        turn = std::atan(dy / dx) * 360 / 6.28318530718;
        if (dx < 0)
            turn += 180;
    }
    return turn + 90;
}

bool ParticleCustomShape::Draw(PixWorld* dst, CustomShapeLevels* shape, const EnginePixel* colour,
                               float x, float y, float z, float x2, float y2, float z2, float angle,
                               ParticleCustomShapeType type, bool useColour,
                               ParticleCamera* camera) {
    if (!dst || !shape || !colour || !camera)
        return true;
    const Vector3 p = camera->ViewThruCamera(Vector3(x, y, z), true);
    const double s = double(baseSize) * p.z;
    const bool ready = shape->valid && shape->levelCount > 0;
    const double w = ready ? shape->levelWidths[shape->levelCount - 1] : 0;
    const double h = ready ? shape->levels[shape->levelCount - 1].Height() : 0;
    if (!(w > 0) || !(h > 0) || !std::isfinite(s))
        return true;
    // The last level sets the proportions: with w 100, h 50 and s 40 the quad is 40 wide and 20
    // high.
    const double hw = s / 2.0, hh = h * (s / w) / 2.0;
    Vector2 quad[4] = {
        Vector2(float(p.x - hw), float(p.y - hh)), Vector2(float(p.x + hw), float(p.y - hh)),
        Vector2(float(p.x + hw), float(p.y + hh)), Vector2(float(p.x - hw), float(p.y + hh))};
    if (type == CustomWeighted || type == CustomTilting) {
        double dx = 0, dy = 0;
        if (type == CustomWeighted) {
            const Vector3 q = camera->ViewThruCamera(Vector3(x2, y2, z2), true);
            dx = double(q.x) - p.x;
            dy = double(q.y) - p.y;
        }
        const double turn = TurnDegrees(type, dx, dy, angle);
        if (!std::isfinite(turn))
            return true;
        Matrix4 m(GetHost(), 0, 0, float(turn), dst->Box(), p.x, p.y, 0.0f,
                  GetHost()->GetFieldRendering());
        m.TransformPoly(quad);
    }
    return shape->DrawShape(dst, quad, mixer, useColour, *colour);
}

ZKT_END_NAMESPACE
