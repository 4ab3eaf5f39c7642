// Character maps: the cmap directory, the choice of a subtable, and the
// mappers of formats 0, 2, 4 and 6 over hand-built subtables and the real
// DejaVu Sans table (checked against FreeType's own lookup).
#include "render/paths/CharMapper.h"
#include "render/paths/CmapTable.h"

#include "foundation/LException.h"

#include "SfntTables.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <utility>
#include <vector>

using namespace zkt;

namespace {

using Bytes = std::vector<UInt8>;

using fonttest::Put16;
using fonttest::Put32;

// Writes the length field (bytes 2-3) once the subtable is complete.
Bytes& Finish(Bytes& b) {
    // The length is big-endian: a 262-byte format 0 subtable (0x0106) stores 1, then 6. Only 16
    // bits are kept, so a subtable must stay under 65536 bytes. Call this again after cutting a
    // subtable, or the old length reaches past the table and the reader returns no subtable.
    b[2] = UInt8(b.size() >> 8);
    b[3] = UInt8(b.size());
    return b;
}

// Six bytes: the format, a zero where the length goes, and the language. The byte offsets used by
// the tests count on the format's own data starting at byte 6. If Finish is not called the length
// stays 0, which the reader takes to mean the rest of the table.
Bytes Header(unsigned format, unsigned language = 0) {
    Bytes b;
    Put16(b, format);
    Put16(b, 0);
    Put16(b, language);
    return b;
}

// A directory record together with the subtable it points at. The offset is not kept here, because
// Cmap derives it from the sizes of the subtables before it.
struct Record {
    unsigned platform, encoding;
    Bytes subtable;
};

// A whole 'cmap' table: the directory, then the subtables in order.
Bytes Cmap(const std::vector<Record>& records) {
    Bytes b;
    Put16(b, 0);
    Put16(b, unsigned(records.size()));
    // Offsets count from the start of the table, so the first subtable follows the 4-byte header
    // and the 8-byte records. Two records put it at 20; if it is a 262-byte format 0 subtable, the
    // second one starts at 282.
    UInt32 offset = UInt32(4 + 8 * records.size());
    for (const Record& r : records) {
        Put16(b, r.platform);
        Put16(b, r.encoding);
        Put32(b, offset);
        offset += UInt32(r.subtable.size());
    }
    // The subtables must follow in record order with no padding, since the offsets above were
    // summed that way.
    for (const Record& r : records)
        b.insert(b.end(), r.subtable.begin(), r.subtable.end());
    return b;
}

// Format 0: glyph = 255 - code.
Bytes Format0(unsigned language = 0) {
    // A glyph takes one byte here, so code 0x41 gives 190 and code 255 gives glyph 0 although it
    // lies inside the table.
    Bytes b = Header(0, language);
    for (unsigned c = 0; c < 256; ++c)
        b.push_back(UInt8(255 - c));
    return Finish(b);
}

// Format 6: codes 0x20 to 0x22 give 5, 0, 9.
Bytes Format6() {
    // After the header come the first code, the entry count and one 16-bit glyph for each code, 16
    // bytes in all. The 0 in the middle is a code within the range that has no glyph.
    Bytes b = Header(6);
    Put16(b, 0x20);
    Put16(b, 3);
    for (unsigned g : {5, 0, 9})
        Put16(b, g);
    return Finish(b);
}

// Format 4, three segments:
//   0x20-0x29 idDelta 100, no range offset;
//   0x41-0x43 idDelta 3 through the glyph array {7, 0, 9};
//   0xFFFF    idDelta 5.
Bytes Format4(unsigned language = 0) {
    Bytes b = Header(4, language);
    Put16(b, 6); // segCountX2
    // The binary search fields for three segments: twice the largest power of two not above 3 is
    // 4, its exponent is 1, and 6 - 4 leaves 2.
    Put16(b, 4);
    Put16(b, 1);
    Put16(b, 2);
    // End codes start at byte 14, the pad word is at 20, start codes at 22, deltas at 28, range
    // offsets at 34 and the glyph array at 40. The damage test patches and cuts at these offsets,
    // so a field added here moves them all.
    for (unsigned v : {0x29, 0x43, 0xFFFF})
        Put16(b, v);
    Put16(b, 0);
    for (unsigned v : {0x20, 0x41, 0xFFFF})
        Put16(b, v);
    for (unsigned v : {100, 3, 5})
        Put16(b, v);
    // Segment 1's field sits 2 bytes into the range offsets; the glyph
    // array starts right after the three fields, 4 bytes on.
    for (unsigned v : {0, 4, 0})
        Put16(b, v);
    for (unsigned g : {7, 0, 9})
        Put16(b, g);
    return Finish(b);
}

// Format 2: 0x81 is a lead byte (subheader 1: firstCode 0x40, two entries
// {3, 0}, idDelta 5); every other byte is single, glyph = code + 1000
// through subheader 0, which has idDelta 7 (never applied to single bytes).
Bytes Format2() {
    Bytes b = Header(2);
    // A key is the byte offset of a subheader, 8 bytes for each, so 8 selects subheader 1 and 0
    // selects subheader 0. The 256 keys fill bytes 6 to 517.
    for (unsigned c = 0; c < 256; ++c)
        Put16(b, c == 0x81 ? 8 : 0);
    // Subheader 0 at 518, its idRangeOffset field at 524; array 0 at 534.
    for (unsigned v : {0, 256, 7, 534 - 524})
        Put16(b, v);
    // Subheader 1 at 526, its field at 532; array 1 after array 0, at 1046.
    for (unsigned v : {0x40, 2, 5, 1046 - 532})
        Put16(b, v);
    // These 512 bytes run from 534 to 1045, which is why the array of subheader 1 begins at 1046.
    for (unsigned c = 0; c < 256; ++c)
        Put16(b, c + 1000);
    for (unsigned g : {3, 0})
        Put16(b, g);
    return Finish(b);
}

// Wraps the subtable as the sole Windows Unicode record and goes through the real directory and
// subtable readers, so the length checks apply as well. The local table is gone when this returns,
// so the tests depend on a mapper that does not point into it.
std::unique_ptr<CharMapper> MapperOf(const Bytes& subtable) {
    const Bytes cmap = Cmap({{3, 1, subtable}});
    const auto directory = ReadCmapDirectory(cmap.data(), cmap.size());
    return MakeCharMapper(ReadCmapSubtable(cmap.data(), cmap.size(), *directory, 0));
}

struct MapCase {
    UInt16 code;
    UInt16 glyph;
};

// The codes go to one mapper in the order given, so state carries over from one to the next. A
// format 2 lead byte in the list would change the answer for the code after it, which is why the
// format 2 lists passed here leave out 0x81.
void ExpectMaps(CharMapper& mapper, const std::vector<MapCase>& cases, const char* what) {
    for (const MapCase& c : cases)
        EXPECT_EQ(c.glyph, mapper.Map(c.code)) << what << " code 0x" << std::hex << c.code;
}

// Each list covers the edges of its ranges and codes beyond them, where the answer must be glyph
// 0. In format 4, 0x20 gives 32 + 100 = 132, while 0x41 reads 7 from the glyph array and adds 3 to
// give 10. An unhandled format still yields a mapper: it reports one byte per code and answers 0.
TEST(CharMapper, FormatsMapByTheirRules) {
    struct Case {
        const char* what;
        Bytes subtable;
        SInt32 bytesPerCode;
        std::vector<MapCase> maps;
    };
    const std::vector<Case> cases = {
        {"format 0", Format0(), 1, {{0, 255}, {0x41, 190}, {255, 0}, {256, 0}, {0xFFFF, 0}}},
        {"format 6",
         Format6(),
         2,
         {{0x1F, 0}, {0x20, 5}, {0x21, 0}, {0x22, 9}, {0x23, 0}, {0, 0}, {0xFFFF, 0}}},
        {"format 4",
         Format4(),
         2,
         {{0, 0},
          {0x1F, 0},
          {0x20, 132},
          {0x29, 141},
          {0x2A, 0}, // between segments
          {0x40, 0},
          {0x41, 10},
          {0x42, 0}, // zero array entry: 0 whatever idDelta is
          {0x43, 12},
          {0x44, 0},
          {0xFFFE, 0},
          {0xFFFF, 4}}}, // (0xFFFF + 5) mod 65536
        {"format 2 single bytes",
         Format2(),
         1,
         {{0, 1000}, {0x41, 1065}, {0x80, 1128}, {0xFF, 1255}, {256, 0}}},
        {"format 12 (unhandled)", Header(12), 1, {{0, 0}, {0x41, 0}}},
    };
    for (const Case& c : cases) {
        const auto mapper = MapperOf(c.subtable);
        EXPECT_EQ(c.bytesPerCode, mapper->BytesPerCode()) << c.what;
        ExpectMaps(*mapper, c.maps, c.what);
    }
}

// A lead byte itself answers glyph 1 and waits for the next code. After 0x81, 0x40 is entry 0 of
// subheader 1: 3 + 5 = 8. 0x41 finds a zero entry, which stays 0 without the delta. A second 0x81
// is taken as a follower outside 0x40 to 0x41, so it gives 0 and clears the wait.
TEST(CharMapper, LeadBytesOfFormat2) {
    struct Case {
        const char* what;
        std::vector<int> steps; // codes; -1 resets
        std::vector<UInt16> glyphs;
    };
    const std::vector<Case> cases = {
        {"first entry", {0x81, 0x40}, {1, 8}},
        {"zero entry", {0x81, 0x41}, {1, 0}},
        {"past the range", {0x81, 0x42}, {1, 0}},
        {"before the range", {0x81, 0x3F}, {1, 0}},
        {"a follower of 256 or more", {0x81, 0x140}, {1, 0}},
        {"the pending byte is used once", {0x81, 0x40, 0x40}, {1, 8, 1064}},
        {"two lead bytes", {0x81, 0x81, 0x81, 0x40}, {1, 0, 1, 8}},
        {"reset forgets the lead byte", {0x81, -1, 0x40}, {1, 1064}},
    };
    for (const Case& c : cases) {
        const auto mapper = MapperOf(Format2());
        std::vector<UInt16> glyphs;
        for (int step : c.steps) {
            // A reset adds no glyph, so the expected list is one shorter than the steps in that
            // case.
            if (step < 0)
                mapper->Reset();
            else
                glyphs.push_back(mapper->Map(UInt16(step)));
        }
        EXPECT_EQ(c.glyphs, glyphs) << c.what;
    }
}

// Damaged subtables: reads past the subtable's end give glyph 0.
TEST(CharMapper, DamagedSubtablesMapInsideTheirBytes) {
    // Cut subtables go through Finish again so that their stated length matches their bytes.
    // Otherwise the reader would turn them away and the mapper's own bounds checks would not be
    // reached.
    Bytes cutFormat4 = Format4();
    cutFormat4.resize(14 + 6 + 2 + 6 + 6); // ends before the range offsets
    Finish(cutFormat4);
    Bytes hugeSegCount = Format4();
    // Claims 0xFFFE bytes for each segment array while the subtable has 46, so the start codes and
    // everything after them would lie far outside.
    hugeSegCount[6] = 0xFF, hugeSegCount[7] = 0xFE;
    Bytes farRange = Format4();
    // 36 + 0xFFF0 lies beyond the end, so segment 1 gives 0. Segment 0 does not use the glyph
    // array and still maps 0x20 to 132.
    farRange[36] = 0xFF, farRange[37] = 0xF0; // segment 1's range offset
    Bytes cutFormat2 = Format2();
    cutFormat2.resize(1046); // array 1 missing
    Finish(cutFormat2);
    Bytes shortFormat2 = Format2();
    // Keeps 47 of the 256 keys and no subheader, so code 0 has a key but nothing for it to point
    // at, and 0x41 has no key at all.
    shortFormat2.resize(100);
    Finish(shortFormat2);
    Bytes farFormat2 = Format2();
    farFormat2[532] = 0xFF; // subheader 1's array far outside
    Bytes cutFormat6 = Format6();
    // 12 bytes are the header, first code, count and one entry. The count still says 3, so it
    // cannot be relied on as a bound.
    cutFormat6.resize(12); // entries 2 and 3 missing
    Finish(cutFormat6);
    Bytes cutFormat0 = Format0();
    // Leaves codes 0 to 0x40, so 0x40 still gives 255 - 64 = 191 and 0x41 is the first one past
    // the end.
    cutFormat0.resize(6 + 0x41);
    Finish(cutFormat0);

    struct Case {
        const char* what;
        Bytes subtable;
        std::vector<MapCase> maps;
    };
    const std::vector<Case> cases = {
        {"format 4 without range offsets", cutFormat4, {{0x20, 0}, {0x41, 0}, {0xFFFF, 0}}},
        // The stated arrays lie outside; no segment has all its entries.
        {"format 4 segCount past the end", hugeSegCount, {{0x20, 0}, {0x41, 0}, {0xFFFF, 0}}},
        {"format 4 range offset past the end", farRange, {{0x41, 0}, {0x20, 132}}},
        {"format 2 cut before a lead array", cutFormat2, {{0x41, 1065}}},
        {"format 2 keys cut short", shortFormat2, {{0, 0}, {0x41, 0}, {0xFF, 0}}},
        {"format 6 cut short", cutFormat6, {{0x20, 5}, {0x21, 0}, {0x22, 0}}},
        {"format 0 cut short", cutFormat0, {{0x40, 191}, {0x41, 0}, {0xFF, 0}}},
    };
    for (const Case& c : cases)
        ExpectMaps(*MapperOf(c.subtable), c.maps, c.what);

    // The lead byte is still recognised, because its key and subheader are intact. The failure
    // shows only at the follower, whose glyph entry lies outside.
    for (const Bytes& lead : {cutFormat2, farFormat2}) {
        const auto mapper = MapperOf(lead);
        EXPECT_EQ(1, mapper->Map(0x81));
        EXPECT_EQ(0, mapper->Map(0x40));
    }
}

TEST(CmapTable, DirectoryAndSubtableReads) {
    const SInt32 nilP = ZKT_FOURCC('n', 'i', 'l', 'P');
    // Requires an LException carrying this code. Returning normally is recorded as a failure, and
    // an exception of another type leaves the lambda and fails the test.
    auto expectNoTable = [&](const Bytes& cmap, const char* what) {
        try {
            ReadCmapDirectory(cmap.data(), cmap.size());
            ADD_FAILURE() << what;
        } catch (const LException& e) {
            EXPECT_EQ(nilP, e.GetErrorCode()) << what;
        }
    };
    expectNoTable({}, "no table");
    expectNoTable({0, 0, 0}, "short header");
    Bytes cmap = Cmap({{1, 0, Format0()}, {3, 1, Format4()}});
    // Two records need 4 + 2 * 8 = 20 bytes, so 19 is the longest prefix that must still be
    // refused.
    expectNoTable(Bytes(cmap.begin(), cmap.begin() + 19), "records cut short");
    EXPECT_THROW(ReadCmapDirectory(nullptr, 0), LException);

    const auto directory = ReadCmapDirectory(cmap.data(), cmap.size());
    ASSERT_EQ(2, directory->numTables);
    EXPECT_EQ(3, directory->records[1].platformID);
    EXPECT_EQ(1, directory->records[1].encodingID);
    EXPECT_EQ(20u + 262u, directory->records[1].offset);
    const auto format4 = ReadCmapSubtable(cmap.data(), cmap.size(), *directory, 1);
    ASSERT_TRUE(format4);
    EXPECT_EQ(4, format4->format);
    EXPECT_EQ(Format4().size(), format4->bytes.size());
    EXPECT_EQ(format4->length, format4->bytes.size());
    // Indexes start at 0, so 2 is just past the last record. A bad index gives no subtable rather
    // than an exception.
    EXPECT_FALSE(ReadCmapSubtable(cmap.data(), cmap.size(), *directory, 2));
    EXPECT_FALSE(ReadCmapSubtable(cmap.data(), cmap.size(), *directory, -1));

    // A subtable longer than the table, one starting past it, one whose
    // header is cut, and a length of 0 (the rest of the table).
    struct Case {
        const char* what;
        UInt32 offset;
        unsigned length;
        size_t bytes; // 0: no subtable
    };
    const Bytes tail = Format6();
    const std::vector<Case> cases = {
        {"as stored", 12, unsigned(tail.size()), tail.size()},
        {"length 0", 12, 0, tail.size()},
        {"longer than the table", 12, unsigned(tail.size() + 1), 0},
        {"length under the header", 12, 4, 0},
        {"header cut", 12 + UInt32(tail.size()) - 4, 0, 0},
        {"past the table", 0xFFFFFFF0u, 0, 0},
    };
    for (const Case& c : cases) {
        // With one record the directory takes 12 bytes and the subtable 16, 28 in all. Bytes 8 to
        // 11 hold the record's offset, and bytes 14 and 15 the length field of the subtable at 12.
        // The offset 0xFFFFFFF0 also catches a sum done in 32 bits, since adding 16 to it wraps to
        // 0.
        Bytes one = Cmap({{3, 1, tail}});
        one[8] = UInt8(c.offset >> 24), one[9] = UInt8(c.offset >> 16);
        one[10] = UInt8(c.offset >> 8), one[11] = UInt8(c.offset);
        one[14] = UInt8(c.length >> 8), one[15] = UInt8(c.length);
        const auto dir = ReadCmapDirectory(one.data(), one.size());
        const auto sub = ReadCmapSubtable(one.data(), one.size(), *dir, 0);
        EXPECT_EQ(c.bytes, sub ? sub->bytes.size() : 0) << c.what;
    }
}

// Where a case has several records their subtables differ in format, so the format alone tells
// which record was picked. Platform 3 is asked for throughout. An exact match on encoding and
// language comes first, with language 0 accepting any; the fall-back depends on the encoding that
// was asked for.
TEST(CmapTable, ChoosingASubtable) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        SInt16 encoding, language;
        int format; // -1: none
    };
    const std::vector<Case> cases = {
        {"Windows Unicode", {{1, 0, Format0()}, {3, 1, Format4()}}, 1, 0, 4},
        {"symbol asked, falls to the first Mac Roman or Unicode",
         {{1, 0, Format0()}, {3, 1, Format4()}},
         0,
         0,
         0},
        {"language picks among Windows Unicode maps",
         {{3, 1, Format0(5)}, {3, 1, Format4(7)}},
         1,
         7,
         4},
        {"language 0 takes the first", {{3, 1, Format0(5)}, {3, 1, Format4(7)}}, 1, 0, 0},
        {"no language match: the Unicode fall-back",
         {{0, 3, Format6()}, {3, 1, Format0(5)}},
         1,
         9,
         6},
        {"Windows Unicode missing: a platform-0 map before a Mac Roman one",
         {{1, 0, Format0()}, {0, 3, Format4()}},
         1,
         0,
         4},
        {"symbol asked, no Mac or Unicode map", {{3, 10, Format4()}}, 0, 0, -1},
        {"nothing of the platform", {{2, 1, Format4()}}, 1, 0, -1},
        {"empty directory", {}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        const Bytes cmap = Cmap(c.records);
        const auto sub = FindEncodingSubtable(cmap.data(), cmap.size(), 3, c.encoding, c.language);
        EXPECT_EQ(c.format, sub ? int(sub->format) : -1) << c.what;
        // A mapper is made even when no subtable was found. It then counts one byte per code, as
        // format 0 does.
        const auto mapper = MakeCharMapper(
            FindEncodingSubtable(cmap.data(), cmap.size(), 3, c.encoding, c.language));
        EXPECT_EQ(c.format == 4 || c.format == 6 ? 2 : 1, mapper->BytesPerCode()) << c.what;
    }

    const Bytes both = Cmap({{1, 0, Format0()}, {3, 1, Format4()}});
    const auto unicode = FindUnicodeSubtable(both.data(), both.size());
    ASSERT_TRUE(unicode);
    EXPECT_EQ(4, unicode->format);
    // Neither Mac Roman nor the Windows record with encoding 10 counts as Unicode here, so the
    // mapper gets no subtable and answers 0.
    const Bytes roman = Cmap({{1, 0, Format0()}, {3, 10, Format4()}});
    EXPECT_FALSE(FindUnicodeSubtable(roman.data(), roman.size()));
    const auto none = MakeCharMapper(FindUnicodeSubtable(roman.data(), roman.size()));
    EXPECT_EQ(0, none->Map(0x41));
}

