// Font data through the font objects: raw tables against the file's own
// table directory, the presented Macintosh Roman character map, glyph
// outlines and metrics against FreeType's decomposition in font units, the
// face table, and fonts whose file is missing.
#include "zktport/Fonts.h"

#include "FontReference.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fontref::Bytes;
using fontref::GdiTag;

const std::string kDejaVu = ZKT_FONT_FILE;
// Keeps the last slash, so that names of sibling fonts can be appended. Without a slash, rfind
// gives npos, the + 1 wraps to 0 and the folder is empty, which leaves the sibling names relative.
const std::string kDejaVuDir = kDejaVu.substr(0, kDejaVu.rfind('/') + 1);
const std::string kCff = ZKT_CFF_FONT_FILE;
const std::string kType1 = ZKT_TYPE1_FONT_FILE;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. What
// the test checked before this line has already run; only the rest is skipped.
#define REQUIRE_FILE(path)                                                                         \
    if (!fontref::FileExists(path))                                                                \
    GTEST_SKIP() << "font file " << (path) << " is not installed"

// A memory context with a font of the face selected (128 pixels per em).
class SelectedFont {
public:
    // A negative height sets the em size and not the cell height. At -128, a font of 2048 units
    // per em has 16 units to a pixel.
    explicit SelectedFont(const char* face, LONG weight = FW_NORMAL, BYTE italic = 0,
                          LONG height = -128) {
        LOGFONTA log{};
        log.lfHeight = height;
        log.lfWeight = weight;
        log.lfItalic = italic;
        // Copies at most one character less than the field holds; the zeroed structure supplies
        // the final zero even for a name that is cut.
        std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
        fFont = CreateFontIndirectA(&log);
        fDC = CreateCompatibleDC(nullptr);
        fPrevious = SelectObject(fDC, fFont);
    }
    // The order matters: a font should not be deleted while it is selected, so the previous object
    // goes back first, then the context and the font are deleted.
    ~SelectedFont() {
        SelectObject(fDC, fPrevious);
        DeleteDC(fDC);
        DeleteObject(fFont);
    }
    HDC dc() const { return fDC; }

    // Asks for the size with a null buffer, then reads that many bytes. A missing table, an empty
    // one and a short read all give an empty result, so tests that need the error itself call
    // GetFontData directly.
    Bytes Table(const char* tag) const {
        const DWORD size = GetFontData(fDC, GdiTag(tag), 0, nullptr, 0);
        if (size == DWORD(GDI_ERROR))
            return {};
        Bytes b(size);
        if (size && GetFontData(fDC, GdiTag(tag), 0, b.data(), size) != size)
            return {};
        return b;
    }

private:
    HFONT fFont;
    HDC fDC;
    HGDIOBJ fPrevious;
};

// FIXED stores its fraction before its whole part, so {0, 1} is 1.0 and this matrix leaves the
// outline unscaled.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The whole part is signed and the fraction is added upwards, also below zero: -1.25 is stored as
// -2 and 49152, and -2 + 0.75 gives it back.
double Pixels(const FIXED& f) {
    return f.value + f.fract / 65536.0;
}

fontref::Point At(const POINTFX& p) {
    return {Pixels(p.x), Pixels(p.y)};
}

