/*
 * Draws one frame by rebuilding the spark system from emitter records. SetUp reads the frame-wide
 * values, sizes the step window and copies the layers; FillEvents then makes the records from the
 * parameters at each step's own frame; once these are linked, Generate draws and composites. The
 * stages hand data on through members, so their order is fixed. Failures travel as the effect's
 * status, and a nonzero one ends the run. The records point into layer copies owned by the render
 * object, which therefore has to outlive the drawing.
 */
#include "SparksRender.h"
#include "generators/common/ParticleControls.h"
#include "Sparks.h"
#include "image/PixWorldCompositor.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

namespace {

using effectframe::ChoiceAt;
using effectframe::ColourAt;
using effectframe::CurrentlyChecked;
using effectframe::CurrentValue;
using effectframe::LocalAngle;
using effectframe::LocalCheckout;
using effectframe::LocalColour;
using effectframe::LocalPopup;
using effectframe::LocalSlider;
using effectframe::NarrowFrame;
using effectframe::ParticleForcesVary;
using effectframe::ParticleGravity;
using effectframe::ParticleRadians;
using effectframe::PointAt;
using effectframe::ValueAt;

// Far below the spacing of floats near 1, about 6e-8, so in effect only a factor of exactly 1
// skips the opacity pass.
constexpr double kLeastDifference = 1e-17;
constexpr float kCameraScale = 277.77777f;
constexpr float kZoomShare = 0.06f;
constexpr SInt32 kFloorGrid = 7;
constexpr float kSparkSize = 0.01f;
constexpr UInt8 kBounceOffLayer = 3;
constexpr UInt8 kIgnoreFloor = 0;
constexpr PGMMChannel kLumaChannel = PGMMChannel(2);
constexpr ParticleFloorMove kFollowProducerHorizontally = ParticleFloorMove(1);
constexpr SInt32 kNoID = -1;
constexpr PointRestrictionType kFree = 1; // fractions beyond 0..1 kept

#if ZKT_IS_16BIT
constexpr double kOpacityScale = 32768;
constexpr SInt32 kFullScale = 0x8000;
#else
// The 8-bit scale is one more than full scale, so 50 percent gives 128 and 100 percent gives 256,
// which OpacityChannel then limits to 255.
constexpr double kOpacityScale = 256;
constexpr SInt32 kFullScale = 255;
#endif

} // namespace

// Scales, cuts off the fraction and limits to full scale. In the 8-bit build 0.3 percent gives
// 0.768 and so 0.
EngineChannel OpacityChannel(float percent) {
    const double scaled = double(percent) * kOpacityScale / 100.0;
    // Written as a negated comparison so that NaN also ends as 0, along with zero and negative
    // percentages.
    if (!(scaled > 0))
        return 0;
    return EngineChannel(std::min<double>(kFullScale, std::trunc(scaled)));
}

SparksLocalControls::SparksLocalControls()
    : producerXY(kProducerXY, "", kNoID, kNoID, kFree, nullptr, nullptr, 0),
      producerZ(LocalSlider(kProducerZ)), amount(LocalSlider(kAmount)),
      sparkVelocity(LocalSlider(kSparkVelocity)), width(LocalSlider(kWidth)),
      height(LocalSlider(kHeight)), depth(LocalSlider(kDepth)),
      velocityVariance(LocalSlider(kVelocityVariance)), gravity(LocalSlider(kGravity)),
      gravityAngle(LocalAngle(kGravityAngle)), airResistance(LocalSlider(kAirResistance)),
      tumble(LocalAngle(kTumble)), spin(LocalAngle(kSpin)), rotate(LocalAngle(kRotate)),
      spread(LocalSlider(kSpread)), spreadCharacter(LocalSlider(kSpreadCharacter)),
      spreadMode(LocalPopup(kSpreadMode, 6)), sparkShape(LocalPopup(kSparkShape, 3)),
      startColorMode(LocalPopup(kStartColorMode, 8)), startColor(LocalColour(kStartColor)),
      startOpacity(LocalSlider(kStartOpacity)), endColorMode(LocalPopup(kEndColorMode, 8)),
      endColor(LocalColour(kEndColor)), endOpacity(LocalSlider(kEndOpacity)),
      midpointLocation(LocalSlider(kMidpointLocation)),
      midpointVariance(LocalSlider(kMidpointVariance)) {}

