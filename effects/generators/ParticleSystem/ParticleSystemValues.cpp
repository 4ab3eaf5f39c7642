/*
 * Turns plain control values into the numbers the render works with: the references to show, the
 * camera in radians and pixels, the window of history steps and the alpha maps of captured layers.
 * Apart from MakeLayerMaps, which rewrites the worlds it is given, the functions work only from
 * their arguments and return a new value. MakeHistoryWindow converts a life span into steps, clips
 * them to the start frame and time limit, and falls back to one step when none remain. The
 * window's own methods then map steps to frames, and HostTimesFit has to be asked before those
 * frames are narrowed to 32 bits.
 */
#include "ParticleSystemState.h"

#include "render/particles/InteractionLayer.h"

#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

constexpr double kTwoPi = 6.28318530718;
// 1000 - 130 * 1000 / 180 and 60 / 1000: the camera of the defaults.
constexpr float kDefaultViewFactor = 277.77777099609375f;
constexpr float kDefaultZoom = 0.0599999986588955f;
constexpr float kLeastSubtletyFactor = 0.001f;
// Keeps the life span's divisor above zero when the time scale is 0.
constexpr float kLeastTimeScale = 0.0001f;

float Radians(float degrees, float factor) {
    return float(double(degrees) * kTwoPi * factor / 360.0);
}

// NaN becomes 0, and values near the 64-bit limits are clamped first, because converting an
// out-of-range double to an integer is undefined.
SInt64 Truncated(double v) {
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return SInt64(std::trunc(v));
}

bool FitsHostTime(SInt64 frame, SInt64 step) {
    SInt64 time = 0;
    // The product is examined only if it did not overflow 64 bits. Frame 3,000,000 at step 1000
    // gives 3,000,000,000, beyond 2,147,483,647, and is refused.
    return !__builtin_mul_overflow(frame, step, &time) && time >= INT32_MIN && time <= INT32_MAX;
}

} // namespace

ReferenceDisplay MakeReferenceDisplay(SInt32 showReference, RenderQuality quality) {
    ReferenceDisplay shown;
    SInt32 q = showReference;
    // The draft-only items show nothing at high quality.
    if (quality == 2 && q <= 3)
        return shown;
    // Choices 4 to 6 repeat 1 to 3 for any quality: 5 becomes 2, the floor alone.
    if (q > 3)
        q -= 3;
    shown.floor = q == 1 || q == 2;
    shown.attractors = q == 1 || q == 3;
    return shown;
}

CameraValues MakeCameraValues(const CameraControls& c, SInt32 width, float unitX, float unitY,
                              float unitZ) {
    CameraValues v;
    v.pointPositioning = c.ignoreCamera ? PointCameraThroughCamera : PointCameraDefaultView;
    const float difference = float(1.0 - double(c.angleSubtlety) / 100);
    // A subtlety of 50 halves the turns; at 100 or more this floor keeps the factor positive.
    v.angleSubtletyFactor = difference >= kLeastSubtletyFactor ? difference : kLeastSubtletyFactor;
    v.cameraTumble = Radians(c.tumble, v.angleSubtletyFactor);
    v.cameraSpin = Radians(c.spin, v.angleSubtletyFactor);
    v.cameraRotate = Radians(c.rotate, v.angleSubtletyFactor);
    v.pivot = c.pivotChoice == 0 ? 1.0f : 0.0f;

    const float zoom = float(double(c.zoom) / 1000);
    v.zeroFieldOfView = double(c.fieldOfView) < 1e-17;
    // With width 1920, field of view 130 and zoom 60, t is about 277.78, the distance 177,778 and
    // the zoom offset 10,667, so the camera stands at about 188,444.
    const float t = float(1000.0 - double(c.fieldOfView) * 1000.0 / 180.0);
    const float distance = float(double(width) * t / 3.0);
    v.zoomOffset = float(double(zoom) * distance);
    v.cameraDistance = float(double(distance) + v.zoomOffset);

    const float defaultDistance = float(double(width) / 3.0 * kDefaultViewFactor);
    v.defaultZoomOffset = float(double(kDefaultZoom) * defaultDistance);
    v.defaultCameraDistance = float(double(defaultDistance) + v.defaultZoomOffset);

    // "Translate Y" and "Translate Z" grow up and away; the particles'
    // y grows down and z towards the eye.
    const double tx = c.translateX, ty = -double(c.translateY), tz = -double(c.translateZ);
    // Only one of the two vectors is filled. An X of 10 gives 10 * unitX after the turns, but the
    // fraction -0.1 before them.
    if (c.afterCameraRotate)
        v.postRotationTranslation =
            Vector3(float(tx * unitX), float(ty * unitY), float(tz * unitZ));
    else
        v.preRotationOffset = Vector3(float(tx / -100), float(ty / -100), float(tz * -1));

    // This comes last so that it overrides the values above; the pivot and point positioning keep
    // theirs.
    if (!c.cameraView) {
        v.cameraTumble = v.cameraSpin = v.cameraRotate = 0;
        v.cameraDistance = v.defaultCameraDistance;
        v.zoomOffset = v.defaultZoomOffset;
        v.preRotationOffset = Vector3();
        v.postRotationTranslation = Vector3();
        v.zeroFieldOfView = false;
    }
    return v;
}

