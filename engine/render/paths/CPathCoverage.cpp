/*
 * Turns the active edges of a display list into horizontal spans of coverage, line by line and
 * left to right. Begin clips the shape to the frame and loads the first line with edges; until
 * then fEnded makes NextSpan answer 0. NextSpan then resumes from fLine, fColumn, fWalker,
 * fWinding and the pending run, which persist between calls. Antialiased pixels touched by one
 * walker use its area directly, while overlapping walkers are combined over the whole pixel or, if
 * they cross, in slices.
 */
#include "CPathCoverage.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

CPathCoverage::CPathCoverage(const CDisplayList* list, EPathFillType fillType)
    : fBounds{list->Left(), list->Top(), list->Right(), list->Bottom()},
      fRule(fillType == kPathFillWinding   ? kRuleNonzero
            : fillType == kPathFillEvenOdd ? kRuleEvenOdd
                                           : kRuleAliased),
      fScanner(list) {}

void CPathCoverage::Begin(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right,
                          ERenderField field) {
    SetupClip(top, left, bottom, right, field);
}

// The ends lie one before the starts, and fEnded stops NextSpan before it touches the scanner.
void CPathCoverage::SetEmpty(SInt16 top, SInt16 left) {
    fFirstColumn = left;
    fEndColumn = left - 1;
    fFirstLine = top;
    fEndLine = top - 1;
    fLineStep = 0;
    fNextEventLine = top - 1;
    fColumn = fEndColumn;
    fLine = fEndLine;
    fEnded = true;
}

void CPathCoverage::SetupClip(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right,
                              ERenderField field) {
    // A filled shape ending exactly on a pixel boundary does not reach the
    // pixel beyond it; an aliased outline there does.
    auto end = [this](Fixed lo, Fixed hi) {
        const SInt32 last = hi >> 16;
        // A filled shape from 0x10000 to 0x30000 ends at 3, so it has columns 1 and 2; an aliased
        // one ends at 4. When both sides fall in the same pixel, that pixel is kept, so the range
        // does not become empty.
        if (fRule != kRuleAliased && (hi & 0xFFFF) == 0 && (lo >> 16) != last)
            return last;
        return last + 1;
    };
    const SInt32 boundsLeft = fBounds.left >> 16, boundsTop = fBounds.top >> 16;
    const SInt32 boundsRight = end(fBounds.left, fBounds.right);
    const SInt32 boundsBottom = end(fBounds.top, fBounds.bottom);
    if (boundsLeft >= boundsRight || boundsTop >= boundsBottom || left >= right || top >= bottom) {
        SetEmpty(top, left);
        return;
    }
    fFirstColumn = std::max<SInt32>(boundsLeft, left);
    fEndColumn = std::min<SInt32>(boundsRight, right);
    fFirstLine = std::max<SInt32>(boundsTop, top);
    fEndLine = std::min<SInt32>(boundsBottom, bottom);
    if (fFirstColumn >= fEndColumn || fFirstLine >= fEndLine) {
        SetEmpty(top, left);
        return;
    }
    fLineStep = 1;
    if (field == kRenderEvenLines || field == kRenderOddLines) {
        const SInt32 parity = field == kRenderEvenLines ? 0 : 1;
        if ((fFirstLine & 1) != parity)
            ++fFirstLine;
        if (fFirstLine >= fEndLine) {
            SetEmpty(top, left);
            return;
        }
        fLineStep = 2;
    }
    fScanner.Active().reserve(8);
    // Masking with 1 leaves only odd windings inside; masking with -1 accepts any nonzero one. A
    // winding of 2 is thus outside for even-odd and inside for nonzero.
    fWindingMask = fRule == kRuleEvenOdd ? 1 : -1;
    fRunState = kRunNone;
    fRunLength = 0;
    fLine = fFirstLine;
    // May move fLine down past empty lines, even to fEndLine, so fEnded is worked out afterwards.
    LoadLine();
    fColumn = fFirstColumn;
    fEnded = fLine >= fEndLine || fScanner.Active().empty();
}

void CPathCoverage::LoadLine() {
    for (;;) {
        fNextEventLine = std::min(fScanner.StepTo(fLine), fEndLine);
        if (!fScanner.Active().empty())
            return;
        // Nothing on this line: on to the next line where an edge starts,
        // of the field's parity.
        SInt32 next = fNextEventLine;
        if (fLineStep == 2 && ((next ^ fLine) & 1))
            ++next;
        // The maximum guarantees progress even when the event line is not below the current one.
        fLine = std::max(next, fLine + fLineStep);
        if (fLine >= fEndLine)
            return;
    }
}

