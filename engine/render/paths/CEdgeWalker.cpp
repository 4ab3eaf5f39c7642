/*
 * Works out which pixel columns a step of an edge touches, how it enters and leaves a column, and
 * what area remains below the edge's end.
 */
#include "CEdgeWalker.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

void CEdgeWalker::Prepare(Fixed dy) {
    CacheStep(dy);
    SetColumns();
}

void CEdgeWalker::SetColumns() {
    const Fixed x0 = fCurrentX, x1 = fSteppedX;
    const Fixed hi = std::max(x0, x1);
    fFirstColumn = Floor(std::min(x0, x1));
    // The end column is exclusive, and a right side merely reached does not count: x from 2.0 to
    // 4.0 gives columns 2 and 3, a vertical at 4.0 gives column 4.
    fEndColumn = Floor(hi) + (Frac(hi) == 0 && x0 != x1 ? 0 : 1);
}

int CEdgeWalker::ClassifyColumn(Fixed x0, Fixed x1, SInt32 c) {
    const Fixed big = std::max(x0, x1);
    const SInt32 lo = Floor(std::min(x0, x1));
    SInt32 hi = Floor(big);
    if (Frac(big) == 0 && x0 != x1)
        --hi;
    if (c < lo)
        return 1;
    if (c > hi)
        return 2;
    return 0;
}

void CEdgeWalker::ClassifyCrossing(Fixed x0, Fixed x1, SInt32 c, int& start, int& end) {
    if (x0 == x1) {
        start = 0;
        end = 2;
    } else if (x1 > x0) {
        start = c == Floor(x0) ? 0 : 3;
        end = c == Floor(x1) || (Frac(x1) == 0 && c == Floor(x1) - 1) ? 2 : 1;
    } else {
        start = c == Floor(x0) || (Frac(x0) == 0 && c == Floor(x0) - 1) ? 0 : 1;
        end = c == Floor(x1) ? 2 : 3;
    }
}

Fixed CEdgeWalker::AreaBelowEnd(Fixed dy, Fixed d, SInt32 c) const {
    if (dy <= d)
        return 0;
    if (c < Floor(fEndX))
        return dy - d;
    // With dy - d of 0.5 and an end at x 3.25, column 3 gets 0.125 and column 2 gets 0.5.
    if (c == Floor(fEndX))
        return Mul16(dy - d, Frac(fEndX));
    return 0;
}

ZKT_END_NAMESPACE
