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

Fixed CLineEdge::Coverage(Fixed dy, SInt32 c) {
    const Fixed d = std::min(dy, fEndY - fCurrentY);
    CacheStep(d);
    const Fixed x0 = fCurrentX, x1 = fSteppedX;
    Fixed area = 0;
    switch (ClassifyColumn(x0, x1, c)) {
    case 1:
        area = d;
        break;
    case 2:
        break;
    default: {
        Fixed fa = Frac(x0);
        if (fa == 0 && x1 < x0)
            fa = 0x10000;
        Fixed fb = Frac(x1);
        if (fb == 0 && x1 > x0)
            fb = 0x10000;
        int start, end;
        ClassifyCrossing(x0, x1, c, start, end);
        if (start == 0 && end == 2) {
            const Fixed mean = (fa + fb + 1) >> 1;
            area = d == 0x10000 ? mean : Mul16(mean, d);
            break;
        }
        if (start == 3)
            fa = 0;
        else if (start == 1)
            fa = 0x10000;
        if (end == 3)
            fb = 0;
        else if (end == 1)
            fb = 0x10000;
        // Distance to the column side the edge enters through.
        Fixed o = Whole(c) - x0;
        if (x0 >= x1)
            o += 0x10000;
        const Fixed yIn = start == 0 ? 0 : std::min(d, HeightAt(o));
        const Fixed yOut =
            end == 2 ? d : std::min(d, HeightAt(x1 >= x0 ? o + 0x10000 : o - 0x10000));
        area = Mul16((fa + fb) >> 1, yOut - yIn);
        if ((start == 0 || start == 3) && end == 1)
            area += d - yOut;
        else if (start == 1)
            area += yIn;
        break;
    }
    }
    return area + AreaBelowEnd(dy, d, c);
}

ZKT_END_NAMESPACE
