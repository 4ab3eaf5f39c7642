// Text laid out as glyph paths: glyphs, advances and placement matrices of
// the pinned font against FreeType's reading of the same file, the codes a
// source reads, lead bytes, empty and missing glyphs, styled copies and
// the laid-out state.
#include "render/paths/CPathGroup.h"
#include "render/paths/GlyphSource.h"
#include "render/paths/LPath.h"
#include "render/paths/PathStyle.h"
#include "render/paths/TextLayout.h"

#include "FontReference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// FreeType opens this path directly, while DejaVuSource below asks for the font by face name. The
// exact comparisons in the tests hold only if both end up at the same font data.
const std::string kDejaVu = ZKT_FONT_FILE;

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body and
// ahead of any Reference, whose getters dereference the face unchecked. The caller's semicolon
// ends the message.
#define REQUIRE_FONT()                                                                             \
    if (!fontref::FileExists(kDejaVu))                                                             \
    GTEST_SKIP() << "font file " << kDejaVu << " is not installed"

// The pinned font as FreeType reads it, in font units.
class Reference {
public:
    Reference() {
        FT_Init_FreeType(&fLibrary);
        // On failure the face is set to null so that the destructor leaves it alone; the getters
        // still need a face that opened.
        if (FT_New_Face(fLibrary, kDejaVu.c_str(), 0, &fFace) != 0)
            fFace = nullptr;
    }
    ~Reference() {
        // The face goes before its library: FT_Done_FreeType also destroys the faces it still
        // holds, so the opposite order would release this one twice.
        if (fFace)
            FT_Done_Face(fFace);
        FT_Done_FreeType(fLibrary);
    }
    // FreeType answers 0 for a code the font does not map, which is the value the missing-glyph
    // test expects in the layout's records.
    UInt16 Glyph(unsigned code) const { return UInt16(FT_Get_Char_Index(fFace, code)); }
    // The advance in ems, 16.16.
    Fixed Advance(UInt16 glyph) const {
        FT_Fixed units = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, so no pixel size has to be set on the
        // face. The product is formed in 64 bits before the division: 1024 units of 2048 per em
        // become 0x8000, half an em.
        FT_Get_Advance(fFace, glyph, FT_LOAD_NO_SCALE, &units);
        return Fixed(SInt64(units) * 65536 / fFace->units_per_EM);
    }
    long Kerning(unsigned left, unsigned right) const {
        FT_Vector v = {0, 0};
        FT_Get_Kerning(fFace, Glyph(left), Glyph(right), FT_KERNING_UNSCALED, &v);
        return v.x;
    }
    UInt32 UnitsPerEm() const { return fFace->units_per_EM; }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

// The pinned font's own source, outside the cache; deletes both.
class DejaVuSource {
public:
    DejaVuSource() {
        // A length byte, then the name: 0x0b is 11, the letters and the space of "DejaVu Sans".
        // The literal is split because a hex escape takes every hex digit that follows, and the D
        // and e would be read as part of it.
        static const unsigned char kFace[] = "\x0b"
                                             "DejaVu Sans";
        LOGFONTA log;
        MakeLogFont(&log, kFace, 0, 128);
        fFont = CreateFontIndirectA(&log);
        fSource.reset(MakeGlyphSource(fFont));
        fSource->SetEncoding(0, 0);
    }
    ~DejaVuSource() {
        // Released by hand because members are destroyed only after the destructor's body;
        // otherwise the source would still exist when its font is deleted.
        fSource.reset();
        DeleteObject(fFont);
    }
    GlyphSource* get() const { return fSource.get(); }

private:
    HFONT fFont;
    std::unique_ptr<GlyphSource> fSource;
};

// (a b + 0x8000) >> 16 on the exact product.
Fixed Times(Fixed a, Fixed b) {
    // Adding 0x8000 rounds to the nearest unit, halves upward: 3 times 0x8000 is 1.5 units and
    // gives 2. The 64-bit product matters, as a size of 36.0 times an advance of half an em
    // already exceeds 32 bits.
    return Fixed((SInt64(a) * b + 0x8000) >> 16);
}

// The length comes from strlen, so text containing zero bytes must go to layout.SetText directly,
// as the byte and unit test does.
void SetText(TextLayout& layout, const char* text, Fixed x = 0, Fixed y = 0) {
    FixedPoint origin;
    origin.x = x;
    origin.y = y;
    layout.SetText(SInt32(std::strlen(text)), reinterpret_cast<const unsigned char*>(text), origin);
}

TEST(TextLayout, GlyphsAdvancesAndPlacementsFollowTheFontsMetrics) {
    REQUIRE_FONT();
    const Reference ref;
    // At 2048 units per em one font unit is exactly 32 in 16.16, so the division in
    // Reference::Advance drops nothing and advances can be compared for equality.
    ASSERT_EQ(2048u, ref.UnitsPerEm());
    const DejaVuSource source;
    // With one byte per code, strlen of the text is also the number of records expected below.
    ASSERT_EQ(1, source.get()->GetBytesPerCode());
    // "AV" is a kerned pair of the font; the layout does not kern.
    ASSERT_NE(0, ref.Kerning('A', 'V'));
    struct Case {
        const char* text;
        Fixed size;
        Fixed x, y;
    } cases[] = {{"AV", 36 * 0x10000, 0, 0},
                 {"Hello, world", 12 * 0x10000 + 0x8000, 5 * 0x10000, -7 * 0x10000},
                 {"ii WW", 100 * 0x10000, 0x123, 0x4567}};
    for (const Case& c : cases) {
        TextLayout layout;
        layout.SetFont(source.get());
        layout.SetSize(c.size);
        SetText(layout, c.text, c.x, c.y);
        CPathGroup group;
        layout.AppendTo(group);
        const SInt32 n = SInt32(std::strlen(c.text));
        ASSERT_EQ(n, layout.GetGlyphCount()) << c.text;
        // The expected pen is walked here from FreeType's advances alone, so an error in one
        // glyph's advance also shows in the placement of those after it.
        Fixed penX = c.x;
        SInt32 drawn = 0;
        for (SInt32 i = 0; i < n; ++i) {
            const TextLayout::GlyphRecord& g = layout.GetGlyph(i);
            const UInt16 glyph = ref.Glyph(UInt8(c.text[i]));
            EXPECT_EQ(glyph, g.glyph) << c.text << " " << i;
            EXPECT_EQ(ref.Advance(glyph), g.advance.x) << c.text << " " << i;
            EXPECT_EQ(0, g.advance.y);
            // Outline units of 128 per em scaled to the size, moved to the pen.
            const SInt32 expected[3][3] = {
                {c.size >> 7, 0, 0}, {0, c.size >> 7, 0}, {penX, c.y, 0x40000000}};
            // For the 12.5 pixel case the scale entries are 0xC8000 >> 7, or 0x1900.
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(expected[r][k], g.placement.matrix[r][k])
                        << c.text << " glyph " << i << " [" << r << "][" << k << "]";
            if (c.text[i] != ' ') {
                // Counted before the lookup because the group numbers its paths from 1, while
                // glyph records are numbered from 0.
                ++drawn;
                const LPath* path = group.GetPath(drawn);
                ASSERT_TRUE(path);
                EXPECT_TRUE(MatrixEqual(&g.placement, &path->GetMatrix()));
                EXPECT_EQ(0, group.GetDepth(drawn));
            }
            // Each step is rounded separately before it is added. Rounding the summed advances
            // once could differ in the last bits and fail the exact comparison.
            penX += Times(c.size, ref.Advance(glyph));
        }
        EXPECT_EQ(drawn, group.GetPathCount()) << c.text; // spaces add no path
    }
}

TEST(TextLayout, MissingGlyphsKeepTheirAdvanceAndDrawNothing) {
    REQUIRE_FONT();
    const Reference ref;
    const DejaVuSource source;
    TextLayout layout;
    layout.SetFont(source.get());
    layout.SetSize(20 * 0x10000);
    // Split after the first escape because A is a hex digit: joined, the two would be read as the
    // single character 0x1A.
    SetText(layout, "\x01"
                    "A\x02");
    CPathGroup group;
    layout.AppendTo(group);
    ASSERT_EQ(3, layout.GetGlyphCount());
    EXPECT_EQ(0, layout.GetGlyph(0).glyph);
    EXPECT_EQ(ref.Advance(0), layout.GetGlyph(0).advance.x);
    // The second record's x is the pen after the first glyph, which shows that a missing glyph
    // still moves it.
    EXPECT_EQ(Times(20 * 0x10000, ref.Advance(0)), layout.GetGlyph(1).placement.matrix[2][0]);
    EXPECT_EQ(0, layout.GetGlyph(2).glyph);
    ASSERT_EQ(1, group.GetPathCount()); // only the A
    EXPECT_GT(group.GetPath(1)->GetContourCount(), 0);

    // No text: no glyphs, nothing appended.
    layout.SetText(0, reinterpret_cast<const unsigned char*>(""), FixedPoint());
    // The layout held three records until now, so the zero count also shows that empty text clears
    // them. A new group is needed because AppendTo adds to whatever a group already holds.
    CPathGroup none;
    layout.AppendTo(none);
    EXPECT_EQ(0, layout.GetGlyphCount());
    EXPECT_EQ(0, none.GetPathCount());
}

// A source that reads 16-bit units and records them; 0xFF is a lead byte.
class RecordingSource : public GlyphSource {
public:
    explicit RecordingSource(SInt32 bytesPerCode) : GlyphSource(nullptr, 1, bytesPerCode) {}
    void SetEncoding(SInt16, SInt16) override {}
    // Adding 2 keeps the codes used here clear of the 1 returned for the lead byte: 0 becomes 2
    // and 0x41 becomes 0x43, so a record's glyph tells which code produced it.
    UInt16 CharToGlyph(UInt16 code) override {
        codes.push_back(code);
        return code == 0xFF ? 1 : UInt16(code + 2);
    }
    UInt16 UnicodeToGlyph(UInt16 code) override { return code; }
    void ResetCharState() override { ++resets; }
    LPath* NewGlyphPath(UInt16) override { return new LPath(); }
    void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) override {
        // A sixteenth of an em per glyph number, so different glyphs move the pen by different
        // amounts; the vertical step is the same for all.
        advance->x = glyph * 0x1000;
        advance->y = 0x800;
    }
    Fixed GetKerning(UInt16, UInt16) override { return 0; }
    SInt32 GetGlyphCount() override { return 0x10000; }
    void GetGlyphBounds(UInt16, FixedRect* bounds) override { *bounds = FixedRect(); }
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent) override { *ascent = *descent = 0; }

    std::vector<UInt16> codes;
    int resets = 0;
};

