// A straight edge walked from its top end down.
#pragma once

#include "CEdgeWalker.h"
#include "TPathBlock.h"

ZKT_BEGIN_NAMESPACE

class CLineEdge : public CEdgeWalker {
public:
    CLineEdge(const FixedPoint& top, const FixedPoint& bottom, SInt16 direction);

    CEdgeWalker* Advance(Fixed dy) override;
    Fixed Coverage(Fixed dy, SInt32 column) override;
    void XAt(Fixed dy) override;

private:
    friend class CEdgeWalker;
    static Fixed InsideMean(Fixed, Fixed fa, Fixed fb) { return (fa + fb + 1) >> 1; }
    Fixed SideMean(const ColumnPass& pass, Fixed& yIn, Fixed& yOut) const;
    // The height below the current y at which the edge has moved dx.
    Fixed HeightAt(Fixed dx) const;

    Fixed fStartX;
    Fixed fStartY;
};

ZKT_END_NAMESPACE
