/*
 * Maps output frames to steps and source frames by laying out whole passes one after another.
 * AdvanceTo reads the settings through the reader, which must be set first, and moves the cursor
 * to the end of the pass that holds the frame. SetFrame then serves the following frames from that
 * layout and calls AdvanceTo again once the pass is used up. The cursor only moves forward, so
 * going back to an earlier pass needs Reset.
 */
#include "StepSequence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

ZKT_BEGIN_NAMESPACE

namespace {

// Offsets grow every pass; they stop at the 32-bit limits instead of
// wrapping.
SInt32 AddSaturating(SInt32 a, SInt64 b) {
    return SInt32(std::clamp<SInt64>(SInt64(a) + b, INT32_MIN, INT32_MAX));
}

SInt32 ValidStep(SInt32 s) {
    return s >= 0 && s < kSequencerSteps ? s : 0;
}

} // namespace

// The strict comparison keeps ties in index order: 3, 1, 1 is picked as index 1, then 2, then 0,
// then -1.
long PickNextLowest(const float* values, char* used, long count) {
    long pick = -1;
    for (long i = 0; i < count; ++i) {
        if (used[i])
            continue;
        if (pick < 0 || values[i] < values[pick])
            pick = i;
    }
    if (pick >= 0)
        used[pick] = 1;
    return pick;
}

StepSequence::StepSequence() = default;

void StepSequence::Reset() {
    fPassStart = 0;
    fCursor = 0;
    fGlobalOffset = 0;
    std::fill(std::begin(fStepOffsets), std::end(fStepOffsets), 0);
}

bool StepSequence::GetFrameBlending() const {
    return fSteps[ValidStep(fCurrentStep)].frameBlending;
}

// Before frame 0 the current step is set to 0, which may well be On, so the flag has to be tested
// too. A gap step takes up time but does not count as on.
bool StepSequence::IsStepOn() const {
    return !fBeforeStart && fSteps[ValidStep(fCurrentStep)].status == kStepOn;
}

float StepSequence::GetVelocity() const {
    return fSteps[ValidStep(fCurrentStep)].velocity;
}

// Start 100, a step offset of 15 and velocity 2 show source frame 121 three frames into the slot,
// with no global offset. The elapsed frames are subtracted in 64 bits before the conversion to
// float.
float StepSequence::SourceFrameAt(long step, SInt64 n, SInt64 slotStart) const {
    const StepSettings& s = fSteps[step];
    const SInt64 base = SInt64(s.start) + fPassStepOffsets[step] + fPassGlobalOffset;
    return float(n - slotStart) * s.velocity + float(base);
}

// Finishes the pass behind the step that was found, so that SetFrame can walk on through it and
// the cursor ends where the next pass begins.
void StepSequence::LayOutRest(long firstPosition) {
    for (long q = firstPosition; q < fSettings.count; ++q) {
        const SInt32 t = ValidStep(fSettings.playingOrder[q]);
        StepSettings& step = fSteps[t];
        fReader->ReadStepSettings(step, t, long(fPassStart));
        step.length = std::max<SInt32>(1, step.length);
        if (step.status != kStepOff) {
            fSlotStarts[q] = fCursor;
            fCursor += step.length;
        }
    }
}

// Moves the offsets on for the next pass, once every length and status of this one has been read.
// With increment 5, length 10 and autoIncrement, a step starting at 100 starts at 115 in the next
// pass. A step that is Off keeps its offset.
void StepSequence::EndPass() {
    for (long p = 0; p < fSettings.count; ++p) {
        const SInt32 s = ValidStep(fSettings.playingOrder[p]);
        const StepSettings& step = fSteps[s];
        if (step.status == kStepOff)
            continue;
        SInt64 add = step.increment;
        if (fSettings.autoIncrement)
            add += step.length;
        fStepOffsets[s] = AddSaturating(fStepOffsets[s], add);
    }
    fGlobalOffset = AddSaturating(fGlobalOffset, fSettings.globalIncrement);
}

