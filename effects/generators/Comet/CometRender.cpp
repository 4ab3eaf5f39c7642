/*
 * Renders a frame by describing the comet's emission as one record per window step and handing the
 * records to the particle generator. Run keeps the stages in order: SetUp reads the frame-wide
 * controls and computes the window, FillEvents fills the slots from the controls at each step's
 * own frame, the records are linked, and Generate draws, blurs, boosts and composites. Members
 * carry values from stage to stage, and errors travel through the effect's error status, which
 * Status reads. The records belong to the render object until Release.
 */
#include "CometRender.h"
#include "Comet.h"
#include "image/PixWorldCompositor.h"
#include "image/PixWorldBands.h"
#include "image/PixelApplyMode.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "shell/HostWorld.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

namespace {

using effectframe::ChoiceAt;
using effectframe::ColourAt;
using effectframe::CurrentlyChecked;
using effectframe::CurrentValue;
using effectframe::HostFrame;
using effectframe::LocalAngle;
using effectframe::LocalCheckout;
using effectframe::LocalColour;
using effectframe::LocalPopup;
using effectframe::LocalSlider;
using effectframe::NarrowFrame;
using effectframe::ParticleForcesVary;
using effectframe::ParticleGravity;
using effectframe::ParticleRadians;
using effectframe::Truncated;
using effectframe::ValueAt;

// Smaller than the gap between 1 and the nearest double, so the test in Generate passes for every
// factor that isn't exactly 1.
constexpr double kLeastDifference = 1e-17;
constexpr float kAltCameraScale = 444.44446f; // 4000 / 9
constexpr float kAltZoomShare = 0.05f;
constexpr UInt8 kSpread3D = 2;
constexpr SInt32 kFloorGrid = 2;
constexpr SInt32 kNoID = -1;

#if ZKT_IS_16BIT
constexpr float kPercentToChannel = 327.68f;
constexpr double kFullScale = 0x8000;
#else
constexpr float kPercentToChannel = 2.55f;
constexpr double kFullScale = 255;
#endif

void Point(FilterShell& effect, SInt32 index, float& x, float& y) {
    const auto* point = dynamic_cast<const AEPointControl*>(effect.GetControl(index));
    x = point ? point->GetFloatX() : 0.0f;
    y = point ? point->GetFloatY() : 0.0f;
}

// The sum is taken in 32 bits, so two full channels can't overflow before the halving; an odd sum
// rounds down, as 255 and 10 give 132.
EngineChannel Half(UInt32 s, UInt32 t) {
    return EngineChannel((s + t) >> 1);
}

} // namespace

EngineChannel CometOpacity(float percent) {
    // The float 2.55 lies slightly under its decimal value, as does 327.68, so 100 percent
    // truncates to 254 in 8 bits and 32767 in 16. Zero, negative values and NaN fail the test
    // below and give 0.
    const double scaled = double(percent) * double(kPercentToChannel);
    if (!(scaled > 0))
        return 0;
    return EngineChannel(std::min(kFullScale, std::trunc(scaled)));
}

SInt32 CometBlurRadius(float blur, SInt32 width) {
    // The width term keeps the blur in proportion to the frame: 0.6 at a width of 1920 gives 3.2,
    // times 128 about 409, which is 1.6 pixels in 24.8.
    const float amount = float(double(blur) * double(float(width)) / 360.0);
    return Truncated(double(amount) * 128.0);
}

// The counts 27 and 11 repeat those of the menus in InitParamObjects and must change with them.
CometLocalControls::CometLocalControls()
    : particleDensity(LocalSlider(kParticleDensity)),
      particleVelocity(LocalSlider(kParticleVelocity)),
      velocityVariance(LocalSlider(kVelocityVariance)), gravity(LocalSlider(kGravity)),
      gravityAngle(LocalAngle(kGravityAngle)), airResistance(LocalSlider(kAirResistance)),
      tumble(LocalAngle(kTumble)), spin(LocalAngle(kSpin)), rotate(LocalAngle(kRotate)),
      spread(LocalSlider(kSpread)), compositing(LocalPopup(kCompositing, 27)),
      particleShape(LocalPopup(kParticleShape, 11)), startColor(LocalColour(kStartColor)),
      startOpacity(LocalSlider(kStartOpacity)), startSize(LocalSlider(kStartSize)),
      useMidpoint(kUseMidpoint, "", "", 1, kNoID, 0, 0),
      midpointLocation(LocalSlider(kMidpointLocation)), midpointColor(LocalColour(kMidpointColor)),
      midpointOpacity(LocalSlider(kMidpointOpacity)), midpointSize(LocalSlider(kMidpointSize)),
      endColor(LocalColour(kEndColor)), endOpacity(LocalSlider(kEndOpacity)),
      endSize(LocalSlider(kEndSize)), sizeVariance(LocalSlider(kSizeVariance)),
      midpointVariance(LocalSlider(kMidpointVariance)) {}