// The pinned font, DejaVu Sans unless the build names another.
constexpr const char* kDejaVu = ZKT_FONT_FILE;

TEST(CmapTable, DejaVuSansAgreesWithFreeType) {
    const auto font = fonttest::SfntTables::FromFile(kDejaVu);
    const Bytes* table = font.Find("cmap");
    const Bytes cmap = table ? *table : Bytes();
    ASSERT_FALSE(cmap.empty()) << kDejaVu << " (fonts-dejavu-core)";
    FT_Library library;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face;
    ASSERT_EQ(0, FT_New_Face(library, kDejaVu, 0, &face));

    // The Windows Unicode map, every code of the plane.
    const auto unicode = MakeCharMapper(FindEncodingSubtable(cmap.data(), cmap.size(), 3, 1, 0));
    EXPECT_EQ(2, unicode->BytesPerCode());
    // FT_Get_Char_Index reads the charmap selected on the face, so this has to come before the
    // comparisons.
    ASSERT_EQ(0, FT_Select_Charmap(face, FT_ENCODING_UNICODE));
    int mismatches = 0;
    // The counter goes up at each mismatch, but only the first five are reported one by one. The
    // check after the loop gives the total.
    for (FT_ULong code = 0; code <= 0xFFFF; ++code)
        if (unicode->Map(UInt16(code)) != FT_Get_Char_Index(face, code) && ++mismatches <= 5)
            ADD_FAILURE() << "Unicode 0x" << std::hex << code;
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ(36u, unicode->Map('A'));
    EXPECT_NE(0u, unicode->Map(0x20AC));

    // The text drawing's choice: the first Unicode map in the directory.
    const auto drawing = MakeCharMapper(FindEncodingSubtable(cmap.data(), cmap.size(), 3, 0, 0));
    // Both routes must reach the Unicode map: asking for encoding 0 falls back to it, and
    // FindUnicodeSubtable looks for it directly. The face still has its Unicode charmap selected.
    const auto first = MakeCharMapper(FindUnicodeSubtable(cmap.data(), cmap.size()));
    for (UInt16 code : {0x20, 0x41, 0xE9, 0x3A9, 0x20AC, 0xFFFF}) {
        EXPECT_EQ(FT_Get_Char_Index(face, code), drawing->Map(code)) << code;
        EXPECT_EQ(FT_Get_Char_Index(face, code), first->Map(code)) << code;
    }

    // The Macintosh Roman map is a format 6 subtable.
    const auto directory = ReadCmapDirectory(cmap.data(), cmap.size());
    SInt32 roman = -1;
    // If several records match, the last one is kept. Without a match the index stays -1 and the
    // assertion below stops the test.
    for (size_t i = 0; i < directory->records.size(); ++i)
        if (directory->records[i].platformID == 1 && directory->records[i].encodingID == 0)
            roman = SInt32(i);
    ASSERT_GE(roman, 0);
    const auto mac = MakeCharMapper(ReadCmapSubtable(cmap.data(), cmap.size(), *directory, roman));
    ASSERT_EQ(0, FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN));
    for (FT_ULong code = 0; code < 256; ++code)
        EXPECT_EQ(FT_Get_Char_Index(face, code), mac->Map(UInt16(code)))
            << "Mac 0x" << std::hex << code;

    // The face goes first, because closing the library also discards the faces it still owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace
