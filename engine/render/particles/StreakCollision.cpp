/*
 * Bends a streak particle where its path meets a solid layer or the floor. The streak is the
 * particle's position as head and its first trail point as tail. The layer test walks the
 * projected path from the emission point pixel by pixel, finds the contact and maps it back to
 * world space; the floor test gets its contact from the streak's slope. Both then either hide the
 * streak, fold it at the contact with its incoming leg kept, or split it to both sides. The layer
 * goes first and changes head and tail in place, so the floor test works on its result.
 */
#include "PixelParticle.h"

#include "ParticleGenerator.h"
#include "LayerSolidity.h"
#include "PixelWalk.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

void Halve(EnginePixel& c) {
    // The shift drops the low bit: 255 becomes 127, and repeated bounces end at 0.
    c.alpha = EngineChannel(c.alpha >> 1);
}
void Quarter(EnginePixel& c) {
    c.alpha = EngineChannel(c.alpha >> 2);
}

// The node after the tail: a copy of it at a new place. Everything after the
// tail goes first.
void ReplaceAfter(ParticleTrailPoint& tail, ParticleTrailPoint* copy, const Vector3& at) {
    // The copy takes the tail's colour as it is at the call, so calling this before or after
    // dimming the tail decides how strong the new leg is. The tail owns the copy afterwards.
    copy->color = tail.color;
    copy->size = tail.size;
    copy->position = at;
    delete tail.next;
    tail.next = copy;
}

// The bounce offsets of a split of length d.
struct Offsets {
    float x, y;
    Offsets(float d, float angle) {
        x = float(d * std::cos(double(angle)));
        y = float(d * std::sin(double(angle)));
    }
};

} // namespace

