// The set-up phases of a "ZKT Particle System" render: the composite and
// colour-source layers, the references, camera, floor and options; the
// time model and history window with the event list; the boundary and
// interaction captures turned into maps, and the current frame's motion
// references and brightness variation.
#include "EffectFrame.h"
#include "generators/common/ParticleControls.h"
#include "ParticleSystemRender.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "zktport/Statuses.h"

#include <string>

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

using effectframe::Choice;
using effectframe::FloatValue;

// A missing control reads as unchecked, so callers need no null test of their own.
bool Checked(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control && control->GetBooleanValue();
}

} // namespace

SInt32 ParticleSystemRender::OutOfMemory(const std::string& why) {
    // An empty reason only suppresses the message; the out-of-memory status is set either way.
    if (!why.empty())
        fEffect.ErrorMessage(why.c_str(), memFullErr);
    fEffect.SetErrorStatus(memFullErr);
    return Status();
}

// Exit point 1 follows the composite layer's check-out.
SInt32 ParticleSystemRender::SetUpFrame() {
    // SetUpHistory needs the camera's pre-rotation offset and the two animate flags filled here,
    // and PrepareLayers needs those flags and the window SetUpHistory makes, so the three phases
    // must run in that order.
    ParticleRenderState& s = fState;
    s.compositeLayer.Setup(&fEffect, kPSCompositeWithLayer, 0, 0);
    if (const SInt32 status = Status())
        return status;
    // The pointer leads into the layer object of the same state, so it is usable only while that
    // layer stays checked out.
    s.compositeWorld = s.compositeLayer.IsCheckedOut() ? &s.compositeLayer.GetPixWorld() : nullptr;

    // A refused start colour layer stays in the status for the next exit.
    s.startColorLayer.Setup(&fEffect, kPSStartColorSourceLayer, 0, 0);
    if (s.startColorLayer.IsCheckedOut()) {
        const PixWorld& layer = s.startColorLayer.GetPixWorld();
        if (s.startColorWorld.Size(layer.Box()))
            s.startColorWorld.Duplicate(layer, fEffect.GetHost());
    }
    // The midpoint and end colour layers are both requested at this box, so it has to be settled
    // first. Without a valid start colour world it is the source image's box.
    s.colorSourceBox = s.startColorWorld.Valid() ? s.startColorWorld.Box() : fSource.Box();
    fEffect.GetResizeLayer(kPSMidpointColorSourceLayer, s.midpointColorWorld, s.colorSourceBox);
    fEffect.GetResizeLayer(kPSEndColorSourceLayer, s.endColorWorld, s.colorSourceBox);

    s.references = MakeReferenceDisplay(Choice(fEffect, kPSShowReference), fEffect.GetQuality());

    CameraControls camera;
    camera.cameraView = Checked(fEffect, kPSCameraView);
    camera.ignoreCamera = Checked(fEffect, kPSPointPositioning);
    camera.angleSubtlety = FloatValue(fEffect, kPSAngleSubtlety);
    camera.tumble = FloatValue(fEffect, kPSCameraTumble);
    camera.spin = FloatValue(fEffect, kPSCameraSpin);
    camera.rotate = FloatValue(fEffect, kPSCameraRotate);
    camera.pivotChoice = Choice(fEffect, kPSPivotPoint);
    camera.fieldOfView = FloatValue(fEffect, kPSFieldOfView);
    camera.zoom = FloatValue(fEffect, kPSCameraZoom);
    camera.afterCameraRotate = Checked(fEffect, kPSTranslation);
    camera.translateX = FloatValue(fEffect, kPSTranslateX);
    camera.translateY = FloatValue(fEffect, kPSTranslateY);
    camera.translateZ = FloatValue(fEffect, kPSTranslateZ);
    s.camera = MakeCameraValues(camera, fOutput.Width(), fUnitX, fUnitY, fUnitZ);

    s.floorGridResolution = SInt32(FloatValue(fEffect, kPSFloorGridResolution));
    s.floorFollows = ParticleFloorMove(Choice(fEffect, kPSFloorFollows));
    // Slider values become pixels here: a height of 100 with fUnitY at 3 gives 100 * 3 * 0.5 =
    // 150.
    s.floorHeight = float(double(FloatValue(fEffect, kPSFloorHeight)) * fUnitY * 0.5);
    // Widening 0.8f instead of writing 0.8 keeps the float's rounding, slightly above 0.8, in the
    // product.
    s.floorSize = float(double(FloatValue(fEffect, kPSFloorSize)) * fUnitX * double(0.8f));
    s.floorColor = effectframe::Colour(fEffect, kPSFloorColor);
    s.floorRender = ParticleFloorRender(Choice(fEffect, kPSRender));
    s.bounceFriction = float(double(FloatValue(fEffect, kPSBounceFriction)) / 100);

    s.partialRender = Checked(fEffect, kPSPartialRender);
    // The particles' z grows towards the eye, hence the sign: 500 with fUnitZ at 2 becomes -1000.
    // Of the two limits, the farther one is thus the smaller number.
    s.farthestZ = float(-double(FloatValue(fEffect, kPSFarthestZ)) * fUnitZ);
    s.closestZ = float(-double(FloatValue(fEffect, kPSClosestZ)) * fUnitZ);
    s.animateProductionBoundary = Checked(fEffect, kPSAnimateProductionBoundary);
    s.animateInteractionLayer = Checked(fEffect, kPSAnimateInteractionLayer);
    s.useParticleHistory = Checked(fEffect, kPSUseParticleHistory);
    s.attractor2DMode = Checked(fEffect, kPSAttractor2DMode);
    s.shapeCharacter = float(double(FloatValue(fEffect, kPSShapeCharacter)) / 100);
    // Status() is not tested again, so a refused start colour layer does not stop the set-up here.
    // The next test in these phases is CaptureLayer's, after the boundary layer's check-out.
    return 0;
}