// GGO_NATIVE records as contours of lines, quadratics and cubics, the
// implied on-curve points of a quadratic spline made explicit.
fontref::Outline ParseNative(const Bytes& b, std::string* error) {
    // The data is a run of polygons, each a header followed by curve records. On an error the
    // contours read so far are returned and the error text is set, so callers must look at the
    // text before they use the outline.
    fontref::Outline out;
    size_t pos = 0;
    while (pos < b.size()) {
        TTPOLYGONHEADER h;
        if (b.size() - pos < sizeof h) {
            *error = "short header";
            return out;
        }
        // Copied out because a header can start at any byte offset, where reading through a cast
        // pointer might be misaligned.
        std::memcpy(&h, b.data() + pos, sizeof h);
        // The size in the header covers the header and its curves. One smaller than the header
        // could keep the outer loop from moving on, and one larger than the remaining bytes would
        // lead past the buffer.
        if (h.dwType != TT_POLYGON_TYPE || h.cb < sizeof h || h.cb > b.size() - pos) {
            *error = "bad polygon header";
            return out;
        }
        out.push_back(fontref::Contour{At(h.pfxStart), {}});
        size_t p = pos + sizeof h;
        while (p < pos + h.cb) {
            WORD head[2];
            // A curve record opens with two 16-bit words, the type and the number of points.
            // Points of 8 bytes each follow, so a record with 3 points takes 4 + 24 = 28 bytes.
            std::memcpy(head, b.data() + p, sizeof head);
            std::vector<fontref::Point> pts(head[1]);
            for (WORD i = 0; i < head[1]; ++i) {
                POINTFX fx;
                std::memcpy(&fx, b.data() + p + 4 + 8 * i, sizeof fx);
                pts[i] = At(fx);
            }
            p += 4 + 8 * size_t(head[1]);
            auto& segs = out.back().segments;
            // Each point ends one line that starts where the last segment ended, so segments store
            // no start point of their own.
            if (head[0] == TT_PRIM_LINE) {
                for (auto& q : pts)
                    segs.push_back({1, {q}});
            } else if (head[0] == TT_PRIM_QSPLINE) {
                // All points but the last are control points, so n points make n - 1 curves.
                // Between two controls the curve passes through their midpoint: with (2,4), (6,4),
                // (8,0) the first curve ends at (4,4) and the second at (8,0).
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    const fontref::Point end = i + 2 == pts.size()
                                                   ? pts[i + 1]
                                                   : fontref::Point{(pts[i].x + pts[i + 1].x) / 2,
                                                                    (pts[i].y + pts[i + 1].y) / 2};
                    segs.push_back({2, {pts[i], end}});
                }
            } else if (head[0] == TT_PRIM_CSPLINE) {
                // Cubics come in threes, two controls and an end point, with nothing implied
                // between them.
                for (size_t i = 0; i + 2 < pts.size(); i += 3)
                    segs.push_back({3, {pts[i], pts[i + 1], pts[i + 2]}});
            } else {
                *error = "curve type " + std::to_string(head[0]);
                return out;
            }
        }
        pos += h.cb;
    }
    return out;
}

// Fetches the outline in two calls, size first and data second, and expects both to report the
// same size. An empty result means failure or a glyph without an outline, such as a space. Hinting
// is off because it would move points away from the scaled font units.
Bytes NativeOutline(HDC dc, UINT character, GLYPHMETRICS* gm) {
    const DWORD size =
        GetGlyphOutlineW(dc, character, GGO_NATIVE | GGO_UNHINTED, gm, 0, nullptr, &kIdentity);
    if (size == DWORD(GDI_ERROR))
        return {};
    Bytes b(size);
    EXPECT_EQ(size, GetGlyphOutlineW(dc, character, GGO_NATIVE | GGO_UNHINTED, gm, size, b.data(),
                                     &kIdentity));
    return b;
}

// The outline of each character matches FreeType's in font units at 128
// per em: the records are 26.6 pixels, and implied midpoints in font units
// lose up to half a unit (a 32nd of a pixel at 2048 per em).
void ExpectOutlinesMatch(const char* face, const std::string& file, const char* characters) {
    SelectedFont font(face);
    // One byte is taken as one character, so the text passed in must be plain ASCII.
    for (const char* c = characters; *c; ++c) {
        SCOPED_TRACE(std::string(face) + " '" + *c + "'");
        const fontref::Glyph ref = fontref::ReferenceGlyph(file, UINT(*c), 128);
        // A failed assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(ref.ok);
        GLYPHMETRICS gm{};
        const Bytes records = NativeOutline(font.dc(), UINT(*c), &gm);
        ASSERT_FALSE(records.empty());
        std::string why;
        const fontref::Outline ours = ParseNative(records, &why);
        ASSERT_EQ("", why);
        // The implied midpoints can be off by 1/32 = 0.03125 of a pixel and rounding to 26.6 adds
        // at most 1/128, about 0.008. The tolerance of 0.05 lies just above their sum.
        EXPECT_TRUE(fontref::SameOutline(ours, ref.outline, 0.05, &why)) << why;
        // The reference advance has a fraction, while the metrics hold whole pixels, so it is
        // rounded before the comparison.
        EXPECT_EQ(std::lround(ref.advance), gm.gmCellIncX);
        EXPECT_EQ(0, gm.gmCellIncY);
    }
}

