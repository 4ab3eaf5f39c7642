/*
 * Presents two walkers to the scanner as one edge, splitting each step at fSwitchY. A step ending
 * above the switch involves the first walker alone; one that reaches it combines both. Once
 * Advance reaches the switch before the joint end, the second walker takes this object's place.
 */
#include "CJoinedEdge.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

CJoinedEdge::CJoinedEdge(Fixed y, CEdgeWalker* first, Fixed switchY, CEdgeWalker* second)
    : CEdgeWalker(first->Direction(), first->CurrentX(), y, second->EndX(), second->EndY()),
      fSwitchY(switchY), fFirst(first), fSecond(second) {}

CJoinedEdge::~CJoinedEdge() {
    delete fFirst;
    delete fSecond;
}

void CJoinedEdge::Prepare(Fixed dy) {
    if (fCurrentY + dy < fSwitchY) {
        fFirst->Prepare(dy);
        fFirstColumn = fFirst->FirstColumn();
        fEndColumn = fFirst->EndColumn();
    } else {
        // The first walker covers the part above the switch and the second the rest; the column
        // range spans both.
        fFirst->Prepare(fSwitchY - fCurrentY);
        fSecond->Prepare(fCurrentY + dy - fSwitchY);
        fFirstColumn = std::min(fFirst->FirstColumn(), fSecond->FirstColumn());
        fEndColumn = std::max(fFirst->EndColumn(), fSecond->EndColumn());
    }
    CacheStep(dy);
}

void CJoinedEdge::XAt(Fixed dy) {
    if (fCurrentY + dy < fSwitchY) {
        fFirst->CacheStep(dy);
        fSteppedX = fFirst->SteppedX();
        return;
    }
    const Fixed rest = fCurrentY + dy - fSwitchY;
    // At the switch itself the second walker has not moved yet, so its current x is the answer.
    if (rest == 0) {
        fSteppedX = fSecond->CurrentX();
    } else {
        fSecond->CacheStep(rest);
        fSteppedX = fSecond->SteppedX();
    }
}

// Replaces *walker by what its Advance answers.
static void AdvancePart(CEdgeWalker*& walker, Fixed dy) {
    CEdgeWalker* next = walker->Advance(dy);
    if (next != walker) {
        delete walker;
        walker = next;
    }
}

// Answers the walker to continue with. When that is not this object, the caller owns it and
// deletes this one, as AdvancePart does.
CEdgeWalker* CJoinedEdge::Advance(Fixed dy) {
    const Fixed b = fCurrentY + dy;
    if (b >= fEndY) {
        fCurrentX = fEndX;
        fCurrentY = fEndY;
        fSteppedX = fEndX;
        fStepHeight = 0;
        return this;
    }
    if (b < fSwitchY) {
        AdvancePart(fFirst, dy);
        fCurrentY += dy;
        fCurrentX = fFirst->CurrentX();
        fSteppedX = fCurrentX;
        fStepHeight = 0;
        return this;
    }
    delete fFirst;
    fFirst = nullptr;
    if (b > fSwitchY)
        AdvancePart(fSecond, b - fSwitchY);
    CEdgeWalker* second = fSecond;
    // Cleared so that the destructor does not delete the walker handed out.
    fSecond = nullptr;
    return second;
}

Fixed CJoinedEdge::Coverage(Fixed dy, SInt32 c) {
    const bool switches = fSwitchY < fCurrentY + dy;
    // With the switch 0x6000 below the current y and dy 0x10000, the first walker is measured over
    // 0x6000 and the second over 0xA000.
    const Fixed d = switches ? fSwitchY - fCurrentY : dy;
    Fixed area = 0;
    if (d > 0)
        area = fFirst->Coverage(d, c);
    if (switches)
        area += fSecond->Coverage(dy - d, c);
    return area;
}

ZKT_END_NAMESPACE
