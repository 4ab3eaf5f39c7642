// The exact-area coverage of a display list: the area of each pixel cell
// inside the shape by the fill rule, or the aliased outline of a hairline.
#pragma once

#include "CCoverageSource.h"
#include "CEdgeScanner.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class CPathCoverage : public CCoverageSource {
public:
    // Fill type 0 nonzero, 1 even-odd, 2 and 3 the aliased outline. The
    // list must outlive the source.
    CPathCoverage(const CDisplayList* list, EPathFillType fillType);

    void Begin(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, ERenderField field) override;
    SInt32 NextSpan(TCoverageSpan& span) override;
    FixedRect GetBounds() const override { return fBounds; }

private:
    enum : UInt8 { kRunNone = 0, kRunEnter = 1, kRunLeave = 2, kRunOverlap = 3 };
    enum : UInt8 { kRuleAliased = 0, kRuleNonzero = 1, kRuleEvenOdd = 2 };

    void SetupClip(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, ERenderField field);
    void SetEmpty(SInt16 top, SInt16 left);
    void LoadLine();
    SInt32 NextAliasedSpan(TCoverageSpan& span);
    SInt32 NextAntialiasedSpan(TCoverageSpan& span);
    bool Inside(SInt32 winding) const { return (winding & fWindingMask) != 0; }
    SInt32 ExactPixelCoverage(SInt32 x);
    bool EdgesCross(SInt32 x);
    SInt32 SlicedPixelCoverage(SInt32 x);

    FixedRect fBounds;
    SInt32 fColumn = 0;
    SInt32 fLine = 0;
    SInt32 fLineStep = 0;
    SInt32 fNextEventLine = 0;
    SInt32 fFirstColumn = 0;
    SInt32 fEndColumn = 0;
    SInt32 fFirstLine = 0;
    SInt32 fEndLine = 0;
    size_t fWalker = 0;
    SInt32 fWinding = 0;
    SInt32 fRunLength = 0;
    SInt32 fWindingMask = -1;
    bool fInside = false;
    UInt8 fRunState = kRunNone;
    UInt8 fRule;
    bool fEnded = true;
    CEdgeScanner fScanner;
    // SlicedPixelCoverage's walkers with their sort keys and areas so far,
    // kept between pixels.
    std::vector<CEdgeWalker*> fSliced;
    std::vector<Fixed> fKeys;
    std::vector<Fixed> fAreas;
};

ZKT_END_NAMESPACE
