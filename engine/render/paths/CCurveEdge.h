// A quadratic arc, monotonic in x and y, walked from its top end down.
#pragma once

#include "CEdgeWalker.h"
#include "TPathBlock.h"

ZKT_BEGIN_NAMESPACE

class CCurveEdge : public CEdgeWalker {
public:
    // p0 is the top end, p2 the bottom end.
    CCurveEdge(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, SInt16 direction);

    CEdgeWalker* Advance(Fixed dy) override;
    Fixed Coverage(Fixed dy, SInt32 column) override;
    void XAt(Fixed dy) override;

private:
    friend class CEdgeWalker;
    Fixed InsideMean(Fixed d, Fixed fa, Fixed fb) const;
    Fixed SideMean(const ColumnPass& pass, Fixed& yIn, Fixed& yOut) const;
    // Mean x fraction of the arc inside the column around the line y ym,
    // between the fractions xa and xb where it enters and leaves.
    Fixed MidX(Fixed ym, Fixed xa, Fixed xb) const;
    // Where in the scan line the arc crosses the column side x = xb within
    // the step of height d.
    Fixed SideCrossing(Fixed xb, Fixed d) const;

    SInt32 fT = 0;        // 2.30 parameter at the current y
    SInt32 fSteppedT = 0; // after the prepared step
    Fixed fP0x, fP0y, fP1x, fP1y;
};

ZKT_END_NAMESPACE
