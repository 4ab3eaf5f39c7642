// The history loop of a "ZKT Particle System" render: one generation event
// per generated step, oldest first, filled from the emitter's controls as
// they stood at the step's keyframe time, then linked to its neighbours.
#include "EffectFrame.h"
#include "ParticleSystemReads.h"
#include "ParticleSystemRender.h"
#include "image/PixelApplyMode.h"
#include "platform/AlertBox.h"
#include "shell/FilterShell.h"
#include "zktport/Statuses.h"

#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

constexpr double kTwoPi = 6.28318530718;
constexpr double kDegreesToRadians = 0.017453292519944444;  // 3.14159265359 / 180
constexpr double kThreeQuarterTurn = 4.7123889923095703125; // the float nearest 3 pi / 2
constexpr double kLeastDifference = 1e-17;
// Steps between two looks at the host's abort: a long history stops on the
// user's interruption before the generator starts.
constexpr SInt64 kAbortPollSteps = 1024;

float Radians(float degrees) {
    return float(double(degrees) * kTwoPi / 360.0);
}

// Cosine, sine and absolute value of a float, taken in double.
float Cosine(float v) {
    return float(std::cos(double(v)));
}
float Sine(float v) {
    return float(std::sin(double(v)));
}
float Magnitude(float v) {
    return float(std::fabs(double(v)));
}

} // namespace

// Guarded region 1: an exception ends the loop with the events made so
// far; the later entries stay null and the frame is drawn from the rest.
SInt32 ParticleSystemRender::RunHistory() {
    try {
        return FillEvents();
    } catch (const ParticleBudgetExceeded& refused) {
        PostStringAlert(("679: " + refused.why).c_str());
    } catch (...) {
        PostStringAlert("679");
    }
    return 0;
}

// The list came out of the set-up all null, so the entries outside the
// generated window already hold no event. Exit point 6 follows every step.
SInt32 ParticleSystemRender::FillEvents() {
    const HistoryWindow& w = fState.window;
    const double ts = w.stepTimeScale;
    fGravityTimeScale = float(fUnitX * ts * ts);
    SInt32 stepFrame = SInt32(w.firstStepFrame);
    for (SInt64 i = w.firstStep; i < w.endStep; ++i) {
        if (!fState.bytes.Charge(1, SInt64(sizeof(GenerationEvent))))
            throw ParticleBudgetExceeded(fState.bytes.Refusal("the particle history's steps", 1,
                                                              SInt64(sizeof(GenerationEvent))));
        GenerationEvent*& event = fHeap.events[size_t(i)];
        event = new GenerationEvent;
        const SInt32 t = SInt32(w.KeyframeFrame(i));
        FillStep(*event, t);
        FillStages(*event, t);
        FillLayers(*event, i, t);
        FillAttractors(*event, t);
        event->frameSerial = stepFrame++;
        if (const SInt32 status = Status())
            return status;
        if ((i - w.firstStep + 1) % kAbortPollSteps == 0 && fEffect.IsAbortRequested()) {
            fEffect.SetErrorStatus(kEffectErrInterruptCancel);
            return Status();
        }
    }
    return 0;
}

