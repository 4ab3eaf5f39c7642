// One frame of the scatter effect from one settings record: the source cut
// into particles that fly apart, flat or in depth, or warped by a dense
// particle grid. Every call starts from the record's seeds, so the same
// record and images always give the same frame.
#pragma once

#include "ScatterMap.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

struct ParticleDataBlock {
    int32_t reserved1;
    int32_t reserved2;
    int32_t particleCount;
    float gridAspect;
    float time;
    float speed;
    float speedVariation;
    float gravity;
    float ageCurve;
    PartDirection direction;
    float centerX, centerY; // fractions of the source's size
    float directionAngle;   // degrees
    float spiralRadius;
    float angleSpread;
    PartDirection gravityDirection;
    float gravityCenterX, gravityCenterY;
    float gravityAngle; // degrees
    float spinX, spinY, spinZ;
    float spinVariation;
    float depthFactor;
    float speedZFactor;
    ScatterMode3D speedZSign;
    ScatterMode3D spinSign;
    ParticleMB motionBlur;
    float drawAngle; // degrees
    bool hidePastCenter;
    bool edgeCorrection;
    bool startFromSource;
    PixWorld* shapes; // shapeCount images, not owned
    bool shapeUseAlpha;
    bool shapeInvert;
    int32_t shapeCount;
    float shapeChoke;
    ParticleShapeMode shapeMode;
    int32_t cutMode;
    int32_t shapeChoice;
    int32_t seed;
    float jitter;
    float sizeFactor;
    float sizeVariation;
    float density;
    float lightStrength;
    float lightAngle; // degrees
    EnginePixel lightColor;
    float particleScale;
    float opacity; // percent
    float opacityVariation;
    PartOrientation orientation;
    float orderAngle; // degrees
    float spread;
    PixWorld* colorWorld; // delays the start by brightness; not owned, never changed
    bool reverseOrder;
    ZType zType;
    int32_t channels;
    uint8_t reserved3;
    bool solidAtRest;
    float gridShape;
    void* userData;
};

// The channel mask of a channel code: the channels the drawing keeps (8
// alpha, 4 red, 2 green, 1 blue).
SInt32 ScatterChannelMask(SInt32 channels);

void DoScatter(Host* host, const PixWorld& source, const PixWorld& destination,
               const ParticleDataBlock* block, bool, ScatterMode mode);

ZKT_END_NAMESPACE
