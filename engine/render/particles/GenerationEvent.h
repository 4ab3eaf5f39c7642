// The emitter of one frame of a particle system's life span. The effect
// builds one record per frame, oldest first, links neighbours and hands the
// array to the generator, which turns a few fields into particle space and
// fills the marked ones during emission. Angles are radians; positions and
// lengths are particle-space units (y grows downward, z towards the eye).
// The records live inside one engine build's render and never cross to the
// other build.
#pragma once

#include "ParticleTypes.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/RGBMix.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;
struct GenerationEvent;

// A cell of a production layer's table: the layer pixel a particle placed in
// that cell is born on.
struct ProductionLayerPoint {
    SInt32 x;
    SInt32 y;
};

// The fields, apart from the record's ownership of its mixer.
struct GenerationEventFields {
    Vector3 center; // emission turns it into particle space
    float productionWidth = 0;
    float productionHeight = 0;
    float productionDepth = 0;
    float tumble = 0;
    float spin = 0;
    float rotate = 0;
    float velocity = 0;
    float velocityVariance = 0;
    float gravity[2] = {0, 0}; // x, y per frame squared
    float spreadAngle = 0;
    float spreadCharacter = 0;
    UInt8 spreadMode = 0;
    float sizeVariance = 0;
    float birthRate = 0;
    bool useMidpoint = false;
    ParticleColorUse startColorUse = ColorUseSourcePoint;
    EnginePixel startColor; // opaque black until set
    float startSize = 0;
    ParticleColorUse midColorUse = ColorUseSourcePoint;
    float midpointLocation = 0;
    float midpointVariance = 0;
    EnginePixel midColor;
    float midpointSize = 0;
    ParticleColorUse endColorUse = ColorUseSourcePoint;
    EnginePixel endColor;
    float endSize = 0;
    SInt32 compositeMode = 0;
    RGBMix* mixer = nullptr; // owned
    ParticleShapeType shape = ShapeReferenceBoxes;
    float airResistance = 0;
    float amplitude = 0;
    float amplitudeVariance = 0;
    float frequency = 0;
    float frequencyVariance = 0;
    SInt32 reservedWord = 0; // the effect's own
    GenerationEvent* followingEvent = nullptr;
    GenerationEvent* previousEvent = nullptr;
    PixWorld* interactionLayer = nullptr;
    UInt8 layerMode = 0;
    PixWorld* productionLayer = nullptr;
    ProductionLayerPoint* productionLayerTable = nullptr;
    UInt8 floorMode = 0;
    Vector3* attractorPositions = nullptr;
    float* attractorStrengths = nullptr; // pairs: inner, outer
    float* attractorRadii = nullptr;     // pairs: outer, inner
    SInt32 attractorCount = 0;
    Vector3 objectSpin;
    Vector3 reservedVector; // the effect's own
    float objectRandomOrientation = 0;
    Vector3 objectOrientation;
    SInt32 gridResolution = 0;
    float gridSpacingX = 0;
    float gridSpacingY = 0;
    float gridSpacingZ = 0;
    bool fallthruActive = false;
    SInt32 frameSerial = 0;
};

struct GenerationEvent : GenerationEventFields {
    GenerationEvent() = default;
    // A copy never shares the mixer: it gets none.
    GenerationEvent(const GenerationEvent& other);
    GenerationEvent& operator=(const GenerationEvent& other);
    // A move hands the mixer over.
    GenerationEvent(GenerationEvent&& other) noexcept;
    GenerationEvent& operator=(GenerationEvent&& other) noexcept;
    ~GenerationEvent();
};

// Frees a record the effect made, with the attractor arrays it made with
// new[], and nulls the slot; a null slot is passed over.
void ReleaseGenerationEvent(GenerationEvent*& event) noexcept;

// Links the records of slots first to end - 1 to their neighbours in slot
// order; the oldest has no previous and the newest no following record.
void LinkGenerationEvents(GenerationEvent** events, SInt64 first, SInt64 end);

ZKT_END_NAMESPACE
