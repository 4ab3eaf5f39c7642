// The TrueType glyph reader: outlines, composites, metrics and kerning of
// the pinned DejaVu font against FreeType reading the same glyphs unscaled
// and the font's own 'hmtx', 'hhea' and 'kern'; the reading rules over
// hand-built fonts; and damaged fonts, which give an empty glyph or a clear
// error and never read outside their tables.
#include "render/paths/LPath.h"
#include "render/paths/PathWalker.h"
#include "render/paths/TrueTypeGlyphSource.h"

#include "foundation/LException.h"

#include "GlyphTestSupport.h"
#include "SfntTables.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using fonttest::Bytes;
using fonttest::SfntTables;

namespace {

using namespace glyphtest;

// ---- FreeType's view of the same glyph ----

class FreeTypeFont {
public:
    explicit FreeTypeFont(const char* path) {
        if (FT_Init_FreeType(&fLibrary) == 0 && FT_New_Face(fLibrary, path, 0, &fFace) != 0)
            fFace = nullptr;
    }
    ~FreeTypeFont() {
        if (fFace)
            FT_Done_Face(fFace);
        FT_Done_FreeType(fLibrary);
    }
    FT_Face Face() const { return fFace; }

    // The glyph unscaled: points in font units, y up.
    const FT_Outline* Load(FT_UInt glyph) {
        if (FT_Load_Glyph(fFace, glyph, FT_LOAD_NO_SCALE) != 0 ||
            fFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return nullptr;
        return &fFace->glyph->outline;
    }

    bool IsComposite(FT_UInt glyph) {
        return FT_Load_Glyph(fFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
               fFace->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
    }

    // Whether a component is scaled, stretched or turned (FreeType then
    // rounds the transformed points to whole font units).
    bool HasTransformedComponent(FT_UInt glyph) {
        if (!IsComposite(glyph))
            return false;
        for (FT_UInt i = 0; i < fFace->glyph->num_subglyphs; ++i) {
            FT_Int index, a1, a2;
            FT_UInt flags;
            FT_Matrix m;
            FT_Get_SubGlyph_Info(fFace->glyph, i, &index, &flags, &a1, &a2, &m);
            if (flags & (FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2))
                return true;
        }
        return false;
    }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

// FreeType's points as the reader stores them: 16.16 at 128 per em (one
// unit is 4096 at 2048 per em), y downward; a contour of one point draws
// nothing, and a point repeating the one before it is not stored again.
Outline ExpectedOutline(const FT_Outline& ft) {
    Outline outline;
    short first = 0;
    for (short c = 0; c < ft.n_contours; ++c) {
        const short last = ft.contours[c];
        if (last > first) {
            std::vector<OutPoint> contour;
            for (short i = first; i <= last; ++i) {
                const OutPoint p{SInt32(ft.points[i].x) * kUnit, -SInt32(ft.points[i].y) * kUnit,
                                 !(FT_CURVE_TAG(ft.tags[i]) & FT_CURVE_TAG_ON)};
                if (contour.empty() || contour.back().x != p.x || contour.back().y != p.y)
                    contour.push_back(p);
            }
            outline.push_back(contour);
        }
        first = short(last + 1);
    }
    return outline;
}

// A contour walked as lines and quadratics, zero-length lines left out.
struct Segment {
    bool quad;
    FixedPoint control, end;
};
using Walked = std::vector<std::vector<Segment>>;

// FreeType's walk of the points the reader keeps: the builder stores no
// point that repeats the one before it, so an off-curve copy of an on-curve
// point (a few DejaVu glyphs have them) implies no midpoint.
Walked FreeTypeSegments(const FT_Outline& raw) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (short c = 0, first = 0; c < raw.n_contours; first = short(raw.contours[c++] + 1)) {
        const size_t start = points.size();
        for (short i = first; i <= raw.contours[c]; ++i) {
            if (points.size() > start && points.back().x == raw.points[i].x &&
                points.back().y == raw.points[i].y)
                continue;
            points.push_back(raw.points[i]);
            tags.push_back(raw.tags[i]);
        }
        ends.push_back(short(points.size() - 1));
    }
    FT_Outline ft = raw;
    ft.n_points = short(points.size());
    ft.points = points.data();
    ft.tags = tags.data();
    ft.contours = ends.data();

    struct State {
        Walked walked;
        FT_Vector current;
    } state{};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<State*>(user);
        s->walked.emplace_back();
        s->current = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<State*>(user);
        if (to->x != s->current.x || to->y != s->current.y)
            s->walked.back().push_back(
                {false, {}, {SInt32(to->x) * kUnit, -SInt32(to->y) * kUnit}});
        s->current = *to;
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* s = static_cast<State*>(user);
        // A control point on either end draws a line.
        const bool line =
            (c->x == s->current.x && c->y == s->current.y) || (c->x == to->x && c->y == to->y);
        s->walked.back().push_back(
            {!line,
             line ? FixedPoint{} : FixedPoint{SInt32(c->x) * kUnit, -SInt32(c->y) * kUnit},
             {SInt32(to->x) * kUnit, -SInt32(to->y) * kUnit}});
        s->current = *to;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
        return 1; // TrueType outlines have none
    };
    FT_Outline_Decompose(&ft, &funcs, &state);
    // Contours of one point walk to nothing; the reader stores none.
    Walked kept;
    for (auto& contour : state.walked)
        if (!contour.empty())
            kept.push_back(contour);
    return kept;
}

Walked OurSegments(const FixedPath* path) {
    Walked walked;
    PathWalker walker(path, nullptr, true);
    for (SInt32 c = 1; c <= walker.Count(); ++c) {
        std::unique_ptr<ContourWalker> contour(walker.Contour(c));
        std::vector<Segment> segments;
        FixedPoint current = contour->Begin(false);
        PathSegment s;
        while (!contour->AtEnd()) {
            const int kind = contour->Next(&s);
            if (kind == kQuadSegment && s.control != current && s.control != s.end)
                segments.push_back({true, s.control, s.end});
            else if (kind == kQuadSegment)
                segments.push_back({false, {}, s.end});
            else if (s.control != current)
                segments.push_back({false, {}, s.control});
            current = kind == kQuadSegment ? s.end : s.control;
        }
        if (!segments.empty())
            walked.push_back(segments);
    }
    return walked;
}

std::string DescribeWalk(const Walked& w) {
    std::string s;
    for (const auto& c : w) {
        s += "[";
        for (const auto& g : c)
            s += (g.quad ? " Q" + std::to_string(g.control.x / kUnit) + "," +
                               std::to_string(g.control.y / kUnit) + ">"
                         : std::string(" L")) +
                 std::to_string(g.end.x / double(kUnit)) + "," +
                 std::to_string(g.end.y / double(kUnit));
        s += " ]";
    }
    return s;
}

bool Near(const FixedPoint& a, const FixedPoint& b, SInt32 tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// The same closed chains of segments, whichever segment each starts at.
bool SameWalk(const Walked& a, const Walked& b, SInt32 tolerance) {
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        const auto& x = a[c];
        const auto& y = b[c];
        if (x.size() != y.size())
            return false;
        bool found = false;
        for (size_t shift = 0; shift < y.size() && !found; ++shift) {
            found = true;
            for (size_t i = 0; i < x.size() && found; ++i) {
                const Segment& s = x[i];
                const Segment& t = y[(i + shift) % y.size()];
                found = s.quad == t.quad && Near(s.end, t.end, tolerance) &&
                        (!s.quad || Near(s.control, t.control, tolerance));
            }
        }
        if (!found)
            return false;
    }
    return true;
}

constexpr const char* kDejaVu = ZKT_FONT_FILE;

class DejaVuGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        font = SfntTables::FromFile(kDejaVu);
        ASSERT_NE(nullptr, font.Find("glyf")) << kDejaVu << " (fonts-dejavu-core)";
        ASSERT_NE(nullptr, ft.Face());
        source = std::make_unique<TrueTypeGlyphSource>(font.Reader());
    }
    UInt16 Glyph(UInt16 code) { return source->UnicodeToGlyph(code); }