// Tenths and thirds of the output are the units for the distances below, so the picture keeps its
// proportions when the output size changes. An output 1920 wide gives a tenth of 192 and a third
// of 640.
SparksRender::SparksRender(FilterShell& effect, PixWorld& source, PixWorld& output)
    : fEffect(effect), fSource(source), fOutput(output), fWidthTenth(float(output.Width() / 10.0)),
      fHeightTenth(float(output.Height() / 10.0)), fWidthThird(float(output.Width() / 3.0)),
      fWhite(Pix32(255, 255, 255)), fFloorColor(Pix32(255, 128, 128, 255)) {}

SparksRender::~SparksRender() {
    Release();
}

SInt32 SparksRender::Status() const {
    return fEffect.GetErrorStatus();
}

// The output is written only in Generate, so a failure in either of the first two stages leaves it
// as it came in.
SInt32 SparksRender::Run() {
    if (const SInt32 status = SetUp())
        return status;
    if (const SInt32 status = FillEvents())
        return status;
    LinkGenerationEvents(fEvents.data(), fWindow.firstStep, fWindow.stepEnd);
    return Generate();
}

// Frame-wide values, the window, the producer and the two layer copies.
// A refused layer ends the render with the host's status; a window beyond
// the slot limit ends it with -108 before anything is allocated.
SInt32 SparksRender::SetUp() {
    FilterShell& fx = fEffect;
    const double w = fOutput.Width();
    fOptimizeAlgorithm = CurrentlyChecked(fx, kOptimizeAlgorithm);
    fPrecision = CurrentValue(fx, kPrecision);
    fOpacityFactor = float(CurrentValue(fx, kOverallOpacity) / 100.0 + 1.0);

    // The layer is a member and not a local because fColorRefWorld points into it and is used
    // again in Generate.
    fColorRefLayer.Setup(&fx, kColorReferenceLayer, 0, 0);
    if (const SInt32 status = Status())
        return status;
    fColorRefWorld = fColorRefLayer.IsCheckedOut() ? &fColorRefLayer.GetPixWorld() : nullptr;

    // With w = 300 this is about 27777.8; the zoom is 6 percent of it, 1666.7, and the camera
    // distance is the sum, 29444.4.
    const float d = float(w * double(kCameraScale) / 3.0);
    fCameraZoom = float(double(kZoomShare) * d);
    fCameraDistance = float(double(d) + fCameraZoom);
    // The same distance reached through the already rounded third of the width, so the two pairs
    // can differ in their last bits.
    const float dAlt = float(double(fWidthThird) * double(kCameraScale));
    fCameraZoomAlt = float(double(kZoomShare) * dAlt);
    fCameraDistanceAlt = float(double(dAlt) + fCameraZoomAlt);

    // Works out at five output heights for the level and 14.4 output widths for the size. The
    // records carry kIgnoreFloor.
    fFloorLevel = float(double(fHeightTenth) * 100 * 0.5);
    fFloorSize = float(double(fWidthTenth) * 180 * double(0.8f));
    fBounceFriction = float(CurrentValue(fx, kBounceFriction) / 100.0);

    SparksTimeControls time;
    time.timeScale = CurrentValue(fx, kTimeScale);
    AEHost* host = fx.GetHost();
    time.fieldRendering = host && (host->GetFieldRendering() || host->GetRenderFieldsAsFrames());
    fTimeStep = fx.GetTimeStep();
    // A zero time step is replaced before the window and HostFrame use it.
    if (fTimeStep == 0)
        fTimeStep = 1;
    time.timeStep = fTimeStep;
    fSizeAdjust = float(CurrentValue(fx, kSparkSizeAdjustment) / 100.0);
    time.lifespan = CurrentValue(fx, kSparkLifespan);
    time.startOnFrame = CurrentValue(fx, kStartOnFrame);
    time.manualAnimation = CurrentlyChecked(fx, kManualAnimation);
    // A delay of 25 gives the factor 0.75.
    fDelayFactor = float(1.0 - CurrentValue(fx, kDelay) / 100.0);
    time.tickCount = fx.GetTickCount();
    fWindow = MakeSparksWindow(time);
    // The window limit is tested first, so an oversized window is not charged to the account. The
    // charge covers only the pointer table; FillEvents passes the same account on for the steps.
    if (!fWindow.Fits() || !fBytes.Charge(fWindow.eventCount, SInt64(sizeof(GenerationEvent*)))) {
        const std::string why =
            fWindow.Fits() ? ParticleBytesRefusal("the lifespan's steps", fWindow.eventCount,
                                                  SInt64(sizeof(GenerationEvent*)))
                           : ParticleWindowRefusal(fWindow.eventCount);
        fx.ErrorMessage(why.c_str(), memFullErr);
        fx.SetErrorStatus(memFullErr);
        return Status();
    }

    float x, y, z;
    // Before the system starts there is no age to look up, so the producer comes from the effect's
    // own controls at their current values. Should the slot not hold a point control, x and y fall
    // back to 0.
    if (fWindow.notStarted) {
        const auto* point = dynamic_cast<const AEPointControl*>(fx.GetControl(kProducerXY));
        x = point ? point->GetFloatX() : 0.0f;
        y = point ? point->GetFloatY() : 0.0f;
        z = CurrentValue(fx, kProducerZ);
    } else {
        // The system's age is counted in the window's frames and has to be turned into a host
        // frame before parameters can be checked out.
        const SInt32 frame = HostFrame(fWindow.systemAge, fTimeStep);
        PointAt(fx, fLocal.producerXY, frame, x, y);
        z = ValueAt(fx, fLocal.producerZ, frame);
    }
    fProducerPosition =
        Vector3(float(double(x) * fWidthTenth * 10.0), float(double(y) * fHeightTenth * 10.0),
                float(-double(z) * fWidthThird));

    // Each slot starts as null, so after a fill that stopped early Release finds either a record
    // or null and no stray pointer.
    fEvents.assign(size_t(fWindow.eventCount), nullptr);

    {
        ShellLayer alphaLayer(&fx, kGenerateFromAlpha, 0, 0);
        if (const SInt32 status = Status())
            return status;
        // Made even when no layer is chosen, so the records and InitializeInteractionLayer get a
        // world in both cases, an empty one if there is nothing to copy. The copy also outlives
        // alphaLayer, which ends with this block.
        fAlphaSourceWorld = std::make_unique<PixWorld>();
        if (alphaLayer.IsCheckedOut()) {
            const PixWorld& layer = alphaLayer.GetPixWorld();
            fAlphaSourceBox = layer.Box();
            if (fAlphaSourceWorld->Size(fAlphaSourceBox))
                fAlphaSourceWorld->Duplicate(layer);
        }
    }

    fReflectLayer.Setup(&fx, kReflectOffLayer, 0, 0);
    if (const SInt32 status = Status())
        return status;
    fReflectWorld = std::make_unique<PixWorld>();
    if (fReflectLayer.IsCheckedOut()) {
        const PixWorld& layer = fReflectLayer.GetPixWorldParam();
        if (fReflectWorld->Size(layer.Box()))
            fReflectWorld->Duplicate(layer);
    }
    // Without a valid copy the box keeps its initial value, and the generator receives that.
    if (fReflectWorld->Valid())
        fReflectBox = fReflectWorld->Box();

    const PGMMChannel channel = PGMMChannel(effectframe::Choice(fx, kLayerUseChannel));
    fSolidEdges = effectframe::Choice(fx, kLayerEdges) != 0;
    // Both worlds are prepared as copies, not as the host's own layers. The reflection layer
    // follows the popup's channel, while the production layer uses the fixed kLumaChannel.
    InitializeInteractionLayer(fReflectWorld.get(), channel);
    InitializeInteractionLayer(fAlphaSourceWorld.get(), kLumaChannel);
    return 0;
}