TEST(TextLayout, CodesAreBytesOrUnitsAsTheSourceReadsThem) {
    const unsigned char bytes[] = {0x41, 0x00, 0xFF, 0x00, 0x42, 0x00, 0x43};
    UInt16 units[3];
    // Copying gives the units in the host's own byte order, whichever that is. On a little-endian
    // machine they are 0x41, 0xFF and 0x42, so the two-byte cases meet the lead code as well.
    std::memcpy(units, bytes, 6);
    struct Case {
        SInt32 perCode, length;
        std::vector<UInt16> codes;
    } cases[] = {
        {1, 7, {0x41, 0, 0xFF, 0, 0x42, 0, 0x43}},
        {2, 7, {units[0], units[1], units[2]}}, // the odd last byte is lost
        {2, 6, {units[0], units[1], units[2]}},
        {2, 1, {0x41}}, // one byte is one code
        {2, 0, {}},
    };
    for (const Case& c : cases) {
        // A new source for each case, since its codes and resets only accumulate.
        RecordingSource source(c.perCode);
        TextLayout layout;
        layout.SetFont(&source);
        layout.SetText(c.length, bytes, FixedPoint());
        // Checked before anything is appended: the codes are expected to be read by SetText
        // itself.
        EXPECT_EQ(c.codes, source.codes) << c.perCode << " " << c.length;
        EXPECT_EQ(c.length > 0 ? 1 : 0, source.resets);
        // The lead byte 0xFF makes no record.
        SInt32 records = 0;
        for (UInt16 code : c.codes)
            records += code != 0xFF;
        ASSERT_EQ(records, layout.GetGlyphCount());
        // i walks the codes and k the records, which fall behind by one after a lead byte. In the
        // first case code 3 is matched with record 2.
        for (SInt32 i = 0, k = 0; i < SInt32(c.codes.size()); ++i) {
            if (c.codes[size_t(i)] == 0xFF)
                continue;
            EXPECT_EQ(UInt16(c.codes[size_t(i)] + 2), layout.GetGlyph(k).glyph);
            ++k;
        }
    }
}

