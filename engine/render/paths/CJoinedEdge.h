// Two walkers run one after the other within a scan line: the first down to
// the switch y, then the second. Joins an edge that starts inside a line to
// the one that ends where it starts, so that the pair counts once.
#pragma once

#include "CEdgeWalker.h"

ZKT_BEGIN_NAMESPACE

class CJoinedEdge : public CEdgeWalker {
public:
    // Takes ownership of both walkers; y is the top of the current line.
    CJoinedEdge(Fixed y, CEdgeWalker* first, Fixed switchY, CEdgeWalker* second);
    ~CJoinedEdge() override;

    CEdgeWalker* Advance(Fixed dy) override;
    void Prepare(Fixed dy) override;
    Fixed Coverage(Fixed dy, SInt32 column) override;
    void XAt(Fixed dy) override;

private:
    Fixed fSwitchY;
    CEdgeWalker* fFirst;
    CEdgeWalker* fSecond;
};

ZKT_END_NAMESPACE