TEST(FontData, TablesAreTheFilesBytesUnderReversedTags) {
    REQUIRE_FILE(kDejaVu);
    const Bytes file = fontref::ReadFile(kDejaVu);
    SelectedFont font("DejaVu Sans");
    for (const char* tag : {"head", "hhea", "hmtx", "loca", "glyf", "kern", "OS/2"}) {
        SCOPED_TRACE(tag);
        const Bytes expected = fontref::SfntTable(file, tag);
        // An empty expectation would equal the empty result that Table gives for a missing table,
        // and the comparison would prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, font.Table(tag));
    }
    // Known facts of the font: 2048 units per em, 'glyf' present, no 'CFF '.
    const Bytes head = font.Table("head");
    // Makes sure that the fixed offsets read below lie inside the table; the units per em are the
    // big-endian word at 18.
    ASSERT_GE(head.size(), 54u);
    EXPECT_EQ(2048u, fontref::Be16(head.data() + 18));
    EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), GdiTag("CFF "), 0, nullptr, 0));
    // The tag the other way round names no table.
    EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), GdiTag("daeh"), 0, nullptr, 0));
    // In Win32 a tag of 0 asks for the whole font file. Here it is refused.
    EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), 0, 0, nullptr, 0));

    // Part of a table from an offset; the size from an offset; past the end.
    char part[6] = {};
    EXPECT_EQ(6u, GetFontData(font.dc(), GdiTag("head"), 12, part, 6));
    EXPECT_EQ(0, std::memcmp(part, head.data() + 12, 6));
    // With an offset, the size reported is what remains after it: a table of 54 bytes has 4 left
    // from 50.
    EXPECT_EQ(head.size() - 50, GetFontData(font.dc(), GdiTag("head"), 50, nullptr, 0));
    char tail[16] = {};
    // Sixteen bytes are asked for with four left. The call copies those four and returns that
    // count, while an offset beyond the end is an error.
    EXPECT_EQ(4u, GetFontData(font.dc(), GdiTag("head"), DWORD(head.size() - 4), tail, 16));
    EXPECT_EQ(DWORD(GDI_ERROR),
              GetFontData(font.dc(), GdiTag("head"), DWORD(head.size() + 1), tail, 16));
    EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(nullptr, GdiTag("head"), 0, nullptr, 0));
}

