#include "TrueTypeGlyphSource.h"

#include "LPath.h"

ZKT_BEGIN_NAMESPACE

TrueTypeGlyphSource::TrueTypeGlyphSource(HFONT font)
    : GlyphSource(font, 1, 2), fEmpty(NewEmptyPathBlock()) {}

TrueTypeGlyphSource::~TrueTypeGlyphSource() {
    ReleasePathBlock(fEmpty);
}

LPath* TrueTypeGlyphSource::NewGlyphPath(UInt16) {
    return new LPath(fEmpty);
}

ZKT_END_NAMESPACE