    // The tables read here on their own.
    static unsigned U16(const Bytes& b, size_t p) { return unsigned(b[p] << 8 | b[p + 1]); }
    static SInt32 S16(const Bytes& b, size_t p) { return SInt16(U16(b, p)); }
    SInt32 LeftSideBearing(unsigned g) const {
        const Bytes& hmtx = *font.Find("hmtx");
        const unsigned metrics = U16(*font.Find("hhea"), 34);
        return S16(hmtx, g < metrics ? 4 * g + 2 : 4 * metrics + 2 * (g - metrics));
    }
    // xMin of the glyph's header in 'glyf' (long 'loca' offsets).
    SInt32 HeaderXMin(unsigned g) const {
        const Bytes& loca = *font.Find("loca");
        auto u32 = [&](size_t p) { return UInt32(U16(loca, p)) << 16 | U16(loca, p + 2); };
        const UInt32 start = u32(4 * g), end = u32(4 * g + 4);
        return end > start ? S16(*font.Find("glyf"), start + 2) : 0;
    }
    // The glyph as stored: FreeType moves an outline so that its xMin lies
    // at the left side bearing, which a few DejaVu glyphs disagree with.
    const FT_Outline* Stored(FT_UInt g) {
        FT_Outline* outline = const_cast<FT_Outline*>(ft.Load(g));
        if (outline)
            FT_Outline_Translate(outline, -(LeftSideBearing(g) - HeaderXMin(g)), 0);
        return outline;
    }

