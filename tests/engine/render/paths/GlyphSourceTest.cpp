// Font outline sources: the font request, the source cache and its keys,
// the kinds of fonts and the sources they get, table reads, the platform
// outline source against FreeType's outline of the same glyph, its
// conversion of outline records, the outline cache, and the empty source.
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/GlyphSource.h"
#include "render/paths/LPath.h"

#include "zktport/Fonts.h"

#include "FontReference.h"
#include "Rendezvous.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// Opens real fonts by face name, asks a source for a glyph and compares its stored points, advance
// and bounds with values read independently from the font file. Contours unpacks a stored path
// into plain points and Expected brings the reference outline into the same form; the record tests
// compare with a path drawn by CFixedPathBuilder instead. Stored paths are 16.16 with y down,
// bounds have y up, and advances are in ems. Sources from GetGlyphSource are shared and outlast
// the test that first asked for them, so the cache tests use style values of their own.
const std::string kDejaVu = ZKT_FONT_FILE;
const std::string kCff = ZKT_CFF_FONT_FILE;
const std::string kType1 = ZKT_TYPE1_FONT_FILE;

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body. In a helper
// it would end only the helper, and the test would go on without its font.
#define REQUIRE_FILE(path)                                                                         \
    if (!fontref::FileExists(path))                                                                \
    GTEST_SKIP() << "font file " << (path) << " is not installed"