// Speeds, gravity and depths are scaled by these shares of the output, so they follow its size; a
// width of 1920 gives a tenth of 192 and a third of 640.
CometRender::CometRender(FilterShell& effect, PixWorld& source, PixWorld& output)
    : fEffect(effect), fSource(source), fOutput(output), fWidthTenth(float(output.Width() / 10.0)),
      fHeightTenth(float(output.Height() / 10.0)), fWidthThird(float(output.Width() / 3.0)),
      fWhite(Pix32(255, 255, 255)) {}

CometRender::~CometRender() {
    Release();
}

SInt32 CometRender::Status() const {
    return fEffect.GetErrorStatus();
}

// SetUp must come first because it makes the slots that FillEvents fills, and linking covers just
// the slots from firstStep up to stepEnd, the same range that was filled. A status from either
// stage ends the run before anything is drawn.
SInt32 CometRender::Run() {
    if (const SInt32 status = SetUp())
        return status;
    if (const SInt32 status = FillEvents())
        return status;
    LinkGenerationEvents(fEvents.data(), fWindow.firstStep, fWindow.stepEnd);
    return Generate();
}

// Frame-wide values, the colour sources, the window and the path. A
// refused colour source leaves its status for the first record's check; a
// window beyond the slot limit ends the render with -108 before anything
// is allocated.
SInt32 CometRender::SetUp() {
    FilterShell& fx = fEffect;
    const double w = fOutput.Width();
    fOptimizeAlgorithm = CurrentlyChecked(fx, kOptimizeAlgorithm);
    fPrecision = CurrentValue(fx, kPrecision);
    fOpacityFactor = float(CurrentValue(fx, kOpacityBoost) / 100.0 + 1.0);

    // A valid copy here later makes the start colour come from the layer; when no layer is checked
    // out the image isn't filled and FillStep falls back on the plain colour.
    fStartColorLayer.Setup(&fx, kStartColorSource, 0, 0);
    if (fStartColorLayer.IsCheckedOut()) {
        const PixWorld& layer = fStartColorLayer.GetPixWorldParam();
        if (fStartColorImage.Size(layer.Box()))
            fStartColorImage.Duplicate(layer, fx.GetHost());
    }
    const ShortRect colorSourceBox =
        fStartColorImage.Valid() ? fStartColorImage.Box() : fSource.Box();
    fx.GetResizeLayer(kMidpointColorSource, fMidColorImage, colorSourceBox);
    fx.GetResizeLayer(kEndColorSource, fEndColorImage, colorSourceBox);

    // A width of 1920 gives a base of 640000; the default zoom of 50 adds 5 percent, for a zoom of
    // 32000 and a distance of 672000. The second pair takes the fixed 0.05 share and ignores the
    // Camera Zoom control.
    const float zoomFactor = float(CurrentValue(fx, kCameraZoom) / 1000.0);
    const float cameraBase = float(w * 1000.0 / 3.0);
    fCameraZoom = float(double(zoomFactor) * cameraBase);
    fCameraDistance = float(double(cameraBase) + fCameraZoom);
    const float baseAlt = float(double(fWidthThird) * double(kAltCameraScale));
    fCameraZoomAlt = float(double(kAltZoomShare) * baseAlt);
    fCameraDistanceAlt = float(double(baseAlt) + fCameraZoomAlt);

    CometTimeControls time;
    time.timeScale = CurrentValue(fx, kTimeScale);
    fCharacter = float(CurrentValue(fx, kParticleCharacter) / 100.0);
    time.lifespan = CurrentValue(fx, kParticleLifespan);
    fTimeStep = fx.GetTimeStep();
    // Frame numbers are divided by the step in MakeCometWindow, so a host value of 0 becomes 1.
    if (fTimeStep == 0)
        fTimeStep = 1;
    time.timeStep = fTimeStep;
    time.localTimeStep = fx.GetLocalTimeStep();
    time.startOnFrame = CurrentValue(fx, kStartOnFrame);
    fDelayFactor = float(1.0 - CurrentValue(fx, kDelay) / 100.0);
    time.tickCount = fx.GetTickCount();
    time.totalTime = fx.GetTotalTime();
    time.completionTime = CurrentValue(fx, kCompletionTime);
    fWindow = MakeCometWindow(time);
    // Fits comes first so that an oversized count is refused without being charged; the charge
    // then covers the array of pointers alone, and the same account goes on to FillParticleSteps.
    // The message asks Fits again to tell which of the two refused.
    if (!fWindow.Fits() || !fBytes.Charge(fWindow.eventCount, SInt64(sizeof(GenerationEvent*)))) {
        const std::string why =
            fWindow.Fits() ? ParticleBytesRefusal("the lifespan's steps", fWindow.eventCount,
                                                  SInt64(sizeof(GenerationEvent*)))
                           : ParticleWindowRefusal(fWindow.eventCount);
        fx.ErrorMessage(why.c_str(), memFullErr);
        fx.SetErrorStatus(memFullErr);
        return Status();
    }

    float x, y;
    Point(fx, kSourceXY, x, y);
    // Depth changes sign on the way in: Source Z at 1000 and a width of 1920 becomes -640000, as
    // large as the camera base above.
    fSourcePoint = Vector3(float(double(x) * (double(fWidthTenth) * 10.0)),
                           float(double(y) * (double(fHeightTenth) * 10.0)),
                           float(-double(CurrentValue(fx, kSourceZ)) * fWidthThird));
    Point(fx, kDestinationXY, x, y);
    fDestinationPoint = Vector3(float(double(x) * (double(fWidthTenth) * 10.0)),
                                float(double(y) * (double(fHeightTenth) * 10.0)),
                                float(-double(CurrentValue(fx, kDestinationZ)) * fWidthThird));

    // Every slot starts null, so Release never meets an unset pointer if filling stops early.
    fEvents.assign(size_t(fWindow.eventCount), nullptr);
    fProductionWorld = std::make_unique<PixWorld>();
    fInteractionWorld = std::make_unique<PixWorld>();
    return 0;
}