TEST(TextLayout, VerticalAdvancesMoveThePenDown) {
    RecordingSource source(1);
    TextLayout layout;
    layout.SetFont(&source);
    layout.SetSize(10 * 0x10000);
    SetText(layout, "ab");
    CPathGroup group;
    layout.AppendTo(group);
    ASSERT_EQ(2, layout.GetGlyphCount());
    // 'a' + 2 = 99: advance (99 / 16, 1/32) ems at 10 pixels per em.
    EXPECT_EQ(Times(10 * 0x10000, 99 * 0x1000), layout.GetGlyph(1).placement.matrix[2][0]);
    // 0x800 times 10 is 0x5000, or 0.3125 pixels below the origin; x has moved by 61.875.
    EXPECT_EQ(Times(10 * 0x10000, 0x800), layout.GetGlyph(1).placement.matrix[2][1]);
    EXPECT_EQ(0, group.GetPathCount()); // empty outlines
}

TEST(TextLayout, ChangesLayOutAgainAndStylesMakeOneCopyEach) {
    REQUIRE_FONT();
    const DejaVuSource source;
    TextLayout layout;
    EXPECT_EQ(12 * 0x10000, layout.GetSize());
    layout.SetFont(source.get());
    SetText(layout, "T T");
    CPathGroup plain;
    layout.AppendTo(plain);
    EXPECT_TRUE(layout.IsLaidOut());
    ASSERT_EQ(2, plain.GetPathCount());
    EXPECT_EQ(0x10000 * 12 >> 7, plain.GetPath(1)->GetMatrix().matrix[0][0]);

    // Setting the size or the font to the value it already has keeps the finished layout; a
    // different size, or new styles, discards it until the next AppendTo.
    layout.SetSize(12 * 0x10000); // unchanged
    EXPECT_TRUE(layout.IsLaidOut());
    layout.SetFont(source.get());
    EXPECT_TRUE(layout.IsLaidOut());
    layout.SetSize(24 * 0x10000);
    EXPECT_FALSE(layout.IsLaidOut());

    // A shadow and a main style: each glyph's shadow just before it.
    PathStyleList styles;
    PathStyle* list[2] = {new PaintPathStyle(PaintPathStyle::kWinding, 0x11),
                          new PaintPathStyle(PaintPathStyle::kEvenOdd, 0x22)};
    styles.Replace(0, 0, 2, list);
    layout.SetStyles(styles);
    EXPECT_FALSE(layout.IsLaidOut());
    CPathGroup styled;
    layout.AppendTo(styled);
    // Two visible glyphs times two styles; the space adds nothing under either.
    ASSERT_EQ(4, styled.GetPathCount());
    for (int i = 0; i < 4; ++i) {
        const LPath* p = styled.GetPath(i + 1);
        // i counts from 0 and paths from 1, so paths 1 and 3 are the shadows and 2 and 4 the main
        // copies.
        EXPECT_EQ(i % 2 ? TPackedColor(0x22) : TPackedColor(0x11), p->GetColor());
        EXPECT_EQ(i % 2 ? kPathFillEvenOdd : kPathFillWinding, p->GetFillType());
        EXPECT_EQ(24 * 0x10000 >> 7, p->GetMatrix().matrix[0][0]);
        // This compares addresses, not contents: both letters in both styles must share one
        // outline block.
        EXPECT_EQ(styled.GetPath(1)->GetPathBlock(), p->GetPathBlock()); // one cached T
    }
    // Appending again adds the same copies after what the group holds.
    layout.AppendTo(styled);
    EXPECT_EQ(8, styled.GetPathCount());
}

TEST(TextLayout, TheEmptySourceAdvancesOneEmAndDrawsNothing) {
    EmptyGlyphSource source(nullptr);
    TextLayout layout;
    layout.SetFont(&source);
    layout.SetSize(30 * 0x10000);
    SetText(layout, "abc");
    CPathGroup group;
    layout.AppendTo(group);
    ASSERT_EQ(3, layout.GetGlyphCount());
    // The third glyph stands after two advances of one em, 30 pixels each.
    EXPECT_EQ(60 * 0x10000, layout.GetGlyph(2).placement.matrix[2][0]);
    EXPECT_EQ(0, group.GetPathCount());
}

} // namespace