TEST(FontData, CmapLeadsWithAMacRomanMapOfTheUnicodeGlyphs) {
    REQUIRE_FILE(kDejaVu);
    const Bytes raw = fontref::SfntTable(fontref::ReadFile(kDejaVu), "cmap");
    ASSERT_GE(raw.size(), 4u);
    SelectedFont font("DejaVu Sans");
    const Bytes cmap = font.Table("cmap");
    const uint32_t n = fontref::Be16(raw.data() + 2);
    // The table starts with 4 bytes of header and has 8 bytes for each record, and one record is
    // added in front of the font's own n.
    ASSERT_GE(cmap.size(), 4 + 8 * (n + 1));
    EXPECT_EQ(n + 1, fontref::Be16(cmap.data() + 2));

    // Record 0: (1, 0), a format-0 subtable of 262 bytes.
    EXPECT_EQ(1u, fontref::Be16(cmap.data() + 4));
    EXPECT_EQ(0u, fontref::Be16(cmap.data() + 6));
    const uint32_t macOffset = fontref::Be32(cmap.data() + 8);
    // The offset counts from the start of the cmap table. The 262 bytes are 6 of header and one
    // glyph byte for each of the 256 codes.
    ASSERT_LE(macOffset + 262, cmap.size());
    const uint8_t* mac = cmap.data() + macOffset;
    EXPECT_EQ(0u, fontref::Be16(mac));
    EXPECT_EQ(262u, fontref::Be16(mac + 2));

    // The font's own records follow, each subtable's bytes unchanged.
    for (uint32_t i = 0; i < n; ++i) {
        // The added record moves each original one down by 8 bytes, so record i is found at 4 + 8
        // * i in the file and at 12 + 8 * i in the presented table.
        const uint8_t* was = raw.data() + 4 + 8 * i;
        const uint8_t* now = cmap.data() + 12 + 8 * i;
        // Only the platform and encoding are compared here. The offsets in the last 4 bytes may
        // differ, since the subtables can move, and are followed separately.
        EXPECT_EQ(0, std::memcmp(was, now, 4)) << "record " << i;
        const uint32_t from = fontref::Be32(was + 4), to = fontref::Be32(now + 4);
        ASSERT_LE(to + 4, cmap.size());
        const uint32_t length = fontref::Be16(raw.data() + from + 2);
        EXPECT_EQ(0, std::memcmp(raw.data() + from, cmap.data() + to, length)) << "record " << i;
    }

    // Every code: the glyph of its Unicode character, 0 past glyph 255.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    ASSERT_EQ(0, FT_New_Face(library, kDejaVu.c_str(), 0, &face));
    ASSERT_EQ(0, FT_Select_Charmap(face, FT_ENCODING_UNICODE));
    int beyond = 0, mapped = 0;
    for (unsigned code = 0; code < 256; ++code) {
        // Below 0x80 Mac Roman is the same as ASCII. Above it the character comes from iconv, and
        // a 0 means that there is none to compare, so the code is skipped.
        const uint32_t u = code < 0x80 ? code : fontref::MacRomanByIconv(code);
        if (code >= 0x80 && u == 0)
            continue;
        const FT_UInt g = FT_Get_Char_Index(face, u);
        beyond += g > 255;
        mapped += g != 0 && g <= 255;
        // The map has one byte for each glyph, so an index above 255 cannot be stored. Glyph 300
        // must read as 0, the missing glyph, and not as 44, its low byte.
        EXPECT_EQ(g > 255 ? 0u : g, mac[6 + code]) << "code " << code;
    }
    EXPECT_EQ(FT_Get_Char_Index(face, 'A'), mac[6 + 'A']);
    EXPECT_NE(0u, mac[6 + 'A']);
    // This count and the next show that the loop met both kinds of code; otherwise it could pass
    // without ever testing one of them.
    EXPECT_GT(beyond, 0) << "the font has Mac Roman characters past glyph 255";
    EXPECT_GT(mapped, 90);
    // The face goes before the library that it was opened from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(GlyphOutline, TrueTypeCffAndType1OutlinesMatchTheFont) {
    REQUIRE_FILE(kDejaVu);
    // The characters cover straight sides, curves and several contours in one glyph. The same set
    // runs on each font format, so quadratic and cubic records are both parsed.
    ExpectOutlinesMatch("DejaVu Sans", kDejaVu, "AgO8&");
    REQUIRE_FILE(kCff);
    ExpectOutlinesMatch("Nimbus Sans", kCff, "AgO8&");
    REQUIRE_FILE(kType1);
    // The Type 1 file is reached through a face name mapped to it for this test. The mapping
    // outlives the font objects, so it is removed at the end by mapping the name to null.
    ASSERT_TRUE(zkt_map_font_face("Test Type One", 0, kType1.c_str()));
    ExpectOutlinesMatch("Test Type One", kType1, "AgO8&");
    zkt_map_font_face("Test Type One", 0, nullptr);
}