// One record per step of the window, the frame drawn from those made
// before a failure.
SInt32 CometRender::FillEvents() {
    FilterShell& fx = fEffect;
    const CometWindow& w = fWindow;
    // The current frame's forces are read before any step, because FillStep compares each step's
    // forces with them.
    const SInt32 now = HostFrame(w.checkoutFrame, fTimeStep);
    fGravityNow = ValueAt(fx, fLocal.gravity, now);
    fGravityAngleNow = ValueAt(fx, fLocal.gravityAngle, now);

    const float brightness = float(CurrentValue(fx, kBrightnessVariance) / 100.0);
    fProperties.startBrightnessVariance = brightness;
    fProperties.midBrightnessVariance = brightness;
    fProperties.endBrightnessVariance = brightness;
    fProperties.sameBrightnessVariation = true;

    // Gravity is an acceleration, so the step length counts twice: a time scale of 200 at width
    // 1920 gives 192 x 2 x 2 = 768.
    fGravityUnit = float(double(fWidthTenth) * w.stepLength * w.stepLength);
    return effectframe::FillParticleSteps(
        fx, fEvents.data(), w.firstStep, w.stepEnd, w.stepFrame, fBytes,
        [&](GenerationEvent& e, SInt64 i) { FillStep(e, HostFrame(w.EventFrame(i), fTimeStep)); });
}

