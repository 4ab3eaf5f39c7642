/*
 * Takes a render from its scale units to the freeing of its memory. The constructor derives the
 * units and reads the options that hold for the whole frame; Run then takes the phases in order,
 * handing on one status, and a non-zero status skips the phases left. The events and worlds the
 * phases make gather in one heap object, which Run empties at the end and whose destructor empties
 * it if an exception gets out.
 */
#include "ParticleSystemRender.h"

#include "platform/AlertBox.h"
#include "shell/FilterShell.h"
#include "zktport/Statuses.h"

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

constexpr PointRestrictionType kFree = 1; // fractions beyond 0..1 kept
constexpr SInt32 kNoID = -1;

// A control that is not there reads as unticked, so callers need no test of their own.
bool Checked(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control && control->GetBooleanValue();
}
// A missing control reads as 0, which for System Opacity still gives a factor of 1.
float Value(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control ? control->GetFloatValue() : 0.0f;
}

// Only the index and a point's restriction matter: a mirror answers with
// the host parameter's value at the checked-out frame.
AEFixSliderControl Slider(SInt32 index) {
    return AEFixSliderControl(index, "", kNoID, 0, nullptr, nullptr, 0);
}
AEAngleControl Angle(SInt32 index) {
    return AEAngleControl(index, "", kNoID, nullptr, 0);
}
AEPointControl Point(SInt32 index) {
    return AEPointControl(index, "", kNoID, kNoID, kFree, nullptr, nullptr, 0);
}
AEPopupControl Popup(SInt32 index, SInt16 count) {
    return AEPopupControl(index, "", "", count, 1, kNoID, false);
}
AEColorControl Colour(SInt32 index) {
    return AEColorControl(index, "", kNoID);
}

} // namespace

// C++ builds members in the order the struct declares them, whatever this list says, so the list
// keeps to that order. Each mirror must carry the index of the control it reads.
ControlMirrors::ControlMirrors()
    : centerXY(Point(kPSCenterXY)), centerZ(Slider(kPSCenterZ)), birthRate(Slider(kPSBirthRate)),
      initialVelocity(Slider(kPSInitialVelocity)), width(Slider(kPSWidth)),
      height(Slider(kPSHeight)), depth(Slider(kPSDepth)),
      velocityVariance(Slider(kPSVelocityVariance)), gravity(Slider(kPSGravity)),
      gravityAngle(Angle(kPSGravityAngle)), airResistance(Slider(kPSAirResistance)),
      tumble(Angle(kPSTumble)), spin(Angle(kPSSpin)), rotate(Angle(kPSRotate)),
      spreadAmount(Slider(kPSSpreadAmount)), spreadCharacter(Slider(kPSSpreadCharacter)),
      spreadMode(Popup(kPSSpreadMode, 6)), compositing(Popup(kPSCompositing, 4)),
      particleShape(Popup(kPSParticleShape, 11)), amplitude(Slider(kPSAmplitude)),
      frequency(Slider(kPSFrequency)), amplitudeVariance(Slider(kPSAmplitudeVariance)),
      frequencyVariance(Slider(kPSFrequencyVariance)), startColorUse(Popup(kPSStartColorUse, 8)),
      customStartColor(Colour(kPSCustomStartColor)), startOpacity(Slider(kPSStartOpacity)),
      startSize(Slider(kPSStartSize)), useMidpoint(kPSUseMidpoint, "", "", 1, kNoID, 0, 0, false),
      midpointLocation(Slider(kPSMidpointLocation)),
      midpointColorUse(Popup(kPSMidpointColorUse, 7)),
      customMidpointColor(Colour(kPSCustomMidpointColor)),
      midpointOpacity(Slider(kPSMidpointOpacity)), midpointSize(Slider(kPSMidpointSize)),
      endColorUse(Popup(kPSEndColorUse, 8)), customEndColor(Colour(kPSCustomEndColor)),
      endOpacity(Slider(kPSEndOpacity)), endSize(Slider(kPSEndSize)),
      systemSizeVariance(Slider(kPSSystemSizeVariance)),
      midpointVariance(Slider(kPSMidpointVariance)), attractor1Power(Slider(kPSAttractor1Power)),
      attractor1Radius(Slider(kPSAttractor1Radius)), attractor1XY(Point(kPSAttractor1XY)),
      attractor1Z(Slider(kPSAttractor1Z)), attractor1Gradient(Slider(kPSAttractor1Gradient)),
      attractor1FalloffRadius(Slider(kPSAttractor1FalloffRadius)),
      attractor2Power(Slider(kPSAttractor2Power)), attractor2Radius(Slider(kPSAttractor2Radius)),
      attractor2XY(Point(kPSAttractor2XY)), attractor2Z(Slider(kPSAttractor2Z)),
      attractor2Gradient(Slider(kPSAttractor2Gradient)),
      attractor2FalloffRadius(Slider(kPSAttractor2FalloffRadius)),
      layerMode(Popup(kPSLayerMode, 4)), floorProperties(Popup(kPSFloorProperties, 4)) {}

void RenderHeap::Release() noexcept {
    // Events go first because they point into the interaction and boundary worlds freed below.
    for (GenerationEvent*& event : events)
        ReleaseGenerationEvent(event);
    customShapeFrames.reset();
    interactionWorlds.reset();
    boundaryWorlds.reset();
    // Swapping with an empty vector gives the storage back as well, which clear would not, and
    // leaves a second call no entries to visit.
    std::vector<GenerationEvent*>().swap(events);
}

// For an output 1000 wide and 500 high the units are 100, 50 and about 333.3. FillStep multiplies
// X and Y by 10 again, so a centre of 0.5 lands at 500 across.
ParticleSystemRender::ParticleSystemRender(FilterShell& effect, PixWorld& source, PixWorld& output)
    : fEffect(effect), fSource(source), fOutput(output), fUnitX(float(output.Width() / 10.0)),
      fUnitY(float(output.Height() / 10.0)), fUnitZ(float(output.Width() / 3.0)),
      fOptimizeAlgorithm(Checked(effect, kPSOptimizeAlgorithm)),
      fPrecision(Value(effect, kPSPrecision)),
      fSystemOpacityFactor(float(Value(effect, kPSSystemOpacity) / 100.0 + 1.0)),
      fAttractorMarkColor(Pix32(255, 255, 255)) {}

SInt32 ParticleSystemRender::Status() const {
    return fEffect.GetErrorStatus();
}

// RunHistory answers 0 even after an exception, so a shortened history is still finished and
// drawn.
SInt32 ParticleSystemRender::Run() {
    SInt32 status = SetUpFrame();
    if (status == 0)
        status = SetUpHistory();
    if (status == 0)
        status = PrepareLayers();
    if (status == 0)
        status = RunHistory();
    if (status == 0) {
        // Draw needs the neighbour links and shape settings made here.
        FinishEvents();
        status = Draw();
    }
    // Reached after a failed phase too. It empties the event list and the worlds, so an override
    // of Draw can look at them but a caller of Run finds them gone.
    Release();
    return status;
}

// Guarded region 3. Nothing in the release can throw; the alert stays for
// a release that one day might.
void ParticleSystemRender::Release() {
    try {
        fHeap.Release();
    } catch (...) {
        PostFallbackAlert("681");
    }
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
