// Walks a display list down one scan line at a time, keeping the edges that
// cross the current line as walkers sorted by the columns they touch.
#pragma once

#include "CDisplayList.h"
#include "CEdgeWalker.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class CEdgeScanner {
public:
    // The list must outlive the scanner.
    explicit CEdgeScanner(const CDisplayList* list);
    ~CEdgeScanner();
    CEdgeScanner(const CEdgeScanner&) = delete;
    CEdgeScanner& operator=(const CEdgeScanner&) = delete;

    // Moves to scan line `line` (never upward): drops the edges that have
    // ended, advances the others, adds those that start before the line's
    // end. Answers the next line on which an edge starts or ends.
    SInt32 StepTo(SInt32 line);
    // Moves every walker to line `line`; for lines before the next event.
    void AdvanceAll(SInt32 line);

    // The active walkers, owned by the scanner.
    std::vector<CEdgeWalker*>& Active() { return fActive; }
    const std::vector<CEdgeWalker*>& Active() const { return fActive; }

private:
    void AddEdge(Fixed y, Fixed topY, Fixed bottomY, TDisplayEdge edge);
    // An edge starting inside the line gets a vertical piece from the
    // line's top down to its start.
    CEdgeWalker* PrepareEdgeEntry(CEdgeWalker* s, Fixed y);
    void SortActive();
    SInt32 NextEventLine() const;

    std::vector<CEdgeWalker*> fActive;
    SInt32 fEdgeCount;
    SInt32 fNextEdge = 0;
    const TDisplayEdge* fEdges;
    const FixedPoint* fPoints;
    const CDisplayList* fList;
};

ZKT_END_NAMESPACE