// The particle parameters at the step's frame, each checked out, read and
// checked in before the next.
void CometRender::FillStep(GenerationEvent& e, SInt32 f) {
    FilterShell& fx = fEffect;
    CometLocalControls& m = fLocal;
    const double step = fWindow.stepLength;

    e.center = Vector3();
    {
        // An unstarted comet's one record makes no particle.
        const LocalCheckout held(fx, m.particleDensity, f);
        // Scaling by the step keeps the number born over a lifespan steady: at a time scale of 50
        // there are twice as many steps, and a density of 80 gives 40 in each.
        e.birthRate =
            fWindow.notStarted ? 0.0f : float(double(m.particleDensity.GetFloatValue()) * step);
    }
    // The default 24 at width 1920 and step 1 gives 24 x 192 / 16 = 288. The next line takes its
    // percentage of this result, so 50 gives 144 and the two lines can't be swapped.
    e.velocity = float(double(ValueAt(fx, m.particleVelocity, f)) * fWidthTenth * step / 16);
    e.velocityVariance = float(double(ValueAt(fx, m.velocityVariance, f)) * e.velocity / 100);
    e.tumble = ParticleRadians(ValueAt(fx, m.tumble, f));
    e.spin = ParticleRadians(ValueAt(fx, m.spin, f));
    e.rotate = ParticleRadians(ValueAt(fx, m.rotate, f));
    e.spreadAngle = ParticleRadians(ValueAt(fx, m.spread, f));
    e.spreadCharacter = 0;
    e.spreadMode = kSpread3D;
    e.productionWidth = e.productionHeight = e.productionDepth = 0;

    // The three forces stay in locals because both the check below and the record use them. The
    // check can only turn the flag off, so one differing step settles it for the whole render.
    const float g = ValueAt(fx, m.gravity, f);
    const float a = ValueAt(fx, m.gravityAngle, f);
    const float r = ValueAt(fx, m.airResistance, f);
    // The closed form of the flight needs the current frame's forces at
    // every step.
    if (fOptimizeAlgorithm && ParticleForcesVary(g, a, r, fGravityNow, fGravityAngleNow))
        fOptimizeAlgorithm = false;
    ParticleGravity(fGravityUnit, g, a, e.gravity);
    e.airResistance = float(r / 100.0);
    e.sizeVariance = float(ValueAt(fx, m.sizeVariance, f) / 100.0);
    // The boost items reach the mixer as the blend modes they stand for.
    e.compositeMode =
        SInt32(ConvertCompositeApplyMode(CompositeApplyMode(ChoiceAt(fx, m.compositing, f))));
    e.shape = ParticleShapeType(ChoiceAt(fx, m.particleShape, f));
    e.midpointVariance = float(ValueAt(fx, m.midpointVariance, f) / 100.0);
    e.amplitude = e.amplitudeVariance = e.frequency = e.frequencyVariance = 0;

    e.startColorUse = fStartColorImage.Valid() ? ColorUseRandomSource : ColorUseCustomColor;
    e.startColor = ColourAt(fx, m.startColor, f);
    // Set after the colour, since that assignment replaces the whole pixel, alpha included.
    e.startColor.alpha = CometOpacity(ValueAt(fx, m.startOpacity, f));
    e.startSize = float(ValueAt(fx, m.startSize, f) / 1000.0);
    e.useMidpoint = effectframe::CheckedAt(fx, m.useMidpoint, f);
    e.midColorUse = !e.useMidpoint           ? ColorUseUnused
                    : fMidColorImage.Valid() ? ColorUseRandomSource
                                             : ColorUseCustomColor;
    e.midpointLocation = float(ValueAt(fx, m.midpointLocation, f) / 100.0);
    e.endColorUse = fEndColorImage.Valid() ? ColorUseRandomSource : ColorUseCustomColor;
    e.endColor = ColourAt(fx, m.endColor, f);
    e.endColor.alpha = CometOpacity(ValueAt(fx, m.endOpacity, f));
    e.endSize = float(ValueAt(fx, m.endSize, f) / 1000.0);
    if (e.useMidpoint) {
        e.midColor = ColourAt(fx, m.midpointColor, f);
        e.midColor.alpha = CometOpacity(ValueAt(fx, m.midpointOpacity, f));
        e.midpointSize = float(ValueAt(fx, m.midpointSize, f) / 1000.0);
    } else {
        // The middle is filled even with the midpoint off, halfway between the ends: sizes of 0.01
        // and 0.03 give 0.02. Both end colours, alphas included, must be set before this.
        e.midColor.red = Half(e.startColor.red, e.endColor.red);
        e.midColor.green = Half(e.startColor.green, e.endColor.green);
        e.midColor.blue = Half(e.startColor.blue, e.endColor.blue);
        e.midColor.alpha = Half(e.startColor.alpha, e.endColor.alpha);
        e.midpointSize = float((double(e.startSize) + e.endSize) / 2);
    }

    // The records only borrow these worlds, which must outlive them; that is why Release frees the
    // records first.
    e.interactionLayer = fInteractionWorld.get();
    e.productionLayer = fProductionWorld.get();
    e.layerMode = 0;
    e.floorMode = 0;
    e.attractorPositions = nullptr;
    e.attractorStrengths = nullptr;
    e.attractorRadii = nullptr;
    e.attractorCount = 0;
}

