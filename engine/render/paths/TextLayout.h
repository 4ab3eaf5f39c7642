// One line of text as glyph paths: the glyphs of a glyph source, each
// scaled to the size and placed at its pen position along the baseline,
// styled by a style list when one is set. Laid out when first appended
// after a change.
#pragma once

#include "CPathGroup.h"
#include "foundation/MatrixRecord.h"
#include "PathStyle.h"
#include "foundation/Geometry2D.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class GlyphSource;

class TextLayout {
public:
    struct GlyphRecord {
        UInt16 glyph;
        FixedPoint advance; // ems
        MatrixRecord placement;
    };

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Not owned. The caller holds the source's lock while it sets text and
    // appends.
    void SetFont(GlyphSource* source);
    // Pixels per em.
    void SetSize(Fixed size);
    Fixed GetSize() const { return fSize; }
    // A copy of the styles: every glyph gets one styled copy per style.
    void SetStyles(const PathStyleList& styles);
    // The codes of the bytes (bytes or 16-bit units as the source reads
    // them) as glyphs, the first one's pen at origin on the baseline.
    void SetText(SInt32 byteLength, const unsigned char* bytes, const FixedPoint& origin);
    // Lays out when needed, then adds copies of the glyph paths that hold
    // contours, at their depths.
    void AppendTo(CPathGroup& group);

    SInt32 GetGlyphCount() const { return SInt32(fGlyphs.size()); }
    // From 0, valid until the text changes; placements once laid out.
    const GlyphRecord& GetGlyph(SInt32 index) const { return fGlyphs[size_t(index)]; }
    bool IsLaidOut() const { return fLaidOut; }

private:
    void Layout();

    GlyphSource* fSource = nullptr;
    std::vector<GlyphRecord> fGlyphs;
    FixedPoint fOrigin = {0, 0};
    Fixed fSize = 12 * 0x10000;
    std::unique_ptr<PathStyleList> fStyles;
    bool fLaidOut = false;
    CPathGroup fPaths;
};

ZKT_END_NAMESPACE
