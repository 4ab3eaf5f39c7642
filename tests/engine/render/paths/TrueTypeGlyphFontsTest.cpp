// The TrueType glyph reader over small hand-built fonts: the decoding rules
// of simple and composite glyphs, scaling, metrics, kerning and the
// character-map choices; then damaged fonts, each of which gives an empty
// glyph or a clear error and reads nothing outside its tables.
#include "render/paths/LPath.h"
#include "render/paths/TrueTypeGlyphSource.h"

#include "foundation/LException.h"

#include "GlyphTestSupport.h"
#include "SfntTables.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using namespace glyphtest;
using fonttest::Bytes;
using fonttest::SfntTables;

namespace {

// The error code expected in the LException for a table that is absent or unusable.
constexpr SInt32 kNilP = SInt32(ZKT_FOURCC('n', 'i', 'l', 'P'));

using fonttest::Put16;
using fonttest::Put32;
// Overwrites a big-endian word in place, where Put16 appends one. Both bytes must already exist,
// and bits above the low 16 are dropped.
void Set16(Bytes& b, size_t at, unsigned v) {
    b[at] = UInt8(v >> 8);
    b[at + 1] = UInt8(v);
}

// A point in absolute font units with y upwards. The builders below turn these into deltas, and
// Units turns them into the expected outline.
struct P {
    int x, y;
    bool on = true;
};

// A simple glyph with word deltas throughout and no instructions.
Bytes SimpleGlyph(const std::vector<std::vector<P>>& contours) {
    Bytes b;
    Put16(b, unsigned(contours.size()));
    for (int i = 0; i < 4; ++i)
        Put16(b, 0); // box: not read
    unsigned end = 0;
    std::vector<P> points;
    for (const auto& c : contours) {
        // The format stores the index of a contour's last point, counted through the whole glyph:
        // contours of 1, 3 and 3 points give 0, 3 and 6. A contour therefore needs at least one
        // point.
        end += unsigned(c.size());
        Put16(b, end - 1);
        points.insert(points.end(), c.begin(), c.end());
    }
    Put16(b, 0);
    // Only the on-curve bit is ever set. With the short and same-or-positive bits clear, both
    // coordinates of a point are read as signed 16-bit deltas.
    for (const P& p : points)
        b.push_back(p.on ? 0x01 : 0x00);
    // Deltas run on across contour boundaries, so the last value is not reset between contours.
    // All x deltas come before the first y delta.
    int last = 0;
    for (const P& p : points)
        Put16(b, unsigned(p.x - last) & 0xFFFF), last = p.x;
    last = 0;
    for (const P& p : points)
        Put16(b, unsigned(p.y - last) & 0xFFFF), last = p.y;
    return b;
}

// A glyph's raw bytes after the 10-byte header.
Bytes RawGlyph(SInt16 contours, const Bytes& body) {
    // The body starts with the end points or, for a negative contour count, with the component
    // records. The eight bytes of the box stay zero.
    Bytes b;
    Put16(b, unsigned(contours) & 0xFFFF);
    b.resize(10, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

struct Component {
    UInt16 flags; // without the more-components bit
    UInt16 glyph;
    // An x and y offset when flag 0x02 is set; otherwise a point number of the parent so far and
    // one of the component, which are brought together. Flag 0x01 makes them words instead of
    // bytes.
    int arg1, arg2;
    // The number of words has to match the flags, and the builder does not check it: one for 0x08,
    // two for 0x40, four for 0x80, none otherwise.
    std::vector<int> scale; // raw F2Dot14 words
};

Bytes CompositeGlyph(const std::vector<Component>& components) {
    Bytes b;
    // A contour count of -1 marks the glyph as composite.
    Put16(b, 0xFFFF);
    b.resize(10, 0);
    for (size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        // The reader goes on to another record as long as 0x20 is set, so the last component must
        // be without it.
        Put16(b, c.flags | (i + 1 < components.size() ? 0x20 : 0));
        Put16(b, c.glyph);
        if (c.flags & 0x01) {
            Put16(b, unsigned(c.arg1) & 0xFFFF);
            Put16(b, unsigned(c.arg2) & 0xFFFF);
        } else {
            b.push_back(UInt8(c.arg1));
            b.push_back(UInt8(c.arg2));
        }
        for (int s : c.scale)
            Put16(b, unsigned(s) & 0xFFFF);
    }
    return b;
}

// A cmap with (1, 0) format 0 mapping 'A' to glyph 2 and (3, 1) format 4
// mapping 'A'..'C' to glyphs 1..3.
Bytes TestCmap() {
    // The two maps give 'A' different glyphs on purpose: a test sees from the answer, 2 or 1,
    // which map was used. Damage cases write at fixed offsets into this table, with format 0 at 20
    // and format 4 at 282, so a change of layout has to be carried over to them.
    Bytes f0;
    Put16(f0, 0);
    Put16(f0, 262);
    Put16(f0, 0);
    for (int c = 0; c < 256; ++c)
        f0.push_back(c == 'A' ? 2 : 0);
    Bytes f4;
    Put16(f4, 4);
    // The length is not known yet; it is filled in below, once the subtable is complete.
    Put16(f4, 0);
    Put16(f4, 0);
    Put16(f4, 4); // segCountX2
    Put16(f4, 0);
    Put16(f4, 0);
    Put16(f4, 0);
    Put16(f4, 'C');
    // The format requires a last segment that ends at 0xFFFF.
    Put16(f4, 0xFFFF);
    Put16(f4, 0);
    Put16(f4, 'A');
    Put16(f4, 0xFFFF);
    // The delta is added modulo 65536: 'A' is 65, so 1 - 65 = -64 takes 'A' to glyph 1 and 'C' to
    // glyph 3. In the closing segment, 0xFFFF + 1 wraps to glyph 0.
    Put16(f4, unsigned(1 - 'A') & 0xFFFF);
    Put16(f4, 1);
    Put16(f4, 0);
    Put16(f4, 0);
    Set16(f4, 2, unsigned(f4.size()));
    Bytes cmap;
    Put16(cmap, 0);
    Put16(cmap, 2);
    Put16(cmap, 1);
    Put16(cmap, 0);
    // Offsets count from the start of the table: 4 bytes of header and two 8-byte records come
    // before the first subtable.
    Put32(cmap, 20);
    Put16(cmap, 3);
    Put16(cmap, 1);
    Put32(cmap, 20 + UInt32(f0.size()));
    cmap.insert(cmap.end(), f0.begin(), f0.end());
    cmap.insert(cmap.end(), f4.begin(), f4.end());
    return cmap;
}

struct FontRecipe {
    FontRecipe(std::vector<Bytes> g, unsigned upem = 2048, std::vector<unsigned> a = {})
        : glyphs(std::move(g)), unitsPerEm(upem), advances(std::move(a)) {}
    std::vector<Bytes> glyphs; // glyph 0 first
    unsigned unitsPerEm;
    std::vector<unsigned> advances; // one per hmtx entry; default 1000 each
    // Chooses between 32-bit offsets and 16-bit ones that hold half the offset.
    bool longLoca = true;
};

SfntTables MakeFont(const FontRecipe& recipe) {
    SfntTables font;
    // Only the fields that the reader needs are filled in: the units per em at 18 and the 'loca'
    // format at 50.
    Bytes head(54, 0);
    Set16(head, 18, recipe.unitsPerEm);
    Set16(head, 50, recipe.longLoca ? 1 : 0);
    font.Set("head", head);
    Bytes glyf, loca;
    // A glyph's offset is noted before its bytes are added, and the end of 'glyf' follows after
    // the loop, so n glyphs have n + 1 offsets. An empty glyph shows as two equal offsets.
    for (const Bytes& g : recipe.glyphs) {
        if (recipe.longLoca)
            Put32(loca, UInt32(glyf.size()));
        else
            Put16(loca, unsigned(glyf.size() / 2));
        glyf.insert(glyf.end(), g.begin(), g.end());
        // Rounds up to an even length, 45 to 46 for example, because the short 'loca' form can
        // only express even offsets.
        glyf.resize((glyf.size() + 1) & ~size_t(1));
    }
    if (recipe.longLoca)
        Put32(loca, UInt32(glyf.size()));
    else
        Put16(loca, unsigned(glyf.size() / 2));
    font.Set("glyf", glyf);
    font.Set("loca", loca);
    std::vector<unsigned> advances = recipe.advances;
    if (advances.empty())
        advances.assign(recipe.glyphs.size(), 1000);
    // The ascent is at 4, the descent at 6 and the number of full metric entries at 34.
    Bytes hhea(36, 0);
    Set16(hhea, 4, 1900);
    Set16(hhea, 6, unsigned(-500) & 0xFFFF);
    Set16(hhea, 34, unsigned(advances.size()));
    font.Set("hhea", hhea);
    Bytes hmtx;
    for (unsigned a : advances) {
        Put16(hmtx, a);
        Put16(hmtx, 0);
    }
    // Glyphs beyond the full entries have only a side bearing. Three glyphs with two advances give
    // 2 x 4 + 2 = 10 bytes.
    for (size_t g = advances.size(); g < recipe.glyphs.size(); ++g)
        Put16(hmtx, 0);
    font.Set("hmtx", hmtx);
    font.Set("cmap", TestCmap());
    return font;
}

// A square from (0, 0) to (100, 100), counter-clockwise in font units.
Bytes Square() {
    return SimpleGlyph({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
}

// The outline in font units: x, and y as stored (downward).
Outline Units(const std::vector<std::vector<P>>& contours, SInt32 unit = kUnit) {
    Outline outline;
    for (const auto& c : contours) {
        outline.emplace_back();
        // The outline's third field marks points off the curve, the reverse of P::on. Thus (10,
        // 20) on the curve becomes (10 * unit, -20 * unit, false).
        for (const P& p : c)
            outline.back().push_back({p.x * unit, -p.y * unit, !p.on});
    }
    return outline;
}

TEST(TrueTypeGlyphReading, SimpleGlyphsAreFedAsStored) {
    // A one-point contour draws nothing and the next contour starts at the
    // right point; a contour may start off the curve.
    const Bytes glyph = SimpleGlyph(
        {{{5, 5}}, {{100, 0, false}, {200, 100}, {0, 100}}, {{0, 0}, {10, 0}, {10, 10}}});
    // Repeated flags (0x08 then 3: four flags), byte deltas: x positive by
    // 0x10, y negative without 0x20.
    const Bytes repeated = RawGlyph(1, {0, 3, 0, 0, 0x1F, 3, 10, 20, 30, 40, 5, 5, 5, 5});
    // Point 0 repeats (0, 0); point 1: x short 5 without 0x10 (-5), y short
    // 5 with 0x20 (+5 up); point 2: word deltas +100, -300.
    const Bytes shortVectors =
        RawGlyph(1, {0, 2, 0, 0, 0x31, 0x27, 0x01, 5, 0x00, 0x64, 5, 0xFE, 0xD4});
    const SfntTables font = MakeFont({{{}, glyph, repeated, shortVectors}});
    TrueTypeGlyphSource source(font.Reader());
    // The one-point contour is missing from the expected outline, yet its point still counts: the
    // next contour's first delta starts from (5, 5).
    EXPECT_TRUE(SameOutline(
        GlyphOutline(source, 1),
        Units({{{100, 0, false}, {200, 100}, {0, 100}}, {{0, 0}, {10, 0}, {10, 10}}}), 0))
        << Describe(GlyphOutline(source, 1));
    EXPECT_TRUE(SameOutline(GlyphOutline(source, 2),
                            Units({{{10, -5}, {30, -10}, {60, -15}, {100, -20}}}), 0))
        << Describe(GlyphOutline(source, 2));
    EXPECT_TRUE(SameOutline(GlyphOutline(source, 3), Units({{{0, 0}, {-5, 5}, {95, -295}}}), 0))
        << Describe(GlyphOutline(source, 3));
    FixedPoint p{};
    // The lookup returns the number of points in the glyph, not the index asked for. The point is
    // in outline coordinates, so 5 up becomes -5.
    EXPECT_EQ(3, source.GetGlyphPoint(3, 1, &p));
    EXPECT_EQ((FixedPoint{-5 * kUnit, -5 * kUnit}), p);
    EXPECT_EQ(0, source.GetGlyphBlock(0)->Path()->contourCount);
}

TEST(TrueTypeGlyphReading, CompositesPlaceTheirComponents) {
    // All three points differ in x or y, so a swapped axis or a wrong sign in the placement
    // changes the result.
    const Bytes tri = SimpleGlyph({{{0, 0}, {50, 0}, {0, 40}}});
    const SfntTables font = MakeFont({{
        {},
        Square(),
        tri,
        // 3: an XY offset (10, 20) in bytes, no scale.
        CompositeGlyph({{0x02, 2, 10, 20, {}}}),
        // 4: the square, then the triangle's point 0 on the square's point 2.
        CompositeGlyph({{0x03, 1, 0, 0, {}}, {0x00, 2, 2, 0, {}}}),
        // 5: a quarter turn (a, b, c, d) = (0, 1, -1, 0) by word offset (-7, 300).
        CompositeGlyph({{0x83, 2, -7, 300, {0, 0x4000, -0x4000, 0}}}),
        // 6: half size, and x 2 / y 0.25 about the origin.
        CompositeGlyph({{0x0A, 2, 0, 0, {0x2000}}, {0x42, 2, 0, 0, {-0x8000, 0x1000}}}),
        // 7: the composite of composites.
        CompositeGlyph({{0x02, 3, 1, 1, {}}}),
    }});
    TrueTypeGlyphSource source(font.Reader());
    EXPECT_TRUE(SameOutline(GlyphOutline(source, 3), Units({{{10, 20}, {60, 20}, {10, 60}}}), 0))
        << Describe(GlyphOutline(source, 3));
    // The triangle's point 0 at (0, 0) has to land on the square's point 2 at (100, 100), so the
    // whole triangle moves by (100, 100).
    EXPECT_TRUE(SameOutline(
        GlyphOutline(source, 4),
        Units({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{100, 100}, {150, 100}, {100, 140}}}), 0))
        << Describe(GlyphOutline(source, 4));
    // TrueType's x' = a x + c y, y' = b x + d y, then the offset.
    EXPECT_TRUE(
        SameOutline(GlyphOutline(source, 5), Units({{{-7, 300}, {-7, 350}, {-47, 300}}}), 0))
        << Describe(GlyphOutline(source, 5));
    // -2.0 is 0x8000 in F2Dot14.
    EXPECT_TRUE(SameOutline(GlyphOutline(source, 6),
                            Units({{{0, 0}, {25, 0}, {0, 20}}, {{0, 0}, {-100, 0}, {0, 10}}}), 0))
        << Describe(GlyphOutline(source, 6));
    // Offsets of nested composites add up: (10, 20) inside glyph 3 and (1, 1) here make (11, 21).
    EXPECT_TRUE(SameOutline(GlyphOutline(source, 7), Units({{{11, 21}, {61, 21}, {11, 61}}}), 0))
        << Describe(GlyphOutline(source, 7));
    // Points of composites count across components.
    FixedPoint p{};
    // Points 0 to 3 are the square's, so point 5 is the triangle's point 1, placed at (150, 100).
    // The count is 4 + 3 = 7.
    EXPECT_EQ(7, source.GetGlyphPoint(4, 5, &p));
    EXPECT_EQ((FixedPoint{150 * kUnit, -100 * kUnit}), p);
    // Point 3 lies in the square. The walk ends with that component and returns its 4 points,
    // without adding the triangle's.
    EXPECT_EQ(4, source.GetGlyphPoint(4, 3, &p));
}

// FreeType reading the same hand-built font, unscaled: composites turned,
// stretched and mirrored by 2x2 transforms, and a scaled component anchored
// by point numbers, agree point for point.
TEST(TrueTypeGlyphReading, TransformedCompositesAgreeWithFreeType) {
    const Bytes shape = SimpleGlyph({{{0, 0}, {300, 0}, {300, 100, false}, {0, 200}}});
    // In the last glyph the scale acts before the anchor: the component's point 1, (300, 0), is
    // halved to (150, 0) and must land on the parent's point 2, (300, 100), which gives an offset
    // of (150, 100).
    SfntTables font =
        MakeFont({{{},
                   shape,
                   CompositeGlyph({{0x83, 1, -7, 300, {0, 0x4000, -0x4000, 0}}}),
                   CompositeGlyph({{0x83, 1, 40, -60, {0x4000, 0x1000, 0, 0x4000}}}),
                   CompositeGlyph({{0x83, 1, 0, 0, {0x2000, -0x2000, 0x3000, 0x1000}}}),
                   CompositeGlyph({{0x43, 1, 5, 5, {-0x4000, 0x2000}}}),
                   // Anchored by points: the scaled point lands on the parent's.
                   CompositeGlyph({{0x03, 1, 0, 0, {}}, {0x08, 1, 2, 1, {0x2000}}})}});
    // FreeType takes the number of glyphs from 'maxp', here version 0.5 with 7 glyphs. The reader
    // under test works without this table, so MakeFont writes none.
    Bytes maxp;
    Put32(maxp, 0x5000);
    Put16(maxp, 7);
    font.Set("maxp", maxp);
    // The magic number 0x5F0F3CF5 that the format asks for in 'head', written as two words.
    Set16(font["head"], 12, 0x5F0F);
    Set16(font["head"], 14, 0x3CF5);
    // FreeType does not copy a memory font, so the blob must live until the face is done.
    const Bytes blob = font.ToBlob();
    FT_Library library;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face;
    ASSERT_EQ(0, FT_New_Memory_Face(library, blob.data(), FT_Long(blob.size()), 0, &face));
    TrueTypeGlyphSource source(font.Reader());
    for (UInt16 g = 1; g < 7; ++g) {
        ASSERT_EQ(0, FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE)) << g;
        const FT_Outline& ft = face->glyph->outline;
        Outline expected;
        for (short i = 0; i < ft.n_points; ++i) {
            // The first test must come first: with no contour open yet, the index in the second
            // would be out of range. Afterwards the last entry of expected is the open contour,
            // and the point following its end opens another. With an end point of 3, that is point
            // 4.
            if (i == 0 || i == ft.contours[expected.size() - 1] + 1)
                expected.emplace_back();
            expected.back().push_back({SInt32(ft.points[i].x) * kUnit,
                                       -SInt32(ft.points[i].y) * kUnit, !(ft.tags[i] & 1)});
        }
        // FreeType keeps whole font units.
        EXPECT_TRUE(SameOutline(GlyphOutline(source, g), expected, kUnit / 2))
            << g << ": " << Describe(GlyphOutline(source, g)) << " want " << Describe(expected);
    }
    // The face goes first, because closing the library would destroy the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(TrueTypeGlyphReading, ScalingAdvancesAndVerticalMetrics) {
    const Bytes glyph = SimpleGlyph({{{1000, 1}, {1024, 0}, {0, 500}}});
    // 1000 per em: 1000 units are 128.0; 1 unit 128 * 65536 / 1000 rounded.
    {
        // Glyph 2 lies past the metrics: it takes the last advance.
        const FontRecipe recipe({{}, glyph, glyph}, 1000, {0, 500});
        // An outline is scaled so that the em is 128.0 in 16.16, whatever the units per em. One
        // unit of 1000 is 8388.608, which rounds to 8389.
        TrueTypeGlyphSource source(MakeFont(recipe).Reader());
        const Outline o = GlyphOutline(source, 1);
        ASSERT_EQ(1u, o.size());
        EXPECT_EQ(128 * 65536, o[0][0].x);
        EXPECT_EQ(-8389, o[0][0].y);
        FixedPoint advance{};
        source.GetGlyphAdvance(2, &advance);
        // Advances are fractions of the em, not outline units: 500 / 1000 is 0x8000.
        EXPECT_EQ((FixedPoint{0x8000, 0}), advance);
        Fixed ascent, descent;
        source.GetVerticalMetrics(&ascent, &descent);
        EXPECT_EQ(124518, ascent); // 1900 / 1000 em, 124518.4
        EXPECT_EQ(-32768, descent);
    }
    // 2048 per em: 1024 units are 64.0 and half an em; short 'loca'.
    {
        FontRecipe recipe({{}, glyph}, 2048, {0, 1024});
        recipe.longLoca = false; // offsets / 2 in 16 bits
        TrueTypeGlyphSource source(MakeFont(recipe).Reader());
        EXPECT_EQ(64 * 65536, GlyphOutline(source, 1)[0][1].x);
        FixedPoint advance{};
        source.GetGlyphAdvance(1, &advance);
        EXPECT_EQ(0x8000, advance.x);
        // The font has no 'maxp', so this count has to come from its other tables. Its three
        // 'loca' offsets enclose two glyphs.
        EXPECT_EQ(2, source.GetGlyphCount());
        FixedRect bounds;
        // The box in the glyph header is zero, so these values come from the points. Unlike the
        // outline, the bounds have y upwards: top is the smaller value, 0, and bottom the larger,
        // 500.
        source.GetGlyphBounds(1, &bounds);
        EXPECT_EQ(0, bounds.left);
        EXPECT_EQ(0, bounds.top);
        EXPECT_EQ(1024 * kUnit, bounds.right);
        EXPECT_EQ(500 * kUnit, bounds.bottom);
    }
}

// A format-0 kern table: header of the 4-byte form (or the 8-byte form of
// version 1.0), one subtable of the pairs.
Bytes KernTable(const std::vector<std::array<int, 3>>& pairs, bool longForm = false) {
    Bytes body;
    // The number of pairs is followed by three search fields, which stay zero. The pairs must be
    // passed in order of left glyph, then right, as the format requires.
    Put16(body, unsigned(pairs.size()));
    Put16(body, 0);
    Put16(body, 0);
    Put16(body, 0);
    for (const auto& p : pairs) {
        Put16(body, unsigned(p[0]));
        Put16(body, unsigned(p[1]));
        Put16(body, unsigned(p[2]) & 0xFFFF);
    }
    Bytes kern;
    if (longForm) {
        Put32(kern, 0x10000);
        Put32(kern, 1);
        // The subtable's length includes its own header, which is 8 bytes in this form and 6 in
        // the short one. Three pairs make a body of 26 bytes and so a length of 34 or 32.
        Put32(kern, UInt32(8 + body.size()));
        Put16(kern, 0x0000);
        Put16(kern, 0);
    } else {
        Put16(kern, 0);
        Put16(kern, 1);
        Put16(kern, 0);
        Put16(kern, unsigned(6 + body.size()));
        // Bit 0 marks horizontal kerning in the short form. In the long form a coverage of 0 means
        // the same.
        Put16(kern, 0x0001);
    }
    kern.insert(kern.end(), body.begin(), body.end());
    return kern;
}

TEST(TrueTypeGlyphReading, KerningPairs) {
    const std::vector<std::array<int, 3>> pairs = {{1, 2, -50}, {1, 3, 20}, {2, 1, 100}};
    for (bool longForm : {false, true}) {
        SfntTables font = MakeFont({{{}, Square(), Square(), Square()}});
        font.Set("kern", KernTable(pairs, longForm));
        TrueTypeGlyphSource source(font.Reader());
        // Kerning is a 16.16 fraction of the em: at 2048 units per em one unit is 65536 / 2048 =
        // 32, so -50 units are -1600.
        EXPECT_EQ(-50 * 32, source.GetKerning(1, 2)) << longForm;
        EXPECT_EQ(20 * 32, source.GetKerning(1, 3));
        EXPECT_EQ(100 * 32, source.GetKerning(2, 1)); // the last pair
        EXPECT_EQ(0, source.GetKerning(2, 2));        // beyond the last
        EXPECT_EQ(0, source.GetKerning(1, 1));
        EXPECT_EQ(0, source.GetKerning(0, 0));
    }
    // Vertical or cross-stream subtables are not used; a font without a
    // usable table is searched once.
    SfntTables font = MakeFont({{{}, Square()}});
    Bytes vertical = KernTable(pairs);
    // Offset 8 is the coverage word of the short form. Zero clears the horizontal bit and makes
    // the subtable vertical.
    Set16(vertical, 8, 0x0000);
    font.Set("kern", vertical);
    auto reads = std::make_shared<int>(0);
    TrueTypeGlyphSource source(font.Reader(reads));
    EXPECT_EQ(0, source.GetKerning(1, 2));
    // The counter is shared with the reader. If it stands still over the second query, the source
    // has remembered that there is no usable table.
    const int after = *reads;
    EXPECT_EQ(0, source.GetKerning(1, 3));
    EXPECT_EQ(after, *reads);
}

TEST(TrueTypeGlyphReading, EncodingsAndCharacterMaps) {
    auto reads = std::make_shared<int>(0);
    TrueTypeGlyphSource source(MakeFont({{{}, Square(), Square(), Square()}}).Reader(reads));
    // What the glyph source cache asks for: the Windows Unicode map.
    source.SetEncoding(1, 0);
    EXPECT_EQ(2, source.GetBytesPerCode());
    EXPECT_EQ(1, source.CharToGlyph('A'));
    EXPECT_EQ(3, source.CharToGlyph('C'));
    // 'D' lies between the segment that ends at 'C' and the closing one, so it has no glyph.
    EXPECT_EQ(0, source.CharToGlyph('D'));
    const int afterFirst = *reads;
    source.SetEncoding(1, 0);
    EXPECT_EQ(afterFirst, *reads); // the same map is not read again
    // The text drawing's: no symbol map, so the Macintosh Roman one.
    source.SetEncoding(0, 0);
    EXPECT_EQ(1, source.GetBytesPerCode());
    EXPECT_EQ(2, source.CharToGlyph('A'));
    source.ResetCharState();
    // The Unicode lookup does not depend on the chosen encoding: Macintosh Roman is still set and
    // would give 2.
    EXPECT_EQ(1, source.UnicodeToGlyph('A'));
    // Glyph 0 is empty without reading 'glyf'.
    const int beforeGlyph = *reads;
    EXPECT_EQ(0, source.GetGlyphBlock(0)->Path()->contourCount);
    EXPECT_EQ(beforeGlyph, *reads);
    // Paths share the cached outline; a purge frees only what no path holds.
    std::unique_ptr<LPath> path(source.NewGlyphPath(1));
    // Puts a second outline in the cache that no path holds. Together with the empty glyph 0 it is
    // what the purge can free, while glyph 1 is held by the path.
    source.GetGlyphBlock(2);
    EXPECT_EQ(source.GetGlyphBlock(2)->byteSize + source.GetGlyphBlock(0)->byteSize,
              source.PurgeGlyphCache());
    // One reference is the cache's and one the path's, so the purge has left this block in place.
    EXPECT_EQ(2, source.GetGlyphBlock(1)->refCount);
}

TEST(TrueTypeGlyphReading, MissingTables) {
    // Construction needs all four of these, so the exception has to come from the constructor.
    // Reaching the line after it is a failure.
    for (const char* table : {"head", "loca", "hhea", "hmtx"}) {
        SfntTables font = MakeFont({{{}, Square()}});
        font.Remove(table);
        try {
            TrueTypeGlyphSource source(font.Reader());
            ADD_FAILURE() << table;
        } catch (const LException& e) {
            EXPECT_EQ(kNilP, e.GetErrorCode()) << table;
        }
    }
    // No 'cmap': the encoding cannot be set, Unicode maps to glyph 0; no
    // 'glyf': every glyph is empty.
    SfntTables font = MakeFont({{{}, Square()}});
    font.Remove("cmap");
    font.Remove("glyf");
    TrueTypeGlyphSource source(font.Reader());
    try {
        source.SetEncoding(1, 0);
        ADD_FAILURE() << "cmap";
    } catch (const LException& e) {
        EXPECT_EQ(kNilP, e.GetErrorCode());
    }
    // Without a 'cmap', setting the encoding throws, but the Unicode lookup answers with glyph 0.
    EXPECT_EQ(0, source.UnicodeToGlyph('A'));
    EXPECT_EQ(0, source.GetGlyphBlock(1)->Path()->contourCount);
    EXPECT_EQ(0, source.GetKerning(1, 1));
}

// ---- damaged fonts ----

// What a damaged font gives: glyph 1 empty, construction refused with
// 'nilP', or a check of its own.
enum class Outcome { kEmptyGlyph, kRefused, kCheck };

struct DamageCase {
    const char* name;
    // Changes a complete two-glyph font in place, before the reader sees it.
    std::function<void(SfntTables&)> damage;
    Outcome outcome;
    // Needed for kCheck and called for that outcome alone.
    std::function<void(TrueTypeGlyphSource&)> check = nullptr;
};

Bytes LongLoca(std::initializer_list<UInt32> offsets) {
    Bytes loca;
    for (UInt32 o : offsets)
        Put32(loca, o);
    return loca;
}

// Glyph 1 replaced by bytes of its own.
std::function<void(SfntTables&)> Glyph1(Bytes bytes) {
    // The bytes are captured by value, since the function is called long after the arguments are
    // gone.
    return [bytes](SfntTables& font) {
        Bytes glyf = Square(); // glyph 0 (never read as glyph 0)
        // Glyph 1 starts behind the square's 34 bytes, so its offset is not zero.
        const UInt32 start = UInt32(glyf.size());
        glyf.insert(glyf.end(), bytes.begin(), bytes.end());
        font.Set("glyf", glyf);
        font.Set("loca", LongLoca({0, start, UInt32(glyf.size())}));
    };
}

// Glyphs 1.. replaced, glyph 0 empty.
std::function<void(SfntTables&)> Glyphs(std::vector<Bytes> glyphs) {
    return [glyphs](SfntTables& font) {
        Bytes glyf, loca;
        // Two zeros: glyph 0 runs from 0 to 0 and is empty, and glyph 1 starts at 0.
        Put32(loca, 0);
        Put32(loca, 0);
        for (const Bytes& g : glyphs) {
            glyf.insert(glyf.end(), g.begin(), g.end());
            Put32(loca, UInt32(glyf.size()));
        }
        font.Set("glyf", glyf);
        font.Set("loca", loca);
        Bytes hhea = *font.Find("hhea");
        font.Set("hhea", hhea);
    };
}

Bytes Truncated(Bytes b, size_t keep) {
    // keep must not exceed the length, as resize would then append zeros instead of cutting.
    b.resize(keep);
    return b;
}

std::vector<DamageCase> DamageCases() {
    // 34 bytes: 10 of header, 2 of end points, 2 for the instruction length, 4 flags, 8 of x and 8
    // of y. Cutting 9 leaves 25 and ends inside the last x delta; cutting 1 ends inside the last y
    // delta.
    const Bytes square = Square();
    return {
        {"loca past glyf",
         [](SfntTables& f) {
             f["loca"] = LongLoca({0, 0, 0x7FFFFFF0u});
         },
         Outcome::kEmptyGlyph},
        {"loca offsets near 4 GB",
         [](SfntTables& f) {
             // The sum of offset and length can wrap in 32 bits: 0xFFFFFFF0 + 0x10 is 0, which
             // would pass a plain comparison with the table's size.
             f["loca"] = LongLoca({0, 0xFFFFFFF0u, 0xFFFFFFFFu});
         },
         Outcome::kEmptyGlyph},
        {"loca start after end",
         [](SfntTables& f) {
             // Subtracted without a sign, 10 - 40 is 0xFFFFFFE2, a length of almost 4 GB.
             f["loca"] = LongLoca({0, 40, 10});
         },
         Outcome::kEmptyGlyph},
        {"loca shorter than the glyph numbers",
         [](SfntTables& f) {
             // Two offsets enclose glyph 0 alone; glyph 1 would need a third as its end.
             f["loca"] = LongLoca({0, 0});
         },
         Outcome::kEmptyGlyph},
        {"loca of 3 bytes",
         [](SfntTables& f) {
             f["loca"] = Bytes{0, 0, 0};
         },
         Outcome::kEmptyGlyph},
        {"glyph shorter than its header", Glyph1(Truncated(square, 6)), Outcome::kEmptyGlyph},
        {"end points past the data", Glyph1(RawGlyph(30000, {0, 1})), Outcome::kEmptyGlyph},
        {"end points falling",
         Glyph1(RawGlyph(2, {0, 3, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})),
         Outcome::kEmptyGlyph},
        {"instructions past the data", Glyph1(RawGlyph(1, {0, 2, 0xFF, 0xFF, 1, 1, 1})),
         Outcome::kEmptyGlyph},
        {"flag repeat past the points", Glyph1(RawGlyph(1, {0, 2, 0, 0, 0x39, 200})),
         Outcome::kEmptyGlyph},
        {"x deltas cut short", Glyph1(Truncated(square, square.size() - 9)), Outcome::kEmptyGlyph},
        {"y deltas cut short", Glyph1(Truncated(square, square.size() - 1)), Outcome::kEmptyGlyph},
        {"composite naming itself", Glyph1(CompositeGlyph({{0x02, 1, 0, 0, {}}})),
         Outcome::kEmptyGlyph},
        {"composites naming each other",
         Glyphs({CompositeGlyph({{0x02, 2, 1, 0, {}}}), CompositeGlyph({{0x02, 1, 0, 1, {}}})}),
         Outcome::kEmptyGlyph},
        {"composite anchored on its own points",
         Glyphs({CompositeGlyph({{0x00, 2, 0, 0, {}}}), Square()}), Outcome::kEmptyGlyph},
        {"composite doubling at every level",
         [] {
             // Glyphs 1 to 39 each name the next one twice and glyph 40 is the square, so glyph 1
             // stands for 2^39 squares. No glyph repeats within its own chain, so a check for
             // cycles alone would not end this in reasonable time.
             std::vector<Bytes> glyphs;
             for (UInt16 g = 1; g < 40; ++g)
                 glyphs.push_back(CompositeGlyph(
                     {{0x02, UInt16(g + 1), 0, 0, {}}, {0x02, UInt16(g + 1), 1, 1, {}}}));
             glyphs.push_back(Square());
             return Glyphs(glyphs);
         }(),
         Outcome::kEmptyGlyph},
        {"composite record cut short",
         Glyph1(Truncated(CompositeGlyph({{0x03, 0, 1, 1, {}}, {0x02, 0, 1, 1, {}}}), 20)),
         Outcome::kEmptyGlyph},
        {"composite scale cut short",
         Glyph1(Truncated(CompositeGlyph({{0x82, 0, 0, 0, {0x4000, 0, 0, 0x4000}}}), 20)),
         Outcome::kEmptyGlyph},
        {"composite anchor past the parent's points",
         Glyphs({CompositeGlyph({{0x02, 2, 0, 0, {}}, {0x00, 2, 9, 0, {}}}), Square()}),
         Outcome::kEmptyGlyph},
        {"composite anchor past the component's points",
         Glyphs({CompositeGlyph({{0x02, 2, 0, 0, {}}, {0x01, 2, 0, 60000, {}}}), Square()}),
         Outcome::kEmptyGlyph},
        {"composite of a missing glyph", Glyph1(CompositeGlyph({{0x02, 60000, 0, 0, {}}})),
         Outcome::kCheck,
         [](TrueTypeGlyphSource& s) { EXPECT_EQ(0, s.GetGlyphBlock(1)->Path()->contourCount); }},
        {"head too short", [](SfntTables& f) { f["head"].resize(40); }, Outcome::kRefused},
        {"unitsPerEm 0", [](SfntTables& f) { Set16(f["head"], 18, 0); }, Outcome::kRefused},
        {"hhea too short", [](SfntTables& f) { f["hhea"].resize(30); }, Outcome::kRefused},
        {"no horizontal metrics", [](SfntTables& f) { Set16(f["hhea"], 34, 0); },
         Outcome::kRefused},
        {"more metrics than hmtx holds",
         [](SfntTables& f) {
             // 60000 entries are claimed, but 9 bytes hold two whole ones and a stray byte. Glyph
             // 5000 gets the second entry's advance, 0x400 units, which is half an em.
             Set16(f["hhea"], 34, 60000);
             f["hmtx"] = Bytes{0x02, 0x00, 0, 0, 0x04, 0x00, 0, 0, 0x09};
         },
         Outcome::kCheck,
         [](TrueTypeGlyphSource& s) {
             FixedPoint a{};
             s.GetGlyphAdvance(5000, &a);
             EXPECT_EQ(0x400 * 32, a.x); // the last whole entry
         }},
        {"kern subtable longer than the table",
         [](SfntTables& f) {
             f["kern"] = KernTable({{1, 1, 7}});
             // Offset 6 is the subtable's length, really 20 bytes. A subtable that claims to go
             // beyond the table is not used at all.
             Set16(f["kern"], 6, 0xFFF0);
         },
         Outcome::kCheck, [](TrueTypeGlyphSource& s) { EXPECT_EQ(0, s.GetKerning(1, 1)); }},
        {"kern pairs past the subtable",
         [](SfntTables& f) {
             f["kern"] = KernTable({{1, 1, 7}, {1, 2, 9}});
             // Offset 10 is the number of pairs. Here the pairs that are present still count, and
             // a search for (5, 5) must end after the second one.
             Set16(f["kern"], 10, 0xFFFF);
         },
         Outcome::kCheck,
         [](TrueTypeGlyphSource& s) {
             EXPECT_EQ(7 * 32, s.GetKerning(1, 1));
             EXPECT_EQ(9 * 32, s.GetKerning(1, 2));
             EXPECT_EQ(0, s.GetKerning(5, 5));
         }},
        {"kern with countless subtables of length 0",
         [](SfntTables& f) {
             f["kern"] = KernTable({{1, 1, 7}}, true);
             // Raises the number of subtables to 0xFF000001, and the next lines set the first
             // one's length to 0. Stepping by that length would stay in the same place about four
             // billion times.
             f["kern"][4] = 0xFF;
             f["kern"][8] = 0;
             f["kern"][9] = 0;
             f["kern"][10] = 0;
             f["kern"][11] = 0;
         },
         Outcome::kCheck, [](TrueTypeGlyphSource& s) { EXPECT_EQ(0, s.GetKerning(1, 1)); }},
        {"kern header cut short",
         [](SfntTables& f) {
             f["kern"] = Bytes{0, 0, 0};
         },
         Outcome::kCheck, [](TrueTypeGlyphSource& s) { EXPECT_EQ(0, s.GetKerning(1, 1)); }},
        {"cmap segCount past the subtable",
         [](SfntTables& f) { Set16(f["cmap"], 20 + 262 + 6, 0xFFFE); }, Outcome::kCheck,
         [](TrueTypeGlyphSource& s) {
             s.SetEncoding(1, 0);
             // Steps of 97 sample 676 codes over the whole range. Their glyphs do not matter, only
             // that the lookups end; the claimed 32767 segments would reach far beyond the 32-byte
             // subtable.
             for (UInt32 c = 0; c < 0x10000; c += 97)
                 s.CharToGlyph(UInt16(c));
             EXPECT_EQ(0, s.CharToGlyph(0xFFFF));
         }},
        {"cmap idRangeOffset past the subtable",
         [](SfntTables& f) { Set16(f["cmap"], 20 + 262 + 28, 0x7FF0); }, Outcome::kCheck,
         [](TrueTypeGlyphSource& s) {
             s.SetEncoding(1, 0);
             // The first segment now finds its glyphs through an offset of 0x7FF0, which points
             // past the table, so 'A' has no glyph.
             EXPECT_EQ(0, s.CharToGlyph('A'));
         }},
        {"cmap format-2 subheader keys past the subtable",
         [](SfntTables& f) {
             Bytes& cmap = f["cmap"];
             Set16(cmap, 20, 2); // the Roman subtable claims format 2
             // The high byte of the key for lead byte 'A', in an array of words that starts 6
             // bytes into the subtable. The key becomes 0xFF00, a subheader 65280 bytes on in a
             // subtable of 262.
             cmap[20 + 6 + 2 * 'A'] = 0xFF;
         },
         Outcome::kCheck,
         [](TrueTypeGlyphSource& s) {
             s.SetEncoding(0, 0);
             for (UInt16 c = 0; c < 512; ++c)
                 s.CharToGlyph(c);
             // Clears what the codes of the loop may have left behind, so that the last lookup
             // does not depend on them.
             s.ResetCharState();
             EXPECT_EQ(0, s.CharToGlyph(0x1FF));
         }},
    };
}

// Writes each damaged font as an sfnt file when ZKT_GLYF_SEED_DIR names a
// folder: the fuzz target's reproducers are made this way.
void WriteSeed(const char* name, const SfntTables& font) {
    const char* folder = std::getenv("ZKT_GLYF_SEED_DIR");
    if (!folder)
        return;
    std::string file = std::string(folder) + "/repro-";
    // Characters other than letters and digits become dashes: "loca of 3 bytes" is written to
    // repro-loca-of-3-bytes. The cast is needed because isalnum is undefined for negative values.
    for (const char* c = name; *c; ++c)
        file += std::isalnum(UInt8(*c)) ? *c : '-';
    const Bytes blob = font.ToBlob();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
}

TEST(TrueTypeGlyphReading, DamagedFonts) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        SfntTables font = MakeFont({{{}, Square()}});
        c.damage(font);
        // Written before the reader runs, so the file is there even if reading the font ends the
        // process.
        WriteSeed(c.name, font);
        std::unique_ptr<TrueTypeGlyphSource> source;
        try {
            source = std::make_unique<TrueTypeGlyphSource>(font.Reader());
        } catch (const LException& e) {
            // Being refused is right only for the cases that expect it; there is then no source
            // left to question.
            EXPECT_EQ(Outcome::kRefused, c.outcome);
            EXPECT_EQ(kNilP, e.GetErrorCode());
            continue;
        }
        ASSERT_NE(Outcome::kRefused, c.outcome);
        if (c.outcome == Outcome::kEmptyGlyph) {
            EXPECT_EQ(0, source->GetGlyphBlock(1)->Path()->contourCount);
            // Point lookups stop at the component holding the point, so
            // they may count points before the damage; they only must end.
            FixedPoint p{};
            source->GetGlyphPoint(1, 0, &p);
            source->GetGlyphPoint(1, 1000, &p);
            // Starts at 1, so that the 0 expected below shows that the call has written the
            // bounds.
            FixedRect bounds{1, 1, 1, 1};
            source->GetGlyphBounds(1, &bounds);
            EXPECT_EQ(0, bounds.right);
        } else {
            c.check(*source);
        }
        // Everything else still answers.
        for (UInt16 g : {0, 1, 2, 3, 40, 0xFFFF}) {
            // The glyph numbers go from those in the font to ones far past its tables. 40 is the
            // end of the doubling chain in that case, and missing in the others.
            source->GetGlyphBlock(g);
            std::unique_ptr<LPath> path(source->NewGlyphPath(g));
            FixedPoint advance;
            source->GetGlyphAdvance(g, &advance);
        }
        // The answers are not compared, since they differ from case to case. What counts is that
        // the calls return without throwing.
        source->GetKerning(1, 2);
        source->GetGlyphCount();
        source->UnicodeToGlyph('A');
    }
}

} // namespace