// The first byte is the length and no terminator follows. Callers pass data() of the temporary,
// which lives until the end of the full call expression and no longer.
std::vector<unsigned char> Pascal(const std::string& s) {
    std::vector<unsigned char> p(s.size() + 1);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A font as the sources open it, deleted with this object.
class Font {
public:
    explicit Font(const std::string& face, SInt16 style = 0) {
        // Left unset because MakeLogFont fills in the whole record, which LogFontRequest checks.
        LOGFONTA log;
        MakeLogFont(&log, Pascal(face).data(), style, 128);
        fFont = CreateFontIndirectA(&log);
    }
    // A source built on this handle has to go first. The tests get that order by declaring the
    // Font before the source.
    ~Font() { DeleteObject(fFont); }
    HFONT get() const { return fFont; }

private:
    HFONT fFont;
};

// A face name of our own mapped to a file for as long as this lives.
class MappedFace {
public:
    // Only the pointer to the name is kept, so the name must outlive this object; the tests pass
    // literals. The mapping has to be in place before a Font with that name is opened.
    MappedFace(const char* face, const std::string& file) : fFace(face) {
        zkt_map_font_face(face, 0, file.c_str());
    }
    // A null file name takes the mapping away again, so the made-up face does not leak into later
    // tests.
    ~MappedFace() { zkt_map_font_face(fFace, 0, nullptr); }

private:
    const char* fFace;
};

struct Pt {
    double x, y; // pixels, y down
    bool off;
};
using PathContours = std::vector<std::vector<Pt>>;

PathContours Contours(const FixedPath* path) {
    PathContours out;
    // Behind the contour count each contour holds its point count, one control bit per point
    // rounded up to whole 32-bit words, and then x and y for each point. For 40 points the bits
    // take (40 + 31) / 32 = 2 words.
    const SInt32* w = &path->contourCount + 1;
    for (SInt32 c = 0; c < path->contourCount; ++c) {
        const SInt32 n = *w++;
        const SInt32* bits = w;
        w += (n + 31) / 32;
        std::vector<Pt> pts;
        for (SInt32 i = 0; i < n; ++i, w += 2) {
            // Bits run from the top of each word downwards, and a set bit marks a control point
            // off the curve. Point 33 is bit 30 of the second word. The cast to unsigned keeps the
            // sign bit from being smeared by the shift.
            const bool off = (UInt32(bits[i / 32]) >> (31 - i % 32)) & 1;
            pts.push_back(Pt{w[0] / 65536.0, w[1] / 65536.0, off});
        }
        out.push_back(pts);
    }
    return out;
}

// The reference's points as a stored contour would hold them, y down:
// lines and quadratic ends on the curve, quadratic controls off it; a
// cubic gives only its end. A curve closing the contour ends on the start
// point, which is kept.
PathContours Expected(const fontref::Outline& outline) {
    PathContours out;
    for (const auto& c : outline) {
        std::vector<Pt> pts{{c.start.x, -c.start.y, false}};
        for (const auto& s : c.segments) {
            if (s.kind == 2)
                pts.push_back({s.points[0].x, -s.points[0].y, true});
            const auto& end = s.points.back();
            pts.push_back({end.x, -end.y, false});
        }
        out.push_back(pts);
    }
    return out;
}

// Each axis is compared on its own and the limit itself counts as near, so a tolerance of 0 asks
// for equal points.
bool Near(const Pt& a, const Pt& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// NewGlyphPath hands the path over to the caller, so the result goes straight into a unique_ptr.
std::unique_ptr<LPath> PathOf(GlyphSource& source, UInt16 code) {
    return std::unique_ptr<LPath>(source.NewGlyphPath(code));
}

TEST(GlyphSourceFont, LogFontRequest) {
    // Style bit 0x01 asks for bold, 0x02 for italic and 0x04 for underline. The bits in 0x78
    // change nothing in the request.
    struct Case {
        SInt16 style;
        LONG weight;
        BYTE italic, underline;
    } cases[] = {{0, 400, 0, 0},    {0x01, 700, 0, 0}, {0x02, 400, 1, 0},
                 {0x04, 400, 0, 1}, {0x07, 700, 1, 1}, {0x78, 400, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        LOGFONTA log;
        // The filler makes a field that MakeLogFont forgets to write show up as a wrong value
        // instead of a lucky zero.
        std::memset(&log, 0x5A, sizeof log);
        MakeLogFont(&log, Pascal("Arial").data(), c.style, 128);
        // A negative height asks the platform for that em size rather than a cell height including
        // leading, which puts 128 pixels in an em.
        EXPECT_EQ(-128, log.lfHeight);
        EXPECT_EQ(0, log.lfWidth);
        EXPECT_EQ(0, log.lfEscapement);
        EXPECT_EQ(c.weight, log.lfWeight);
        EXPECT_EQ(c.italic, log.lfItalic);
        EXPECT_EQ(c.underline, log.lfUnderline);
        EXPECT_EQ(0, log.lfStrikeOut);
        EXPECT_EQ(1, log.lfCharSet);
        EXPECT_EQ(4, log.lfOutPrecision);
        EXPECT_EQ(0, log.lfPitchAndFamily);
        EXPECT_STREQ("Arial", log.lfFaceName);
        EXPECT_EQ(0, log.lfFaceName[LF_FACESIZE - 1]);
    }
}

TEST(GlyphSourceFont, LongFaceNamesAreCutToThirtyOneBytesOnACharacterBoundary) {
    const std::string a30(30, 'a'), a29(29, 'a');
    // lfFaceName holds 32 bytes with the terminator, so 31 are left for the name. A character that
    // would be split is dropped whole: after 28 letters a four-byte character would end at byte
    // 32, and the name goes back to the 28 letters rather than keeping three of its bytes.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {std::string(40, 'x'), std::string(31, 'x')},
        {std::string(31, 'x'), std::string(31, 'x')},
        {a30 + "\xC3\xA9", a30},                    // é would end at byte 32
        {a29 + "\xC3\xA9" + "b", a29 + "\xC3\xA9"}, // é ends at byte 31
        {a29 + "\xE2\x82\xAC", a29},                // € would end at byte 32
        {std::string(28, 'a') + "\xF0\x9F\x98\x80", std::string(28, 'a')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LOGFONTA log;
        MakeLogFont(&log, Pascal(c.name).data(), 0, 128);
        EXPECT_EQ(c.expected, std::string(log.lfFaceName));
    }
    LOGFONTA log;
    // A null name is accepted and gives an empty face name.
    MakeLogFont(&log, nullptr, 0, 128);
    EXPECT_EQ(0, log.lfFaceName[0]);
}

TEST(GlyphSourceFont, TablesReadThroughThePlatform) {
    REQUIRE_FILE(kDejaVu);
    const fontref::Bytes head = fontref::SfntTable(fontref::ReadFile(kDejaVu), "head");
    ASSERT_EQ(54u, head.size());
    Font font("DejaVu Sans");
    UInt32 read = 99;
    // With no buffer and a count of 0 the call reports the size of the whole table. read starts at
    // 99 so that the 54 must have been written by the call.
    EXPECT_EQ(0, ReadFontTable(font.get(), FontTableTag("head"), 0, 0, nullptr, &read));
    EXPECT_EQ(54u, read);
    UInt8 part[8] = {};
    EXPECT_EQ(0, ReadFontTable(font.get(), FontTableTag("head"), 18, 2, part, &read));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(2048u, fontref::Be16(part)); // unitsPerEm
    // DejaVu Sans has no such table. The failed read has to set the count to 0 as well, since it
    // still holds 2 from the read before.
    EXPECT_EQ(kFontTableErr, ReadFontTable(font.get(), FontTableTag("CFF "), 0, 4, part, &read));
    EXPECT_EQ(0u, read);

    // For LoadFontTable a length of 0 means the rest of the table, here all 54 bytes. Failure has
    // no error code: a missing table and an offset of 200 past the end both come back as an empty
    // vector.
    EXPECT_EQ(head, LoadFontTable(font.get(), FontTableTag("head"), 0, 0));
    EXPECT_EQ(fontref::Bytes(head.begin() + 12, head.begin() + 20),
              LoadFontTable(font.get(), FontTableTag("head"), 12, 8));
    EXPECT_TRUE(LoadFontTable(font.get(), FontTableTag("CFF "), 0, 0).empty());
    EXPECT_TRUE(LoadFontTable(font.get(), FontTableTag("head"), 200, 4).empty());
}

TEST(GlyphSourceFont, KindsAndTheSourcesTheyGet) {
    REQUIRE_FILE(kDejaVu);
    REQUIRE_FILE(kCff);
    REQUIRE_FILE(kType1);
    MappedFace type1("Test Type One", kType1);
    MappedFace missing("Test Missing", "/nonexistent/zkt-missing.otf");
    // The kind decides the source: TrueType gets the table reader, Type 1 the platform source, and
    // a font that cannot be opened the empty one. The CFF font counts as Type 1, like the real
    // Type 1 file.
    struct Case {
        const char* face;
        UInt32 kind;
    } cases[] = {{"DejaVu Sans", kFontKindTrueType},
                 {"Nimbus Sans", kFontKindType1},
                 {"Test Type One", kFontKindType1},
                 {"Test Missing", kFontKindNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Font font(c.face);
        UInt32 kind = 0;
        EXPECT_EQ(0, GetFontKind(font.get(), &kind));
        EXPECT_EQ(c.kind, kind);
        std::unique_ptr<GlyphSource> source(MakeGlyphSource(font.get()));
        ASSERT_TRUE(source);
        EXPECT_EQ(font.get(), source->GetFont());
        const bool trueType = dynamic_cast<TrueTypeFontGlyphSource*>(source.get()) != nullptr;
        const bool gdi = dynamic_cast<GdiGlyphSource*>(source.get()) != nullptr;
        const bool empty = dynamic_cast<EmptyGlyphSource*>(source.get()) != nullptr;
        // The three checks together show that exactly one class matches, which also means that
        // none of them may derive from another.
        EXPECT_EQ(c.kind == kFontKindTrueType, trueType);
        EXPECT_EQ(c.kind == kFontKindType1, gdi);
        EXPECT_EQ(c.kind == kFontKindNone, empty);
        EXPECT_EQ(!empty, source->IsValid());
    }
}

// Outlines, advances and bounds of the platform source against FreeType's
// outline of the glyph in font units at 128 per em.
void ExpectPlatformGlyphs(const char* face, const std::string& file, bool cubic) {
    Font font(face);
    // This source takes character codes in place of glyph numbers: CharToGlyph returns its
    // argument, and the calls below pass the code straight on. The reference therefore looks the
    // glyph up by character too.
    GdiGlyphSource source(font.get());
    EXPECT_TRUE(source.IsValid());
    EXPECT_EQ(2, source.GetBytesPerCode());
    for (char c : std::string("AgO8&")) {
        SCOPED_TRACE(std::string(face) + " '" + c + "'");
        const fontref::Glyph ref = fontref::ReferenceGlyph(file, UInt16(c), 128);
        ASSERT_TRUE(ref.ok);
        EXPECT_EQ(UInt16(c), source.CharToGlyph(UInt16(c)));
        const auto path = PathOf(source, UInt16(c));
        const PathContours ours = Contours(path->GetPathData());
        const PathContours expected = Expected(ref.outline);
        ASSERT_EQ(expected.size(), ours.size());
        for (size_t k = 0; k < ours.size(); ++k) {
            if (!cubic) {
                // Quadratics come through point for point.
                ASSERT_EQ(expected[k].size(), ours[k].size()) << "contour " << k;
                for (size_t i = 0; i < ours[k].size(); ++i) {
                    EXPECT_EQ(expected[k][i].off, ours[k][i].off) << k << "/" << i;
                    EXPECT_TRUE(Near(expected[k][i], ours[k][i], 0.05)) << k << "/" << i;
                }
            } else {
                // Cubics become runs of quadratics: every segment end is on
                // the contour, in order.
                size_t at = 0;
                // at never moves back, so the ends must turn up in the contour's own order, with
                // the added quadratic points skipped on the way. It stays on a match, which lets
                // two coinciding ends share one stored point. Once an end is missing, at sits at
                // the end and the later ones fail as well.
                for (const Pt& p : expected[k]) {
                    while (at < ours[k].size() &&
                           !(Near(p, ours[k][at], 1.0 / 32) && !ours[k][at].off))
                        ++at;
                    EXPECT_LT(at, ours[k].size()) << "end " << p.x << "," << p.y;
                }
            }
        }
        FixedPoint advance{};
        source.GetGlyphAdvance(UInt16(c), &advance);
        // The platform gives whole pixels at 128 per em, and the source turns them into 16.16 ems:
        // 65536 / 128 = 512 for a pixel. An advance of 85 pixels becomes 43520, about 0.664 em.
        EXPECT_EQ(std::lround(ref.advance) * 512, advance.x);
        EXPECT_EQ(0, advance.y);
        // The bounds are the stored points' extent, y back upward.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& k : ours)
            for (const Pt& p : k) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        FixedRect bounds{};
        source.GetGlyphBounds(UInt16(c), &bounds);
        // Bounds are in pixels like the stored points, not in ems like the advance. Turning y over
        // swaps the extremes, so top comes from the largest stored y and bottom from the smallest,
        // and top is the smaller number of the two.
        EXPECT_EQ(std::lround(minX * 65536), bounds.left);
        EXPECT_EQ(std::lround(maxX * 65536), bounds.right);
        EXPECT_EQ(std::lround(-maxY * 65536), bounds.top);
        EXPECT_EQ(std::lround(-minY * 65536), bounds.bottom);
    }
    EXPECT_EQ(255, source.GetGlyphCount());
    EXPECT_EQ(0, source.GetKerning('A', 'V'));
    // Code 0 is empty without asking the font (whose missing-character glyph
    // is no empty box for every font).
    EXPECT_EQ(0, PathOf(source, 0)->GetContourCount());
}

TEST(GlyphSourcePlatform, CffOutlinesMatchTheFont) {
    REQUIRE_FILE(kCff);
    ExpectPlatformGlyphs("Nimbus Sans", kCff, true);
}

TEST(GlyphSourcePlatform, Type1OutlinesMatchTheFont) {
    REQUIRE_FILE(kType1);
    MappedFace type1("Test Type One", kType1);
    ExpectPlatformGlyphs("Test Type One", kType1, true);
}

TEST(GlyphSourcePlatform, TrueTypeOutlinesThroughThePlatformMatchTheFont) {
    REQUIRE_FILE(kDejaVu);
    ExpectPlatformGlyphs("DejaVu Sans", kDejaVu, false);
    // DejaVu's missing-character glyph is a box; code 0 still draws nothing.
    Font font("DejaVu Sans");
    GdiGlyphSource source(font.get());
    // Stands for a code the font lacks, which draws the box. It shows that the empty result for
    // code 0 comes from the source and not from the font.
    EXPECT_GT(PathOf(source, 0xE000)->GetContourCount(), 0);
    EXPECT_EQ(0, PathOf(source, 0)->GetContourCount());
}

TEST(GlyphSourcePlatform, VerticalMetricsFromTheTypographicAscentAndDescent) {
    REQUIRE_FILE(kCff);
    const fontref::Bytes os2 = fontref::SfntTable(fontref::ReadFile(kCff), "OS/2");
    const fontref::Bytes head = fontref::SfntTable(fontref::ReadFile(kCff), "head");
    // The offsets read below need this much: ascent and descent are at bytes 68 and 70 of OS/2,
    // and units per em at byte 18 of head.
    ASSERT_GE(os2.size(), 72u);
    ASSERT_GE(head.size(), 20u);
    const double unitsPerEm = fontref::Be16(&head[18]);
    const long ascent = std::lround(int16_t(fontref::Be16(&os2[68])) * 128 / unitsPerEm);
    // The field is signed, so the cast to int16_t comes before the scaling. A descent of -200 in
    // 1000 units would be -25.6 pixels, rounded to -26, and the source would report -26 * 512 =
    // -13312.
    const long descent = std::lround(int16_t(fontref::Be16(&os2[70])) * 128 / unitsPerEm);
    Font font("Nimbus Sans");
    GdiGlyphSource source(font.get());
    Fixed a = 0, d = 0;
    source.GetVerticalMetrics(&a, &d);
    // Whole pixels at 128 per em: times 0x10000, down by 7.
    EXPECT_EQ(ascent * 512, a);
    EXPECT_EQ(descent * 512, d);
    EXPECT_LT(d, 0);
}

TEST(GlyphSourcePlatform, PurgingKeepsTheOutlinesAPathStillHolds) {
    REQUIRE_FILE(kCff);
    Font font("Nimbus Sans");
    GdiGlyphSource source(font.get());
    auto a = PathOf(source, 'A');
    // The size is noted while the path still holds the block, because the purge below may free it.
    // Both sizes must exceed 4, the size of an empty path, or the purge totals would prove
    // nothing.
    const SInt32 sizeA = a->GetPathBlock()->byteSize;
    auto b = PathOf(source, 'B');
    const SInt32 sizeB = b->GetPathBlock()->byteSize;
    ASSERT_GT(sizeA, 4);
    ASSERT_GT(sizeB, 4);
    // One reference belongs to the source's cache and one to the path.
    EXPECT_EQ(2, a->GetPathBlock()->refCount);
    b.reset();
    // The result is the number of bytes freed. Only B's block has no holder but the cache, so A's
    // stays, and a second purge finds nothing to free.
    EXPECT_EQ(sizeB, source.PurgeGlyphCache());
    EXPECT_EQ(0, source.PurgeGlyphCache());
    EXPECT_GT(a->GetContourCount(), 0);
    // The kept block is the one served again.
    auto again = PathOf(source, 'A');
    EXPECT_EQ(a->GetPathBlock(), again->GetPathBlock());
    again.reset();
    a.reset();
    // With both paths gone the cache holds the last reference to A, and its block is freed like
    // B's.
    EXPECT_EQ(sizeA, source.PurgeGlyphCache());
}

TEST(GlyphSourcePlatform, MissingFontsGetTheEmptySource) {
    MappedFace missing("Test Missing", "/nonexistent/zkt-missing.ttf");
    Font font("Test Missing");
    std::unique_ptr<GlyphSource> source(MakeGlyphSource(font.get()));
    ASSERT_TRUE(dynamic_cast<EmptyGlyphSource*>(source.get()));
    EXPECT_FALSE(source->IsValid());
    EXPECT_EQ(1, source->GetBytesPerCode());
    EXPECT_EQ(0, source->GetGlyphCount());
    EXPECT_EQ(0, source->PurgeGlyphCache());
    // Codes pass through unchanged whatever their value, and each one gets the same metrics: an
    // advance of one em and a box one em wide from -1 to 0, with no contours in it.
    for (UInt16 code : {UInt16(0), UInt16('A'), UInt16(0xFFFF)}) {
        EXPECT_EQ(code, source->CharToGlyph(code));
        EXPECT_EQ(code, source->UnicodeToGlyph(code));
        FixedPoint advance{};
        source->GetGlyphAdvance(code, &advance);
        EXPECT_EQ(0x10000, advance.x);
        EXPECT_EQ(0, advance.y);
        EXPECT_EQ(0, PathOf(*source, code)->GetContourCount());
        FixedRect bounds{};
        source->GetGlyphBounds(code, &bounds);
        EXPECT_EQ(0, bounds.left);
        EXPECT_EQ(-0x10000, bounds.top);
        EXPECT_EQ(0x10000, bounds.right);
        EXPECT_EQ(0, bounds.bottom);
    }
    EXPECT_EQ(0, source->GetKerning('A', 'V'));
    Fixed a = 0, d = 0;
    source->GetVerticalMetrics(&a, &d);
    EXPECT_EQ(0x10000, a);
    EXPECT_EQ(0x10000, d);
    // The platform source over a missing font: nothing but the defaults.
    GdiGlyphSource gdi(font.get());
    gdi.GetVerticalMetrics(&a, &d);
    EXPECT_EQ(0x10000, a);
    EXPECT_EQ(-21845, d);
    FixedPoint advance{};
    gdi.GetGlyphAdvance('A', &advance);
    EXPECT_EQ(0x10000, advance.x);
    EXPECT_EQ(0, PathOf(gdi, 'A')->GetContourCount());
}

// Outline records written by hand.
class Records {
public:
    void Polygon(double x, double y) {
        // Remembers where the header starts, so that Close can fill in its size. An offset is kept
        // because a pointer would go stale when the vector grows.
        fPolygon = fBytes.size();
        TTPOLYGONHEADER h{};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = Point(x, y);
        Append(&h, sizeof h);
        Close();
    }
    // Appends a type, a point count and the points, 4 + 8n bytes in all. It belongs to the polygon
    // opened last, so Polygon has to be called first.
    void Curve(WORD type, std::vector<std::pair<double, double>> points) {
        const WORD head[2] = {type, WORD(points.size())};
        Append(head, sizeof head);
        for (auto& p : points) {
            const POINTFX fx = Point(p.first, p.second);
            Append(&fx, sizeof fx);
        }
        // The polygon's size is brought up to date after each curve, so the bytes form complete
        // records whenever a test takes them.
        Close();
    }
    const fontref::Bytes& bytes() const { return fBytes; }
    fontref::Bytes& bytes() { return fBytes; }

private:
    static POINTFX Point(double x, double y) {
        auto fixed = [](double v) {
            // The whole part is rounded down and the fraction is added to it, also for negative
            // values: -3.5 is stored as value -4 with fraction 0x8000.
            const SInt32 f = SInt32(std::lround(v * 65536));
            FIXED r;
            r.fract = WORD(UInt32(f) & 0xFFFF);
            r.value = int16_t(f >> 16);
            return r;
        };
        return POINTFX{fixed(x), fixed(y)};
    }
    void Append(const void* p, size_t n) {
        fBytes.insert(fBytes.end(), static_cast<const UInt8*>(p), static_cast<const UInt8*>(p) + n);
    }
    void Close() {
        const DWORD cb = DWORD(fBytes.size() - fPolygon);
        // The size is the header's first field, so it goes to the polygon's first bytes. It covers
        // the header and all curves so far: with a line record of two points, 16 + 4 + 16 = 36.
        std::memcpy(fBytes.data() + fPolygon, &cb, sizeof cb);
    }
    fontref::Bytes fBytes;
    size_t fPolygon = 0;
};

PathContours Converted(const fontref::Bytes& b) {
    // The converter returns a block with a reference that belongs to the caller. The points are
    // copied out first, because the release may free the block.
    TPathBlock* block = ConvertGdiOutline(SInt32(b.size()), b.data());
    PathContours c = Contours(block->Path());
    ReleasePathBlock(block);
    return c;
}

PathContours Built(const std::function<void(CFixedPathBuilder&)>& draw) {
    CFixedPathBuilder builder;
    draw(builder);
    TPathBlock* block = builder.GetPathBlock();
    PathContours c = Contours(block->Path());
    ReleasePathBlock(block);
    return c;
}

void ExpectSame(const PathContours& expected, const PathContours& got) {
    // A fatal failure leaves only this function, and the calling test carries on. The size checks
    // have to come before the indexing.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(expected[k].size(), got[k].size()) << "contour " << k;
        for (size_t i = 0; i < got[k].size(); ++i) {
            EXPECT_EQ(expected[k][i].off, got[k][i].off);
            EXPECT_TRUE(Near(expected[k][i], got[k][i], 0)) << k << "/" << i;
        }
    }
}

constexpr SInt32 F(double v) {
    return SInt32(v * 65536);
}

TEST(GlyphSourceRecords, LinesQuadraticsAndCubicsWithYTurnedDown) {
    Records r;
    r.Polygon(1, 2);
    r.Curve(TT_PRIM_LINE, {{10, 2}, {10, 12}});
    // Two controls in a row imply an on-curve point half-way between them, which is not stored.
    // The contour is therefore the start, two line ends, two controls and the last end: the six
    // points checked below.
    r.Curve(TT_PRIM_QSPLINE, {{8, 20}, {4, 20}, {1, 12}});
    r.Polygon(-3.5, -1.25);
    // Six points: two cubic segments.
    r.Curve(TT_PRIM_CSPLINE, {{0, 5}, {5, 5}, {5, 0}, {5, -5}, {0, -5}, {-3.5, -1.25}});
    // Its header and single point take 4 + 8 = 12 bytes. If the skip were off by any amount, the
    // line after it would be misread.
    r.Curve(7, {{99, 99}}); // unknown: skipped by its size
    r.Curve(TT_PRIM_LINE, {{-4, 0}});
    const PathContours expected = Built([](CFixedPathBuilder& b) {
        b.MoveTo(F(1), F(-2), false);
        b.LineTo(F(10), F(-2));
        b.LineTo(F(10), F(-12));
        b.Curve2To(F(8), F(-20));
        b.Curve2To(F(4), F(-20));
        b.LineTo(F(1), F(-12));
        b.MoveTo(F(-3.5), F(1.25), false);
        b.Curve3To(F(0), F(-5), F(5), F(-5), F(5), F(0));
        b.Curve3To(F(5), F(5), F(0), F(5), F(-3.5), F(1.25));
        b.LineTo(F(-4), F(0));
    });
    ExpectSame(expected, Converted(r.bytes()));
    ASSERT_EQ(2u, expected.size());
    EXPECT_EQ(6u, expected[0].size());
}

TEST(GlyphSourceRecords, DamagedRecordsEndTheOutline) {
    Records r;
    r.Polygon(0, 0);
    r.Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}});
    // Marks the end of the first polygon, 36 bytes in. The damage below touches only what follows,
    // so the first contour must come through each time.
    const size_t whole = r.bytes().size();
    r.Polygon(10, 10);
    r.Curve(TT_PRIM_LINE, {{14, 10}});
    const PathContours first =
        Converted(fontref::Bytes(r.bytes().begin(), r.bytes().begin() + whole));
    ASSERT_EQ(1u, first.size());
    // The second polygon cut short: its header claims more than there is.
    fontref::Bytes cut(r.bytes().begin(), r.bytes().end() - 4);
    // The header claims 28 bytes and 24 are left, so the polygon is refused as a whole, without
    // even its start point.
    ExpectSame(first, Converted(cut));
    // A curve record longer than its polygon is dropped with what follows.
    fontref::Bytes longCurve = r.bytes();
    const WORD many = 200;
    // Overwrites the count behind the curve's type. 200 points would need 1600 bytes, far more
    // than the polygon holds. Its own header is still sound, so the contour begins and keeps its
    // start point alone.
    std::memcpy(longCurve.data() + whole + sizeof(TTPOLYGONHEADER) + 2, &many, sizeof many);
    const PathContours withStart = Converted(longCurve);
    ASSERT_EQ(2u, withStart.size());
    EXPECT_EQ(1u, withStart[1].size());
    // A header whose size is below its own.
    fontref::Bytes tiny = r.bytes();
    const DWORD small = 8;
    std::memcpy(tiny.data() + whole, &small, sizeof small);
    ExpectSame(first, Converted(tiny));
    EXPECT_EQ(0u, Converted(fontref::Bytes()).size());
    // No input still gives a real block with no contours, never null, and the caller has to
    // release it like the others.
    TPathBlock* none = ConvertGdiOutline(0, nullptr);
    EXPECT_EQ(0, none->Path()->contourCount);
    ReleasePathBlock(none);
}