TEST(GlyphOutline, FontsWithoutGlyfStillGiveOutlines) {
    REQUIRE_FILE(kCff);
    REQUIRE_FILE(kType1);
    ASSERT_TRUE(zkt_map_font_face("Test Type One", 0, kType1.c_str()));
    for (const char* face : {"Nimbus Sans", "Test Type One"}) {
        SCOPED_TRACE(face);
        SelectedFont font(face);
        EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), GdiTag("glyf"), 0, nullptr, 4));
        // The space: no outline, yet no error (the probe of a font's kind).
        const MAT2 zero{};
        GLYPHMETRICS gm{};
        // Even with a matrix of zeros, a size query for the space must give 0 and not GDI_ERROR. A
        // caller can tell from this that the font has outlines although it has no glyf table.
        EXPECT_EQ(0u, GetGlyphOutlineW(font.dc(), ' ', GGO_NATIVE, &gm, 0, nullptr, &zero));
        EXPECT_NE(DWORD(GDI_ERROR), GetGlyphOutlineW(font.dc(), 'A', GGO_METRICS | GGO_UNHINTED,
                                                     &gm, 0, nullptr, &kIdentity));
        EXPECT_GT(gm.gmCellIncX, 0);
    }
    // The OpenType file has sfnt tables, the Type 1 file none.
    {
        // Both fonts live in this inner block, so they are gone before the mapping is removed
        // below.
        SelectedFont cff("Nimbus Sans");
        EXPECT_FALSE(cff.Table("CFF ").empty());
        SelectedFont type1("Test Type One");
        EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(type1.dc(), GdiTag("cmap"), 0, nullptr, 0));
    }
    zkt_map_font_face("Test Type One", 0, nullptr);
}

