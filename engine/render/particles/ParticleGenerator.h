// The engine object through which a particle effect makes one frame of
// particles: built for the effect's host, set up (camera, optional emitter
// path, floor, fall-through, 3D mode), emitted, drawn and destroyed. It owns
// its camera, its particle array (each particle with its trail) and its
// custom-shape frames; the emitter records, the properties and the images it
// is given stay the caller's.
#pragma once

#include "CustomShapeLevels.h"
#include "GenerationEvent.h"
#include "Object3DParticle.h"
#include "ParticleCamera.h"
#include "ParticleSystemProperties.h"
#include "ParticleTypes.h"
#include "PixelParticle.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"
#include "image/Matrix4.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

class ParticleGenerator : public HostDependent {
public:
    // Every field zero, false or null, but the floor colour (opaque black),
    // the fall-through divisor (10000) and the camera (not initialised).
    explicit ParticleGenerator(Host* host);
    // It owns its arrays: a copy would free them twice.
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;
    ~ParticleGenerator() override;

    // The orbit camera; angles in radians. Only angleZ reaches the camera
    // negated. A bandWidth above 1e-17 turns on a wrap band centred on the
    // frame.
    void InitializeCamera(ShortRect frame, float angleX, float angleY, float angleZ,
                          float pivotWeight, float distance, float focalLength,
                          ParticlePointCamera pointCamera, bool allLineShapes,
                          float defaultDistance, float defaultFocal, Vector3 offset,
                          bool constantScale, float bandWidth);
    // A layer's camera; the points the caller gives are taken as they are.
    void InitializeCamera(Matrix4& matrix, ShortRect frame, bool allLineShapes, Vector3 scale);
    void InitializeFloor(float floorY, float floorSize, ParticleFloorRender floorRender,
                         float bounceFriction, Vector3 floorCenter, SInt32 floorGridResolution,
                         EnginePixel floorColor, ParticleFloorMove floorMove, float bounceAngle);
    void InitFallthru(float limit, float divisor, bool on);
    void Initialize3DMode(Object3DParticleType type);
    // Places the emitters' centres evenly along the path from start to end
    // (frame x, y and depth z), cut to the fractions; null entries are
    // skipped. The camera must be set up first.
    void InitializeCenterPoints(GenerationEvent** events, SInt32 count, Vector3 start, Vector3 end,
                                float startFraction, float endFraction, bool reverse);

    // Emits the particles of every emitter of the life span, oldest first,
    // each seeded by seed + its frame serial, placed, given its mixer and
    // aged to the rendered time. Runs once per generator: a second call
    // answers false and changes nothing. False also without births and
    // after a failure ("673" the emitter pass, "674" the particle array or
    // the production tables; the render is then cancelled).
    bool InitializeParticles(GenerationEvent** events, ParticleSystemProperties* properties,
                             SInt32 eventCount, PixWorld* sourceWorld, SInt32 seed,
                             ShortRect productionLayerRect, ShortRect layerRect,
                             bool solidLayerEdges, ShortRect frameRect, PixWorld* startColorSource,
                             float shapeCharacter, bool sparkleFade, float sparkleFadeSpeed,
                             float positionRandomness, float stepsPerFrame, float eventSpacing,
                             float timeScale, bool closedFormMotion, bool partialRender,
                             float partialRenderMinZ, float partialRenderMaxZ, bool perFrameForces,
                             bool attractor2D, PixWorld* midColorSource, PixWorld* endColorSource);
    // Births of an emitter in one frame: trunc(rate) from 1 on; below, one
    // every trunc(1 / rate) frames down to 0.001; none under that.
    static SInt32 BirthCount(float rate, SInt32 frameSerial);
    // The sub-unit branch of BirthCount for any rate: a rate above 1 gives a
    // birth every frame.
    static SInt32 GetTinyBirthRate(float rate, SInt32 frame);
    // Spreads the solid pixels (alpha at least half) of the layer over a
    // table of its own width x height cells; without a solid pixel, or
    // without room for the working lists, every cell holds itself.
    static void BuildProductionLayerTable(const PixWorld& layer, ProductionLayerPoint* table);

    // Draws the particles into target, farther ones first, with the current
    // frame's attractor markers under them, the floor grid at its depth, the
    // layer at layerDepth and the blur. False when the render was cancelled
    // on entry or a failure was caught ("675" to "678").
    bool DrawParticles(const PixWorld& target, PixWorld* layer, float layerDepth, bool showFloor,
                       bool showAttractors, EnginePixel markerColor, SInt32 customShapeFrameCount,
                       PixWorld* customShapeFrameWorlds, ParticleCustomShapeType customShapeType,
                       ParticleShapeAnimationType shapeAnimation, bool customShapeUsesColor,
                       float blur);
    // A ring per attractor of the event between its inner and outer radius,
    // red where a strength is negative and blue otherwise, shaded from the
    // inner to the outer strength. colour is not read.
    void DrawAttPoints(const PixWorld& target, GenerationEvent& event, EnginePixel& colour);
    // Turns every particle about the vertical axis through center by
    // angle x a factor of its height difference: a band (type 0) or in
    // proportion (type 1). Other types move nothing.
    void TwistSpinParticles(float angle, Vector3 center, float range, MeshTwistType type);

    // The drawing order of the particles: those whose depth is no number
    // first, then the farther ones first (ascending z with the generator's
    // own camera, descending with a matrix camera), equal depths in array
    // order. Indices into the array.
    std::vector<SInt32> DepthOrder() const;

