// The drawing phase of a "ZKT Particle System" render: the custom shape's
// frames, the last control reads, the particle generator's camera, floor,
// particles and drawing, and the system opacity over the drawn output.
#include "EffectFrame.h"
#include "generators/common/ParticleOpacity.h"
#include "ParticleSystemRender.h"
#include "platform/AlertBox.h"
#include "render/particles/ParticleGenerator.h"
#include "shell/FilterShell.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

constexpr SInt64 kMostShapeFrames = 100000;
constexpr SInt32 kRandomShapeFrames = 15;

bool Checked(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control && control->GetBooleanValue();
}

} // namespace

SInt32 PlannedShapeFrames(SInt32 animationChoice, SInt64 stepCount) {
    switch (animationChoice) {
    case 1:
        return SInt32(std::max<SInt64>(1, std::min(stepCount, kMostShapeFrames)));
    case 2:
        return kRandomShapeFrames;
    default:
        return 1;
    }
}

// Guarded region 2: an exception from the frame array's creation to the
// test of its first frame leaves the particles without a custom shape.
// Exit points 9 and 10 follow the generator's particle set-up and drawing.
SInt32 ParticleSystemRender::Draw() {
    try {
        const SInt32 count = fDrawing.customShapeFrameCount;
        if (!fState.bytes.Charge(count, SInt64(sizeof(PixWorld))))
            throw ParticleBudgetExceeded(
                fState.bytes.Refusal("the custom shape's frames", count, SInt64(sizeof(PixWorld))));
        fHeap.customShapeFrames.reset(new PixWorld[size_t(count)]);
        if (const SInt32 status = BuildCustomShapeFrames())
            return status;
    } catch (const ParticleBudgetExceeded& refused) {
        fHeap.customShapeFrames.reset();
        fDrawing.customShapeFrameCount = 0;
        PostFallbackAlert(("682: " + refused.why).c_str());
    } catch (...) {
        fHeap.customShapeFrames.reset();
        fDrawing.customShapeFrameCount = 0;
        PostFallbackAlert("682");
    }
    ReadLastControls();
    if (const SInt32 status = Generate())
        return status;

    const float f = fSystemOpacityFactor;
    if (!(f == 1.0f))
        effectframe::ScaleAlpha(fOutput, fOutput.Width(), fOutput.Height(), f, fEffect.GetHost());
    return 0;
}

// One frame of the layer at a time, each checked in before the next:
// frame k at time k x the time step when several are planned, else the
// current frame (exit points 7 and 8). Every copy is charged to the byte
// budget first; a refused charge is the allocation failure of region 2.
SInt32 ParticleSystemRender::BuildCustomShapeFrames() {
    PixWorld* frames = fHeap.customShapeFrames.get();
    auto take = [&](ShellLayer& layer, PixWorld& into) {
        if (!layer.IsCheckedOut())
            return;
        const PixWorld& image = layer.GetPixWorld();
        const ShortRect box = image.Box();
        if (!fState.bytes.Charge(SInt64(box.Width()) * box.Height(), SInt64(sizeof(EnginePixel))))
            throw ParticleBudgetExceeded(fState.bytes.Refusal("a custom shape frame",
                                                              SInt64(box.Width()) * box.Height(),
                                                              SInt64(sizeof(EnginePixel))));
        if (!into.Size(box))
            throw std::bad_alloc();
        into.Duplicate(image, fEffect.GetHost());
    };
    const SInt32 count = fDrawing.customShapeFrameCount;
    if (count > 1) {
        for (SInt32 k = 0; k < count; ++k) {
            ShellLayer layer(&fEffect, kPSCustomShape, 0, 0, float(k), false);
            if (const SInt32 status = Status())
                return status;
            take(layer, frames[k]);
        }
    } else {
        ShellLayer layer(&fEffect, kPSCustomShape, 0, 0);
        if (const SInt32 status = Status())
            return status;
        take(layer, frames[0]);
    }
    if (!frames[0].Valid())
        fDrawing.customShapeFrameCount = 0;
    return 0;
}

void ParticleSystemRender::ReadLastControls() {
    DrawingValues& d = fDrawing;
    d.randomSeed = SInt32(effectframe::FloatValue(fEffect, kPSRandomSeed));
    d.positionRandomness = float(effectframe::FloatValue(fEffect, kPSPositionRandomness) / 100.0);
    d.sparkleFade = Checked(fEffect, kPSSparkleFade);
    d.sparkleFadeSpeed = float(effectframe::FloatValue(fEffect, kPSSparkleFadeSpeed) / 50.0);
    const PixWorld* frames = fHeap.customShapeFrames.get();
    d.customShapeAvailable = d.customShapeFrameCount > 0 && frames && frames[0].Valid();
}

// The generator's answers are not examined: only the status ends the
// render.
SInt32 ParticleSystemRender::Generate() {
    ParticleRenderState& s = fState;
    const DrawingValues& d = fDrawing;
    const CameraValues& c = s.camera;
    const HistoryWindow& w = s.window;
    const ShortRect box = fOutput.Box();

    ParticleGenerator generator(fEffect.GetHost());
    generator.InitializeCamera(box, c.cameraTumble, c.cameraSpin, c.cameraRotate, c.pivot,
                               c.cameraDistance, c.zoomOffset, c.pointPositioning,
                               d.customShapeAvailable, c.defaultCameraDistance, c.defaultZoomOffset,
                               c.postRotationTranslation, c.zeroFieldOfView, 0);
    generator.InitializeFloor(s.floorHeight, s.floorSize, s.floorRender, s.bounceFriction,
                              s.producerCenter, s.floorGridResolution, s.floorColor, s.floorFollows,
                              0);
    generator.InitializeParticles(fHeap.events.data(), &s.systemProperties, SInt32(w.stepCount),
                                  &fSource, d.randomSeed, s.boundaryBox, s.interactionBox,
                                  s.layerEdgesSolid, box, &s.startColorWorld, s.shapeCharacter,
                                  d.sparkleFade, d.sparkleFadeSpeed, d.positionRandomness,
                                  fPrecision, w.delayFactor, w.stepTimeScale, fOptimizeAlgorithm,
                                  s.partialRender, s.farthestZ, s.closestZ, s.useParticleHistory,
                                  s.attractor2DMode, &s.midpointColorWorld, &s.endColorWorld);
    if (const SInt32 status = Status())
        return status;
    generator.DrawParticles(fOutput, s.compositeWorld, 0, s.references.floor,
                            s.references.attractors, fAttractorMarkColor, d.customShapeFrameCount,
                            fHeap.customShapeFrames.get(), d.customShapeType,
                            d.customShapeAnimation, d.customShapeUsesColor, -1);
    return Status();
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