// Answers the span's length in pixels, or 0 when the shape is finished. Zero from the span methods
// only means that the current line is used up.
SInt32 CPathCoverage::NextSpan(TCoverageSpan& span) {
    while (!fEnded) {
        while (fColumn < fEndColumn) {
            const SInt32 n =
                fRule == kRuleAliased ? NextAliasedSpan(span) : NextAntialiasedSpan(span);
            if (n > 0 && span.coverage != 0) {
                span.y = fLine;
                return n;
            }
        }
        fLine += fLineStep;
        if (fLine >= fEndLine)
            break;
        // Before the next event line the walkers only need stepping; from that line on the scanner
        // has to load edges again.
        if (fLine < fNextEventLine)
            fScanner.AdvanceAll(fLine);
        else
            LoadLine();
        if (fLine >= fEndLine || fScanner.Active().empty())
            break;
        fColumn = fFirstColumn;
        // A zero run length together with the first column tells NextAntialiasedSpan that a line
        // begins.
        fRunLength = 0;
    }
    fEnded = true;
    span.y = fLine;
    return 0;
}

SInt32 CPathCoverage::NextAliasedSpan(TCoverageSpan& span) {
    const std::vector<CEdgeWalker*>& active = fScanner.Active();
    if (fColumn == fFirstColumn)
        fWalker = 0;
    for (; fWalker < active.size(); ++fWalker) {
        const CEdgeWalker* w = active[fWalker];
        // Since fColumn never moves back, columns shared by walkers come out once: walkers over 2
        // to 5 and 4 to 8, ends excluded, give spans of 3 pixels at 2 and 3 pixels at 5.
        if (fColumn < w->FirstColumn())
            fColumn = std::min(w->FirstColumn(), fEndColumn);
        if (fColumn >= fEndColumn)
            return 0;
        if (fColumn < w->EndColumn()) {
            const SInt32 end = std::min(w->EndColumn(), fEndColumn);
            span.x = fColumn;
            span.coverage = 0x10000;
            const SInt32 n = end - fColumn;
            fColumn = end;
            return n;
        }
    }
    fColumn = fEndColumn;
    return 0;
}

SInt32 CPathCoverage::NextAntialiasedSpan(TCoverageSpan& span) {
    const std::vector<CEdgeWalker*>& active = fScanner.Active();
    const SInt32 e = fEndColumn;
    if (fRunLength == 0 && fColumn <= fFirstColumn) {
        fWalker = 0;
        fWinding = 0;
        fInside = false;
    }
    for (;;) {
        // A pending run: one pixel per call, each at its own column.
        while (fRunLength > 0) {
            const SInt32 x = fColumn;
            CEdgeWalker* w = active[fWalker];
            SInt32 coverage;
            // Coverage is used as the cell's area to the left of the edge. On entering the shape
            // the part to the right counts, so an area of 0x4000 gives 0xC000; on leaving, the
            // left part counts.
            if (fRunState == kRunEnter)
                coverage = 0x10000 - w->Coverage(0x10000, x);
            else if (fRunState == kRunLeave)
                coverage = w->Coverage(0x10000, x);
            else
                coverage = EdgesCross(x) ? SlicedPixelCoverage(x) : ExactPixelCoverage(x);
            ++fColumn;
            --fRunLength;
            if (coverage > 0) {
                span.x = x;
                span.coverage = std::min(coverage, 0x10000);
                return 1;
            }
        }
        const SInt32 x = fColumn;
        if (x >= e)
            return 0;
        if (fWalker >= active.size()) {
            fColumn = e;
            return 0;
        }
        const CEdgeWalker* w = active[fWalker];
        const SInt32 c = w->FirstColumn(), d = w->EndColumn();
        if (c > x) {
            // Between walkers: whole pixels inside, nothing outside.
            const SInt32 m = std::min(c, e);
            fColumn = m;
            if (fInside) {
                span.x = x;
                span.coverage = 0x10000;
                return m - x;
            }
            continue;
        }
        if (x < d) {
            // The column where the next walker joins in. For a walker over 2 to 6 and a next one
            // from 4, pixels 2 and 3 are handled alone and 4 and 5 as an overlap.
            const SInt32 gc = fWalker + 1 < active.size() ? active[fWalker + 1]->FirstColumn() : e;
            if (x >= gc) {
                fRunState = kRunOverlap;
                fRunLength = std::min(d, e) - x;
                continue;
            }
            const SInt32 g = std::min({d, gc, e});
            // Crossing a walker need not change sides: under the nonzero rule, going from winding
            // 1 to 2 stays inside, and its columns are emitted as whole pixels.
            const bool after = Inside(fWinding + w->Direction());
            if (after != fInside) {
                fRunState = fInside ? kRunLeave : kRunEnter;
                fRunLength = g - x;
                continue;
            }
            fColumn = g;
            if (fInside) {
                span.x = x;
                span.coverage = 0x10000;
                return g - x;
            }
            continue;
        }
        // The walker lies entirely to the left now, so its direction joins the winding. After the
        // last walker the line ends, whatever the winding is.
        fWinding += w->Direction();
        fInside = Inside(fWinding);
        if (++fWalker >= active.size())
            fColumn = e;
    }
}