    SfntTables font;
    FreeTypeFont ft{kDejaVu};
    std::unique_ptr<TrueTypeGlyphSource> source;
};

TEST_F(DejaVuGlyphs, EveryOutlineAgreesWithFreeTypeUnscaled) {
    const long count = ft.Face()->num_glyphs;
    ASSERT_EQ(count, source->GetGlyphCount());
    int mismatches = 0, composites = 0, checked = 0;
    for (FT_UInt g = 1; g < FT_UInt(count); ++g) {
        composites += ft.IsComposite(g);
        const bool transformed = ft.HasTransformedComponent(g);
        const FT_Outline* outline = Stored(g);
        ASSERT_NE(nullptr, outline) << g;
        // Transformed components: FreeType rounds to whole font units.
        const SInt32 tolerance = transformed ? kUnit : 0;
        const Outline expected = ExpectedOutline(*outline);
        const Walked expectedWalk = FreeTypeSegments(*outline);
        const Outline ours = GlyphOutline(*source, UInt16(g));
        if (!SameOutline(ours, expected, tolerance) && ++mismatches <= 3)
            ADD_FAILURE() << "glyph " << g << "\n ours " << Describe(ours) << "\n want "
                          << Describe(expected);
        // The curves drawn: FreeType halves off-curve pairs in whole units.
        if (!SameWalk(OurSegments(source->GetGlyphBlock(UInt16(g))->Path()), expectedWalk, kUnit) &&
            ++mismatches <= 3)
            ADD_FAILURE() << "walk of glyph " << g << "\n ours "
                          << DescribeWalk(OurSegments(source->GetGlyphBlock(UInt16(g))->Path()))
                          << "\n want " << DescribeWalk(expectedWalk);
        ++checked;
    }
    EXPECT_EQ(0, mismatches);
    EXPECT_GT(composites, 100); // accented letters and the like were among them
    EXPECT_EQ(count - 1, checked);
}

TEST_F(DejaVuGlyphs, AccentedLettersAreTheirComponentsPlaced) {
    for (UInt16 code : {0xE9, 0xC0, 0x1EA0, 0x0151, 0x010C}) { // é À Ạ ő Č
        const UInt16 g = Glyph(code);
        ASSERT_EQ(FT_Get_Char_Index(ft.Face(), code), g);
        ASSERT_EQ(0, FT_Load_Glyph(ft.Face(), g, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE));
        EXPECT_EQ(FT_GLYPH_FORMAT_COMPOSITE, ft.Face()->glyph->format) << code;
        const Outline ours = GlyphOutline(*source, g);
        EXPECT_TRUE(SameOutline(ours, ExpectedOutline(*Stored(g)), 0))
            << std::hex << code << ": " << Describe(ours);
        EXPECT_GE(ours.size(), 2u);
    }
}

