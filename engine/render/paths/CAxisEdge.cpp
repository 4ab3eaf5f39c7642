/*
 * Gives coverage without stepping along a slope: full height left of the edge, a fraction in the
 * edge's own column, nothing further right.
 */
#include "CAxisEdge.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

CAxisEdge::CAxisEdge(Fixed x0, Fixed y0, Fixed x1, Fixed y1, SInt16 direction)
    : CEdgeWalker(direction, x0, y0, x1, y1), fX0(x0), fY0(y0), fX1(x1), fY1(y1) {
    fSteppedX = x1;
}

CEdgeWalker* CAxisEdge::Advance(Fixed dy) {
    fStepHeight = 0;
    fCurrentY += dy;
    return this;
}

Fixed CAxisEdge::Coverage(Fixed dy, SInt32 c) {
    if (fX0 == fX1) {
        if (c < Floor(fX0))
            return dy;
        if (c == Floor(fX0) && Frac(fX0) != 0)
            return Mul16(Frac(fX0), dy);
        return 0;
    }
    // A level edge at y = 5.25 counts for at most 0.75 of the line.
    const Fixed h = std::min(dy, 0x10000 - Frac(fY0));
    if (c < Floor(fX1))
        return h;
    if (c == Floor(fX1))
        return Mul16(Frac(fX1), h);
    return 0;
}

ZKT_END_NAMESPACE