TEST(GlyphSourceBounds, ExtentOfEveryPointWithYUpward) {
    const PathContours none;
    // Starts with values other than 0, so the zeros expected for an empty path must have been
    // written by the call.
    FixedRect bounds{1, 2, 3, 4};
    TPathBlock* empty = NewEmptyPathBlock();
    EXPECT_EQ(4, empty->byteSize);
    EXPECT_EQ(1, empty->refCount);
    GetFixedPathBounds(empty->Path(), &bounds);
    EXPECT_EQ(0, bounds.left | bounds.top | bounds.right | bounds.bottom);
    ReleasePathBlock(empty);
    // 40 points in the first contour: two control-bit words to skip.
    TPathBlock* block = nullptr;
    {
        CFixedPathBuilder b;
        // The start and 39 lines make 40 points. Skipping just one control-bit word would put the
        // second contour in the wrong place and lose its extremes, -5 and 9.
        b.MoveTo(F(0), F(0), false);
        for (int i = 1; i < 40; ++i)
            b.LineTo(F(i), F(i % 2 ? -3 : 1));
        b.MoveTo(F(-2), F(7), false);
        b.Curve2To(F(-5), F(9));
        b.LineTo(F(-2), F(8));
        block = b.GetPathBlock();
    }
    GetFixedPathBounds(block->Path(), &bounds);
    // -5 comes from a control point that the curve itself does not reach: the bounds enclose the
    // stored points, not the drawn shape.
    EXPECT_EQ(F(-5), bounds.left);
    EXPECT_EQ(F(39), bounds.right);
    EXPECT_EQ(F(-9), bounds.top);
    EXPECT_EQ(F(3), bounds.bottom);
    ReleasePathBlock(block);
}

