#include "CLineEdge.h"

#include "foundation/FixedMath.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// a * b / d rounded half away from zero, as Divide64By32 rounds, for
// differences of two Fixed values (below 2^32 each), saturating to 32 bits.
Fixed ScaleDifference(SInt64 a, SInt64 b, SInt64 d) {
    const bool productNegative = a != 0 && b != 0 && (a < 0) != (b < 0);
    if (d == 0)
        return productNegative ? INT32_MIN : INT32_MAX;
    const bool negative = productNegative != (d < 0);
    const unsigned __int128 n =
        (unsigned __int128)(UInt64(a < 0 ? -a : a)) * UInt64(b < 0 ? -b : b);
    const UInt64 divisor = UInt64(d < 0 ? -d : d);
    const unsigned __int128 q = (n + divisor / 2) / divisor;
    if (q >= (unsigned __int128)(1) << 31)
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -Fixed(q) : Fixed(q);
}

} // namespace

CLineEdge::CLineEdge(const FixedPoint& top, const FixedPoint& bottom, SInt16 direction)
    : CEdgeWalker(direction, top.x, top.y, bottom.x, bottom.y), fStartX(top.x), fStartY(top.y) {}

void CLineEdge::XAt(Fixed dy) {
    const Fixed y = fCurrentY + dy;
    if (y >= fEndY)
        fSteppedX = fEndX;
    else
        fSteppedX = Fixed(std::clamp<SInt64>(
            fStartX + SInt64(ScaleDifference(SInt64(fEndX) - fStartX, SInt64(y) - fStartY,
                                             SInt64(fEndY) - fStartY)),
            INT32_MIN, INT32_MAX));
}

CEdgeWalker* CLineEdge::Advance(Fixed dy) {
    CacheStep(dy);
    fStepHeight = 0;
    fCurrentX = fSteppedX;
    fCurrentY = std::min(fCurrentY + dy, fEndY);
    return this;
}

Fixed CLineEdge::HeightAt(Fixed dx) const {
    return ScaleDifference(dx, SInt64(fEndY) - fStartY, SInt64(fEndX) - fStartX);
}

Fixed CLineEdge::SideMean(const ColumnPass& pass, Fixed& yIn, Fixed& yOut) const {
    const Fixed x0 = fCurrentX, x1 = fSteppedX, d = pass.d;
    // Distance to the column side the edge enters through.
    // Formed in 64 bits: an edge from far outside the frame lies more than
    // 32767 pixels from the column.
    SInt64 o = SInt64(Whole(pass.column)) - x0;
    if (x0 >= x1)
        o += 0x10000;
    auto fixed = [](SInt64 v) { return Fixed(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX)); };
    yIn = pass.start == 0 ? 0 : std::min(d, HeightAt(fixed(o)));
    yOut = pass.end == 2 ? d : std::min(d, HeightAt(fixed(x1 >= x0 ? o + 0x10000 : o - 0x10000)));
    return (pass.fa + pass.fb) >> 1;
}

Fixed CLineEdge::Coverage(Fixed dy, SInt32 c) {
    return SteppedCoverage<CLineEdge>(dy, c);
}

ZKT_END_NAMESPACE
