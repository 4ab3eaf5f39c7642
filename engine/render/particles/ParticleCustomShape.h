// A particle drawn as a frame of the custom shape: projected through the
// particle camera, sized by its base width and the perspective, upright,
// turned along its motion or tilted, then stamped by CustomShapeLevels.
#pragma once

#include "CustomShapeLevels.h"
#include "ParticleTypes.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;
class RGBMix;

class ParticleCustomShape : public HostDependent {
public:
    // size: the width in frame pixels at perspective scale 1. The third
    // value is not used. The mixer is borrowed and may be null.
    ParticleCustomShape(Host* host, float size, SInt32 unused, RGBMix* mixer);

    // (x2, y2, z2) is a second point of the path, the weighted shape's
    // direction; angle is the tilting shape's turn in steps of 3 degrees.
    bool Draw(PixWorld* dst, CustomShapeLevels* shape, const EnginePixel* colour, float x, float y,
              float z, float x2, float y2, float z2, float angle, ParticleCustomShapeType type,
              bool useColour, ParticleCamera* camera);

    // The turn in degrees: along (dx, dy) for the weighted type (90 for a
    // motion straight up or down, or none), angle x 3 for the tilting type,
    // 0 otherwise.
    static double TurnDegrees(ParticleCustomShapeType type, double dx, double dy, float angle);

    float baseSize;
    RGBMix* mixer;
};

ZKT_END_NAMESPACE
