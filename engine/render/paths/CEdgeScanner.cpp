/*
 * Keeps the walkers of the edges that cross one scan line while that line moves down a display
 * list. StepTo drops finished walkers, advances the rest, takes new edges from the sorted list and
 * re-sorts; it answers the next line where the set changes, and AdvanceAll serves the lines before
 * that. fNextEdge only grows, so lines have to be asked for in downward order. fActive owns its
 * walkers, and a slot may come to hold another walker when an edge is advanced or joined.
 */
#include "CEdgeScanner.h"

#include "CAxisEdge.h"
#include "CJoinedEdge.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

CEdgeScanner::CEdgeScanner(const CDisplayList* list)
    : fEdgeCount(list->EdgeCount()), fEdges(list->Edges()), fPoints(list->Points()), fList(list) {}

CEdgeScanner::~CEdgeScanner() {
    for (CEdgeWalker* w : fActive)
        delete w;
}

// Replaces *slot by the walker its Advance answers, prepared for a line.
static void AdvanceWalker(CEdgeWalker*& slot, Fixed y) {
    CEdgeWalker* next = slot->Advance(y - slot->CurrentY());
    if (next != slot) {
        delete slot;
        slot = next;
    }
    slot->Prepare(0x10000);
}

SInt32 CEdgeScanner::StepTo(SInt32 line) {
    const Fixed y = CEdgeWalker::Whole(line);
    const Fixed yEnd = y + 0x10000;
    size_t kept = 0;
    for (size_t k = 0; k < fActive.size(); ++k) {
        CEdgeWalker* w = fActive[k];
        if (w->EndY() <= y) {
            delete w;
            continue;
        }
        fActive[kept] = w;
        AdvanceWalker(fActive[kept], y);
        ++kept;
    }
    fActive.resize(kept);
    SInt32 next = fNextEdge;
    while (next < fEdgeCount) {
        const TDisplayEdge e = fEdges[next];
        const Fixed topY = fList->TopPoint(e).y;
        // Edges are sorted by their top points, so the first one that starts at or below the
        // line's end stops the search.
        if (topY >= yEnd)
            break;
        const Fixed bottomY = fList->BottomPoint(e).y;
        // Edges that end at or above the line's top are passed over for good.
        if (bottomY > y)
            AddEdge(y, topY, bottomY, e);
        ++next;
    }
    fNextEdge = next;
    SortActive();
    return NextEventLine();
}

void CEdgeScanner::AddEdge(Fixed y, Fixed topY, Fixed bottomY, TDisplayEdge edge) {
    const Fixed yEnd = y + 0x10000;
    std::unique_ptr<CEdgeWalker> s(fList->MakeEdgeWalker(edge));
    const bool inside = topY > y;
    if (inside) {
        s->Prepare(std::min(bottomY, yEnd) - topY);
    } else {
        // An edge from far above the frame moves down in steps that each
        // fit a Fixed.
        for (SInt64 rest = SInt64(y) - topY; rest > 0;) {
            const Fixed step = Fixed(std::min<SInt64>(rest, 0x40000000));
            CEdgeWalker* next = s->Advance(step);
            if (next != s.get())
                s.reset(next);
            rest -= step;
        }
        s->Prepare(std::min(bottomY - y, 0x10000));
    }
    if (inside) {
        const SInt32 column = CEdgeWalker::Floor(s->CurrentX());
        // An edge that starts inside this line, where an active one of the same direction ends, is
        // chained to it, so that one slot covers both.
        for (CEdgeWalker*& p : fActive) {
            if (p->FirstColumn() <= column && column <= p->EndColumn() &&
                p->EndX() == s->CurrentX() && p->EndY() == topY &&
                p->Direction() == s->Direction()) {
                auto* joined = new CJoinedEdge(y, p, topY, s.release());
                joined->Prepare(std::min(bottomY - y, 0x10000));
                p = joined;
                return;
            }
        }
    }
    CEdgeWalker* entry = PrepareEdgeEntry(s.release(), y);
    auto at = std::find_if(fActive.begin(), fActive.end(), [entry](const CEdgeWalker* w) {
        return w->FirstColumn() > entry->FirstColumn() ||
               (w->FirstColumn() == entry->FirstColumn() && w->EndColumn() > entry->EndColumn());
    });
    // The entry is a bare pointer by now, so a failed insert has to free it here.
    try {
        fActive.insert(at, entry);
    } catch (...) {
        delete entry;
        throw;
    }
}

CEdgeWalker* CEdgeScanner::PrepareEdgeEntry(CEdgeWalker* s, Fixed y) {
    const Fixed top = s->CurrentY();
    // An edge that starts on y, or was advanced to it, needs no vertical piece.
    if (CEdgeWalker::Frac(top) == 0)
        return s;
    std::unique_ptr<CEdgeWalker> part(s);
    std::unique_ptr<CEdgeWalker> vertical(
        new CAxisEdge(s->CurrentX(), y, s->CurrentX(), top, s->Direction()));
    const Fixed endY = s->EndY();
    auto* joined = new CJoinedEdge(y, vertical.release(), top, part.release());
    joined->Prepare(std::min(0x10000, endY - y));
    return joined;
}

// Swaps neighbours until a pass finds none out of order; walkers with equal columns keep their
// order.
void CEdgeScanner::SortActive() {
    const size_t n = fActive.size();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t k = 1; k < n; ++k) {
            CEdgeWalker* a = fActive[k - 1];
            CEdgeWalker* b = fActive[k];
            if (a->FirstColumn() > b->FirstColumn() ||
                (a->FirstColumn() == b->FirstColumn() && a->EndColumn() > b->EndColumn())) {
                fActive[k - 1] = b;
                fActive[k] = a;
                swapped = true;
            }
        }
    }
}

void CEdgeScanner::AdvanceAll(SInt32 line) {
    const Fixed y = CEdgeWalker::Whole(line);
    for (CEdgeWalker*& w : fActive)
        AdvanceWalker(w, y);
    SortActive();
}

SInt32 CEdgeScanner::NextEventLine() const {
    SInt64 next = fNextEdge < fEdgeCount ? fList->TopPoint(fEdges[fNextEdge]).y : 0x7FFFFFFF;
    for (const CEdgeWalker* w : fActive)
        next = std::min(next, SInt64(w->EndY()) + 0xFFFF);
    return static_cast<SInt32>(next >> 16);
}

ZKT_END_NAMESPACE
