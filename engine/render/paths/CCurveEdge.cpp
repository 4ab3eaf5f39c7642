#include "CCurveEdge.h"

#include "PathGeometry.h"
#include "foundation/FixedMath.h"

#include <algorithm>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

CCurveEdge::CCurveEdge(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                       SInt16 direction)
    : CEdgeWalker(direction, p0.x, p0.y, p2.x, p2.y), fP0x(p0.x), fP0y(p0.y), fP1x(p1.x),
      fP1y(p1.y) {}

void CCurveEdge::XAt(Fixed dy) {
    const Fixed y = fCurrentY + dy;
    if (y >= fEndY) {
        fSteppedX = fEndX;
        fSteppedT = kFract1;
    } else {
        fSteppedT = QuadSolveCrossing(fP0y - y, fP1y - y, fEndY - y);
        fSteppedX = QuadEvalCoord(fSteppedT, fP0x, fP1x, fEndX);
    }
}

CEdgeWalker* CCurveEdge::Advance(Fixed dy) {
    CacheStep(dy);
    fStepHeight = 0;
    fCurrentX = fSteppedX;
    fT = fSteppedT;
    fCurrentY = std::min(fCurrentY + dy, fEndY);
    return this;
}

Fixed CCurveEdge::MidX(Fixed ym, Fixed xa, Fixed xb) const {
    if (std::abs(xa - xb) > 10) {
        const SInt32 t = QuadSolveCrossing(fP0y - ym, fP1y - ym, fEndY - ym);
        const Fixed xm = Frac(QuadEvalCoord(t, fP0x, fP1x, fEndX));
        if (xm >= std::min(xa, xb) && xm <= std::max(xa, xb))
            return 2 * (xm / 3) + (xa + xb) / 6; // Simpson's rule
    }
    return (xa + xb + 1) >> 1;
}

Fixed CCurveEdge::SideCrossing(Fixed xb, Fixed d) const {
    const SInt32 t = std::clamp(QuadSolveCrossing(fP0x - xb, fP1x - xb, fEndX - xb),
                                std::min(fT, fSteppedT), std::max(fT, fSteppedT));
    const Fixed y = std::clamp(QuadEvalCoord(t, fP0y, fP1y, fEndY), fCurrentY, fCurrentY + d);
    const Fixed f = Frac(y);
    return f == 0 && y != fCurrentY ? 0x10000 : f;
}

Fixed CCurveEdge::Coverage(Fixed dy, SInt32 c) {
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
            const Fixed mid = MidX(fCurrentY + ((d + 1) >> 1), fa, fb);
            area = d == 0x10000 ? mid : Mul16(mid, d);
            break;
        }
        const Fixed left = Whole(c), right = left + 0x10000;
        const Fixed fy = Frac(fCurrentY);
        Fixed entry = fy;
        if (start == 3)
            entry = SideCrossing(left, d);
        else if (start == 1)
            entry = SideCrossing(right, d);
        Fixed exit;
        if (end == 2) {
            exit = Frac(fCurrentY + d);
            if (exit == 0)
                exit = 0x10000;
        } else {
            exit = SideCrossing(end == 1 ? right : left, d);
        }
        if (start == 3)
            fa = 0;
        else if (start == 1)
            fa = 0x10000;
        if (end == 3)
            fb = 0;
        else if (end == 1)
            fb = 0x10000;
        area = Mul16(MidX(fCurrentY - fy + ((exit + entry + 1) >> 1), fa, fb), exit - entry);
        entry -= fy;
        exit -= fy;
        if ((start == 0 && end == 1) || start == 3)
            area += d - exit;
        else if (start == 1)
            area += entry;
        break;
    }
    }
    return area + AreaBelowEnd(dy, d, c);
}

ZKT_END_NAMESPACE