// The emitter's controls in their fixed order, each checked out at the
// step's keyframe time, read and checked in before the next.
void ParticleSystemRender::FillStep(GenerationEvent& e, SInt32 t) {
    FilterShell& fx = fEffect;
    ControlMirrors& m = fMirrors;
    const ParticleRenderState& s = fState;
    const double ts = s.window.stepTimeScale;
    const Vector3& offset = s.camera.preRotationOffset;

    {
        float x = 0, y = 0;
        effectframe::PointAt(fx, m.centerXY, t, x, y);
        e.center.x = float((double(x) + offset.x) * fUnitX * 10.0f);
        e.center.y = float((double(y) + offset.y) * fUnitY * 10.0f);
    }
    e.center.z = float((double(offset.z) - ValueAt(fx, m.centerZ, t)) * fUnitZ);
    {
        // An empty history's one event makes no particle.
        const Checkout held(fx, m.birthRate, t);
        e.birthRate = s.window.emptyHistory ? 0.0f : float(m.birthRate.GetFloatValue() * ts);
    }
    e.velocity = float(double(ValueAt(fx, m.initialVelocity, t)) * fUnitX * ts / 16.0f);
    e.velocityVariance = float(double(ValueAt(fx, m.velocityVariance, t)) * e.velocity / 100.0f);
    e.tumble = Radians(ValueAt(fx, m.tumble, t));
    e.spin = Radians(ValueAt(fx, m.spin, t));
    e.rotate = Radians(ValueAt(fx, m.rotate, t));
    e.spreadAngle = Radians(ValueAt(fx, m.spreadAmount, t));
    e.spreadCharacter = float(ValueAt(fx, m.spreadCharacter, t) / 100.0f);
    e.spreadMode = ChoiceAt(fx, m.spreadMode, t);
    e.productionWidth = float(double(ValueAt(fx, m.width, t)) * fUnitX * 5.0f);
    e.productionHeight = float(double(ValueAt(fx, m.height, t)) * fUnitY * 5.0f);
    // The depth takes the horizontal unit: equal sizes make a cube.
    e.productionDepth = float(double(ValueAt(fx, m.depth, t)) * fUnitX * 5.0f);

    const float g = ValueAt(fx, m.gravity, t);
    const float theta = ValueAt(fx, m.gravityAngle, t);
    const float a = ValueAt(fx, m.airResistance, t);
    // The closed form of the flight needs the current frame's gravity at
    // every step and no air resistance; a NaN compares false and keeps it.
    if (fOptimizeAlgorithm) {
        const float gravityChange = g - s.currentGravity;
        const float angleChange = theta - s.currentGravityAngle;
        if (Magnitude(gravityChange) > kLeastDifference ||
            Magnitude(angleChange) > kLeastDifference || Magnitude(a) > kLeastDifference)
            fOptimizeAlgorithm = false;
    }
    const float pull = float(double(fGravityTimeScale) / 160.0f * g);
    // 0 degrees pulls up the frame, 90 to the right.
    const float phi = float(theta * kDegreesToRadians + kThreeQuarterTurn);
    e.gravity[0] = float(double(Cosine(phi)) * pull);
    e.gravity[1] = float(double(Sine(phi)) * pull);
    e.airResistance = float(a / 100.0f);

    e.sizeVariance = float(ValueAt(fx, m.systemSizeVariance, t) / 100.0f);
    // The boost items reach the mixer as the blend modes they stand for.
    e.compositeMode =
        SInt32(ConvertCompositeApplyMode(CompositeApplyMode(ChoiceAt(fx, m.compositing, t))));
    e.shape = ParticleShapeType(ChoiceAt(fx, m.particleShape, t));
    e.midpointVariance = float(ValueAt(fx, m.midpointVariance, t) / 100.0f);
    {
        const Checkout held(fx, m.amplitude, t);
        const float width = float(fOutput.Width());
        e.amplitude = float(double(m.amplitude.GetFloatValue()) * width / 200.0f);
    }
    e.amplitudeVariance = float(ValueAt(fx, m.amplitudeVariance, t) / 100.0f);
    e.frequency = float(double(ValueAt(fx, m.frequency, t)) * ts / 50.0f);
    e.frequencyVariance = float(ValueAt(fx, m.frequencyVariance, t) / 100.0f);
}

// Each event of the window points at its neighbours; an entry without an
// event gives a null link.
void ParticleSystemRender::LinkEvents() {
    const HistoryWindow& w = fState.window;
    LinkGenerationEvents(fHeap.events.data(), w.firstStep, w.endStep);
}

// The links come after the custom shape's mode is read and before its
// animation.
void ParticleSystemRender::FinishEvents() {
    DrawingValues& d = fDrawing;
    const SInt32 mode = effectframe::Choice(fEffect, kPSShapeMode);
    d.customShapeUsesColor = mode >= 3;
    d.customShapeType = ParticleCustomShapeType(mode >= 3 ? mode - 3 : mode);
    d.customShapeFrameCount = 1;
    LinkEvents();
    const SInt32 animation = effectframe::Choice(fEffect, kPSShapeAnimation);
    d.customShapeAnimation = ParticleShapeAnimationType(animation);
    d.customShapeFrameCount = PlannedShapeFrames(animation, fState.window.stepCount);
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