// One record per step of the window, the frame drawn from those made
// before a failure.
SInt32 SparksRender::FillEvents() {
    FilterShell& fx = fEffect;
    const SparksWindow& w = fWindow;
    // The current frame's gravity and angle must be known before the first record is filled,
    // because FillStep compares each step with them.
    fGravityNow = ValueAt(fx, fLocal.gravity, HostFrame(w.currentFrame, fTimeStep));
    fGravityAngleNow = ValueAt(fx, fLocal.gravityAngle, HostFrame(w.currentFrame, fTimeStep));

    fProperties = std::make_unique<ParticleSystemProperties>();
    fProperties->startBrightnessVariance =
        float(CurrentValue(fx, kStartBrightnessVariance) / 100.0);
    fProperties->endBrightnessVariance = float(CurrentValue(fx, kEndBrightnessVariance) / 100.0);
    // The midpoint takes the mean of both ends: 20 and 40 percent give 0.3.
    fProperties->midBrightnessVariance = float(
        (double(fProperties->startBrightnessVariance) + fProperties->endBrightnessVariance) / 2);
    fProperties->sameBrightnessVariation = false;

    // Gravity is an acceleration, so the step length enters twice: halving the step leaves a
    // quarter of the gravity per step.
    fGravityUnit = float(double(fWidthTenth) * w.stepLength * w.stepLength);
    // The step index goes through two conversions, EventFrame to the window's frame and HostFrame
    // to the host's, so that each record sees the parameters as they were at its own time.
    return effectframe::FillParticleSteps(
        fx, fEvents.data(), w.firstStep, w.stepEnd, w.stepFrame, fBytes,
        [&](GenerationEvent& e, SInt64 i) { FillStep(e, HostFrame(w.EventFrame(i), fTimeStep)); });
}