// An over-long history, or one that would read or copy outside the host's
// 32-bit time, ends the render with -108 before anything is allocated.
SInt32 ParticleSystemRender::SetUpHistory() {
    ParticleRenderState& s = fState;
    TimeControls time;
    time.timeScale = FloatValue(fEffect, kPSTimeScale);
    AEHost* host = fEffect.GetHost();
    // Either kind of field rendering makes MakeHistoryWindow halve the time per step, so a life
    // spans twice as many steps.
    time.fieldRendering = host && (host->GetFieldRendering() || host->GetRenderFieldsAsFrames());
    time.timeLimit = FloatValue(fEffect, kPSTimeLimit);
    time.absoluteTime = Choice(fEffect, kPSKeyframeAnimation) == 1;
    time.lifeSpan = FloatValue(fEffect, kPSLifeSpan);
    time.reverseTime = Checked(fEffect, kPSReverseTime);
    time.timeStep = fEffect.GetTimeStep();
    time.startOnFrame = FloatValue(fEffect, kPSStartOnFrame);
    time.lockToStartFrame = Checked(fEffect, kPSManualAnimation);
    time.delay = FloatValue(fEffect, kPSDelay);
    time.tickCount = fEffect.GetTickCount();
    time.totalTime = fEffect.GetTotalTime();
    s.window = MakeHistoryWindow(time);
    const HistoryWindow& w = s.window;

    // This must precede the narrowing of the centre frame to SInt32 below. Copy frames count only
    // if a layer is animated, since a single capture is taken at the current time.
    if (!w.HostTimesFit(s.animateProductionBoundary || s.animateInteractionLayer))
        return OutOfMemory("the particle history would read a frame beyond the host's 32-bit "
                           "time");

    float cx = 0, cy = 0, cz = 0;
    // A locked start with absolute keyframes, or an empty history, takes the current centre;
    // otherwise the mirrors are read at CenterFrame, which HostTimesFit has checked for this case.
    // If the control is missing or of another type, x and y stay 0.
    if (w.CenterAtCurrentTime()) {
        const auto* center = dynamic_cast<const AEPointControl*>(fEffect.GetControl(kPSCenterXY));
        if (center) {
            cx = center->GetFloatX();
            cy = center->GetFloatY();
        }
        cz = -FloatValue(fEffect, kPSCenterZ);
    } else {
        const SInt32 frame = SInt32(w.CenterFrame());
        effectframe::PointAt(fEffect, fMirrors.centerXY, frame, cx, cy);
        cz = -effectframe::ValueAt(fEffect, fMirrors.centerZ, frame);
    }
    const Vector3& offset = s.camera.preRotationOffset;
    // The offset is added before scaling because it is in the same units as the centre: cx 0.5,
    // offset -0.1 and fUnitX 100 give 0.4 * 1000 = 400 pixels.
    s.producerCenter = Vector3(float((double(cx) + offset.x) * fUnitX * 10),
                               float((double(cy) + offset.y) * fUnitY * 10),
                               float((double(cz) + offset.z) * fUnitZ));

    // Charging before the allocation lets a history over the budget end with a message that names
    // the steps.
    if (!s.bytes.Charge(w.stepCount, SInt64(sizeof(GenerationEvent*))))
        return OutOfMemory(s.bytes.Refusal("the particle history's steps", w.stepCount,
                                           SInt64(sizeof(GenerationEvent*))));
    // There is a slot for each step of the life, not just the generating ones, so a step number
    // can serve as the index: 30 life steps give 31 slots.
    fHeap.events.assign(size_t(w.stepCount), nullptr);
    return 0;
}