void StepSequence::AdvanceTo(long n) {
    fInOverlap = false;
    fStepChanged = true;
    // Before the first pass nothing plays.
    fBeforeStart = n < 0;
    if (fBeforeStart) {
        fPosition = 0;
        fCurrentStep = 0;
        fSourceFrame = 0.0f;
        return;
    }
    // The slot that ended last, over passes.
    float previousEnd = 0.0f, previousStart = 0.0f, previousVelocity = 0.0f, previousBase = 0.0f;
    bool previousOn = false;
    SInt32 previousStep = 0, previousPosition = 0;

    // Each turn lays out one pass. It always ends, because a step that is not Off adds at least
    // one frame and a pass without any is given a length below.
    while (SInt64(n) >= fCursor) {
        fPassGlobalOffset = fGlobalOffset;
        // EndPass changes the running offsets while frames of this pass are still to be asked for,
        // so SourceFrameAt works from these copies.
        std::copy(std::begin(fStepOffsets), std::end(fStepOffsets), std::begin(fPassStepOffsets));
        fPassStart = fCursor;
        fReader->ReadSequenceSettings(fSettings, long(fPassStart));
        // A stored count outside 1..9 would read past the steps.
        fSettings.count = std::clamp<SInt32>(fSettings.count, 1, kSequencerSteps);
        const SInt64 passFirst = fCursor;
        bool found = false;
        for (long p = 0; p < fSettings.count && !found; ++p) {
            const SInt32 s = ValidStep(fSettings.playingOrder[p]);
            StepSettings& step = fSteps[s];
            fReader->ReadStepSettings(step, s, long(fPassStart));
            step.length = std::max<SInt32>(1, step.length);
            const SInt64 slotStart = fCursor;
            if (step.status != kStepOff) {
                fSlotStarts[p] = fCursor;
                fCursor += step.length;
            }
            // An Off step leaves the cursor where it was, at or before n, so it can't be the one
            // found.
            if (fCursor > SInt64(n)) {
                found = true;
                fCurrentStepEnd = fCursor;
                fPosition = SInt32(p);
                fCurrentStep = s;
                fSourceFrame = SourceFrameAt(s, n, slotStart);
                LayOutRest(p + 1);
                fInOverlap = previousEnd > float(n);
                if (fInOverlap) {
                    // The weight falls from 256 at the slot's end towards 0. A slot ending at 10
                    // with overlap 4 gives, at frame 11, (14 - 11) x 256 / 4 = 192. The divisor is
                    // positive because the slot ended at or before n.
                    fOverlapWeight =
                        SInt32((previousEnd - float(n)) * 256.0f / (previousEnd - previousStart));
                    fOverlapSourceFrame =
                        previousBase + (float(n) - previousStart) * previousVelocity;
                    fOverlapOn = previousOn;
                    fOverlapStep = previousStep;
                    fOverlapPosition = previousPosition;
                }
            } else {
                previousEnd = float(fCursor) + step.overlap;
                previousStart = float(fCursor);
                previousPosition = SInt32(p);
                previousStep = s;
                previousVelocity = step.velocity;
                previousOn = step.status == kStepOn;
                previousBase = SourceFrameAt(s, fCursor, slotStart);
            }
        }
        EndPass();
        // A pass of Off steps only lasts step 1's length and shows none.
        if (fCursor == passFirst) {
            fSlotStarts[0] = fCursor;
            fCursor += std::max<SInt32>(1, fSteps[0].length);
            if (SInt64(n) < fCursor) {
                fPosition = 0;
                fCurrentStep = ValidStep(fSettings.playingOrder[0]);
                fCurrentStepEnd = fCursor;
                fSourceFrame = SourceFrameAt(fCurrentStep, n, fSlotStarts[0]);
            }
        }
    }
}

void StepSequence::SetFrame(long n) {
    if (fBeforeStart || SInt64(n) >= fCursor) {
        AdvanceTo(n);
        return;
    }
    if (SInt64(n) < fCurrentStepEnd) {
        fStepChanged = false;
        fSourceFrame = SourceFrameAt(fCurrentStep, n, fSlotStarts[fPosition]);
        return;
    }
    for (long q = fPosition + 1; q < fSettings.count; ++q) {
        const SInt32 t = ValidStep(fSettings.playingOrder[q]);
        if (fSteps[t].status == kStepOff)
            continue;
        // Slots lie end to end, so the next step that is not Off begins at the old end. Moving one
        // step is enough because frames are asked for in sequence and a step lasts at least one.
        fCurrentStepEnd += fSteps[t].length;
        fPosition = SInt32(q);
        fCurrentStep = t;
        fSourceFrame = SourceFrameAt(t, n, fSlotStarts[q]);
        fStepChanged = true;
        return;
    }
    AdvanceTo(n);
}

ZKT_END_NAMESPACE
