/*
 * Decides what happens when a particle's move meets the solid pixels of a layer. Both positions
 * are projected into layer pixels; mode 0 tests the end pixel alone, while modes 1 to 3 walk the
 * path to the first solid pixel and then stop, slide or bounce. The outcome comes back in
 * newPosition and velocity as well as in the result, and kNoStop can accompany a changed position
 * or velocity, so callers can't rely on the code alone. The corrected pixel is finally mapped back
 * through the camera.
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

// Separate codes, not flags to combine: kBounced equals kStuck | kHorizontalBlocked.
enum : UInt8 {
    kNoStop = 0,
    kHorizontalBlocked = 1,
    kVerticalBlocked = 2,
    kStuck = 4,
    kBounced = 5
};

// The upper limit is applied first, so a count of 0 still gives 0 and not -1.
SInt32 Limited(SInt32 v, SInt32 count) {
    if (v > count - 1)
        v = count - 1;
    return v < 0 ? 0 : v;
}

// Zero counts as positive, which gives a particle at rest a direction to probe.
double Sign(double d) {
    return d < 0 ? -1 : 1;
}

// The planar vector along (rx, ry) whose squared length is lengthSquared.
void Along(SInt32 rx, SInt32 ry, double lengthSquared, double& x, double& y) {
    // Magnitudes are found first and signs added after. For (3, -4) and 25, q * q + 1 is 25/9, so
    // x is 3 and y is 4, then -4. A zero rx is handled apart because q would divide by it.
    if (rx != 0) {
        const double q = double(ry) / rx;
        x = std::sqrt(lengthSquared / (q * q + 1));
        y = std::fabs(x * q);
    } else {
        x = 0;
        y = std::sqrt(lengthSquared);
    }
    x = rx < 0 ? -x : x;
    y = ry < 0 ? -y : y;
}

} // namespace

UInt8 PixelParticle::InteractWithLayer(Vector3& newPosition, Vector3& oldPosition,
                                       Vector3& velocity, GenerationEvent* layerEvent) {
    if (!layerEvent || !layerEvent->interactionLayer || !event || !generator)
        return kNoStop;
    const UInt8 mode = event->layerMode;
    if (mode >= 4)
        return kNoStop;
    const ParticleGenerator& g = *generator;
    const ParticleCamera& camera = g.camera;
    SolidLayer layer;
    // Pixel storage without a row or a column has nothing to probe.
    if (!layer.Open(layerEvent->interactionLayer))
        return kNoStop;
    layer.solidEdges = g.solidLayerEdges;
    layer.threshold = LayerThreshold(g.fallthruOn, variation);

    const Vector3 seen = camera.ViewThruCamera(newPosition, true);
    double x1 = seen.x;
    const double y1 = seen.y;
    if (!std::isfinite(x1) || !std::isfinite(y1))
        return kNoStop;
    // A position beyond the band is brought back by whole spans, once it has passed the edge by
    // the margin m. With a band from 100 to 500 and m = 10, x = 950 is 440 past 510, so two spans
    // of 400 bring it to 150. Requiring a span of at least 1 keeps the division sound.
    const double span = std::fabs(double(camera.fWrapRight) - double(camera.fWrapLeft));
    if (camera.fWrapOn && span >= 1) {
        const SInt16 w = SInt16(g.frameRect.right - g.frameRect.left);
        const double m = double(w) * size * 0.75 * seen.z;
        const double left = double(camera.fWrapLeft) - m, right = double(camera.fWrapRight) + m;
        if (x1 < left)
            x1 += span * std::ceil(std::fabs(left - x1) / span);
        if (x1 > right)
            x1 -= span * std::ceil(std::fabs(x1 - right) / span);
    }
    const double lx = x1 - g.layerOriginX, ly = y1 - g.layerOriginY;
    const SInt32 pcx = Limited(TruncToSInt32(lx), layer.width);
    const SInt32 pcy = Limited(TruncToSInt32(ly), layer.height);

    if (mode == 0) {
        const SInt32 ix = TruncToSInt32(lx), iy = TruncToSInt32(ly);
        bool solid;
        // Solid edges make a border three pixels wide count as solid: in a layer 100 wide, columns
        // 3 to 96 are inside. The bounds are tested before SolidPixel is asked.
        if (layer.solidEdges) {
            const bool inside =
                ix >= 3 && ix <= layer.width - 4 && iy >= 3 && iy <= layer.height - 4;
            solid = !inside || layer.SolidPixel(ix, iy);
        } else {
            solid = layer.Inside(ix, iy) && layer.SolidPixel(ix, iy);
        }
        if (!solid)
            return kNoStop;
        velocity = Vector3(0, 0, 0);
        return kStuck;
    }

    // The path walk, one pixel of the longer axis at a time.
    const Vector3 before = camera.ViewThruCamera(oldPosition, true);
    const double qx = double(before.x) - g.layerOriginX, qy = double(before.y) - g.layerOriginY;
    if (!std::isfinite(qx) || !std::isfinite(qy))
        return kNoStop;
    double dx = lx - qx, dy = ly - qy;
    double length = std::fmax(std::fabs(dx), std::fabs(dy));
    // A move of less than a pixel is stretched to a full step on its longer axis, and the other
    // axis is rounded: (0.3, -0.6) becomes (0, -1). No move at all becomes (0, 1).
    if (length < 1) {
        if (std::fabs(dx) > std::fabs(dy)) {
            dx = Sign(dx);
            dy = RoundHalfAwayToSInt32(dy);
        } else {
            dy = Sign(dy);
            dx = RoundHalfAwayToSInt32(dx);
        }
        length = 1;
    }
    const double stepX = dx / length, stepY = dy / length;
    // The small addition keeps a length such as 2.9995 from losing its last step to truncation.
    const SInt64 steps = std::min(TruncToSInt64(length + 0.001), kLongestPixelWalk);
    double fx = qx, fy = qy;
    SInt64 i = 0, stop = steps;
    // Outside free edges a walk meets nothing: a long one is walked only
    // where it can touch the layer.
    if (!layer.solidEdges && steps > kLongPixelWalk) {
        SInt64 first, last;
        PixelWalkWindow(qx, qy, stepX, stepY, steps + 1, layer.width, layer.height, first, last);
        if (first > last)
            return kNoStop;
        // i keeps counting from the start of the whole path, so the later tests against 0 and
        // steps still hold after the jump.
        i = first;
        fx = qx + double(first) * stepX;
        fy = qy + double(first) * stepY;
        stop = std::min(steps, last + 1);
    }
    SInt32 cx = TruncToSInt32(fx), cy = TruncToSInt32(fy);
    while (i < stop) {
        if (layer.Solid(cx, cy))
            break;
        fx += stepX;
        fy += stepY;
        cx = TruncToSInt32(fx);
        cy = TruncToSInt32(fy);
        ++i;
    }
    // The loop can end on a pixel it has not tested, so the last one is checked here.
    if (!layer.Solid(cx, cy))
        return kNoStop;
    // Only the final pixel of the walk was solid: the particle goes back to where it was, with its
    // velocity kept. With steps = 6, a hit at i = 6 ends here and one at i = 4 goes on to a
    // reaction.
    if (i == steps) {
        newPosition = oldPosition;
        return kNoStop;
    }
    // A particle that starts inside a solid pixel slides, whatever its mode.
    const UInt8 reaction = i == 0 ? 2 : mode;
    // Stopping and sliding resume from the pixel before the hit; a bounce stays on the contact
    // pixel, since the ring is probed around it.
    if (reaction != 3) {
        fx -= stepX;
        fy -= stepY;
    }
    const SInt32 bx = Limited(TruncToSInt32(fx), layer.width);
    const SInt32 by = Limited(TruncToSInt32(fy), layer.height);
    double ex = lx - fx, ey = ly - fy;
    if (std::fabs(ex) < 1)
        ex = Sign(dx);
    if (std::fabs(ey) < 1)
        ey = Sign(dy);
    const double kept = 1.0 - g.bounceFriction;
    // Tests the two ways of finishing the move along one axis: the end column in the current row,
    // and the current column in the end row. When both are free, the horizontal one wins below.
    const bool horizontalBlocked = layer.SolidPixel(pcx, by);
    const bool verticalBlocked = layer.SolidPixel(bx, pcy);

    UInt8 result = kNoStop;
    if (reaction == 1) {
        if (!horizontalBlocked) {
            fx = lx;
            result = kVerticalBlocked;
        } else if (!verticalBlocked) {
            fy = ly;
            result = kHorizontalBlocked;
        } else {
            velocity = Vector3(0, 0, 0);
            newPosition = oldPosition;
            return kNoStop;
        }
        velocity = Vector3(0, 0, 0);
    } else if (reaction == 2) {
        if (!horizontalBlocked) {
            fx = lx;
            velocity.y = 0;
            velocity.z = float(velocity.z * kept);
        } else if (!verticalBlocked) {
            fy = ly;
            velocity.x = 0;
            velocity.z = float(velocity.z * kept);
        } else {
            velocity = Vector3(0, 0, 0);
        }
    } else {
        // The incoming direction as a ring entry about 3.5 pixels back along
        // the path.
        const double slope = std::fabs(dx) < 1e-17 ? dy / 1e-17 : dy / dx;
        const double c = 3.5 / std::sqrt(slope * slope + 1);
        SInt32 ax = SInt32(std::floor(c + 0.5));
        SInt32 ay = SInt32(std::floor(std::fabs(c * slope) + 0.5));
        SInt32 ox = 1, oy = 1;
        if (dx > 0) {
            ax = -ax;
            ox = -1;
        }
        if (dy > 0) {
            ay = -ay;
            oy = -1;
        }
        // Rounding can miss the ring, so a pixel further out on either axis is tried too. A move
        // of (5, 5) gives (-2, -2), which isn't an entry, and then (-3, -2), which is entry 18.
        const SInt32 candidates[3][2] = {{ax, ay}, {ax + ox, ay}, {ax, ay + oy}};
        SInt32 s = -1;
        for (const auto& candidate : candidates) {
            for (SInt32 j = 0; j < 20 && s < 0; ++j)
                if (ParticleGenerator::sBounceLoop[j].h == candidate[0] &&
                    ParticleGenerator::sBounceLoop[j].v == candidate[1])
                    s = j;
            if (s >= 0)
                break;
        }
        if (s >= 0) {
            auto ringFree = [&](SInt32 j) {
                const ShortPoint& r = ParticleGenerator::sBounceLoop[((j % 20) + 20) % 20];
                return !layer.Solid(bx + r.h, by + r.v);
            };
            // Counting free entries both ways from s finds the two edges of the opening; s + up -
            // down mirrors s about its middle. With s = 18, up = 5 and down = 3, the particle
            // leaves through entry 20 % 20 = 0. Equal counts, or a ring that is free all round,
            // send it straight back.
            SInt32 up = 0;
            while (up < 20 && ringFree(s + up))
                ++up;
            SInt32 down = 0;
            if (up < 20)
                while (down < 20 - up && ringFree(s - down))
                    ++down;
            const ShortPoint& out =
                ParticleGenerator::sBounceLoop[((s + up - down) % 20 + 20) % 20];
            // Friction scales the planar speed and leaves velocity.z alone; the rest of the move
            // is then turned the same way at its full length.
            double vx, vy;
            Along(out.h, out.v,
                  kept * kept * (double(velocity.x) * velocity.x + double(velocity.y) * velocity.y),
                  vx, vy);
            velocity.x = float(vx);
            velocity.y = float(vy);
            double tx, ty;
            Along(out.h, out.v, ex * ex + ey * ey, tx, ty);
            fx += tx;
            fy += ty;
            // If the landing pixel is solid as well, the position is restored but the velocity
            // keeps its new direction.
            if (layer.SolidPixel(bx, by) && layer.Solid(TruncToSInt32(fx), TruncToSInt32(fy))) {
                newPosition = oldPosition;
                return kNoStop;
            }
            result = kBounced;
        }
    }
    newPosition = camera.UnView(Vector2(float(fx + g.layerOriginX), float(fy + g.layerOriginY)),
                                newPosition.z);
    return result;
}

ZKT_END_NAMESPACE
