// The looper's timing: the loop settings as they stand at one frame, the
// walk of the output time line cycle by cycle from frame 0, and for one
// output frame the source frames of the current and the previous cycle with
// their weights.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace LooperFilterNS {

enum : UInt8 { kLoopNormal = 0, kLoopReset = 1, kLoopBackAndForth = 2, kLoopRepeatEnds = 3 };
enum : UInt8 { kFadeCross = 0, kFadeInOut = 1, kFadeNone = 2 };

// The loop's controls at one frame, adjusted to the fade type and in output
// frames. A positive overlap is held negated.
struct LoopSettings {
    SInt32 start = 0;
    SInt32 length = 30;
    SInt32 increment = 0;
    bool flag = false;
    SInt32 count = 30;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    SInt32 negOverlap = 0;
    UInt8 fadeType = kFadeNone;

    void ApplyFadeType() {
        switch (fadeType) {
        case kFadeCross:
            // A cycle fades in over exactly the overlap.
            fadeIn = std::max(0.0f, -float(negOverlap));
            fadeOut = 0.0f;
            break;
        case kFadeNone:
            fadeIn = fadeOut = 0.0f;
            negOverlap = 0;
            break;
        default:
            break;
        }
    }

    void ScaleTime(float ratio) {
        const double r = ratio;
        start = TruncToSInt32(start * r);
        // A cycle is at least one frame of material.
        length = std::max<SInt32>(1, TruncToSInt32(length * r));
        increment = TruncToSInt32(increment * r);
        fadeIn *= ratio;
        fadeOut *= ratio;
        negOverlap = TruncToSInt32(negOverlap * r);
    }
};

// The cycles of the output time line: where the previous, the current and
// the next cycle begin, how far the increments have moved the loop's start
// since frame 0 or the last reset, and the cycles counted towards it.
class LoopCycleTimer {
public:
    void Clear() { nextStart = cycleStart = previousStart = offset = previousOffset = 0; }

    // The first cycle from frame 0; all values as the controls give them.
    void Start(SInt32 length, UInt8 mode, SInt32 increment, float timeRatio, SInt32 resets,
               SInt32 startFrame) {
        cycleCount = previousStart = cycleStart = nextStart = offset = previousOffset = 0;
        loopMode = mode;
        ratio = timeRatio;
        lastIncrement = Scaled(increment);
        previousSourceStart = sourceStart = Scaled(startFrame);
        pendingIncrement = 0;
        NextCycle(length);
        resetCycles = resets;
    }

    void NextCycle(SInt32 length) {
        previousStart = cycleStart;
        cycleStart = nextStart;
        const double shift = std::fabs(double(sourceStart) - double(previousSourceStart));
        const double r = ratio;
        // Below a ratio of 2 the back-and-forth modes keep the length as
        // given (a NaN ratio too).
        const bool scaleLegs = r >= 2.0;
        double next = nextStart;
        switch (loopMode) {
        case kLoopNormal:
        case kLoopReset:
            next = std::trunc(next + length * r);
            break;
        case kLoopBackAndForth: {
            const double l = scaleLegs ? std::trunc(length * r - 1.0) : length;
            next += 2.0 * l - 2.0 + shift;
            break;
        }
        case kLoopRepeatEnds: {
            const double l = scaleLegs ? std::trunc(length * r) : length;
            next += 2.0 * l + shift;
            break;
        }
        default:
            break;
        }
        nextStart = TruncToSInt32(next);
        // A cycle of no frames would hold the walk on one frame for ever.
        if (nextStart <= cycleStart && cycleStart < INT32_MAX)
            nextStart = cycleStart + 1;
    }

    void SetIncrement(SInt32 increment) { pendingIncrement = Scaled(increment); }

    // The coming step's increment is already in the sum.
    void SetStart(SInt32 startFrame) {
        previousSourceStart = sourceStart;
        sourceStart = TruncToSInt32(double(startFrame) * double(ratio) + double(offset) +
                                    double(pendingIncrement));
    }

    void Step() {
        previousOffset = offset;
        offset = TruncToSInt32(double(offset) + double(pendingIncrement));
        lastIncrement = pendingIncrement;
        ++cycleCount;
        if (loopMode == kLoopReset && cycleCount >= resetCycles)
            cycleCount = offset = lastIncrement = 0;
    }

    SInt32 GetNextCycleStart() const { return nextStart; }
    SInt32 GetCycleStart() const { return cycleStart; }
    SInt32 GetPreviousCycleStart() const { return previousStart; }
    SInt32 GetOffset() const { return offset; }
    SInt32 GetPreviousOffset() const { return previousOffset; }
    SInt32 GetStartShift() const {
        return TruncToSInt32(double(sourceStart) - previousSourceStart);
    }
    UInt8 GetLoopMode() const { return loopMode; }

private:
    SInt32 Scaled(SInt32 value) const { return TruncToSInt32(double(value) * double(ratio)); }

