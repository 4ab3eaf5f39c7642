// Stand-in for the TrueType glyph reader until it lands: a valid source
// with empty glyphs, so that fonts with a 'glyf' table are told apart.
#pragma once

#include "GlyphSource.h"

ZKT_BEGIN_NAMESPACE

class TrueTypeGlyphSource : public GlyphSource {
public:
    explicit TrueTypeGlyphSource(HFONT font);
    ~TrueTypeGlyphSource() override;

    void SetEncoding(SInt16, SInt16) override {}
    UInt16 CharToGlyph(UInt16) override { return 0; }
    UInt16 UnicodeToGlyph(UInt16) override { return 0; }
    LPath* NewGlyphPath(UInt16 glyph) override;
    void GetGlyphAdvance(UInt16, FixedPoint* advance) override { *advance = {0x10000, 0}; }
    Fixed GetKerning(UInt16, UInt16) override { return 0; }
    SInt32 GetGlyphCount() override { return 0; }
    void GetGlyphBounds(UInt16, FixedRect* bounds) override { *bounds = FixedRect{}; }
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent) override {
        *ascent = 0x10000;
        *descent = 0;
    }

private:
    TPathBlock* fEmpty;
};

ZKT_END_NAMESPACE