TEST(GlyphOutline, BufferSizesAndFormats) {
    REQUIRE_FILE(kDejaVu);
    SelectedFont font("DejaVu Sans");
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(font.dc(), 'B', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    ASSERT_NE(DWORD(GDI_ERROR), size);
    ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
    // One byte too few. The call must fail as a whole and not hand over a cut outline.
    Bytes small(size - 1);
    EXPECT_EQ(DWORD(GDI_ERROR), GetGlyphOutlineW(font.dc(), 'B', GGO_NATIVE, &gm, size - 1,
                                                 small.data(), &kIdentity));
    // A size query also needs a matrix and a place for the metrics; leaving out either one is an
    // error.
    EXPECT_EQ(DWORD(GDI_ERROR),
              GetGlyphOutlineW(font.dc(), 'B', GGO_NATIVE, &gm, 0, nullptr, nullptr));
    EXPECT_EQ(DWORD(GDI_ERROR),
              GetGlyphOutlineW(font.dc(), 'B', GGO_NATIVE, nullptr, 0, nullptr, &kIdentity));
    EXPECT_EQ(DWORD(GDI_ERROR),
              GetGlyphOutlineW(font.dc(), 'B', 1 /* a bitmap */, &gm, 0, nullptr, &kIdentity));
    // The black box of 'B' at 128 per em, from the font's own glyph box.
    ASSERT_NE(DWORD(GDI_ERROR), GetGlyphOutlineW(font.dc(), 'B', GGO_METRICS | GGO_UNHINTED, &gm, 0,
                                                 nullptr, &kIdentity));
    const fontref::Glyph ref = fontref::ReferenceGlyph(kDejaVu, 'B', 128);
    // Each starts beyond any real coordinate, so the first point replaces it.
    double minX = 1e9, maxY = -1e9;
    for (const auto& c : ref.outline) {
        minX = std::min(minX, c.start.x);
        maxY = std::max(maxY, c.start.y);
        for (const auto& sgm : c.segments)
            for (const auto& p : sgm.points) {
                // Control points count too, so this is the box around all points of the outline.
                // It equals the box of the curves where their extremes are points on the curve.
                minX = std::min(minX, p.x);
                maxY = std::max(maxY, p.y);
            }
    }
    // The box grows outwards to whole pixels: a left edge at 12.3 gives 12 and a top at 93.1 gives
    // 94.
    EXPECT_EQ(std::lround(std::floor(minX)), gm.gmptGlyphOrigin.x);
    EXPECT_EQ(std::lround(std::ceil(maxY)), gm.gmptGlyphOrigin.y);
}

TEST(OutlineMetrics, TypographicAndHorizontalHeaderMetricsAtTheFontsSize) {
    REQUIRE_FILE(kDejaVu);
    const Bytes file = fontref::ReadFile(kDejaVu);
    const Bytes os2 = fontref::SfntTable(file, "OS/2");
    const Bytes hhea = fontref::SfntTable(file, "hhea");
    // The highest offsets read below are 70 in OS/2 and 6 in hhea, each for two bytes, so these
    // sizes keep every read inside its table.
    ASSERT_GE(os2.size(), 74u);
    ASSERT_GE(hhea.size(), 8u);
    // Font tables are big-endian and these values are signed. Without the cast to int16_t, a
    // descent below the baseline would turn into a large positive number.
    auto s16 = [](const Bytes& b, size_t at) { return double(int16_t(fontref::Be16(&b[at]))); };
    SelectedFont font("DejaVu Sans");
    EXPECT_EQ(sizeof(OUTLINETEXTMETRICW), GetOutlineTextMetricsW(font.dc(), 0, nullptr));
    OUTLINETEXTMETRICW otm{};
    ASSERT_EQ(sizeof otm, GetOutlineTextMetricsW(font.dc(), sizeof otm, &otm));
    EXPECT_EQ(sizeof otm, otm.otmSize);
    EXPECT_EQ(2048u, otm.otmEMSquare);
    // 128 / 2048 is a sixteenth, so 1556 font units make 97.25 pixels and round to 97. The
    // typographic values from OS/2 fill the plain fields and those from hhea fill the Mac fields.
    EXPECT_EQ(std::lround(s16(os2, 68) * 128 / 2048), otm.otmAscent);
    EXPECT_EQ(std::lround(s16(os2, 70) * 128 / 2048), otm.otmDescent);
    EXPECT_EQ(std::lround(s16(hhea, 4) * 128 / 2048), otm.otmMacAscent);
    EXPECT_EQ(std::lround(s16(hhea, 6) * 128 / 2048), otm.otmMacDescent);
    EXPECT_LT(otm.otmDescent, 0);
    // A short record is copied as far as it goes.
    UINT first[2] = {0, 0};
    EXPECT_EQ(8u,
              GetOutlineTextMetricsW(font.dc(), 8, reinterpret_cast<OUTLINETEXTMETRICW*>(first)));
    // The size field still tells the full size of the structure although only 8 bytes were copied.
    // The second word shows that the units per em come right after it.
    EXPECT_EQ(sizeof otm, first[0]);
    EXPECT_EQ(2048u, first[1]);
}

TEST(FaceTable, NamesAndStylesPickFiles) {
    REQUIRE_FILE(kDejaVu);
    const std::string bold = kDejaVuDir + "DejaVuSans-Bold.ttf";
    const std::string serif = kDejaVuDir + "DejaVuSerif.ttf";
    REQUIRE_FILE(bold);
    REQUIRE_FILE(serif);
    // 'head' differs between the files (its checksum adjustment at least).
    const Bytes regularHead = fontref::SfntTable(fontref::ReadFile(kDejaVu), "head");
    const Bytes boldHead = fontref::SfntTable(fontref::ReadFile(bold), "head");
    const Bytes serifHead = fontref::SfntTable(fontref::ReadFile(serif), "head");
    // The cases below recognize a file by its head table alone, so equal tables would make them
    // meaningless.
    ASSERT_NE(regularHead, boldHead);
    // The rows show the rules of the choice: case in names is ignored, a weight of 600 already
    // counts as bold, Arial Black is bold at normal weight, and an unknown face falls back to the
    // sans font with the weight still respected.
    struct Case {
        const char* face;
        LONG weight;
        BYTE italic;
        const Bytes* head;
    } cases[] = {
        {"Arial", FW_NORMAL, 0, &regularHead},
        {"ARIAL", FW_BOLD, 0, &boldHead},
        {"Arial", 600, 1, &boldHead}, // no italic file: the bold upright
        {"Arial", FW_NORMAL, 1, &regularHead},
        {"Arial Black", FW_NORMAL, 0, &boldHead},
        {"Times New Roman", FW_NORMAL, 0, &serifHead},
        {"No Such Face Here", FW_NORMAL, 0, &regularHead},
        {"", FW_BOLD, 0, &boldHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight) + " " +
                     std::to_string(c.italic));
        SelectedFont font(c.face, c.weight, c.italic);
        EXPECT_EQ(*c.head, font.Table("head"));
    }
    // A mapping of our own comes before the table, per style.
    ASSERT_TRUE(zkt_map_font_face("arial", 1, serif.c_str()));
    {
        // The mapping was made as "arial" for style 1, which is bold. It applies to Arial whatever
        // the case, and leaves the regular style on the file from the table.
        SelectedFont regular("Arial"), boldFont("Arial", FW_BOLD);
        EXPECT_EQ(regularHead, regular.Table("head")) << "an unmapped style is the regular file";
        EXPECT_EQ(serifHead, boldFont.Table("head"));
    }
    ASSERT_TRUE(zkt_map_font_face("Arial", 1, nullptr));
    // Selected only after the mapping is removed, to show that the bold file from the table comes
    // back.
    SelectedFont again("Arial", FW_BOLD);
    EXPECT_EQ(boldHead, again.Table("head"));
    EXPECT_FALSE(zkt_map_font_face("", 0, serif.c_str()));
    // Style 4 is out of range and is refused, as is a name of LF_FACESIZE characters, which leaves
    // no room for its final zero.
    EXPECT_FALSE(zkt_map_font_face("Arial", 4, serif.c_str()));
    EXPECT_FALSE(zkt_map_font_face(std::string(LF_FACESIZE, 'x').c_str(), 0, serif.c_str()));
}

