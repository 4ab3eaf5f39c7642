// The line particle shapes, from the particle to the points of its trail:
// tapered pixel streaks, anti-aliased polylines through the whole trail, and
// a pointer whose apex is the particle.
#pragma once

#include "ParticleTrailPoint.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;
class RGBMix;

class SolidLine : public HostDependent {
public:
    // mode: 0 a pixel streak fading toward both ends, 1 one full next to
    // the particle and fading toward the trail; 2 an anti-aliased polyline
    // through the trail, 3 its segments fading toward both ends, 4 toward
    // their older ends; 5 a pointer with a base size wide across the first
    // trail point. Mode 6 and above draw nothing. trail must not be null; the
    // mixer is borrowed and may be null.
    SolidLine(Host* host, const EnginePixel* colour, const ParticleTrailPoint* trail, float size,
              float secondSize, unsigned char mode, float stretch, RGBMix* mixer);

    // With screenSpace, x and y and the trail's x and y are frame positions
    // already (the wrap band's copy is drawn that way).
    void Draw(PixWorld* destination, float x, float y, float z, const ParticleTrailPoint* trail,
              ParticleCamera* camera, bool screenSpace);

    EnginePixel color;
    EnginePixel trailColor; // the first trail point's, when built
    float size;
    float secondSize;
    float stretch;
    RGBMix* mixer;
    UInt8 mode;

private:
    void PixelStreak(PixWorld& destination, float hx, float hy, float tx, float ty) const;
    void Pointer(PixWorld& destination, float hx, float hy, float tx, float ty) const;
};

ZKT_END_NAMESPACE
