// The rectangle particle shape: axis-aligned, centred on the particle, its
// edges anti-aliased at high render quality.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;
class RGBMix;

// Puts colour into the pixel with coverage from 0 to full (256 in the 8-bit
// build, 0x8000 in the 16-bit build; more counts as full): only the alpha is
// scaled, then composited over the pixel, or through the mixer when there
// is one and the pixel is not transparent.
// Full coverage of the shape renderers in this build.
constexpr SInt32 kShapeFullCoverage = ZKT_IS_16BIT ? 0x8000 : 256;

void CompositeWithCoverage(EnginePixel& pixel, EnginePixel colour, SInt32 coverage,
                           const RGBMix* mixer);

class SolidRectangle : public HostDependent {
public:
    // width and height: full extents in frame pixels at perspective scale 1;
    // the mixer is borrowed and may be null.
    SolidRectangle(Host* host, const EnginePixel* colour, float width, float height, RGBMix* mixer);

    void Draw(PixWorld* destination, float x, float y, float z, ParticleCamera* camera);

    EnginePixel color;
    float width;
    float height;
    RGBMix* mixer;
};

ZKT_END_NAMESPACE