    SInt32 nextStart = 0;
    SInt32 cycleStart = 0;
    SInt32 previousStart = 0;
    SInt32 lastIncrement = 0;
    SInt32 offset = 0;
    SInt32 previousOffset = 0;
    UInt8 loopMode = kLoopNormal;
    float ratio = 1.0f;
    SInt32 cycleCount = 0;
    SInt32 resetCycles = 0;
    SInt32 sourceStart = 0;
    SInt32 previousSourceStart = 0;
    SInt32 pendingIncrement = 0;
};

// Advances the timer (advance() enters one cycle) until the cycle that
// holds frame has begun: cycleStart <= frame < nextStart. Answers whether
// it moved.
template <class Advance>
bool AdvanceToFrame(const LoopCycleTimer& timer, SInt32 frame, Advance advance) {
    bool moved = false;
    while (timer.GetNextCycleStart() <= frame && timer.GetNextCycleStart() < INT32_MAX) {
        advance();
        moved = true;
    }
    return moved;
}

// What one output frame shows: the current cycle's source frame and weight
// and, while the previous cycle runs on into it, the previous cycle's;
// weights in percent. noSource: the frame lies past the current cycle's
// material.
class LoopFrameMix {
public:
    LoopFrameMix() = default;
    LoopFrameMix(const LoopSettings& current, const LoopSettings& previous, UInt8 mode) {
        Set(current, previous, mode);
    }

    void Set(const LoopSettings& currentSettings, const LoopSettings& previousSettings,
             UInt8 mode) {
        current = currentSettings;
        previous = previousSettings;
        loopMode = mode;
        unused1 = unused2 = 0;
    }

    // timer stands on the cycle of frame n; current and previous are the
    // settings at its cycle start and previous cycle start.
    void Compute(SInt32 n, const LoopCycleTimer& timer) {
        const double k = double(n) - timer.GetCycleStart();
        noSource = false;
        const double base = double(timer.GetOffset()) + current.start;
        const double l = current.length;
        const double shift = timer.GetStartShift();
        const bool forward = shift >= 0;
        switch (loopMode) {
        case kLoopBackAndForth:
        case kLoopRepeatEnds: {
            // The end frames show once, or twice with repeated ends.
            const double top = loopMode == kLoopBackAndForth ? 2.0 : 1.0;
            currentWeight = 100.0f;
            double frame;
            if (forward)
                frame = k < l + shift ? base + k - shift : base + shift + 2.0 * l - top - k;
            else
                frame = k < l ? base + k : base + 2.0 * l - top - k;
            currentFrame = TruncToSInt32(frame);
            return;
        }
        case kLoopNormal:
        case kLoopReset:
            break;
        default:
            return;
        }
        const double ov = -double(current.negOverlap);
        if (k >= l + ov) {
            noSource = true;
            return;
        }
        const double k2 = double(n) - timer.GetPreviousCycleStart();
        currentFrame = TruncToSInt32(base + k);
        previousFrame =
            TruncToSInt32(double(timer.GetPreviousOffset()) + double(previous.start) + k2);
        double weight = 100.0, previousWeightD = 100.0;
        const bool firstCycle = timer.GetPreviousCycleStart() == timer.GetCycleStart();
        if (k < current.fadeIn && !firstCycle)
            weight = (k + 1.0) * 100.0 / (double(current.fadeIn) + 1.0);
        const double m = l + ov - k;
        if (m < current.fadeOut)
            weight = weight * (m + 1.0) / (double(current.fadeOut) + 1.0);
        if (ov > 0) {
            if (k2 < previous.fadeIn)
                previousWeightD = (k2 + 1.0) * 100.0 / (double(previous.fadeIn) + 1.0);
            const double m2 = double(previous.length) - double(previous.negOverlap) - k2;
            if (m2 < previous.fadeOut)
                previousWeightD =
                    std::max(previousWeightD * (m2 + 1.0) / (double(previous.fadeOut) + 1.0), 0.0);
        }
        currentWeight = float(weight);
        previousWeight = float(previousWeightD);
        if (currentFrame < 0)
            currentWeight = 0.0f;
        if (previousFrame < 0)
            previousWeight = 0.0f;
    }

    SInt32 GetCurrentFrame() const { return currentFrame; }
    SInt32 GetPreviousFrame() const { return previousFrame; }
    float GetCurrentWeight() const { return currentWeight; }
    float GetPreviousWeight() const { return previousWeight; }
    bool HasNoSource() const { return noSource; }
    // Only a positive overlap in "Normal" shows the previous cycle.
    bool BlendsPreviousCycle() const { return current.negOverlap < 0 && loopMode == kLoopNormal; }

private:
    LoopSettings current;
    LoopSettings previous;
    SInt32 currentFrame = 0;
    SInt32 previousFrame = 0;
    SInt32 unused1 = 0;
    SInt32 unused2 = 0;
    float currentWeight = 0.0f;
    float previousWeight = 0.0f;
    bool noSource = false;
    UInt8 loopMode = kLoopNormal;
};

} // namespace LooperFilterNS

ZKT_END_NAMESPACE
