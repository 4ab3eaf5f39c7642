/*
 * Projects the points of each face through the camera and joins them with anti-aliased lines,
 * closing every outline back to its first point. Only the first and the previous projected point
 * are held, so no buffer is needed.
 */
#include "Flat3DParticleSkeleton.h"

#include "ParticleCamera.h"
#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/PixWorld.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

Flat3DParticleSkeleton::Flat3DParticleSkeleton(Host* host, const EnginePixel* colour, RGBMix* mix)
    : HostDependent(host), color(*colour), mixer(mix) {}

void Flat3DParticleSkeleton::Draw(PixWorld* destination, SInt32 pointCount, const Vector3* points,
                                  SInt32 pointsPerFace, ParticleCamera* camera) {
    if (!destination || !destination->Valid() || !points || !camera || pointCount <= 0 ||
        pointsPerFace <= 0)
        return;
    XiaolinLine line(*destination, color, eXiaolinPlain, mixer);
    auto seen = [&](SInt32 i) { return camera->ViewThruCamera(points[i], true); };
    auto segment = [&](const Vector3& a, const Vector3& b) {
        // A point without a finite position drops just the edges that touch it, before the
        // conversion to integers.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
            !std::isfinite(b.y))
            return;
        // The line drawer gets 16.16 fixed point: 1.5 becomes 98304.
        auto fixed = [](float c) { return TruncToSInt32(double(c) * 65536.0); };
        line.DoLine(LPoint{fixed(a.y), fixed(a.x)}, LPoint{fixed(b.y), fixed(b.x)});
    };
    // A face needs no more than its own points at a time.
    const SInt32 per = pointsPerFace == 1 ? pointCount : pointsPerFace;
    // The division rounds down: 10 points at 4 per face give 2 faces.
    const SInt32 faces = pointsPerFace == 1 ? 1 : pointCount / pointsPerFace;
    for (SInt32 j = 0; j < faces; ++j) {
        const SInt32 b = j * per;
        Vector3 first = seen(b), previous = first;
        for (SInt32 i = 1; i < per; ++i) {
            const Vector3 current = seen(b + i);
            segment(current, previous);
            previous = current;
        }
        // A lone point has no outline to close.
        if (pointsPerFace == 1 && pointCount == 1)
            continue;
        segment(first, previous);
    }
}

ZKT_END_NAMESPACE
