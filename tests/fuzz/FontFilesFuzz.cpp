// Font files: a file named by a face of its own, read as the platform reads
// fonts (tables, the presented character map, outlines and metrics), then
// as the glyph source the engine makes of it.
#include "FuzzScratch.h"

#include "render/paths/GlyphSource.h"
#include "render/paths/LPath.h"

#include "foundation/LException.h"
#include "zktport/Fonts.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// Feeds arbitrary bytes through the whole font path: they are written to a file, mapped to a face
// name and opened as a font, which is then queried by the platform calls and by the engine's glyph
// source. Both passes use the same character codes, so they reach the same glyphs by different
// routes. The font outlives both passes and is deleted at the end of each input.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// Includes zero, a space that normally has no outline, codes above ASCII and above one byte, and
// the 16-bit maximum.
const UInt16 kCodes[] = {0, ' ', 'A', 'g', 0xE9, 0x20AC, 0xFFFF};

void Platform(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    static const char kTags[][5] = {"cmap", "head", "glyf", "loca", "CFF "};
    for (const auto& tag : kTags) {
        const DWORD t = FontTableTag(tag);
        // A null buffer asks only for the size.
        const DWORD size = GetFontData(dc, t, 0, nullptr, 0);
        // A missing table reports GDI_ERROR, and the 16 MiB cap keeps a size invented by the input
        // from exhausting memory.
        if (size != DWORD(GDI_ERROR) && size < (1u << 24)) {
            // The extra byte keeps the pointer non-null for an empty table; a null one would turn
            // the read into another size query.
            std::vector<uint8_t> b(size + 1);
            GetFontData(dc, t, 0, b.data(), size);
            // Starts halfway but asks for the full size, so the request runs past the table's end:
            // 100 bytes from offset 50 of a 100-byte table.
            GetFontData(dc, t, size / 2, b.data(), size);
        }
    }
    for (UInt16 code : kCodes) {
        GLYPHMETRICS gm{};
        GetGlyphOutlineW(dc, code, GGO_METRICS, &gm, 0, nullptr, &kIdentity);
        const DWORD size =
            GetGlyphOutlineW(dc, code, GGO_NATIVE | GGO_UNHINTED, &gm, 0, nullptr, &kIdentity);
        if (size != DWORD(GDI_ERROR) && size > 0 && size < (1u << 24)) {
            std::vector<uint8_t> b(size);
            const DWORD got = GetGlyphOutlineW(dc, code, GGO_NATIVE | GGO_UNHINTED, &gm, size,
                                               b.data(), &kIdentity);
            // Converts only the bytes actually written and releases the resulting block at once.
            if (got != DWORD(GDI_ERROR))
                ReleasePathBlock(ConvertGdiOutline(SInt32(got), b.data()));
        }
    }
    OUTLINETEXTMETRICW otm{};
    GetOutlineTextMetricsW(dc, sizeof otm, &otm);
    // A font must not be deleted while it is selected, and the caller deletes this one.
    SelectObject(dc, previous);
    DeleteDC(dc);
}

void Engine(HFONT font) {
    try {
        std::unique_ptr<GlyphSource> source(MakeGlyphSource(font));
        // The encoding changes which glyph a code maps to, so the whole set is repeated for each.
        for (SInt16 encoding : {1, 0}) {
            source->SetEncoding(encoding, 0);
            for (UInt16 code : kCodes) {
                const UInt16 glyph = source->CharToGlyph(code);
                std::unique_ptr<LPath> path(source->NewGlyphPath(glyph));
                FixedPoint advance;
                source->GetGlyphAdvance(glyph, &advance);
                FixedRect bounds;
                source->GetGlyphBounds(glyph, &bounds);
                source->GetKerning(glyph, source->UnicodeToGlyph(code));
            }
        }
        source->GetGlyphCount();
        Fixed ascent, descent;
        source->GetVerticalMetrics(&ascent, &descent);
        source->PurgeGlyphCache();
    } catch (const LException&) {
        // a font the reader refuses
    } catch (const std::bad_alloc&) {
        // tables too large to hold
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::Home() + "/fonts/input.font";
    // The file must be in place before the face is mapped and the font created from it.
    fuzz::WriteFile(path, data, size);
    zkt_map_font_face("Fuzz Face", 0, path.c_str());
    LOGFONTA log;
    // The name is a Pascal string whose first byte is its length, 9. The literal is split because
    // the F would otherwise be read as another hex digit.
    MakeLogFont(&log,
                reinterpret_cast<const unsigned char*>("\x09"
                                                       "Fuzz Face"),
                0, 128);
    HFONT font = CreateFontIndirectA(&log);
    Platform(font);
    Engine(font);
    // The font's file is read again for the next input.
    DeleteObject(font);
    return 0;
}
