/*
 * Merges two ordered run sequences by holding one pending run from each and comparing their
 * starts. NextSpan is a state machine: kCompare picks which run begins first, the next states trim
 * the leading part until both runs start at the same pixel, and kSameStart combines the overlap.
 * The state outlives a return, so each call resumes where the last one stopped. Begin must come
 * first, since it fetches the two pending runs.
 */
#include "CCoverageCombiner.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

CCoverageCombiner::CCoverageCombiner(CCoverageSource* stroke, CCoverageSource* fill, bool subtract)
    : fA(stroke), fB(fill), fSubtract(subtract) {
    const FixedRect a = fA->GetBounds();
    // Subtracting can only shrink the stroke, so its bounds still hold; an intersection lies
    // within both.
    if (subtract) {
        fBounds = a;
    } else {
        const FixedRect b = fB->GetBounds();
        fBounds = FixedRect{std::max(a.left, b.left), std::max(a.top, b.top),
                            std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    }
}

CCoverageCombiner::~CCoverageCombiner() {
    delete fA;
    delete fB;
}

void CCoverageCombiner::Begin(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right,
                              ERenderField field) {
    fA->Begin(top, left, bottom, right, field);
    fB->Begin(top, left, bottom, right, field);
    FetchA();
    FetchB();
    fState = kCompare;
}

void CCoverageCombiner::ConsumeA(SInt32 n) {
    fSpanA.x += n;
    fCountA -= n;
    // A used-up run is replaced at once, so in kCompare a count of 0 means that the source has
    // ended.
    if (fCountA <= 0)
        FetchA();
}

void CCoverageCombiner::ConsumeB(SInt32 n) {
    fSpanB.x += n;
    fCountB -= n;
    if (fCountB <= 0)
        FetchB();
}

SInt32 CCoverageCombiner::NextSpan(TCoverageSpan& span) {
    for (;;) {
        switch (fState) {
        case kCompare:
            if (fCountA == 0 || fCountB == 0) {
                if (fSubtract && fCountA != 0) {
                    fState = kStrokeOnly;
                    break;
                }
                return 0;
            }
            if (fSpanB.y < fSpanA.y || (fSpanB.y == fSpanA.y && fSpanB.x < fSpanA.x))
                fState = kFillFirst;
            else if (fSpanB.y == fSpanA.y && fSpanB.x == fSpanA.x)
                fState = kSameStart;
            else
                fState = kStrokeFirst;
            break;
        case kFillFirst:
            if (fSpanB.y == fSpanA.y && fSpanB.x + fCountB > fSpanA.x) {
                // With the fill at x = 2 for 6 pixels and the stroke at x = 5, the cut is 3 and
                // leaves 3 fill pixels from x = 5.
                const SInt32 cut = fSpanA.x - fSpanB.x;
                fSpanB.x += cut;
                fCountB -= cut;
                fState = kSameStart;
            } else {
                FetchB();
                fState = kCompare;
            }
            break;
        case kStrokeFirst: {
            const bool meet = fSpanB.y == fSpanA.y && fSpanB.x < fSpanA.x + fCountA;
            const SInt32 n = meet ? fSpanB.x - fSpanA.x : fCountA;
            // The copy is taken first because ConsumeA moves the pending run or fetches another
            // over it.
            const TCoverageSpan front = fSpanA;
            ConsumeA(n);
            fState = meet ? kSameStart : kCompare;
            if (fSubtract) {
                span = front;
                return n;
            }
            break;
        }
        case kSameStart: {
            const SInt32 n = std::min(fCountA, fCountB);
            const TCoverageSpan front = fSpanA;
            const SInt32 b = fSpanB.coverage;
            ConsumeA(n);
            ConsumeB(n);
            fState = kCompare;
            // For stroke 0xC000 and fill 0x6000, subtracting gives min(0xC000, 0xA000) = 0xA000
            // and intersecting gives 0x6000. A result of 0 is not returned, and the loop goes on
            // to the next runs.
            const SInt32 coverage =
                fSubtract ? std::min(front.coverage, 0x10000 - b) : std::min(front.coverage, b);
            if (coverage > 0) {
                span = front;
                span.coverage = coverage;
                return n;
            }
            break;
        }
        default: // kStrokeOnly, until the stroke ends
            if (fCountA == 0)
                return 0;
            span = fSpanA;
            const SInt32 n = fCountA;
            FetchA();
            return n;
        }
    }
}

ZKT_END_NAMESPACE
