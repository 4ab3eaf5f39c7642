// Font files behind the font objects: the face table, and one FreeType face
// per file shared by every font object bound to it.
#pragma once

#include "zktport/DeviceContext.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zktport {

class FontFace {
public:
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // FreeType faces are not shared between threads: every use holds this.
    std::mutex lock;
    // Opened at the first call; null when the file cannot be read as a font.
    FT_Face Face();
    // The presented 'cmap' (empty when the font has none); made once.
    const std::vector<uint8_t>& PresentedCmap();

private:
    std::string fPath;
    bool fOpened = false;
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
    std::string fData; // the file, which the face reads from memory
    bool fCmapMade = false;
    std::vector<uint8_t> fCmap;
};

// Sizes the face for the font's height: negative, the character height
// (the em) in pixels; positive, the cell height (ascent plus descent); 0, a
// default of 12.
bool SetPixelSize(FT_Face face, const LOGFONTA& font);

// The file a font description names, through the face table.
std::string FontFileFor(const LOGFONTA& font);

// The face of the font file at path, read whole into data, which must
// outlive it; null for a file that is missing, no regular file or no font.
FT_Face OpenFontFile(FT_Library library, const std::string& path, std::string& data);

// The face of a file, shared while any font object holds it.
std::shared_ptr<FontFace> OpenFontFace(const std::string& path);

// The face of the font selected into a context (bound at its first use),
// with the font's description; null for a context that is not valid.
std::shared_ptr<FontFace> SelectedFontFace(HDC dc, LOGFONTA* font);

// A 'cmap' table made of the raw one: a (1, 0) format-0 subtable of the
// glyphs (numbers over 255 become 0) in the first record, then the raw
// table's records, all pointing into a copy of the raw table. The raw
// directory is outside data: records that do not fit are left out.
std::vector<uint8_t> PresentCmap(const uint8_t* raw, size_t size, const uint32_t glyphs[256]);

// The Unicode character of each Macintosh Roman code.
extern const uint16_t kMacRomanToUnicode[256];

} // namespace zktport
