/*
 * Walks a quadratic arc by solving for the curve parameter at a given line and evaluating x there.
 * XAt leaves the result in fSteppedT and fSteppedX, and Advance makes it the current position.
 * InsideMean and SideMean supply the mean x fraction of the part of the arc inside one pixel
 * column.
 */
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

namespace {

// A control point's offset from a line, saturated: the crossing only needs
// its sign and rough size when a point lies far outside the frame.
Fixed Offset(Fixed p, Fixed line) {
    return Fixed(std::clamp<SInt64>(SInt64(p) - line, INT32_MIN, INT32_MAX));
}

} // namespace

void CCurveEdge::XAt(Fixed dy) {
    const Fixed y = fCurrentY + dy;
    // From the bottom end on, the exact end point is used, so no rounding of the solved parameter
    // can shift it.
    if (y >= fEndY) {
        fSteppedX = fEndX;
        fSteppedT = kFract1;
    } else {
        fSteppedT = QuadSolveCrossing(Offset(fP0y, y), Offset(fP1y, y), Offset(fEndY, y));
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
    if (std::abs(SInt64(xa) - xb) > 10) {
        const SInt32 t = QuadSolveCrossing(Offset(fP0y, ym), Offset(fP1y, ym), Offset(fEndY, ym));
        const Fixed xm = Frac(QuadEvalCoord(t, fP0x, fP1x, fEndX));
        // A middle value outside the two ends has wrapped into a neighbouring column, and the
        // plain average is used instead. For xa = 0, xm = 0x3000 and xb = 0xC000 the sum is 0x2000
        // + 0x2000 = 0x4000, where the average would give 0x6000.
        if (xm >= std::min(xa, xb) && xm <= std::max(xa, xb))
            return Fixed(2 * (xm / 3) + (SInt64(xa) + xb) / 6); // Simpson's rule
    }
    return Fixed((SInt64(xa) + xb + 1) >> 1);
}

Fixed CCurveEdge::SideCrossing(Fixed xb, Fixed d) const {
    // The same solver runs on x here. The parameter is held to the current step, so rounding
    // cannot place the crossing outside it.
    const SInt32 t =
        std::clamp(QuadSolveCrossing(Offset(fP0x, xb), Offset(fP1x, xb), Offset(fEndX, xb)),
                   std::min(fT, fSteppedT), std::max(fT, fSteppedT));
    const Fixed y = std::clamp(QuadEvalCoord(t, fP0y, fP1y, fEndY), fCurrentY, fCurrentY + d);
    const Fixed f = Frac(y);
    // A crossing on the line's bottom border has fraction 0 but lies a whole line down: going from
    // y = 6.5 to 7.0 gives 0x10000.
    return f == 0 && y != fCurrentY ? 0x10000 : f;
}

Fixed CCurveEdge::InsideMean(Fixed d, Fixed fa, Fixed fb) const {
    return MidX(fCurrentY + ((d + 1) >> 1), fa, fb);
}

Fixed CCurveEdge::SideMean(const ColumnPass& pass, Fixed& yIn, Fixed& yOut) const {
    const Fixed d = pass.d;
    const Fixed left = Whole(pass.column), right = left + 0x10000;
    const Fixed fy = Frac(fCurrentY);
    Fixed entry = fy;
    if (pass.start == 3)
        entry = SideCrossing(left, d);
    else if (pass.start == 1)
        entry = SideCrossing(right, d);
    Fixed exit;
    if (pass.end == 2) {
        exit = Frac(fCurrentY + d);
        if (exit == 0)
            exit = 0x10000;
    } else {
        exit = SideCrossing(pass.end == 1 ? right : left, d);
    }
    // Both heights are relative to the current y: at y = 4.25, entry 0.5 and exit 1.0 give 0.25
    // and 0.75, and the mean is taken around y = 4.75.
    yIn = entry - fy;
    yOut = exit - fy;
    return MidX(fCurrentY - fy + ((exit + entry + 1) >> 1), pass.fa, pass.fb);
}

Fixed CCurveEdge::Coverage(Fixed dy, SInt32 c) {
    return SteppedCoverage<CCurveEdge>(dy, c);
}

ZKT_END_NAMESPACE