// The generator draws into a transparent world composited over a copy of
// the source, or straight into the output under "Composite on Alpha"; the
// blur and the boost work on what it drew into.
SInt32 CometRender::Generate() {
    FilterShell& fx = fEffect;
    std::unique_ptr<PixWorld[]> shapeWorlds(new (std::nothrow) PixWorld[1]);
    const SInt32 shapeCount = shapeWorlds ? 1 : 0;
    const SInt32 randomSeed = Truncated(CurrentValue(fx, kRandomSeed));
    const bool separateLayer = !CurrentlyChecked(fx, kCompositeOnAlpha);
    const ShortRect box = fOutput.Box();
    HostWorld particleLayer(fx);
    if (separateLayer) {
        if (!particleLayer.Make(box.Width(), box.Height())) {
            fx.SetErrorStatus(memFullErr);
            return Status();
        }
        FillInBands(fx.GetHost(), particleLayer.Image(), EnginePixel::Transparent);
    }
    const PixWorld& target = separateLayer ? particleLayer.Image() : fOutput;
    const SInt32 count = NarrowFrame(fWindow.eventCount);

    ParticleGenerator generator(fx.GetHost());
    generator.InitializeCamera(box, 0, 0, 0, 1, fCameraDistance, fCameraZoom,
                               PointCameraCentersUnchanged, false, fCameraDistanceAlt,
                               fCameraZoomAlt, Vector3(), false, 0);
    generator.InitializeCenterPoints(fEvents.data(), count, fSourcePoint, fDestinationPoint,
                                     fWindow.tailProgress, fWindow.headProgress, false);
    generator.InitializeFloor(1, 1, FloorRenderComplete, 0, Vector3(), kFloorGrid,
                              EnginePixel::Transparent, FloorMovePivotPoint, 0);
    generator.InitializeParticles(fEvents.data(), &fProperties, count, &fSource, randomSeed,
                                  ShortRect(), ShortRect(), false, box, &fStartColorImage,
                                  fCharacter, false, 0, 1, fPrecision, fDelayFactor,
                                  fWindow.stepLength, fOptimizeAlgorithm, false, 0, 0, true, true,
                                  &fMidColorImage, &fEndColorImage);
    // Neither the preparing calls nor the drawing has its result read here, so a failure has to be
    // picked up from the effect's status, once before drawing and once after.
    if (const SInt32 status = Status())
        return status;
    generator.DrawParticles(target, &fEmptyWorld, 0, false, false, fWhite, shapeCount,
                            shapeWorlds.get(), ParticleCustomShapeType(0),
                            ParticleShapeAnimationType(0), false, -1);
    if (const SInt32 status = Status())
        return status;

    const SInt32 radius = CometBlurRadius(CurrentValue(fx, kBlur), fOutput.Width());
    AEHost* host = fx.GetHost();
    BlurSomePixels(host, target, target, target, radius, radius, PcParms(), 0,
                   host && host->GetFieldRendering(), eBlurRGB, eAlphaWeighted, false, false);
    if (std::fabs(double(fOpacityFactor) - 1.0) > kLeastDifference)
        effectframe::ScaleAlpha(target, fOutput.Width(), fOutput.Height(), fOpacityFactor, host);
    // The source copy goes down first and the particles over it; the other mode has drawn into the
    // output already and needs neither.
    if (separateLayer) {
        fOutput.Duplicate(fSource, host);
        const PixWorldCompositor compositor(fx.GetHost());
        compositor.Composite(particleLayer.Image(), fOutput, nullptr, box, box, 256, nullptr);
    }
    return 0;
}

// Records go before the worlds they point to, and clearing the array leaves nothing for a second
// call to free twice.
void CometRender::Release() noexcept {
    for (GenerationEvent*& event : fEvents)
        ReleaseGenerationEvent(event);
    fEvents.clear();
    fInteractionWorld.reset();
    fProductionWorld.reset();
}

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