    bool GetRenderCancelled() const { return renderCancelled; }
    // Shapes drawn from a trail: 1, 2, 3 and 10, or every shape when all
    // shapes are lines.
    bool IsLineShape(ParticleShapeType shape) const;
    static bool HasNoSize(ParticleShapeType shape);

    // The ring of pixel offsets (row, column) around a contact pixel that a
    // bounce probes for the obstacle's surface: clockwise on the screen from
    // just left of straight up, neighbours adjacent, 19 followed by 0.
    static constexpr ShortPoint sBounceLoop[20] = {{-4, -1}, {-4, 0}, {-4, 1},  {-3, 2},  {-2, 3},
                                                   {-1, 4},  {0, 4},  {1, 4},   {2, 3},   {3, 2},
                                                   {4, 1},   {4, 0},  {4, -1},  {3, -2},  {2, -3},
                                                   {1, -4},  {0, -4}, {-1, -4}, {-2, -3}, {-3, -2}};

    PixWorld* sourceWorld = nullptr;
    ShortRect productionLayerRect;
    SInt32 productionLayerOriginX = 0, productionLayerOriginY = 0;
    SInt32 layerOriginX = 0, layerOriginY = 0;
    bool partialRender = false;
    float partialRenderMinZ = 0, partialRenderMaxZ = 0;
    PixWorld* startColorSource = nullptr;
    PixWorld* midColorSource = nullptr;
    PixWorld* endColorSource = nullptr;
    SInt32 frameWidth = 0, frameHeight = 0;
    GenerationEvent** events = nullptr;
    SInt32 eventCount = 0;
    ParticleSystemProperties* properties = nullptr;
    PixelParticle* pixelParticles = nullptr;     // owned
    Object3DParticle* objectParticles = nullptr; // owned
    GenerationParticle* firstParticle = nullptr;
    SInt32 particleCount = 0;
    CustomShapeLevels* customShapeFrames = nullptr; // owned
    SInt32 customShapeFrameCount = 0;
    bool customShapeUsesColor = false;
    ParticleCustomShapeType customShapeType = CustomUpright;
    ParticleShapeAnimationType shapeAnimation = AnimateCurrentTime;
    bool allLineShapes = false;
    float lifeSpan = 0;
    float tailDelay = 0;
    float positionRandomness = 0;
    float shapeCharacter = 0;
    bool sparkleFade = false;
    float sparkleFadeSpeed = 0;
    bool closedFormMotion = false;
    float stepsPerFrame = 0;
    ParticleCamera camera;
    ParticlePointCamera pointCamera = PointCameraDefaultView;
    float floorY = 0;
    float floorSize = 0;
    ParticleFloorRender floorRender = FloorRenderComplete;
    float bounceFriction = 0;
    SInt32 floorGridResolution = 0;
    ParticleFloorMove floorMove = FloorMovePivotPoint;
    EnginePixel floorColor; // opaque black
    Vector3 floorCenter;
    ShortRect frameRect;
    float bounceAngle = 0;
    bool lowBounceAngle = false;
    bool anyFallthruActive = false;
    bool solidLayerEdges = false;
    bool perFrameForces = false;
    float fallthruLimit = 0;
    float fallthruDivisor = 10000;
    bool fallthruOn = false;
    bool attractor2D = false;
    float objectScale = 0;
    bool renderCancelled = false;
    Object3DParticleType object3DMode = Object3DNone;
    bool emitted = false; // InitializeParticles has run
    // While the emission runs, the particles whose birth steps end after
    // it, with what they drew (null: each ends at once).
    struct LaterStep {
        PixelParticle* particle;
        PixelParticle::ColourDraws draws;
        bool flies; // the closed-form flight is left too, with its r1, r2
        float r1, r2;
    };
    std::vector<LaterStep>* laterSteps = nullptr;

private:
    bool EmitterPass(SInt64& total);
    bool AllocateParticles(SInt64 total);
    // The event's production-layer table, built once for each new layer.
    void TableEvent(GenerationEvent* e, const PixWorld*& lastLayer,
                    std::vector<ProductionLayerPoint*>& tables,
                    std::vector<GenerationEvent*>& tabled);
    // One birth of emitter e at place p, aged by age; atOnce takes
    // AdvanceClosedForm for Advance. False when its colour keys failed.
    bool Bear(GenerationParticle* p, GenerationEvent* e, float birthFraction, float age,
              bool atOnce);
    void EmitParticles(SInt32 seed, float eventSpacing, std::vector<ProductionLayerPoint*>& tables,
                       std::vector<GenerationEvent*>& tabled);
    // Whether every emitter may be born on its own thread: 2D particles
    // with workers, no line shape and only closed-form flights.
    bool EmitsInBands() const;
    // EmitParticles with the emitters born in bands, in the same places and
    // from the same draws.
    void EmitInBands(SInt32 seed, float eventSpacing, std::vector<ProductionLayerPoint*>& tables,
                     std::vector<GenerationEvent*>& tabled);
    // The ends of the birth steps the emission left, in bands.
    void EndLaterSteps(std::vector<LaterStep>& later);
    void SortByDepth();
    // The 2D particles put in order (element order[i] at place i) in bands
    // on the workers; false, changing nothing, without workers or room.
    bool GatherInBands(const std::vector<SInt32>& order);
    void DrawFloor(const PixWorld& target, const Vector3* corners);
    // The drawing loop over every particle in bands of the target's rows,
    // each band drawing every particle clipped to its rows in the loop's
    // order; false, drawing nothing, where a particle draws other than a
    // round shape or there are no workers.
    bool DrawParticlesInBands(const PixWorld& target);
};

ZKT_END_NAMESPACE
