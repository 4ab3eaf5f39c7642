// The motion core's borrowing of the previous frame's emitter for the tail
// sample of a streak.
#pragma once

#include "GenerationEvent.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Lends the tail sample the previous frame's emitter, carrying the current
// emitter's serial, and gives both back on every way out.
class TailEventLoan {
public:
    explicit TailEventLoan(GenerationEvent*& slot) : fSlot(slot), fOwn(slot) {
        GenerationEvent* previous = fOwn->previousEvent;
        fTail = previous ? previous : fOwn;
        fSavedSerial = fTail->frameSerial;
        if (previous) {
            fSlot = previous;
            previous->frameSerial = fOwn->frameSerial;
        }
    }
    ~TailEventLoan() { Return(); }
    TailEventLoan(const TailEventLoan&) = delete;
    TailEventLoan& operator=(const TailEventLoan&) = delete;

    void Return() {
        if (!fTail)
            return;
        fTail->frameSerial = fSavedSerial;
        fSlot = fOwn;
        fTail = nullptr;
    }

private:
    GenerationEvent*& fSlot;
    GenerationEvent* fOwn;
    GenerationEvent* fTail = nullptr;
    SInt32 fSavedSerial = 0;
};

ZKT_END_NAMESPACE
