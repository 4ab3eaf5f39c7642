// The round particle shapes: a soft disc, a ring, a shaded disc, a diamond
// glow, a cross sparkle and a noise-textured disc, sharing one projection
// and one treatment of the camera's wrap band.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;
class RGBMix;

class FadingCircle : public HostDependent {
public:
    // size: the radius in frame pixels at perspective scale 1; noiseLock
    // scales the noise disc's texture to the particle instead of the frame.
    // The mixer is borrowed and may be null.
    FadingCircle(Host* host, const EnginePixel* colour, float size, float stretch, RGBMix* mixer,
                 unsigned char noiseLock);

    // variant: 0 soft disc, 1 ring, 2 shaded disc, 3 diamond glow, 4 cross
    // sparkle, 5 noise disc (phase and seed feed its noise); others draw
    // nothing, and so does a radius of 0. With screenSpace, x is a frame
    // column already (the wrap band's copy is drawn that way).
    void Draw(PixWorld* destination, float x, float y, float z, float phase, float seed,
              unsigned char variant, ParticleCamera* camera, bool screenSpace);
    // Later draws touch only rows first .. end - 1 of the destination: each
    // of its pixels gets what the whole draw gives it, the others nothing.
    void ClipRows(SInt32 first, SInt32 end) {
        firstRow = first;
        endRow = end;
    }
    // Rows first .. end - 1 hold every row a Draw with these arguments may
    // touch, clipped or not (none when end <= first): a few more at times,
    // never fewer.
    void Rows(const PixWorld* destination, float x, float y, float z, unsigned char variant,
              ParticleCamera* camera, SInt32& first, SInt32& end) const;

    EnginePixel color;
    float size;
    float stretch;
    RGBMix* mixer;
    UInt8 noiseLock;
    SInt32 firstRow = 0;
    SInt32 endRow = 0x7FFFFFFF;

private:
    // The centre and radii Draw finds for (x, y, z); false when it draws
    // nothing.
    bool Project(float x, float y, float z, const ParticleCamera& camera, bool screenSpace,
                 double& px, double& py, float& rx, float& ry) const;
    // The sparkle's arm length over its radius.
    double ArmFactor() const;
    void Sparkle(PixWorld& destination, float px, float py, float rx, float ry) const;
};

ZKT_END_NAMESPACE