// Adds up the strips between neighbouring edges that lie inside. Starting outside, an entering
// edge of area 0x4000 and a leaving one of 0xC000 give 0x8000. The walkers must be in
// left-to-right order over the whole pixel height, which is why EdgesCross is asked first.
SInt32 CPathCoverage::ExactPixelCoverage(SInt32 x) {
    const std::vector<CEdgeWalker*>& active = fScanner.Active();
    SInt32 winding = fWinding;
    SInt64 best = 0, sum = 0;
    for (size_t k = fWalker; k < active.size() && active[k]->FirstColumn() <= x; ++k) {
        CEdgeWalker* w = active[k];
        const SInt64 f = w->Coverage(0x10000, x);
        if (Inside(winding))
            sum += std::max<SInt64>(0, f - best);
        // Keeping the largest area so far prevents a strip from being counted twice or negatively.
        best = std::max(best, f);
        winding += w->Direction();
    }
    if (Inside(winding))
        sum += 0x10000 - best;
    return static_cast<SInt32>(std::clamp<SInt64>(sum, 0, 0x10000));
}

// Compares neighbours at the top and bottom of the line; edges that merely meet there do not count
// as crossing.
bool CPathCoverage::EdgesCross(SInt32 x) {
    const std::vector<CEdgeWalker*>& active = fScanner.Active();
    for (size_t k = fWalker + 1; k < active.size() && active[k]->FirstColumn() <= x; ++k) {
        CEdgeWalker* previous = active[k - 1];
        CEdgeWalker* w = active[k];
        if (w->CurrentX() < previous->CurrentX())
            return true;
        previous->CacheStep(0x10000);
        w->CacheStep(0x10000);
        if (w->SteppedX() < previous->SteppedX())
            return true;
    }
    return false;
}

SInt32 CPathCoverage::SlicedPixelCoverage(SInt32 x) {
    const std::vector<CEdgeWalker*>& active = fScanner.Active();
    fSliced.clear();
    fKeys.clear();
    fAreas.clear();
    for (size_t k = fWalker; k < active.size() && active[k]->FirstColumn() <= x; ++k) {
        fSliced.push_back(active[k]);
        fKeys.push_back(active[k]->CurrentX());
        fAreas.push_back(0);
    }
    const size_t n = fSliced.size();
    SInt64 total = 0;
    // Eight slices of 0x2000 each, sorted separately, so that the order error of crossing edges is
    // confined to a slice.
    for (Fixed off = 0x2000; off <= 0x10000; off += 0x2000) {
        // Walkers that cross swap places from one slice to the next.
        for (size_t pass = 0; pass + 1 < n; ++pass) {
            bool swapped = false;
            for (size_t k = 1; k < n - pass; ++k)
                if (fKeys[k] < fKeys[k - 1]) {
                    std::swap(fKeys[k], fKeys[k - 1]);
                    // Areas and walkers move with their keys, because each area so far belongs to
                    // one particular walker.
                    std::swap(fAreas[k], fAreas[k - 1]);
                    std::swap(fSliced[k], fSliced[k - 1]);
                    swapped = true;
                }
            if (!swapped)
                break;
        }
        SInt32 winding = fWinding;
        SInt64 best = 0, s = 0;
        for (size_t k = 0; k < n; ++k) {
            CEdgeWalker* w = fSliced[k];
            const Fixed area = w->Coverage(off, x);
            // Coverage is measured from the top of the line, so the slice's own share is the
            // difference from the previous total: 0x1800 after 0x1000 leaves 0x800.
            const SInt64 a = SInt64(area) - fAreas[k];
            fAreas[k] = area;
            if (Inside(winding))
                s += std::max<SInt64>(0, a - best);
            best = std::max(best, a);
            winding += w->Direction();
        }
        if (Inside(winding))
            s += 0x2000 - best;
        if (s > 0)
            total += s;
        if (off < 0x10000)
            for (size_t k = 0; k < n; ++k) {
                // The first slice is ordered by x at its top, later ones by x at their bottom. The
                // walkers are not advanced, so their current position stays at the top of the
                // line.
                fSliced[k]->CacheStep(off + 0x2000);
                fKeys[k] = fSliced[k]->SteppedX();
            }
    }
    return static_cast<SInt32>(std::min<SInt64>(total, 0x7FFFFFFF));
}

ZKT_END_NAMESPACE
