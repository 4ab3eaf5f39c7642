// The wire frame of a 3D object particle: the outline of each face, drawn
// with anti-aliased lines, without depth or shading.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;
class RGBMix;

class Flat3DParticleSkeleton : public HostDependent {
public:
    // The mixer is borrowed and may be null.
    Flat3DParticleSkeleton(Host* host, const EnginePixel* colour, RGBMix* mixer);

    // pointsPerFace consecutive world points make a face (1: one outline
    // through all of them); the points of an incomplete last face are left
    // out, and pointsPerFace below 1 draws nothing.
    void Draw(PixWorld* destination, SInt32 pointCount, const Vector3* points, SInt32 pointsPerFace,
              ParticleCamera* camera);

    EnginePixel color;
    RGBMix* mixer;
};

ZKT_END_NAMESPACE
