/*
 * Sets up and runs the motion estimates behind the blur. The caller constructs the object, sets
 * the thresholds and calls ComputeFlow, which prepares the two frames once and estimates the main
 * flow from them, then a foreground flow when both masks exist. EstimateWith configures one
 * estimator per run and has the base class write the result into the given x and y maps.
 * Thresholds and minimum weights are held as 24.8 integers, and the object owns its two magnitude
 * maps.
 */
#include "OfloMotionBlur.h"

#include "render/flow/FlowFixed.h"
#include "MotionBlurFilter.h"
#include "MotionBlurHelpers.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "foundation/FloatToInt.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "platform/HostKinds.h"

#include <algorithm>
#include <cstdio>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt16 kWindow = 5;
constexpr float kLowVelocityFactor = 0.991f;
constexpr SInt16 kPassLimit = 2;
// Edge contrast for a pair of steady brightness, and otherwise.
constexpr float kSteadyEdgeContrast = 40.0f;
constexpr float kChangingEdgeContrast = 20.0f;
// Both estimates receive the same first mask; this mode is what tells them apart, along with the
// velocity limit and the maps written.
constexpr UInt8 kMainMaskMode = 4;
constexpr UInt8 kForegroundMaskMode = 3;

template <class T> void Forget(T*& p) {
    delete p;
    p = nullptr;
}

// Free functions that accept null, because the base class needs the host and key frames before the
// effect member is set.
Host* HostOf(MotionBlurFilterNS::MotionBlurFilter* effect) {
    return effect != nullptr ? effect->GetHost() : nullptr;
}
KeyFrame* KeyFrameOf(MotionBlurFilterNS::MotionBlurFilter* effect) {
    return effect != nullptr ? &effect->GetKeyFrame() : nullptr;
}

} // namespace

OfloMotionBlur::OfloMotionBlur(MotionBlurFilterNS::MotionBlurFilter* e, PixWorld* first,
                               PixWorld* second, PixWorld* output, ProcessMap* mask1,
                               ProcessMap* mask2, bool fgSmearOn, bool smearOn, float fgFall,
                               float fall)
    : OpticalFlowWarper(HostOf(e), KeyFrameOf(e), first, second, output, mask1, mask2),
      fgSmear(fgSmearOn), smear(smearOn), fgFalloff(fgFall), falloff(fall), effect(e) {
    // A constructor that throws never reaches its destructor, so the first map would leak if the
    // second allocation failed.
    try {
        // Each is built whole from its field before any pass reads it.
        magnitudeMap =
            new ProcessMap(frameHeight, frameWidth, kProcessMapFixed, ProcessMap::ToOverwrite());
        fgMagnitudeMap =
            new ProcessMap(frameHeight, frameWidth, kProcessMapFixed, ProcessMap::ToOverwrite());
    } catch (...) {
        ReleaseMaps();
        throw;
    }
}

OfloMotionBlur::~OfloMotionBlur() {
    ReleaseMaps();
}

void OfloMotionBlur::ReleaseMaps() {
    Forget(fgMagnitudeMap);
    Forget(magnitudeMap);
}

// Leaves three levels below the top where it can: 3 levels or fewer give 0, 5 give 2, and 6 or
// more give 3.
SInt16 OfloMotionBlur::FinestLevel(SInt16 levelCount) {
    return SInt16(std::clamp<SInt32>(levelCount - 3, 0, 3));
}

OfloMotionBlur::FlowSettings OfloMotionBlur::GetFlowSettings() const {
    FlowSettings s;
    // The destination decides the depth, with the first frame as substitute; with neither there is
    // one level and the finest is 0.
    const PixWorld* sized = destination != nullptr ? destination : firstFrame;
    s.levelCount = sized != nullptr ? PyramidLevelCountOfWorld(*sized) : SInt16(1);
    s.finestLevel = FinestLevel(s.levelCount);
    // A limit of 25 becomes 1.0 and one of 100 becomes 4.0.
    s.velocityLimit = ParamFloat(MotionBlurFilterNS::kVelocityLimitID) * 0.04f;
    s.fgVelocityLimit = ParamFloat(MotionBlurFilterNS::kFGVelocityLimitID) * 0.04f;
    return s;
}

