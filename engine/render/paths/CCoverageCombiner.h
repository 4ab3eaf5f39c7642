// Two coverage sources merged: a stroke with a fill's area taken away
// (subtract) or kept only where both cover (intersect).
#pragma once

#include "CCoverageSource.h"

ZKT_BEGIN_NAMESPACE

class CCoverageCombiner : public CCoverageSource {
public:
    // Owns both sources.
    CCoverageCombiner(CCoverageSource* stroke, CCoverageSource* fill, bool subtract);
    ~CCoverageCombiner() override;
    CCoverageCombiner(const CCoverageCombiner&) = delete;
    CCoverageCombiner& operator=(const CCoverageCombiner&) = delete;

    void Begin(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, ERenderField field) override;
    SInt32 NextSpan(TCoverageSpan& span) override;
    FixedRect GetBounds() const override { return fBounds; }

private:
    enum : UInt8 {
        kCompare = 0,
        kFillFirst = 1,
        kStrokeFirst = 2,
        kSameStart = 3,
        kStrokeOnly = 4
    };

    void FetchA() { fCountA = fA->NextSpan(fSpanA); }
    void FetchB() { fCountB = fB->NextSpan(fSpanB); }
    // Takes n pixels off the front of a pending run.
    void ConsumeA(SInt32 n);
    void ConsumeB(SInt32 n);

    FixedRect fBounds;
    CCoverageSource* fA;
    CCoverageSource* fB;
    SInt32 fCountA = 0;
    SInt32 fCountB = 0;
    TCoverageSpan fSpanA{};
    TCoverageSpan fSpanB{};
    bool fSubtract;
    UInt8 fState = kCompare;
};

ZKT_END_NAMESPACE