// A FIFO in a font's place is refused unopened, as a missing file is: a
// read of it would wait for ever.
TEST(FaceTable, AMissingFileOrAFifoGivesNoDataNoOutlinesAndNoMetrics) {
    // A writable array and not a literal, because mkdtemp writes the name it picked over the Xs.
    char folder[] = "/tmp/zkt-fonts-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string fifo = std::string(folder) + "/face.ttf";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string& file : {std::string("/nonexistent/zkt-missing.ttf"), fifo}) {
        SCOPED_TRACE(file);
        // Mapping succeeds without a usable file behind the path. The failure shows only when
        // data, outlines or metrics are asked for.
        ASSERT_TRUE(zkt_map_font_face("Missing Face", 0, file.c_str()));
        {
            SelectedFont font("Missing Face");
            GLYPHMETRICS gm{};
            const MAT2 zero{};
            EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), GdiTag("glyf"), 0, nullptr, 4));
            EXPECT_EQ(DWORD(GDI_ERROR), GetFontData(font.dc(), GdiTag("cmap"), 0, nullptr, 0));
            // A font that loads gives 0 for the space, so an error here is what separates a font
            // without a file from one without a glyf table.
            EXPECT_EQ(DWORD(GDI_ERROR),
                      GetGlyphOutlineW(font.dc(), ' ', GGO_NATIVE, &gm, 0, nullptr, &zero));
            EXPECT_EQ(DWORD(GDI_ERROR), GetGlyphOutlineW(font.dc(), 'A', GGO_METRICS | GGO_UNHINTED,
                                                         &gm, 0, nullptr, &kIdentity));
            // This call reports failure as 0 and not as GDI_ERROR.
            EXPECT_EQ(0u, GetOutlineTextMetricsW(font.dc(), 0, nullptr));
        }
        zkt_map_font_face("Missing Face", 0, nullptr);
    }
    // The FIFO has to go first, since rmdir removes only an empty folder.
    unlink(fifo.c_str());
    rmdir(folder);
}

} // namespace
