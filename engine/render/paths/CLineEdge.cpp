#include "CLineEdge.h"

#include "foundation/FixedMath.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

CLineEdge::CLineEdge(const FixedPoint& top, const FixedPoint& bottom, SInt16 direction)
    : CEdgeWalker(direction, top.x, top.y, bottom.x, bottom.y), fStartX(top.x), fStartY(top.y) {}

void CLineEdge::XAt(Fixed dy) {
    const Fixed y = fCurrentY + dy;
    if (y >= fEndY)
        fSteppedX = fEndX;
    else
        fSteppedX =
            fStartX + Divide64By32(Multiply32To64(fEndX - fStartX, y - fStartY), fEndY - fStartY);
}

CEdgeWalker* CLineEdge::Advance(Fixed dy) {
    CacheStep(dy);
    fStepHeight = 0;
    fCurrentX = fSteppedX;
    fCurrentY = std::min(fCurrentY + dy, fEndY);
    return this;
}

Fixed CLineEdge::HeightAt(Fixed dx) const {
    return Divide64By32(Multiply32To64(dx, fEndY - fStartY), fEndX - fStartX);
}

Fixed CLineEdge::SideMean(const ColumnPass& pass, Fixed& yIn, Fixed& yOut) const {
    const Fixed x0 = fCurrentX, x1 = fSteppedX, d = pass.d;
    // Distance to the column side the edge enters through.
    Fixed o = Whole(pass.column) - x0;
    if (x0 >= x1)
        o += 0x10000;
    yIn = pass.start == 0 ? 0 : std::min(d, HeightAt(o));
    yOut = pass.end == 2 ? d : std::min(d, HeightAt(x1 >= x0 ? o + 0x10000 : o - 0x10000));
    return (pass.fa + pass.fb) >> 1;
}

Fixed CLineEdge::Coverage(Fixed dy, SInt32 c) {
    return SteppedCoverage<CLineEdge>(dy, c);
}

ZKT_END_NAMESPACE