// The cache's keys: styles that differ only in bits 0x04, 0x20 and 0x40
// share a source, whatever the face; other bits do not. (The styles here
// use high bits no other caller asks for.)
TEST(GlyphSourceCache, OneSourcePerStyleKey) {
    REQUIRE_FILE(kDejaVu);
    REQUIRE_FILE(kCff);
    // The first request with a style key settles which font the shared source opens, so this call
    // has to come before the others. The pointers belong to the cache and are not deleted here.
    GlyphSource* first = GetGlyphSource(Pascal("Nimbus Sans").data(), 0x0100);
    ASSERT_TRUE(first);
    EXPECT_TRUE(dynamic_cast<GdiGlyphSource*>(first));
    EXPECT_EQ(first, GetGlyphSource(Pascal("DejaVu Sans").data(), 0x0100));
    EXPECT_EQ(first, GetGlyphSource(Pascal("Nimbus Sans").data(), 0x0104));
    EXPECT_EQ(first, GetGlyphSource(Pascal("Nimbus Sans").data(), 0x0160));
    GlyphSource* other = GetGlyphSource(Pascal("DejaVu Sans").data(), 0x0101);
    EXPECT_NE(first, other);
    EXPECT_TRUE(dynamic_cast<TrueTypeFontGlyphSource*>(other));
    EXPECT_NE(first, GetGlyphSource(Pascal("Nimbus Sans").data(), 0x0108));
    EXPECT_NE(first, GetGlyphSource(Pascal("Nimbus Sans").data(), int16_t(0x8100)));
    // The source keeps its font: a bold request opened the bold file.
    UInt32 kind = 0;
    EXPECT_EQ(0, GetFontKind(other->GetFont(), &kind));
    EXPECT_EQ(kFontKindTrueType, kind);
}

