// The sequencer's timeline: for an output frame, which of up to nine steps
// plays, which source frame of its layer it shows, and whether the tail of
// the step that ended last still lies over it. Steps play in passes (one
// run through the steps in their order), each setting read at the pass's
// first frame; passes are laid out from frame 0 on.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

constexpr SInt32 kSequencerSteps = 9;

enum StepStatus : UInt8 { kStepOn = 0, kStepOff = 1, kStepGap = 2 };

struct StepSettings {
    SInt32 start = 0;
    SInt32 length = 1; // output frames, at least 1
    float velocity = 1.0f;
    bool frameBlending = false;
    UInt8 status = kStepOff;
    SInt32 increment = 0;
    float overlap = 0.0f;
};

struct SequenceSettings {
    SInt32 count = 1; // steps 1 to count take part
    SInt32 globalIncrement = 0;
    bool autoIncrement = false;
    float orderValues[kSequencerSteps] = {};
    SInt32 playingOrder[kSequencerSteps] = {};
};

// Where the timeline reads the controls, at a pass's first frame.
class StepSequenceReader {
public:
    virtual ~StepSequenceReader() = default;
    virtual void ReadSequenceSettings(SequenceSettings& settings, long frame) = 0;
    virtual void ReadStepSettings(StepSettings& step, long stepIndex, long frame) = 0;
};

// The index of the smallest value whose used entry is clear (ties to the
// lower index, a value that does not compare never wins), marked used; -1
// when every entry is used.
long PickNextLowest(const float* values, char* used, long count);

class StepSequence {
public:
    StepSequence();

    void SetFilter(StepSequenceReader* reader) { fReader = reader; }
    // Back to frame 0; the next call must be AdvanceTo.
    void Reset();
    // The state for output frame n, laying out passes from the cursor on.
    void AdvanceTo(long n);
    // The state for the frame after the last one asked for.
    void SetFrame(long n);

    float GetSourceFrame() const { return fSourceFrame; }
    bool GetFrameBlending() const;
    long GetPosition() const { return fPosition; }
    long GetStep() const { return fCurrentStep; }
    bool IsStepOn() const;
    float GetVelocity() const;
    bool IsNewSegment() const { return fStepChanged; }

    // The previous step's slot plus its overlap reaches past the frame.
    bool InOverlap() const { return fInOverlap; }
    // ... and that step is On, so its tail is drawn.
    bool IsOverlapping() const { return fInOverlap && fOverlapOn; }
    long GetOverlapPosition() const { return fOverlapPosition; }
    long GetOverlapStep() const { return fOverlapStep; }
    float GetOverlapSourceFrame() const { return fOverlapSourceFrame; }
    long GetOverlapWeight() const { return fOverlapWeight; }

    const SequenceSettings& Settings() const { return fSettings; }

private:
    float SourceFrameAt(long step, SInt64 n, SInt64 slotStart) const;
    void LayOutRest(long firstPosition);
    void EndPass();

    // Frames in 64 bits: a cursor past the last frame may pass the 32-bit
    // range.
    SInt64 fPassStart = 0;
    SInt64 fCursor = 0;
    SInt32 fGlobalOffset = 0;
    SInt32 fStepOffsets[kSequencerSteps] = {};
    SInt32 fPassGlobalOffset = 0;
    SInt32 fPassStepOffsets[kSequencerSteps] = {};
    StepSettings fSteps[kSequencerSteps];
    SequenceSettings fSettings;
    StepSequenceReader* fReader = nullptr;
    SInt32 fPosition = 0;
    float fSourceFrame = 0.0f;
    SInt32 fCurrentStep = 0;
    SInt64 fCurrentStepEnd = 0;
    SInt64 fSlotStarts[kSequencerSteps] = {};
    bool fStepChanged = true;
    // Before frame 0 no step plays.
    bool fBeforeStart = false;
    bool fInOverlap = false;
    bool fOverlapOn = false;
    SInt32 fOverlapPosition = 0;
    SInt32 fOverlapStep = 0;
    float fOverlapSourceFrame = 0.0f;
    SInt32 fOverlapWeight = 0;
};

ZKT_END_NAMESPACE
