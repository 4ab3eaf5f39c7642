// A font file's TrueType tables through the glyph reader: every glyph's
// outline, points, bounds and advance, kerning between them, and the
// character maps the text layout asks for.
#include "render/paths/LPath.h"
#include "render/paths/TrueTypeGlyphSource.h"

#include "foundation/LException.h"

#include "SfntTables.h"

#include <memory>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fonttest::SfntTables font = fonttest::SfntTables::FromBlob(data, size);
    std::unique_ptr<TrueTypeGlyphSource> source;
    try {
        source = std::make_unique<TrueTypeGlyphSource>(font.Reader());
    } catch (const LException&) {
        return 0; // a required table missing or too short
    }
    // Glyph numbers past the font's count, and the last one, are asked too.
    const SInt32 count = source->GetGlyphCount();
    const SInt32 glyphs = count < 64 ? count + 2 : 64;
    for (SInt32 g = 0; g < glyphs; ++g) {
        std::unique_ptr<LPath> path(source->NewGlyphPath(UInt16(g)));
        FixedRect bounds;
        source->GetGlyphBounds(UInt16(g), &bounds);
        FixedPoint point, advance;
        for (SInt32 k : {0, 1, 7, 300})
            source->GetGlyphPoint(UInt16(g), k, &point);
        source->GetGlyphAdvance(UInt16(g), &advance);
        for (SInt32 r = 0; r < 8; ++r)
            source->GetKerning(UInt16(g), UInt16(r));
    }
    source->GetGlyphBlock(0xFFFF);
    Fixed ascent, descent;
    source->GetVerticalMetrics(&ascent, &descent);
    try {
        for (SInt16 encoding : {1, 0}) {
            source->SetEncoding(encoding, 0);
            for (UInt32 code = 0; code < 0x10000; code += code < 0x200 ? 1 : 509)
                source->CharToGlyph(UInt16(code));
            source->ResetCharState();
        }
    } catch (const LException&) {
        // no 'cmap' directory
    }
    source->UnicodeToGlyph('A');
    source->PurgeGlyphCache();
    return 0;
}
