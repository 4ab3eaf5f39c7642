// Walks one monotonic edge of a display list down the scan lines and
// answers, per pixel column, the area of the cell lying left of the edge
// (16.16, a whole pixel is 0x10000). Coverage sources add these areas,
// weighted by each edge's direction, into anti-aliased coverage.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

class CEdgeWalker {
public:
    virtual ~CEdgeWalker() = default;
    CEdgeWalker(const CEdgeWalker&) = delete;
    CEdgeWalker& operator=(const CEdgeWalker&) = delete;

    // Moves dy down. May answer another walker that replaces this one (the
    // caller then deletes this one).
    virtual CEdgeWalker* Advance(Fixed dy) = 0;
    // Prepares a step of dy: the stepped x and the columns it touches.
    virtual void Prepare(Fixed dy);
    // Area of the cell (column, [current y, current y + dy)) left of the
    // edge; below its end the edge runs on straight down.
    virtual Fixed Coverage(Fixed dy, SInt32 column) = 0;
    // Computes the stepped x for a step of dy.
    virtual void XAt(Fixed dy) = 0;

    // XAt unless the stepped x is already that of a step of dy.
    void CacheStep(Fixed dy) {
        if (dy != fStepHeight) {
            XAt(dy);
            fStepHeight = dy;
        }
    }

    SInt16 Direction() const { return fDirection; }
    Fixed CurrentX() const { return fCurrentX; }
    Fixed CurrentY() const { return fCurrentY; }
    Fixed SteppedX() const { return fSteppedX; }
    Fixed EndX() const { return fEndX; }
    Fixed EndY() const { return fEndY; }
    SInt32 FirstColumn() const { return fFirstColumn; }
    SInt32 EndColumn() const { return fEndColumn; }

    static SInt32 Floor(Fixed v) { return v >> 16; }
    // The left side of column (or top of line) c.
    static Fixed Whole(SInt32 c) { return static_cast<Fixed>(static_cast<UInt32>(c) << 16); }
    static Fixed Frac(Fixed v) { return v & 0xFFFF; }
    // (a * b + 0x8000) >> 16 in 64 bits.
    static Fixed Mul16(Fixed a, Fixed b) {
        return static_cast<Fixed>((static_cast<SInt64>(a) * b + 0x8000) >> 16);
    }

    // 0 when the step from x0 to x1 touches column c, 1 when c lies left of
    // it, 2 when right of it.
    static int ClassifyColumn(Fixed x0, Fixed x1, SInt32 c);
    // How the step passes column c: start 0 inside, 3 through the left
    // side, 1 through the right side; end 2 inside, 1 out through the right
    // side, 3 out through the left side.
    static void ClassifyCrossing(Fixed x0, Fixed x1, SInt32 c, int& start, int& end);

protected:
    CEdgeWalker(SInt16 direction, Fixed x, Fixed y, Fixed endX, Fixed endY)
        : fDirection(direction), fCurrentX(x), fCurrentY(y), fSteppedX(x), fEndX(endX),
          fEndY(endY) {}

    // The columns touched from the current x to the stepped x.
    void SetColumns();
    // The area below the edge's end, for the part dy - d of a step.
    Fixed AreaBelowEnd(Fixed dy, Fixed d, SInt32 c) const;

    // How a step of height d passes a column c it touches (start and end as
    // ClassifyCrossing answers them), with the x fractions fa and fb where
    // it enters and leaves the column: 0 or 0x10000 where that is a side.
    struct ColumnPass {
        Fixed d;
        SInt32 column;
        int start, end;
        Fixed fa, fb;
    };
    // Coverage of an edge that steps from its current x to its stepped x.
    // In a column the step touches, Edge answers the mean x fraction of a
    // step that stays inside, InsideMean(d, fa, fb), and of one that passes
    // a side, SideMean(pass, yIn, yOut), which also sets the heights below
    // the current y where the step enters and leaves the cell. A template
    // so that both stay inline in the per-pixel path.
    template <class Edge> Fixed SteppedCoverage(Fixed dy, SInt32 c);

    SInt16 fDirection;
    Fixed fCurrentX;
    Fixed fCurrentY;
    Fixed fSteppedX;
    Fixed fStepHeight = 0; // the step fSteppedX belongs to; 0 is the current position
    Fixed fEndX;
    Fixed fEndY;
    SInt32 fFirstColumn = 0;
    SInt32 fEndColumn = 0;

    friend class CJoinedEdge;
};

template <class Edge> Fixed CEdgeWalker::SteppedCoverage(Fixed dy, SInt32 c) {
    const Edge& edge = static_cast<const Edge&>(*this);
    const Fixed d = std::min(dy, fEndY - fCurrentY);
    CacheStep(d);
    const Fixed x0 = fCurrentX, x1 = fSteppedX;
    Fixed area = 0;
    switch (ClassifyColumn(x0, x1, c)) {
    case 1:
        area = d;
        break;
    case 2:
        break;
    default: {
        ColumnPass pass{d, c, 0, 0, Frac(x0), Frac(x1)};
        if (pass.fa == 0 && x1 < x0)
            pass.fa = 0x10000;
        if (pass.fb == 0 && x1 > x0)
            pass.fb = 0x10000;
        ClassifyCrossing(x0, x1, c, pass.start, pass.end);
        if (pass.start == 0 && pass.end == 2) {
            const Fixed mean = edge.InsideMean(d, pass.fa, pass.fb);
            area = d == 0x10000 ? mean : Mul16(mean, d);
            break;
        }
        if (pass.start == 3)
            pass.fa = 0;
        else if (pass.start == 1)
            pass.fa = 0x10000;
        if (pass.end == 3)
            pass.fb = 0;
        else if (pass.end == 1)
            pass.fb = 0x10000;
        Fixed yIn, yOut;
        const Fixed mean = edge.SideMean(pass, yIn, yOut);
        area = Mul16(mean, yOut - yIn);
        // Whole where the edge lies right of the column: below its way out
        // through the right side, above its way in through it. (Entering
        // through the left side and ending inside, yOut is d.)
        if ((pass.start == 0 && pass.end == 1) || pass.start == 3)
            area += d - yOut;
        else if (pass.start == 1)
            area += yIn;
        break;
    }
    }
    return area + AreaBelowEnd(dy, d, c);
}

ZKT_END_NAMESPACE