// One layer control into working worlds: a copy per generated step at the
// step's frame when animated, else one at the current time. Each layer is
// checked in before the next is checked out; the status is tested right
// after each check-out (exit points 2 to 5).
SInt32 ParticleSystemRender::CaptureLayer(SInt32 index, bool animated,
                                          std::unique_ptr<PixWorld[]>& worlds, SInt64& count,
                                          ShortRect& box) {
    const HistoryWindow& w = fState.window;
    // Only a refused charge fills this. If sizing the world fails instead, it stays empty and
    // OutOfMemory sets the status without a message.
    std::string refused;
    auto copy = [&](ShellLayer& layer, PixWorld& into, bool charged) {
        const PixWorld& image = layer.GetPixWorld();
        const ShortRect layerBox = image.Box();
        // The width is widened before the multiplication, so a large layer's pixel count does not
        // overflow 32 bits. The single shared copy passes false and is not charged.
        if (charged && !fState.bytes.Charge(SInt64(layerBox.Width()) * layerBox.Height(),
                                            SInt64(sizeof(EnginePixel)))) {
            refused = fState.bytes.Refusal("a copy of the layer",
                                           SInt64(layerBox.Width()) * layerBox.Height(),
                                           SInt64(sizeof(EnginePixel)));
            return false;
        }
        // Each copy overwrites the box, so an animated capture ends with the box of the last step
        // that had a layer.
        box = layerBox;
        if (!into.Size(box))
            return false;
        into.Duplicate(image, fEffect.GetHost());
        return true;
    };
    if (animated && w.endStep > w.firstStep) {
        if (!fState.bytes.Charge(w.stepCount, SInt64(sizeof(PixWorld))))
            return OutOfMemory(
                fState.bytes.Refusal("the layer's copies", w.stepCount, SInt64(sizeof(PixWorld))));
        // The array covers all steps because FillLayers picks a world by step number. If steps 15
        // to 30 generate, entries 0 to 14 exist but receive no pixels.
        worlds.reset(new PixWorld[size_t(w.stepCount)]);
        count = w.stepCount;
        for (SInt64 i = w.firstStep; i < w.endStep; ++i) {
            ShellLayer layer(&fEffect, index, 0, 0, float(w.CopyFrame(i)), false);
            if (const SInt32 status = Status())
                return status;
            // A step without a layer is no error: its world stays without pixels and the loop goes
            // on.
            if (layer.IsCheckedOut() && !copy(layer, worlds[i], true))
                return OutOfMemory(refused);
        }
        return 0;
    }
    ShellLayer layer(&fEffect, index, 0, 0);
    if (const SInt32 status = Status())
        return status;
    // The one world is made even without a layer, so the count of 1 holds and FillLayers gets an
    // empty world rather than null.
    worlds.reset(new PixWorld[1]);
    count = 1;
    if (layer.IsCheckedOut() && !copy(layer, worlds[0], false))
        return OutOfMemory(refused);
    return 0;
}

SInt32 ParticleSystemRender::PrepareLayers() {
    ParticleRenderState& s = fState;
    // CaptureLayer writes a box only when it copies a layer, so without this reset an absent layer
    // would keep whatever box was there.
    s.boundaryBox = ShortRect();
    s.interactionBox = ShortRect();
    if (const SInt32 status =
            CaptureLayer(kPSProductionBoundary, s.animateProductionBoundary, fHeap.boundaryWorlds,
                         s.boundaryWorldCount, s.boundaryBox))
        return status;
    if (const SInt32 status =
            CaptureLayer(kPSInteractionLayer, s.animateInteractionLayer, fHeap.interactionWorlds,
                         s.interactionWorldCount, s.interactionBox))
        return status;

    const SInt32 channelChoice = Choice(fEffect, kPSLayerUseChannel);
    s.layerEdgesSolid = Choice(fEffect, kPSLayerEdges) != 0;
    // The alpha is rewritten in place, so this runs once, after both captures and before
    // FillLayers hands out pointers to the same worlds.
    MakeLayerMaps(fHeap.interactionWorlds.get(), s.interactionWorldCount, channelChoice,
                  fHeap.boundaryWorlds.get(), s.boundaryWorldCount);

    ReadCurrentMotion();
    return 0;
}

// "Gravity" and "Gravity Angle" at the start of the current frame, the
// references of the motion test of the history loop; the brightness
// variation shared by the three colour keys.
void ParticleSystemRender::ReadCurrentMotion() {
    ParticleRenderState& s = fState;
    // The frame is a quotient of two 32-bit host values, so with a positive time step the
    // narrowing loses nothing.
    const SInt32 frame = SInt32(s.window.currentFrame);
    s.currentGravity = effectframe::ValueAt(fEffect, fMirrors.gravity, frame);
    s.currentGravityAngle = effectframe::ValueAt(fEffect, fMirrors.gravityAngle, frame);

    // The slider is in percent: 25 gives each of the three keys a variance of 0.25.
    const float variance = float(FloatValue(fEffect, kPSSystemBrightnessVar) / 100.0);
    s.systemProperties.startBrightnessVariance = variance;
    s.systemProperties.midBrightnessVariance = variance;
    s.systemProperties.endBrightnessVariance = variance;
    s.systemProperties.sameBrightnessVariation = true;
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