// A TrueType font through the cache: the reader's outlines are the font's
// stored points, and the text drawing's encoding (0, 0) reads the leading
// Macintosh Roman map, one byte per character.
TEST(GlyphSourceCache, TrueTypeFontsReadThroughTheirTables) {
    REQUIRE_FILE(kDejaVu);
    GlyphSource* source = GetGlyphSource(Pascal("DejaVu Sans").data(), 0x1000);
    ASSERT_TRUE(dynamic_cast<TrueTypeFontGlyphSource*>(source));
    // SetEncoding below changes a source that other callers may share, so the lock is held for the
    // whole test. The mutex is recursive, so a method may take it again on the same thread.
    std::lock_guard<std::recursive_mutex> hold(source->Lock());
    EXPECT_TRUE(source->IsValid());
    EXPECT_EQ(2, source->GetBytesPerCode());
    const fontref::Glyph a = fontref::ReferenceGlyph(kDejaVu, 'A', 128);
    const fontref::Glyph euro = fontref::ReferenceGlyph(kDejaVu, 0x20AC, 128);
    ASSERT_TRUE(a.ok && euro.ok);
    EXPECT_EQ(a.index, source->CharToGlyph('A'));
    EXPECT_EQ(euro.index, source->CharToGlyph(0x20AC));
    EXPECT_GT(euro.index, 255u);

    // The table reader takes glyph numbers, so the path is asked for by index, not by character as
    // with the platform source.
    const auto path = PathOf(*source, UInt16(a.index));
    const PathContours ours = Contours(path->GetPathData());
    const PathContours expected = Expected(a.outline);
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t k = 0; k < ours.size(); ++k) {
        size_t at = 0;
        // The walk goes the other way round from the cubic check: each stored point has to be
        // found, in order, among the reference's points. The reference may have more, such as an
        // on-curve point lying between two controls.
        for (const Pt& p : ours[k]) {
            while (at < expected[k].size() && !Near(p, expected[k][at], 0.05))
                ++at;
            EXPECT_LT(at, expected[k].size()) << "point " << p.x << "," << p.y;
        }
    }
    FixedPoint advance{};
    source->GetGlyphAdvance(UInt16(a.index), &advance);
    // The advance is in ems, so it is multiplied by 128 to compare with the reference's pixels.
    EXPECT_NEAR(a.advance, advance.x / 65536.0 * 128, 1.0 / 256);

    source->SetEncoding(0, 0);
    EXPECT_EQ(1, source->GetBytesPerCode());
    EXPECT_EQ(a.index, source->CharToGlyph('A'));
    // Mac Roman 0xDB is the euro sign, whose glyph number is past 255.
    EXPECT_EQ(0x20ACu, fontref::MacRomanByIconv(0xDB));
    // With one byte per character, glyph numbers past 255 are reported as 0, while 0x8E, the é of
    // the same map, still finds its glyph.
    EXPECT_EQ(0, source->CharToGlyph(0xDB));
    EXPECT_EQ(fontref::ReferenceGlyph(kDejaVu, 0xE9, 128).index, source->CharToGlyph(0x8E));
    // The source stays in the cache after the test, so it is put back to two-byte codes.
    source->SetEncoding(1, 0);
    EXPECT_EQ(2, source->GetBytesPerCode());
}

