// A vertical piece (x0 = x1) or a horizontal edge (y0 = y1). A horizontal
// edge inside a scan line counts as a vertical one at its right end from
// its own y to the bottom of the line; the piece joined before it supplies
// the rest.
#pragma once

#include "CEdgeWalker.h"

ZKT_BEGIN_NAMESPACE

class CAxisEdge : public CEdgeWalker {
public:
    CAxisEdge(Fixed x0, Fixed y0, Fixed x1, Fixed y1, SInt16 direction);

    CEdgeWalker* Advance(Fixed dy) override;
    Fixed Coverage(Fixed dy, SInt32 column) override;
    void XAt(Fixed) override {}

private:
    Fixed fX0, fY0, fX1, fY1;
};

ZKT_END_NAMESPACE