// The spark parameters at the step's frame, each checked out, read and
// checked in before the next.
void SparksRender::FillStep(GenerationEvent& e, SInt32 f) {
    FilterShell& fx = fEffect;
    SparksLocalControls& m = fLocal;
    const double step = fWindow.stepLength;

    float x, y;
    PointAt(fx, m.producerXY, f, x, y);
    // The same position as in SetUp, but rounded to float after the first product, so the last
    // bits need not equal those of fProducerPosition.
    e.center.x = float(double(float(double(x) * fWidthTenth)) * 10);
    e.center.y = float(double(float(double(y) * fHeightTenth)) * 10);
    e.center.z = float(-double(ValueAt(fx, m.producerZ, f)) * fWidthThird);
    {
        // An unstarted system's one record makes no spark.
        const LocalCheckout held(fx, m.amount, f);
        // The amount is spread over the steps: 35 at a step length of 0.5 gives 17.5 for this
        // record. The value is read while held still has the parameter checked out.
        e.birthRate = fWindow.notStarted ? 0.0f : float(m.amount.GetFloatValue() * step);
    }
    // On an output 1000 wide with a step length of 1, a velocity of 150 becomes 150 * 100 / 16 =
    // 937.5. A variance of 50 percent is then taken from that result, 468.75, and so already
    // includes the step.
    e.velocity = float(double(ValueAt(fx, m.sparkVelocity, f)) * fWidthTenth * step / 16);
    e.velocityVariance = float(double(ValueAt(fx, m.velocityVariance, f)) * e.velocity / 100);
    e.tumble = ParticleRadians(ValueAt(fx, m.tumble, f));
    e.spin = ParticleRadians(ValueAt(fx, m.spin, f));
    e.rotate = ParticleRadians(ValueAt(fx, m.rotate, f));
    e.spreadAngle = ParticleRadians(ValueAt(fx, m.spread, f));
    e.spreadCharacter = float(ValueAt(fx, m.spreadCharacter, f) / 100.0);
    e.spreadMode = ChoiceAt(fx, m.spreadMode, f);
    // A setting of 1 comes to half the output's width or height. Depth has no output dimension of
    // its own and is measured by the width.
    e.productionWidth = float(double(ValueAt(fx, m.width, f)) * fWidthTenth * 5);
    e.productionHeight = float(double(ValueAt(fx, m.height, f)) * fHeightTenth * 5);
    e.productionDepth = float(double(ValueAt(fx, m.depth, f)) * fWidthTenth * 5);

    const float g = ValueAt(fx, m.gravity, f);
    const float a = ValueAt(fx, m.gravityAngle, f);
    const float r = ValueAt(fx, m.airResistance, f);
    // The closed form of the flight needs the current frame's forces at
    // every step.
    if (fOptimizeAlgorithm && ParticleForcesVary(g, a, r, fGravityNow, fGravityAngleNow))
        fOptimizeAlgorithm = false;
    ParticleGravity(fGravityUnit, g, a, e.gravity);
    e.airResistance = float(r / 100.0);
    e.sizeVariance = 0;
    e.compositeMode = 0;

    const UInt8 shape = ChoiceAt(fx, m.sparkShape, f);
    // A choice other than 0 or 1 draws lines.
    e.shape = shape == 0 ? ShapeStreaks : shape == 1 ? ShapePixelStreaks : ShapeLines;
    e.midpointVariance = float(ValueAt(fx, m.midpointVariance, f) / 100.0);
    e.amplitude = e.amplitudeVariance = e.frequency = e.frequencyVariance = 0;

    e.startColorUse = GetStartColorUseEnum(ChoiceAt(fx, m.startColorMode, f));
    e.startColor = ColourAt(fx, m.startColor, f);
    // Must follow the colour assignment, which replaces the whole pixel including its alpha.
    e.startColor.alpha = OpacityChannel(ValueAt(fx, m.startOpacity, f));
    // The size is the same for each record; the user's size adjustment goes to the generator
    // separately as fSizeAdjust.
    e.startSize = kSparkSize;
    e.useMidpoint = false;
    e.midColorUse = ColorUseUnused;
    e.midpointLocation = float(ValueAt(fx, m.midpointLocation, f) / 100.0);
    e.endColorUse = ParticleColorUse(ChoiceAt(fx, m.endColorMode, f));
    e.endColor = ColourAt(fx, m.endColor, f);
    e.endColor.alpha = OpacityChannel(ValueAt(fx, m.endOpacity, f));
    e.endSize = e.startSize;

    // The record only borrows this world and the production layer below; both stay owned by the
    // render object.
    e.interactionLayer = fReflectWorld.get();
    e.layerMode = kBounceOffLayer;
    e.floorMode = kIgnoreFloor;
    e.productionLayer = fAlphaSourceWorld.get();

    // An unused end colour means the start colour is held throughout. The end alpha is left alone,
    // so with opacities of 100 and 50 the sparks still fade. This has to come before the midpoint
    // colours, which average the two ends.
    if (e.endColorUse == ColorUseUnused) {
        e.endColorUse = e.startColorUse;
        e.endColor.red = e.startColor.red;
        e.endColor.green = e.startColor.green;
        e.endColor.blue = e.startColor.blue;
    }
    // The sum is formed in 32 bits because two full channels do not fit the channel type: 255 +
    // 255 is 510, and halved it is 255 again. Odd sums round down, so 255 and 128 give 191.
    auto half = [](UInt32 s, UInt32 t) { return EngineChannel((s + t) >> 1); };
    e.midColor.alpha = half(e.startColor.alpha, e.endColor.alpha);
    e.midColor.red = half(e.startColor.red, e.endColor.red);
    e.midColor.green = half(e.startColor.green, e.endColor.green);
    e.midColor.blue = half(e.startColor.blue, e.endColor.blue);
    e.midpointSize = float((double(e.startSize) + e.endSize) / 2);

    e.attractorPositions = nullptr;
    e.attractorStrengths = nullptr;
    e.attractorRadii = nullptr;
    e.attractorCount = 0;
}