TEST_F(DejaVuGlyphs, AdvancesBearingsAndMetricsAgreeWithTheTables) {
    const Bytes& hmtx = *font.Find("hmtx");
    const Bytes& hhea = *font.Find("hhea");
    const unsigned metrics = U16(hhea, 34);
    ASSERT_EQ(2048u, U16(*font.Find("head"), 18));
    int mismatches = 0;
    for (FT_UInt g = 0; g < FT_UInt(ft.Face()->num_glyphs); ++g) {
        const size_t entry = std::min(g, metrics - 1);
        FixedPoint advance{-1, -1};
        source->GetGlyphAdvance(UInt16(g), &advance);
        const SInt32 want = SInt32(U16(hmtx, 4 * entry)) * 32; // ems at 2048 per em
        if ((advance.x != want || advance.y != 0) && ++mismatches <= 3)
            ADD_FAILURE() << "advance of " << g << ": " << advance.x << " want " << want;
        // The box of the points, y turned back up: top is the lowest
        // point, bottom the highest.
        if (g == 0 || ft.HasTransformedComponent(g))
            continue;
        const FT_Outline* outline = Stored(g);
        if (!outline || outline->n_points < 2)
            continue;
        // FreeType's points but those of one-point contours, which draw nothing.
        struct {
            SInt32 xMin = INT32_MAX, yMin = INT32_MAX, xMax = INT32_MIN, yMax = INT32_MIN;
        } box;
        for (const auto& contour : ExpectedOutline(*outline))
            for (const auto& p : contour) {
                box.xMin = std::min(box.xMin, p.x / kUnit);
                box.xMax = std::max(box.xMax, p.x / kUnit);
                box.yMin = std::min(box.yMin, -p.y / kUnit);
                box.yMax = std::max(box.yMax, -p.y / kUnit);
            }
        FixedRect bounds;
        source->GetGlyphBounds(UInt16(g), &bounds);
        if ((bounds.left != box.xMin * kUnit || bounds.right != box.xMax * kUnit ||
             bounds.top != box.yMin * kUnit || bounds.bottom != box.yMax * kUnit) &&
            ++mismatches <= 3)
            ADD_FAILURE() << "bounds of " << g << ": " << bounds.left << " " << bounds.top << " "
                          << bounds.right << " " << bounds.bottom << " box " << box.xMin << " "
                          << box.yMin << " " << box.xMax << " " << box.yMax;
    }
    EXPECT_EQ(0, mismatches);
    Fixed ascent = 0, descent = 0;
    source->GetVerticalMetrics(&ascent, &descent);
    EXPECT_EQ(S16(hhea, 4) * 32, ascent);
    EXPECT_EQ(S16(hhea, 6) * 32, descent);
}

TEST_F(DejaVuGlyphs, KerningAgreesWithFreeType) {
    ASSERT_TRUE(FT_HAS_KERNING(ft.Face()));
    std::vector<UInt16> glyphs;
    for (UInt16 code = 0x20; code < 0x7F; ++code)
        glyphs.push_back(Glyph(code));
    for (UInt16 code : {0xC0, 0xE9, 0x3A9, 0x410})
        glyphs.push_back(Glyph(code));
    int kerned = 0;
    for (UInt16 l : glyphs)
        for (UInt16 r : glyphs) {
            FT_Vector k;
            ASSERT_EQ(0, FT_Get_Kerning(ft.Face(), l, r, FT_KERNING_UNSCALED, &k));
            EXPECT_EQ(SInt32(k.x) * 32, source->GetKerning(l, r)) << l << " " << r;
            kerned += k.x != 0;
        }
    EXPECT_GT(kerned, 50);
}

TEST_F(DejaVuGlyphs, CharactersMapThroughTheChosenEncoding) {
    EXPECT_EQ(2, source->GetBytesPerCode());
    for (UInt16 code : {0x41, 0xE9, 0x20AC})
        EXPECT_EQ(FT_Get_Char_Index(ft.Face(), code), source->CharToGlyph(code)) << code;
    // The text drawing's encoding: no symbol map, so the first Unicode or
    // Macintosh Roman map of the directory.
    source->SetEncoding(0, 0);
    EXPECT_EQ(0, source->GetEncoding());
    EXPECT_EQ(FT_Get_Char_Index(ft.Face(), 'A'), source->CharToGlyph('A'));
    // Paths made on a glyph share its outline; purging keeps what they hold.
    std::unique_ptr<LPath> path(source->NewGlyphPath(Glyph('A')));
    GlyphOutline(*source, Glyph('B'));
    const SInt32 freedB = source->GetGlyphBlock(Glyph('B'))->byteSize;
    EXPECT_EQ(freedB, source->PurgeGlyphCache());
    EXPECT_EQ(2, source->GetGlyphBlock(Glyph('A'))->refCount);
}

} // namespace
