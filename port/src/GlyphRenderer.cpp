#include "GlyphRenderer.h"

#include "FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#ifndef ZKT_FONT_FILE
#define ZKT_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace zktport {

namespace {

// Callers hold the drawing lock, so the one face is used by one thread at
// a time.
FT_Face Face() {
    static FT_Face face = [] {
        FT_Library library = nullptr;
        FT_Face f = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return f;
        static std::string data;
        f = OpenFontFile(library, ZKT_FONT_FILE, data);
        return f;
    }();
    return face;
}

std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = cp << 6 | (n & 0x3F);
        }
        if (!ok) {
            // A damaged sequence draws as the replacement character.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

template <class Glyph>
bool Walk(const LOGFONTA& font, const std::string& utf8, TextMetrics& m, Glyph glyph) {
    FT_Face face = Face();
    if (!face || !SetPixelSize(face, font))
        return false;
    m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    int pen = 0;
    for (uint32_t cp : CodePoints(utf8)) {
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
            continue;
        glyph(face->glyph, pen);
        pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    m.width = pen;
    return true;
}

} // namespace

bool MeasureText(const LOGFONTA& font, const std::string& utf8, TextMetrics& out) {
    return Walk(font, utf8, out, [](FT_GlyphSlot, int) {});
}

bool DrawText(const LOGFONTA& font, const std::string& utf8, int left, int baseline,
              const std::function<void(int, int)>& ink) {
    TextMetrics m;
    return Walk(font, utf8, m, [&](FT_GlyphSlot slot, int pen) {
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO)
            return;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const unsigned char* bits = bm.buffer + static_cast<long>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col)
                if (bits[col >> 3] & (0x80 >> (col & 7)))
                    ink(left + pen + slot->bitmap_left + static_cast<int>(col),
                        baseline - slot->bitmap_top + static_cast<int>(row));
        }
    });
}

} // namespace zktport