TEST(GlyphSourceCache, FirstUseFromTwoThreadsMakesOneSource) {
    REQUIRE_FILE(kCff);
    // A source is created only once per style key, so each round needs a fresh style to repeat the
    // race for first use.
    for (SInt16 style : {SInt16(0x0200), SInt16(0x0400), SInt16(0x0800)}) {
        Rendezvous meet(2);
        GlyphSource* got[2] = {};
        std::unique_ptr<LPath> paths[2];
        auto render = [&](int i) {
            // Neither thread goes on until both have arrived, so the two requests meet while the
            // key is still unknown.
            meet.Arrive();
            got[i] = GetGlyphSource(Pascal("Nimbus Sans").data(), style);
            std::lock_guard<std::recursive_mutex> hold(got[i]->Lock());
            paths[i].reset(got[i]->NewGlyphPath('R'));
        };
        std::thread a(render, 0), b(render, 1);
        a.join();
        b.join();
        ASSERT_TRUE(got[0]);
        EXPECT_EQ(got[0], got[1]);
        // Equal blocks show that the outline was made once and served from the cache to the second
        // thread.
        EXPECT_EQ(paths[0]->GetPathBlock(), paths[1]->GetPathBlock());
        EXPECT_GT(paths[0]->GetContourCount(), 0);
    }
}

TEST(GlyphSourceCache, PlatformSourcesAreSafeToShareBetweenThreads) {
    REQUIRE_FILE(kCff);
    Font font("Nimbus Sans");
    GdiGlyphSource source(font.get());
    // Neither thread takes Lock(), so the source has to guard its own cache. Each purges while the
    // other may be holding or asking for the same letter; p keeps its own block alive across the
    // purge.
    auto work = [&] {
        for (int round = 0; round < 3; ++round)
            for (UInt16 c = 'A'; c <= 'Z'; ++c) {
                std::unique_ptr<LPath> p(source.NewGlyphPath(c));
                FixedRect bounds{};
                source.GetGlyphBounds(c, &bounds);
                source.PurgeGlyphCache();
            }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // After all the purging the source must still be able to make an outline.
    EXPECT_GT(PathOf(source, 'W')->GetContourCount(), 0);
}

} // namespace