// The generator draws into a transparent world composited over a copy of
// the source, or straight into the output under "Composite on Alpha".
SInt32 SparksRender::Generate() {
    FilterShell& fx = fEffect;
    const SInt32 randomSeed = Truncated(CurrentValue(fx, kRandomSeed));
    const bool separateLayer = !CurrentlyChecked(fx, kCompositeOnAlpha);
    const ShortRect box = fOutput.Box();
    PixWorld particleLayer;
    if (separateLayer) {
        if (!particleLayer.Size(box)) {
            fx.SetErrorStatus(memFullErr);
            return Status();
        }
        // Pixels that no spark touches must be transparent, or they would cover the source in the
        // composite.
        particleLayer.Fill(EnginePixel::Transparent);
    }
    // Both arms name existing worlds of the same type, so the reference binds to one of them and
    // no pixels are copied.
    const PixWorld& target = separateLayer ? particleLayer : fOutput;

    ParticleGenerator generator(fx.GetHost());
    // Camera, floor and particles are all set before DrawParticles, which draws with that state.
    generator.InitializeCamera(box, 0, 0, 0, 1, fCameraDistance, fCameraZoom,
                               PointCameraThroughCamera, false, fCameraDistanceAlt, fCameraZoomAlt,
                               Vector3(), false, 0);
    generator.InitializeFloor(fFloorLevel, fFloorSize, FloorRenderComplete, fBounceFriction,
                              fProducerPosition, kFloorGrid, fFloorColor,
                              kFollowProducerHorizontally, 0);
    generator.InitializeParticles(
        fEvents.data(), fProperties.get(), NarrowFrame(fWindow.eventCount), &fSource, randomSeed,
        fAlphaSourceBox, fReflectBox, fSolidEdges, box, fColorRefWorld, fSizeAdjust, false, 0, 1,
        fPrecision, fDelayFactor, fWindow.stepLength, fOptimizeAlgorithm, false, 0, 0, false, false,
        nullptr, nullptr);
    // The generator's calls hand back nothing that is used here; a failure shows in the effect's
    // status, which is asked before drawing and again after it.
    if (const SInt32 status = Status())
        return status;
    generator.DrawParticles(target, &fEmptyWorld, 0, false, false, fWhite, 0, nullptr,
                            ParticleCustomShapeType(0), ParticleShapeAnimationType(0), false, -1);
    if (const SInt32 status = Status())
        return status;

    // Runs after the drawing but before the source is brought in, so with a separate layer only
    // the sparks are scaled and the source keeps its own alpha.
    if (std::fabs(double(fOpacityFactor) - 1.0) >= kLeastDifference)
        ScaleAlpha(target, fOutput.Width(), fOutput.Height(), fOpacityFactor);
    if (separateLayer) {
        // The source goes in first because Duplicate would overwrite sparks already in the output.
        fOutput.Duplicate(fSource);
        const PixWorldCompositor compositor(fx.GetHost());
        compositor.Composite(particleLayer, fOutput, nullptr, box, box, 256, nullptr);
    }
    return 0;
}

// The records go first because they hold pointers into the two layer copies, which are freed only
// afterwards.
void SparksRender::Release() noexcept {
    for (GenerationEvent*& event : fEvents)
        ReleaseGenerationEvent(event);
    fEvents.clear();
    fReflectWorld.reset();
    fAlphaSourceWorld.reset();
    fProperties.reset();
}

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
