// The frame of one "ZKT Particle System" render: the scale units, the
// mirrors through which the phases read the emitter's controls at other
// frames, the phases in their fixed order with the status each may end
// the render with, and the release of everything the render made.
#pragma once

#include "ParticleSystemControls.h"
#include "ParticleSystemState.h"
#include "ZktConfig.h"
#include "controls/AEStandardControls.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "render/particles/GenerationEvent.h"

#include <memory>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

namespace AEParticleSystemsFilterNS {

// Control objects of the render's own, bound to the indices of the
// emitter's controls and never declared to the host: a phase checks one
// out at a history step's frame, reads it and checks it in, while the
// effect's own control keeps the frame's value. Built in member order and
// destroyed in reverse.
struct ControlMirrors {
    ControlMirrors();

    AEPointControl centerXY;
    AEFixSliderControl centerZ, birthRate, initialVelocity, width, height, depth, velocityVariance,
        gravity;
    AEAngleControl gravityAngle;
    AEFixSliderControl airResistance;
    AEAngleControl tumble, spin, rotate;
    AEFixSliderControl spreadAmount, spreadCharacter;
    AEPopupControl spreadMode, compositing, particleShape;
    AEFixSliderControl amplitude, frequency, amplitudeVariance, frequencyVariance;
    AEPopupControl startColorUse;
    AEColorControl customStartColor;
    AEFixSliderControl startOpacity, startSize;
    AECheckboxControl useMidpoint;
    AEFixSliderControl midpointLocation;
    AEPopupControl midpointColorUse;
    AEColorControl customMidpointColor;
    AEFixSliderControl midpointOpacity, midpointSize;
    AEPopupControl endColorUse;
    AEColorControl customEndColor;
    AEFixSliderControl endOpacity, endSize, systemSizeVariance, midpointVariance, attractor1Power,
        attractor1Radius;
    AEPointControl attractor1XY;
    AEFixSliderControl attractor1Z, attractor1Gradient, attractor1FalloffRadius, attractor2Power,
        attractor2Radius;
    AEPointControl attractor2XY;
    AEFixSliderControl attractor2Z, attractor2Gradient, attractor2FalloffRadius;
    AEPopupControl layerMode, floorProperties;
};

// What a render makes on the heap. Release frees each piece once, in this
// order: every event with its attractor arrays (array new) and its mixer,
// the custom-shape frames, the interaction worlds, the boundary worlds,
// then the event list; it runs again, finding nothing, when an exception
// leaves the render.
struct RenderHeap {
    RenderHeap() = default;
    RenderHeap(const RenderHeap&) = delete;
    RenderHeap& operator=(const RenderHeap&) = delete;
    ~RenderHeap() { Release(); }
    void Release() noexcept;

    // One entry per history step, null where the step makes no event.
    std::vector<GenerationEvent*> events;
    std::unique_ptr<PixWorld[]> customShapeFrames;
    std::unique_ptr<PixWorld[]> interactionWorlds;
    std::unique_ptr<PixWorld[]> boundaryWorlds;
};

// What the drawing phase hands the generator beside the set-up's values:
// the custom shape and the four last reads.
struct DrawingValues {
    ParticleCustomShapeType customShapeType = ParticleCustomShapeType(0);
    bool customShapeUsesColor = false;
    ParticleShapeAnimationType customShapeAnimation = ParticleShapeAnimationType(0);
    SInt32 customShapeFrameCount = 0;
    bool customShapeAvailable = false;
    SInt32 randomSeed = 0;
    float positionRandomness = 0;
    bool sparkleFade = false;
    float sparkleFadeSpeed = 0;
};

// The custom-shape frames "Shape Animation" asks for: one, one per history
// step up to 100,000, or 15.
SInt32 PlannedShapeFrames(SInt32 animationChoice, SInt64 stepCount);

class ParticleSystemRender {
public:
    ParticleSystemRender(FilterShell& effect, PixWorld& source, PixWorld& output);
    ParticleSystemRender(const ParticleSystemRender&) = delete;
    ParticleSystemRender& operator=(const ParticleSystemRender&) = delete;
    virtual ~ParticleSystemRender() = default;

    // The frame's status: 0 when the frame is drawn, else the sticky error
    // status at the exit point that ended the render.
    SInt32 Run();

    // The event list as the history loop left it, and whether the closed
    // form of the flight is still allowed.
    const std::vector<GenerationEvent*>& Events() const { return fHeap.events; }
    bool OptimizeAlgorithm() const { return fOptimizeAlgorithm; }
    float UnitX() const { return fUnitX; }
    float UnitY() const { return fUnitY; }
    float UnitZ() const { return fUnitZ; }
    float SystemOpacityFactor() const { return fSystemOpacityFactor; }
    const EnginePixel& AttractorMarkColor() const { return fAttractorMarkColor; }
    const ParticleRenderState& State() const { return fState; }
    // The per-step or single working worlds the events point into.
    const PixWorld* InteractionWorlds() const { return fHeap.interactionWorlds.get(); }
    const PixWorld* BoundaryWorlds() const { return fHeap.boundaryWorlds.get(); }
    const DrawingValues& Drawing() const { return fDrawing; }
    const PixWorld* CustomShapeFrames() const { return fHeap.customShapeFrames.get(); }

protected:
    // The drawing phase: custom-shape frames (guarded), the generator, the
    // system opacity.
    virtual SInt32 Draw();

private:
    // The phases in the order Run takes them; a non-zero answer ends the
    // render with that status.
    SInt32 SetUpFrame();    // layers, references, camera, floor, options
    SInt32 SetUpHistory();  // time model, history window, the event list
    SInt32 PrepareLayers(); // boundary and interaction worlds
    SInt32 CaptureLayer(SInt32 index, bool animated, std::unique_ptr<PixWorld[]>& worlds,
                        SInt64& count, ShortRect& box);
    void ReadCurrentMotion();
    // Sets the status -108 and answers it; why, when given, is the message
    // the user reads beside it.
    SInt32 OutOfMemory(const std::string& why = std::string());
    SInt32 RunHistory(); // one event per generated step, guarded
    SInt32 FillEvents();
    void FillStep(GenerationEvent& event, SInt32 keyframeTime);
    // The later stretches of a step, in this order: the three life stages,
    // the layers and modes, the attractors.
    void FillStages(GenerationEvent& event, SInt32 keyframeTime);
    void FillLayers(GenerationEvent& event, SInt64 step, SInt32 keyframeTime);
    void FillAttractors(GenerationEvent& event, SInt32 keyframeTime);
    void FinishEvents(); // shape mode, neighbour links, shape animation
    void LinkEvents();
    SInt32 BuildCustomShapeFrames();
    void ReadLastControls();
    SInt32 Generate();
    void Release();
    // The sticky status, tested at each exit point.
    SInt32 Status() const;

    FilterShell& fEffect;
    PixWorld& fSource;
    PixWorld& fOutput;
    float fUnitX, fUnitY, fUnitZ;
    ControlMirrors fMirrors;
    bool fOptimizeAlgorithm;
    float fGravityTimeScale = 0; // unit X * ts * ts
    float fPrecision;
    float fSystemOpacityFactor;
    EnginePixel fAttractorMarkColor;
    DrawingValues fDrawing;
    ParticleRenderState fState;
    RenderHeap fHeap;
};

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