SInt64 HistoryWindow::KeyframeFrame(SInt64 step) const {
    return absoluteTime ? step0Frame + step : EventFrame(step) + keyframeOffset;
}

bool HistoryWindow::HostTimesFit(bool layersAnimated) const {
    // Frames rise by one per step, so testing the first and last generating steps covers those
    // between.
    const SInt64 ends[] = {firstStep, endStep - 1};
    for (SInt64 step : ends) {
        if (!FitsHostTime(KeyframeFrame(step), timeStep))
            return false;
        if (layersAnimated && !FitsHostTime(CopyFrame(step), timeStep))
            return false;
    }
    return CenterAtCurrentTime() || FitsHostTime(CenterFrame(), timeStep);
}

HistoryWindow MakeHistoryWindow(const TimeControls& c) {
    HistoryWindow w;
    const float quotient = float(double(c.timeScale) / 100);
    const float least = kLeastTimeScale >= quotient ? kLeastTimeScale : quotient;
    w.stepTimeScale = float(double(least) * (c.fieldRendering ? 0.5 : 1.0));
    w.timeLimit = c.timeLimit;
    w.absoluteTime = c.absoluteTime;
    w.lifeSteps = Truncated(double(c.lifeSpan) / double(w.stepTimeScale));
    w.reverseTime = c.reverseTime;
    w.timeStep = c.timeStep == 0 ? 1 : c.timeStep;
    w.startFrame = Truncated(c.startOnFrame);
    w.lockToStartFrame = c.lockToStartFrame;
    w.delayFactor = float(1.0 - double(c.delay) / 100);
    w.currentFrame = SInt64(c.tickCount) / w.timeStep;

    if (w.lockToStartFrame) {
        w.effectiveFrame = w.startFrame;
        w.startOffset = 0;
    } else if (w.reverseTime) {
        w.effectiveFrame = SInt64(c.totalTime) / w.timeStep - w.currentFrame;
        w.startOffset = w.startFrame;
    } else {
        w.effectiveFrame = w.currentFrame;
        w.startOffset = w.startFrame;
    }

    w.framesPastLimit = 0;
    if (w.timeLimit != 0 && double(w.timeLimit) < double(w.effectiveFrame))
        w.framesPastLimit = Truncated(double(w.effectiveFrame) - double(w.timeLimit));

    const SInt64 L = w.lifeSteps;
    // With L 30, effective frame 20 and start 5, generation begins at step 15, whose event frame
    // is 20 - 30 + 15 = 5.
    const SInt64 first = L - w.effectiveFrame + w.startOffset;
    w.firstStep = first > 0 ? first : 0;
    // The end is exclusive and step L stands for the effective frame. A limit of 10 at effective
    // frame 25 leaves 15 frames past it, so the end is 30 - 15 + 1 = 16.
    w.endStep = L - w.framesPastLimit + 1;
    w.step0Frame = w.currentFrame - L;
    w.firstStepFrame = w.effectiveFrame - L + w.firstStep;
    w.keyframeOffset = -w.startOffset;
    w.stepCount = L + 1;
    // Before the start frame, or more than a life past the limit, no step remains. One step is
    // kept so that the range is never empty for its users.
    if (w.endStep <= w.firstStep) {
        w.stepCount = 1;
        w.firstStep = 0;
        w.endStep = 1;
        w.emptyHistory = true;
    }
    return w;
}

void MakeLayerMaps(PixWorld* interaction, SInt64 interactionCount, SInt32 channelChoice,
                   PixWorld* boundary, SInt64 boundaryCount) {
    const auto channel = PGMMChannel(channelChoice + 2);
    for (SInt64 i = 0; i < interactionCount; ++i)
        InitializeInteractionLayer(&interaction[i], channel);
    for (SInt64 i = 0; i < boundaryCount; ++i)
        InitializeInteractionLayer(&boundary[i], PGMMChannel::Luma);
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
