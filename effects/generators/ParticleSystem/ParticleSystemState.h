// The working values one "ZKT Particle System" render shares between its
// phases: what the frame set-up reads once (layers, references, camera,
// floor, options), the time model and history window, and the boundary and
// interaction captures. The computations that need no host are free
// functions, so that they can be checked on their own.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "render/particles/ParticleSystemProperties.h"
#include "render/particles/ParticleTypes.h"
#include "shell/ShellLayer.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class AEPointControl;
class FilterShell;

namespace AEParticleSystemsFilterNS {

// Which references are drawn, from the "Show Reference" choice and the
// host's quality (2 high, 1 draft).
struct ReferenceDisplay {
    bool floor = false;
    bool attractors = false;
};
ReferenceDisplay MakeReferenceDisplay(SInt32 showReference, RenderQuality quality);

// The "Camera" group as the user set it, angles in degrees.
struct CameraControls {
    bool cameraView = true;
    float zoom = 60;
    float fieldOfView = 130;
    float tumble = 0, spin = 0, rotate = 0;
    float angleSubtlety = 0;
    SInt32 pivotChoice = 0;
    bool ignoreCamera = false;
    float translateX = 0, translateY = 0, translateZ = 0;
    bool afterCameraRotate = false;
};

// The camera set-up's values: angles in radians, distances in pixels.
struct CameraValues {
    ParticlePointCamera pointPositioning = PointCameraDefaultView;
    float angleSubtletyFactor = 1;
    float cameraTumble = 0, cameraSpin = 0, cameraRotate = 0;
    float pivot = 1;
    float cameraDistance = 0, zoomOffset = 0;
    float defaultCameraDistance = 0, defaultZoomOffset = 0;
    bool zeroFieldOfView = false;
    // Added to the producer's and attractors' fractions and depth before
    // they become pixels; only with the camera on and the translation
    // before its turns.
    Vector3 preRotationOffset;
    Vector3 postRotationTranslation; // pixels, after the turns
};
CameraValues MakeCameraValues(const CameraControls& controls, SInt32 width, float unitX,
                              float unitY, float unitZ);

// The "Animation" group's time controls and the host's time.
struct TimeControls {
    float lifeSpan = 30;
    float timeScale = 100;
    bool fieldRendering = false; // fields, or fields rendered as frames
    float startOnFrame = 1;
    bool lockToStartFrame = false;
    bool reverseTime = false;
    bool absoluteTime = true;
    float timeLimit = 0;
    float delay = 0;
    SInt32 tickCount = 0;
    SInt32 timeStep = 100; // 0 counts as 1
    SInt32 totalTime = 0;
};

// The history: stepCount steps, step i standing for frame step0Frame + i
// and the steps firstStep <= i < endStep generating particles. Frames are
// formed in 64 bits: a long life at a small time scale reaches beyond 32.
struct HistoryWindow {
    SInt32 timeStep = 1;
    SInt64 currentFrame = 0; // c
    float stepTimeScale = 1; // ts
    SInt64 lifeSteps = 0;    // L
    SInt64 startFrame = 0;   // S
    bool lockToStartFrame = false;
    bool reverseTime = false;
    bool absoluteTime = true;
    SInt64 effectiveFrame = 0; // F
    SInt64 startOffset = 0;    // S'
    float timeLimit = 0;
    SInt64 framesPastLimit = 0; // O
    SInt64 stepCount = 1;       // N
    SInt64 firstStep = 0;       // A
    SInt64 endStep = 1;         // B
    SInt64 step0Frame = 0;
    SInt64 firstStepFrame = 0;
    SInt64 keyframeOffset = 0;
    bool emptyHistory = false;
    float delayFactor = 1;

    // The frame at which step i reads the emitter's animated controls.
    SInt64 KeyframeFrame(SInt64 step) const;
    // The frame step i's event carries.
    SInt64 EventFrame(SInt64 step) const { return firstStepFrame + (step - firstStep); }
    // The frame at which step i's animated layers are copied.
    SInt64 CopyFrame(SInt64 step) const { return step0Frame + step; }
    // Whether the producer centre is the current value, else the one at
    // CenterFrame.
    bool CenterAtCurrentTime() const { return (lockToStartFrame && absoluteTime) || emptyHistory; }
    SInt64 CenterFrame() const {
        return absoluteTime ? currentFrame : effectiveFrame - startOffset;
    }
    // Whether every frame the generated steps read or copy at (and the
    // centre's) is a host time of 32 bits; copies only when a layer is
    // animated.
    bool HostTimesFit(bool layersAnimated) const;
};
HistoryWindow MakeHistoryWindow(const TimeControls& controls);

// Rewrites the captures' alpha into maps: the interaction copies by the
// "Layer Use Channel" choice, the boundary copies always by luma. Worlds
// without pixels stay as they are.
void MakeLayerMaps(PixWorld* interaction, SInt64 interactionCount, SInt32 channelChoice,
                   PixWorld* boundary, SInt64 boundaryCount);

// Everything the set-up phases make. Objects are destroyed in the reverse
// of this order: the start colour layer first, the composite layer last.
struct ParticleRenderState {
    ParticleRenderState() = default;
    ParticleRenderState(const ParticleRenderState&) = delete;
    ParticleRenderState& operator=(const ParticleRenderState&) = delete;

    // Frame set-up. Both layers stay checked out to the end of the render.
    ShellLayer compositeLayer;
    PixWorld* compositeWorld = nullptr; // null without a composite layer
    PixWorld startColorWorld;
    PixWorld midpointColorWorld;
    PixWorld endColorWorld;
    ShellLayer startColorLayer;
    ShortRect colorSourceBox;
    ReferenceDisplay references;
    CameraValues camera;
    SInt32 floorGridResolution = 0;
    ParticleFloorMove floorFollows = FloorMovePivotPoint;
    float floorHeight = 0;
    float floorSize = 0;
    EnginePixel floorColor;
    ParticleFloorRender floorRender = FloorRenderComplete;
    float bounceFriction = 0;
    bool partialRender = false;
    float farthestZ = 0, closestZ = 0;
    bool animateProductionBoundary = false;
    bool animateInteractionLayer = false;
    bool useParticleHistory = false;
    bool attractor2DMode = false;
    float shapeCharacter = 0;

    // Time model and history window.
    HistoryWindow window;
    Vector3 producerCenter; // pixels, at the history's last step

    // Captures: the worlds themselves belong to the render's heap.
    SInt64 boundaryWorldCount = 0;
    SInt64 interactionWorldCount = 0;
    ShortRect boundaryBox;
    ShortRect interactionBox;
    bool layerEdgesSolid = false;

    // The current frame's motion references and brightness variation.
    float currentGravity = 0;
    float currentGravityAngle = 0;
    ParticleSystemProperties systemProperties;

    // Every allocation sized by the history is charged here first.
    ParticleByteAccount bytes;
};

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