void PixelParticle::StreakCollision(const Vector3& emission, bool landed) {
    if (!trail)
        return;
    const ParticleGenerator& g = *generator;
    const GenerationEvent& e = *event;
    ParticleTrailPoint& tail = *trail;
    Vector3& head = position;
    // Friction 1 leaves nothing, so the bounced ends fall onto the contact point.
    const float kept = 1 - g.bounceFriction;
    // The particle's own variation picks the side it bounces to.
    const float sigma = variation < 0.5f ? 1.0f : -1.0f;

    SolidLayer layer;
    // If the layer cannot be opened, this test is skipped and the floor test still runs.
    if (e.layerMode == 4 && layer.Open(e.interactionLayer)) {
        layer.threshold = LayerThreshold(g.fallthruOn, variation);
        const ParticleCamera& camera = g.camera;
        const Vector3 seenHead = camera.ViewThruCamera(head, true);
        const Vector3 seenStart = camera.ViewThruCamera(emission, true);
        double hx = double(seenHead.x) - g.layerOriginX, hy = double(seenHead.y) - g.layerOriginY;
        double bx = double(seenStart.x) - g.layerOriginX, by = double(seenStart.y) - g.layerOriginY;
        // Remembered so that the contact point can be moved back out of the wrap band before it is
        // turned into a world position.
        double shift = 0;
        const double span = std::fabs(double(camera.fWrapRight) - double(camera.fWrapLeft));
        if (camera.fWrapOn && span >= 1) {
            if (std::fmax(bx, hx) < camera.fWrapLeft) {
                shift = span * std::ceil(std::fabs(camera.fWrapLeft - hx) / span);
                bx += shift;
                hx += shift;
            }
            if (std::fmin(bx, hx) > camera.fWrapRight) {
                shift = -span * std::ceil(std::fabs(camera.fWrapRight - hx) / span);
                bx += shift;
                hx += shift;
            }
        }
        if (std::isfinite(hx) && std::isfinite(hy) && std::isfinite(bx) && std::isfinite(by)) {
            // One step per pixel of the longer axis: (0, 0) to (6, 3) gives length 6 and steps 1
            // and 0.5. The minimum of 1 keeps a path without length from dividing by zero.
            const double length = std::fmax(1.0, std::fmax(std::fabs(hx - bx), std::fabs(hy - by)));
            const double stepX = (hx - bx) / length, stepY = (hy - by) / length;
            // The small addition keeps a length just under a whole number from losing a point.
            const SInt64 points = std::min(TruncToSInt64(length + 0.001), kLongestPixelWalk);
            float counter = sparklePhase;
            const float counterStep = g.fallthruDivisor > 1 ? 1 / g.fallthruDivisor : 1.0f;
            bool contact = false, hit = false;
            double qx = bx, qy = by;
            SInt64 i = 0, stop = points;
            // Points off the layer are never solid: a long walk starts and
            // ends where it can touch the layer.
            if (points > kLongPixelWalk) {
                SInt64 first, last;
                PixelWalkWindow(bx, by, stepX, stepY, points, layer.width, layer.height, first,
                                last);
                i = first;
                // The window includes its last point; an empty one makes stop equal to i, so the
                // loop does not run.
                stop = first > last ? first : last + 1;
                qx = bx + double(first) * stepX;
                qy = by + double(first) * stepY;
            }
            for (; i < stop; ++i) {
                const SInt32 x = TruncToSInt32(qx), y = TruncToSInt32(qy);
                bool solid = layer.Inside(x, y) && layer.SolidPixel(x, y);
                // Solid runs are passed through until the counter reaches the limit, and a run
                // counts when it is left. From 0 with divisor 4 and limit 1, four runs are passed
                // and the fifth is a hit.
                if (counter < g.fallthruLimit) {
                    if (contact && !solid) {
                        contact = false;
                        counter += counterStep;
                    } else if (!contact && solid) {
                        contact = true;
                    }
                    solid = false;
                }
                if (solid) {
                    hit = true;
                    // Leaves before the step, so qx and qy still name the contact pixel.
                    break;
                }
                qx += stepX;
                qy += stepY;
            }
            if (hit) {
                const double f = std::fmax(std::fabs(qx - hx), std::fabs(qy - hy)) / length;
                const float z = float((head.z - tail.position.z) * f + tail.position.z);
                const Vector3 u = camera.UnView(
                    Vector2(float(qx - shift + g.layerOriginX), float(qy + g.layerOriginY)), z);

                const float dx = head.x - tail.position.x, dy = head.y - tail.position.y;
                const bool alongY = std::fabs(dy) > std::fabs(dx);
                const float m = alongY ? std::fabs(dy) : std::fabs(dx);
                float a = alongY ? u.y : u.x;
                float t = alongY ? tail.position.y : tail.position.x;
                // Both values are mirrored for movement toward smaller coordinates, so the tests
                // below need only one direction.
                if ((alongY ? dy : dx) < 0) {
                    a = -a;
                    t = -t;
                }
                // With tail 10 and head 16, m is 6. A contact at 3 lies more than a length behind
                // the tail and hides the streak, one at 6 splits it, and one at 12 lies ahead of
                // the tail and folds it.
                if (t > a + m) {
                    visible = false;
                } else if (t >= a) {
                    const Offsets d(kept * (std::fabs(dx) + std::fabs(dy)) / 2, g.bounceAngle);
                    // Allocated before head or tail change, so a failed allocation leaves the
                    // streak as it was.
                    auto* copy = new ParticleTrailPoint;
                    const float z0 = tail.position.z;
                    tail.position = Vector3(u.x, u.y, head.z);
                    head = Vector3(u.x + sigma * d.x, u.y - d.y, (head.z + z0) / 2);
                    // Dimmed before ReplaceAfter, so the copy is quartered too.
                    Quarter(color);
                    Quarter(tail.color);
                    ReplaceAfter(tail, copy, Vector3(u.x - sigma * d.x, u.y - d.y, z0));
                } else {
                    const Offsets d(kept * (std::fabs(dx) + std::fabs(dy)), g.bounceAngle);
                    auto* copy = new ParticleTrailPoint;
                    // The head takes the tail's old place, so it must be set before the tail moves
                    // to the contact. The copy becomes the bounced leg.
                    head.x = tail.position.x;
                    head.y = tail.position.y;
                    tail.position.x = u.x;
                    tail.position.y = u.y;
                    ReplaceAfter(tail, copy,
                                 Vector3(u.x - sigma * d.x, u.y - d.y, tail.position.z));
                    // Dimmed after ReplaceAfter, so the copy keeps the tail's undimmed colour.
                    Halve(color);
                    Halve(tail.color);
                }
            }
        }
    }

    if (e.floorMode == 4 && landed) {
        const float floorY = g.floorY;
        const float dx = head.x - tail.position.x, dy = head.y - tail.position.y;
        const float slope = dy / (std::fabs(dx) <= 1e-17f ? 1e-17f : dx);
        const float inverse = std::fabs(slope) <= 1e-17f ? 1e17f : 1 / slope;
        const float depth = head.y - floorY;
        // Follows the streak's line back up to the floor: head (10, 20), slope 1 and floor 17 give
        // depth 3 and a crossing at 7.
        const float crossing = head.x - inverse * depth;
        const float ady = std::fabs(dy);
        // For a streak 6 high, a depth of 13 hides it, 3 means the tail has not passed the floor
        // and folds it, and 9 means both ends are below and splits it.
        if (2 * ady < depth) {
            visible = false;
        } else if (depth <= ady) {
            const Offsets d(kept * (std::fabs(dx) + ady), g.bounceAngle);
            auto* copy = new ParticleTrailPoint;
            head.x = tail.position.x;
            head.y = tail.position.y;
            tail.position.x = crossing;
            tail.position.y = floorY;
            ReplaceAfter(tail, copy,
                         Vector3(crossing - sigma * d.x, floorY - d.y, tail.position.z));
            Halve(color);
            Halve(tail.color);
        } else {
            const Offsets d(kept * (std::fabs(dx) + ady) / 2, g.bounceAngle);
            auto* copy = new ParticleTrailPoint;
            tail.position.x = crossing;
            tail.position.y = floorY;
            head.x = crossing + sigma * d.x;
            head.y = floorY - d.y;
            // As in the layer's split, dimming comes first and reaches the copy.
            Quarter(color);
            Quarter(tail.color);
            ReplaceAfter(tail, copy,
                         Vector3(crossing - sigma * d.x, floorY - d.y, tail.position.z));
        }
    }
}

ZKT_END_NAMESPACE