void OfloMotionBlur::SetThreshold(float v) {
    // A control value of 25 arrives as 25 / 50 = 0.5 and is stored as 128.
    threshold = TruncToSInt32((long double)v * 256.0L);
}

void OfloMotionBlur::SetFGThreshold(float v) {
    fgThreshold = TruncToSInt32((long double)v * 256.0L);
}

SInt32 OfloMotionBlur::SetForegroundMinWeight(float fraction) {
    fgMinWeight = FloatToFixed24(fraction);
    return fgMinWeight;
}

SInt32 OfloMotionBlur::SetBackgroundMinWeight(float fraction) {
    bgMinWeight = FloatToFixed24(fraction);
    return bgMinWeight;
}

// Returns true when no estimate was made, which ComputeFlow reads as failure. The settings must be
// in place before EstimateInto runs.
bool OfloMotionBlur::EstimateWith(Float32Map* a, Float32Map* b, ProcessMap* mask, UInt8 maskMode,
                                  SInt16 finest, float velocityLimit, ProcessMap* x,
                                  ProcessMap* y) {
    // Past the estimate's memory budget nothing is estimated and the maps
    // keep what they hold; the user is told why the frame has no smear.
    if (!OpticalFlowEstimator::EstimateFits(a->Height(), a->Width(), kWindow, kWindow)) {
        // (Under Avid's wrapper every message is an error alert.)
        if (effect != nullptr && !xIsRunningAVX) {
            char why[320];
            std::snprintf(why, sizeof why,
                          "the motion estimate of the %ld x %ld frame would take %lld bytes; at "
                          "most %lld are kept, and 32767 pixels a side: the frame is not smeared",
                          long(a->Width()), long(a->Height()),
                          (long long)OpticalFlowEstimator::EstimateBytes(a->Height(), a->Width(),
                                                                         kWindow, kWindow),
                          (long long)OpticalFlowEstimator::kEstimateByteLimit);
            effect->ErrorMessage(why, 0);
        }
        return true;
    }
    OpticalFlowEstimator estimator(host, a, b, kWindow, kWindow, mask, maskMode);
    // The estimator has to exist first, as it judges from the two frames whether the brightness
    // changed.
    estimator.SetNoiseTerm(estimator.BrightnessChanged() ? kChangingEdgeContrast
                                                         : kSteadyEdgeContrast);
    estimator.SetStartLevel(finest);
    estimator.SetStepLimit(velocityLimit);
    estimator.SetContrastScale(kLowVelocityFactor);
    estimator.SetPassLimit(kPassLimit);
    return OpticalFlowWarper::EstimateInto(estimator, x, y);
}

bool OfloMotionBlur::ComputeFlow(bool reverse) {
    // These exits also return false but do not mark the flow as current, so FlowNeedsUpdate is the
    // value to check afterwards.
    if (effect == nullptr || firstFrame == nullptr || secondFrame == nullptr ||
        !firstFrame->Valid() || !secondFrame->Valid())
        return false;
    const FlowSettings s = GetFlowSettings();
    FrameMaps maps;
    if (!PrepareFrameMaps(reverse, maps))
        return false;
    Float32Map* a = maps.a;
    Float32Map* b = maps.b;
    // A single mask counts as none, as the warper prepares masks in pairs.
    const bool masked = firstMask != nullptr && secondMask != nullptr;
    bool result = EstimateWith(a, b, masked ? firstMask : nullptr, kMainMaskMode, s.finestLevel,
                               s.velocityLimit, flowX, flowY);
    // The flag follows the main estimate alone. With masks the return value is then replaced by
    // that of the foreground estimate.
    if (!result)
        SetFlowNeedsUpdate(false);
    // Runs on the same prepared frames but with its own velocity limit and its own maps, so the
    // main flow stays intact.
    if (masked)
        result = EstimateWith(a, b, firstMask, kForegroundMaskMode, s.finestLevel,
                              s.fgVelocityLimit, fgFlowX, fgFlowY);
    return result;
}

ZKT_END_NAMESPACE
