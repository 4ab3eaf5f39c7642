/*
 * Finds font files by face name and style and answers the GDI calls for font tables, glyph
 * outlines and text metrics through FreeType. OpenFontFace shares one FontFace per path for as
 * long as someone holds it, and the file is read on the first Face(). The GDI calls enter through
 * SizedFace, which keeps the face locked for the whole call, because pixel size and glyph slot are
 * state of the shared FT_Face. NativeWriter turns FreeType's outline callbacks into GDI records,
 * and PresentCmap rebuilds the cmap table that GetFontData hands out.
 */
#include "FontFaces.h"

#include "SettingsIo.h"

#include "zktport/Fonts.h"
#include "zktport/LastError.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>

#ifndef ZKT_DEJAVU_FONT_DIR
#define ZKT_DEJAVU_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif
#ifndef ZKT_URW_FONT_DIR
#define ZKT_URW_FONT_DIR "/usr/share/fonts/opentype/urw-base35"
#endif

namespace zktport {

// Indexed by a one-byte code; PresentedCmap looks up the glyph of each entry to fill the subtable
// it adds.
const uint16_t kMacRomanToUnicode[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x00C4, 0x00C5, 0x00C7, 0x00C9,
    0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0,
    0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E,
    0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA,
    0x00B8, 0x02DD, 0x02DB, 0x02C7};

namespace {

// The files of one face: regular, bold, italic, bold italic.
using StyleFiles = std::array<std::string, 4>;

// Folds ASCII letters only. Lookups in both face maps use its result, so keys must be stored in
// lower case.
std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name is sought in mapped, then in builtIn, then fallback serves. Only mapped changes after
// construction, and the lock guards it.
struct FaceTable {
    std::mutex lock;
    std::map<std::string, StyleFiles> mapped; // by zkt_map_font_face, lower case
    std::map<std::string, StyleFiles> builtIn;
    StyleFiles fallback;
};

// Filled once, on first use, and never deleted.
FaceTable& Faces() {
    static FaceTable* table = [] {
        auto* t = new FaceTable;
        const std::string dejavu = ZKT_DEJAVU_FONT_DIR "/";
        const std::string urw = ZKT_URW_FONT_DIR "/";
        // An empty name marks a style without a file here; PickStyle then takes an upright one.
        const StyleFiles sans{dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf", "", ""};
        const StyleFiles serif{dejavu + "DejaVuSerif.ttf", dejavu + "DejaVuSerif-Bold.ttf", "", ""};
        const StyleFiles mono{dejavu + "DejaVuSansMono.ttf", dejavu + "DejaVuSansMono-Bold.ttf", "",
                              ""};
        for (const char* name : {"dejavu sans", "arial", "helvetica"})
            t->builtIn[name] = sans;
        for (const char* name : {"dejavu serif", "times new roman", "times"})
            t->builtIn[name] = serif;
        for (const char* name : {"dejavu sans mono", "courier new", "courier"})
            t->builtIn[name] = mono;
        // The bold file stands in the regular slot, the last that PickStyle tries, so all four
        // styles lead to it.
        t->builtIn["arial black"] = StyleFiles{sans[1], "", "", ""};
        t->builtIn["nimbus sans"] =
            StyleFiles{urw + "NimbusSans-Regular.otf", urw + "NimbusSans-Bold.otf",
                       urw + "NimbusSans-Italic.otf", urw + "NimbusSans-BoldItalic.otf"};
        t->builtIn["nimbus roman"] =
            StyleFiles{urw + "NimbusRoman-Regular.otf", urw + "NimbusRoman-Bold.otf",
                       urw + "NimbusRoman-Italic.otf", urw + "NimbusRoman-BoldItalic.otf"};
        t->builtIn["nimbus mono ps"] =
            StyleFiles{urw + "NimbusMonoPS-Regular.otf", urw + "NimbusMonoPS-Bold.otf",
                       urw + "NimbusMonoPS-Italic.otf", urw + "NimbusMonoPS-BoldItalic.otf"};
        t->fallback = sans;
        return t;
    }();
    return *table;
}

// The style's file, or the upright one of its weight, or the regular one;
// empty when the face has none of them.
std::string PickStyle(const StyleFiles& files, int style) {
    // style is 0 to 3, with bit 0 for bold and bit 1 for italic. Bold italic tries 3, 1, 0; italic
    // alone tries 2, then 0.
    for (int s : {style, style & 1, 0})
        if (!files[s].empty())
            return files[s];
    return std::string();
}

// GDI table names carry the first letter in the lowest byte, FreeType's tags in the highest:
// "cmap" comes in as 0x70616D63 and becomes 0x636D6170.
DWORD Swap32(DWORD v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Font tables are big-endian, whatever the host is.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

uint32_t Get16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t Get32(const uint8_t* p) {
    return Get16(p) << 16 | Get16(p + 2);
}

// Lets a caller set the error and return GDI_ERROR in one statement.
DWORD Failed(uint32_t error) {
    SetLastError(error);
    return static_cast<DWORD>(GDI_ERROR);
}

// The face of the context's font, locked and sized for the font.
struct SizedFace {
    // Declared before hold, so it is destroyed after it: the mutex is unlocked while its FontFace
    // still exists. A null owner means no font for the context; an owner with a null face means
    // the font could not be opened or sized.
    std::shared_ptr<FontFace> owner;
    std::unique_lock<std::mutex> hold;
    FT_Face face = nullptr;
    LOGFONTA log{};

    explicit SizedFace(HDC dc, bool size) {
        owner = SelectedFontFace(dc, &log);
        if (!owner)
            return;
        hold = std::unique_lock<std::mutex>(owner->lock);
        face = owner->Face();
        // GetFontData passes size as false, since tables do not depend on a pixel size and need no
        // scalable face.
        if (face && size && (!FT_IS_SCALABLE(face) || !SetPixelSize(face, log)))
            face = nullptr;
    }
};

// 26.6 to 16.16, held to the 32-bit range.
int32_t Fixed1616(FT_Pos v) {
    // 26.6 has 6 fraction bits and 16.16 has 16, hence the factor 1024: one pixel goes from 64 to
    // 65536. The product is made in 64 bits so that it can be clamped before it is narrowed.
    const long long f = static_cast<long long>(v) * 1024;
    return static_cast<int32_t>(std::clamp<long long>(f, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// The value is the floor and fract is added to it: 1.5 gives 1 and 0x8000, and -0.5 gives -1 and
// 0x8000.
FIXED ToFixed(int32_t v) {
    FIXED f;
    f.fract = static_cast<WORD>(static_cast<uint32_t>(v) & 0xFFFF);
    f.value = static_cast<int16_t>(static_cast<uint32_t>(v) >> 16);
    return f;
}

// The inverse of ToFixed. The value passes through unsigned types so that its sign bits do not
// overwrite fract and no negative number is shifted.
int32_t FromFixed(FIXED f) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(f.value)) << 16 |
                                f.fract);
}

// Whole pixels from 26.6, rounded.
long RoundPixels(FT_Pos v) {
    // Halves go up: 95 gives 1, 96 (one and a half pixels) gives 2, and -32 gives 0.
    return static_cast<long>((v + 32) >> 6);
}

// Writes the polygons of an outline as GGO_NATIVE records.
class NativeWriter {
public:
    // FreeType calls this at the start of each contour, so the previous polygon is closed here.
    // The header goes out without its length, which EndPolygon fills in once it is known.
    // Returning 0 lets the decomposition go on.
    static int Move(const FT_Vector* to, void* self) {
        auto* w = static_cast<NativeWriter*>(self);
        w->EndPolygon();
        w->fPolygon = w->fOut.size();
        w->fStart = *to;
        w->fCurve = 0;
        TTPOLYGONHEADER h{};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = Point(*to);
        w->Append(&h, sizeof h);
        return 0;
    }
    static int Line(const FT_Vector* to, void* self) {
        static_cast<NativeWriter*>(self)->Add(TT_PRIM_LINE, {*to});
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* self) {
        // One record per segment: the end points come as FreeType has them.
        static_cast<NativeWriter*>(self)->Add(TT_PRIM_QSPLINE, {*control, *to}, false);
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
        static_cast<NativeWriter*>(self)->Add(TT_PRIM_CSPLINE, {*c1, *c2, *to});
        return 0;
    }

    // No Move follows the last contour, so it is closed here. The buffer is moved out, which makes
    // the writer good for one outline.
    std::vector<uint8_t> Finish() {
        EndPolygon();
        return std::move(fOut);
    }

private:
    static POINTFX Point(const FT_Vector& v) {
        return POINTFX{ToFixed(Fixed1616(v.x)), ToFixed(Fixed1616(v.y))};
    }

    void Append(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        fOut.insert(fOut.end(), p, p + n);
    }

    // Points join the last record when it is of the same type (and may be).
    void Add(WORD type, std::initializer_list<FT_Vector> points, bool join = true) {
        // Position 0 can mean "no record", because a polygon's header always comes before its
        // first record.
        if (!join || fCurve == 0 || CurveType() != type) {
            fCurve = fOut.size();
            // The record's type and its point count, which is raised below once the points are in.
            const WORD head[2] = {type, 0};
            Append(head, sizeof head);
        }
        for (const FT_Vector& v : points) {
            const POINTFX p = Point(v);
            Append(&p, sizeof p);
        }
        // The count sits after the two-byte type. It is copied in and out since nothing aligns
        // records within the byte buffer.
        WORD count = 0;
        std::memcpy(&count, fOut.data() + fCurve + 2, sizeof count);
        count = static_cast<WORD>(count + points.size());
        std::memcpy(fOut.data() + fCurve + 2, &count, sizeof count);
    }

    WORD CurveType() const {
        WORD t = 0;
        std::memcpy(&t, fOut.data() + fCurve, sizeof t);
        return t;
    }

    // A last line back to the start is left to the implicit closing; a
    // polygon without curves is dropped.
    void EndPolygon() {
        if (fPolygon == kNone)
            return;
        // For a triangle A, B, C the lines go to B, C and back to A. The last point equals the
        // start, so it is cut and the count falls from 3 to 2.
        if (fCurve != 0 && CurveType() == TT_PRIM_LINE) {
            WORD count = 0;
            std::memcpy(&count, fOut.data() + fCurve + 2, sizeof count);
            const POINTFX start = Point(fStart);
            if (std::memcmp(fOut.data() + fOut.size() - sizeof start, &start, sizeof start) == 0) {
                fOut.resize(fOut.size() - sizeof start);
                if (--count == 0) {
                    // The closing line was the record's only point, so its head goes as well.
                    fOut.resize(fCurve);
                } else {
                    std::memcpy(fOut.data() + fCurve + 2, &count, sizeof count);
                }
            }
        }
        // Nothing but the header is left, as for a contour of a single point.
        if (fOut.size() - fPolygon == sizeof(TTPOLYGONHEADER)) {
            fOut.resize(fPolygon);
        } else {
            // The length covers the header and all its records: 16 + 4 + 2 * 8 = 36 bytes for the
            // triangle. Readers step from one polygon to the next by it.
            const DWORD cb = static_cast<DWORD>(fOut.size() - fPolygon);
            std::memcpy(fOut.data() + fPolygon, &cb, sizeof cb);
        }
        fPolygon = kNone;
        fCurve = 0;
    }

    // Not 0, since the first polygon starts there.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<uint8_t> fOut;
    size_t fPolygon = kNone; // where the open polygon's header is
    size_t fCurve = 0;       // where its last curve record is; 0 for none yet
    FT_Vector fStart{};
};

} // namespace

// Faces.

FontFace::FontFace(const std::string& path) : fPath(path) {}

// Opens the file on the first call and remembers failure too, so a missing font is not tried
// again. Callers hold the face's lock. Each FontFace has its own FreeType library, so no lock
// across different faces is needed for FreeType's state.
FT_Face FontFace::Face() {
    if (fOpened)
        return fFace;
    fOpened = true;
    if (FT_Init_FreeType(&fLibrary) != 0) {
        fLibrary = nullptr;
        return nullptr;
    }
    // FreeType reads from fData for as long as the face lives and makes no copy, so fData must
    // stay unchanged until FT_Done_Face.
    fFace = OpenFontFile(fLibrary, fPath, fData);
    if (!fFace)
        return nullptr;
    // Characters are Unicode wherever the font has such a map.
    FT_Select_Charmap(fFace, FT_ENCODING_UNICODE);
    return fFace;
}

// The face belongs to the library and goes first. fData is a member, so it is still there while
// this body runs.
FontFace::~FontFace() {
    if (fFace)
        FT_Done_Face(fFace);
    if (fLibrary)
        FT_Done_FreeType(fLibrary);
}

// Builds the table on the first call and keeps it, even when it stays empty because the font has
// no cmap. The reference points at the kept copy, so use it with the face's lock held.
const std::vector<uint8_t>& FontFace::PresentedCmap() {
    if (fCmapMade || !Face())
        return fCmap;
    fCmapMade = true;
    FT_ULong size = 0;
    // With a null buffer FreeType only reports the table's size; the second call reads it.
    if (FT_Load_Sfnt_Table(fFace, TTAG_cmap, 0, nullptr, &size) != 0 || size == 0)
        return fCmap;
    std::vector<uint8_t> raw(size);
    if (FT_Load_Sfnt_Table(fFace, TTAG_cmap, 0, raw.data(), &size) != 0)
        return fCmap;
    // Without a Unicode map these stay 0, and the added subtable leads every code to the missing
    // glyph.
    uint32_t glyphs[256] = {};
    const bool unicode = fFace->charmap && fFace->charmap->encoding == FT_ENCODING_UNICODE;
    if (unicode)
        for (int c = 0; c < 256; ++c)
            glyphs[c] = FT_Get_Char_Index(fFace, kMacRomanToUnicode[c]);
    fCmap = PresentCmap(raw.data(), raw.size(), glyphs);
    return fCmap;
}

// Writes a new header, the added record for platform 1, encoding 0, the old records, the whole old
// table and last the added subtable. The old table moves back by the length of the new head, so
// the old records' offsets grow by that much. With two old records the head is 4 + 8 * 3 = 28
// bytes, and a subtable at 20 is then found at 48.
std::vector<uint8_t> PresentCmap(const uint8_t* raw, size_t size, const uint32_t glyphs[256]) {
    const uint32_t version = size >= 2 ? Get16(raw) : 0;
    const size_t claimed = size >= 4 ? Get16(raw + 2) : 0;
    // One record is ours, and the count is 16 bits.
    const size_t count = std::min({claimed, size >= 4 ? (size - 4) / 8 : 0, size_t(0xFFFE)});
    const uint64_t header = 4 + 8 * (count + 1);
    std::vector<uint8_t> out;
    out.reserve(header + size + 262);
    Put16(out, version);
    Put16(out, static_cast<uint32_t>(count + 1));
    Put16(out, 1);
    Put16(out, 0);
    // The added subtable begins right after the old table.
    Put32(out, static_cast<uint32_t>(header + size));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = raw + 4 + 8 * i;
        Put16(out, Get16(r));
        Put16(out, Get16(r + 2));
        // Summed in 64 bits and held at the maximum; a 32-bit sum could wrap to a small offset
        // that looks valid.
        const uint64_t offset = Get32(r + 4) + header;
        Put32(out, static_cast<uint32_t>(std::min<uint64_t>(offset, 0xFFFFFFFFu)));
    }
    out.insert(out.end(), raw, raw + size);
    Put16(out, 0);   // format
    // 6 bytes of head and 256 glyph bytes.
    Put16(out, 262); // length
    Put16(out, 0);   // language
    // This format has one byte per glyph, so an index above 255 becomes 0, the missing glyph.
    // Cutting it to 8 bits would turn 300 into 44, an unrelated glyph.
    for (int c = 0; c < 256; ++c)
        out.push_back(glyphs[c] <= 255 ? static_cast<uint8_t>(glyphs[c]) : 0);
    return out;
}

// Opens the first face in the file, or returns null. The face reads from data, which the caller
// must keep alive and unchanged for as long as the face.
FT_Face OpenFontFile(FT_Library library, const std::string& path, std::string& data) {
    // Read whole through the port, so that a FIFO or a device in a font's
    // place is refused unopened rather than waited on.
    std::string why;
    FT_Face face = nullptr;
    if (!ReadSettingsFile(path, data, why) || data.empty() ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                           static_cast<FT_Long>(data.size()), 0, &face) != 0)
        return nullptr;
    return face;
}

// The map holds weak pointers, so it keeps no font open by itself: the file is dropped with its
// last user and read afresh the next time.
std::shared_ptr<FontFace> OpenFontFace(const std::string& path) {
    static std::mutex lock;
    static auto* open = new std::map<std::string, std::weak_ptr<FontFace>>;
    std::lock_guard<std::mutex> hold(lock);
    std::weak_ptr<FontFace>& slot = (*open)[path];
    std::shared_ptr<FontFace> face = slot.lock();
    if (!face) {
        // Only the object is made here. The file is read later, in Face(), so this lock is not
        // held during that.
        face = std::make_shared<FontFace>(path);
        slot = face;
    }
    // Forget the files no font reads any more.
    for (auto it = open->begin(); it != open->end();)
        it = it->second.expired() ? open->erase(it) : std::next(it);
    // The sweep cannot remove the slot just used, since face still holds its font.
    return face;
}

std::string FontFileFor(const LOGFONTA& font) {
    // Copying at most LF_FACESIZE - 1 bytes into a zeroed array ends the name even when lfFaceName
    // fills its field.
    char name[LF_FACESIZE] = {};
    std::memcpy(name, font.lfFaceName, LF_FACESIZE - 1);
    const std::string key = Lower(name);
    // Indexes StyleFiles: weight 700 with italic gives 3, weight 500 upright gives 0.
    const int style = (font.lfWeight >= 600 ? 1 : 0) | (font.lfItalic ? 2 : 0);
    FaceTable& t = Faces();
    std::lock_guard<std::mutex> hold(t.lock);
    auto mapped = t.mapped.find(key);
    if (mapped != t.mapped.end()) {
        std::string file = PickStyle(mapped->second, style);
        // A mapping may cover only some styles. With just the bold one set, a regular request
        // finds nothing there and goes on to the built-in faces.
        if (!file.empty())
            return file;
    }
    auto builtIn = t.builtIn.find(key);
    return PickStyle(builtIn != t.builtIn.end() ? builtIn->second : t.fallback, style);
}

// A negative height is the em size itself. A positive one is the cell height, ascent plus descent,
// and is converted: with 1000 units per em, ascender 900 and descender -300, a height of 24 gives
// (24 * 1000 + 600) / 1200 = 20. Zero takes 12.
bool SetPixelSize(FT_Face face, const LOGFONTA& font) {
    long em = 12;
    if (font.lfHeight < 0) {
        em = -static_cast<long>(font.lfHeight);
    } else if (font.lfHeight > 0) {
        const long cell = face->ascender - face->descender;
        em = cell > 0 ? (static_cast<long>(font.lfHeight) * face->units_per_EM + cell / 2) / cell
                      : font.lfHeight;
    }
    if (em < 1)
        em = 1;
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0;
}

} // namespace zktport

using namespace zktport;

// style follows the order of StyleFiles. A null path removes the face's mapping with all its
// styles, whichever style is passed. Names of LF_FACESIZE or more are refused because FontFileFor
// looks up shorter ones only.
extern "C" BOOL zkt_map_font_face(const char* face, int style, const char* path) {
    if (!face || !*face || std::strlen(face) >= LF_FACESIZE || style < 0 || style > 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FaceTable& t = Faces();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!path)
        t.mapped.erase(Lower(face));
    else
        t.mapped[Lower(face)][style] = path;
    return TRUE;
}

extern "C" DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD length) {
    SizedFace f(dc, false);
    if (!f.owner)
        return Failed(ERROR_INVALID_HANDLE);
    // Table 0 would ask GDI for the whole font file; it is refused here.
    if (!f.face || !FT_IS_SFNT(f.face) || table == 0)
        return Failed(ERROR_INVALID_PARAMETER);
    const FT_ULong tag = Swap32(table);
    if (tag == TTAG_cmap) {
        // Offsets and sizes refer to the rebuilt table, not to the one in the file. Callers that
        // ask for the size first and then read in pieces see the same bytes throughout, as the
        // table is kept.
        const std::vector<uint8_t>& cmap = f.owner->PresentedCmap();
        if (cmap.empty() || offset > cmap.size())
            return Failed(ERROR_INVALID_PARAMETER);
        const size_t available = cmap.size() - offset;
        // A query without a buffer gets what remains after the offset: 900 for a table of 1000
        // bytes and an offset of 100.
        if (!buffer || length == 0)
            return static_cast<DWORD>(available);
        const size_t n = std::min<size_t>(length, available);
        std::memcpy(buffer, cmap.data() + offset, n);
        return static_cast<DWORD>(n);
    }
    FT_ULong size = 0;
    if (FT_Load_Sfnt_Table(f.face, tag, 0, nullptr, &size) != 0 || offset > size)
        return Failed(ERROR_INVALID_PARAMETER);
    const FT_ULong available = size - offset;
    if (!buffer || length == 0)
        return static_cast<DWORD>(available);
    FT_ULong n = std::min<FT_ULong>(length, available);
    // At offset == size n is 0, which FreeType takes as a question for the table's size and
    // answers by overwriting n. Skipping the call keeps the result at 0.
    if (n > 0 && FT_Load_Sfnt_Table(f.face, tag, static_cast<FT_Long>(offset),
                                    static_cast<FT_Byte*>(buffer), &n) != 0)
        return Failed(ERROR_INVALID_PARAMETER);
    return static_cast<DWORD>(n);
}

// Loads the glyph, applies the matrix, fills metrics and, for GGO_NATIVE, writes the outline
// records. *metrics is filled before the buffer is looked at, so a size query or a buffer that is
// too small still gets it.
extern "C" DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics,
                                  DWORD size, void* buffer, const MAT2* matrix) {
    const UINT kind = format & ~static_cast<UINT>(GGO_UNHINTED);
    if (!metrics || !matrix || (kind != GGO_METRICS && kind != GGO_NATIVE))
        return Failed(ERROR_INVALID_PARAMETER);
    SizedFace f(dc, true);
    if (!f.owner)
        return Failed(ERROR_INVALID_HANDLE);
    if (!f.face)
        return Failed(ERROR_INVALID_PARAMETER);
    // Only the low 16 bits count. A character the font lacks gives glyph 0, which is then drawn
    // like any other.
    const FT_UInt glyph = FT_Get_Char_Index(f.face, character & 0xFFFF);
    // An embedded bitmap has no outline and would fail the format test below.
    const FT_Int32 load = FT_LOAD_NO_BITMAP | (format & GGO_UNHINTED ? FT_LOAD_NO_HINTING : 0);
    if (FT_Load_Glyph(f.face, glyph, load) != 0 || f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return Failed(ERROR_INVALID_PARAMETER);
    FT_GlyphSlot slot = f.face->glyph;
    FT_Matrix m;
    // The off-diagonal terms cross over: the share of y in the new x is xy to FreeType and eM21 to
    // GDI.
    m.xx = FromFixed(matrix->eM11);
    m.xy = FromFixed(matrix->eM21);
    m.yx = FromFixed(matrix->eM12);
    m.yy = FromFixed(matrix->eM22);
    // The advance is no part of the outline, so it is transformed on its own.
    FT_Vector advance{slot->advance.x, slot->advance.y};
    const bool identity = m.xx == 0x10000 && m.yy == 0x10000 && m.xy == 0 && m.yx == 0;
    if (!identity) {
        FT_Outline_Transform(&slot->outline, &m);
        FT_Vector_Transform(&advance, &m);
    }

    FT_BBox box{};
    // Taken after the transform. It encloses the control points as well, so it can be larger than
    // the curves themselves.
    FT_Outline_Get_CBox(&slot->outline, &box);
    GLYPHMETRICS gm{};
    if (slot->outline.n_points > 0) {
        // The box grows outward to whole pixels: xMin -10 gives -1 and xMax 130 gives 3, a width
        // of 4.
        const long left = static_cast<long>(box.xMin >> 6);
        const long right = static_cast<long>((box.xMax + 63) >> 6);
        const long bottom = static_cast<long>(box.yMin >> 6);
        const long top = static_cast<long>((box.yMax + 63) >> 6);
        gm.gmBlackBoxX = static_cast<UINT>(std::max(1L, right - left));
        gm.gmBlackBoxY = static_cast<UINT>(std::max(1L, top - bottom));
        gm.gmptGlyphOrigin = POINT{static_cast<int32_t>(left), static_cast<int32_t>(top)};
    } else {
        // A blank glyph such as a space still reports a box of 1 by 1.
        gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    }
    gm.gmCellIncX = static_cast<int16_t>(std::clamp(RoundPixels(advance.x), -32768L, 32767L));
    gm.gmCellIncY = static_cast<int16_t>(std::clamp(RoundPixels(advance.y), -32768L, 32767L));
    *metrics = gm;
    if (kind == GGO_METRICS)
        return 1;

    NativeWriter writer;
    // The zeroed shift and delta make FreeType pass the coordinates on unscaled.
    FT_Outline_Funcs funcs{};
    funcs.move_to = &NativeWriter::Move;
    funcs.line_to = &NativeWriter::Line;
    funcs.conic_to = &NativeWriter::Conic;
    funcs.cubic_to = &NativeWriter::Cubic;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &writer) != 0)
        return Failed(ERROR_INVALID_DATA);
    const std::vector<uint8_t> records = writer.Finish();
    // Without a buffer the size needed is returned, which is 0 for a blank glyph.
    if (size == 0 || !buffer)
        return static_cast<DWORD>(records.size());
    if (size < records.size())
        return Failed(ERROR_INSUFFICIENT_BUFFER);
    if (!records.empty())
        std::memcpy(buffer, records.data(), records.size());
    return static_cast<DWORD>(records.size());
}

// Returns the number of bytes written, the full size when only asked for it, or 0 on failure. The
// distances come out in pixels at the size of the selected font.
extern "C" UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics) {
    SizedFace f(dc, true);
    if (!f.owner || !f.face) {
        SetLastError(f.owner ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (size == 0 || !metrics)
        return sizeof(OUTLINETEXTMETRICW);
    FT_Face face = f.face;
    const FT_Long em = face->size->metrics.y_ppem;
    // From font units to pixels, rounded: 1536 units at 16 pixels and 2048 units per em give 12.
    auto scale = [&](FT_Long v) { return static_cast<int>(FT_MulDiv(v, em, face->units_per_EM)); };
    OUTLINETEXTMETRICW otm{};
    otm.otmSize = sizeof otm;
    otm.otmEMSquare = face->units_per_EM;
    otm.otmMacAscent = scale(face->ascender);
    otm.otmMacDescent = scale(face->descender);
    // The descender is negative, so adding it subtracts the descent: height 1200, ascender 900 and
    // descender -250 leave 50. A negative rest is held at 0, as the field is unsigned.
    otm.otmMacLineGap =
        static_cast<UINT>(std::max(0, scale(face->height - face->ascender + face->descender)));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF; the general ascender, descender and
    // gap then stand in.
    if (os2 && os2->version != 0xFFFF) {
        otm.otmAscent = scale(os2->sTypoAscender);
        otm.otmDescent = scale(os2->sTypoDescender);
        otm.otmLineGap = static_cast<UINT>(std::max(0, scale(os2->sTypoLineGap)));
    } else {
        otm.otmAscent = otm.otmMacAscent;
        otm.otmDescent = otm.otmMacDescent;
        otm.otmLineGap = otm.otmMacLineGap;
    }
    // In the order left, top, right, bottom. Y points up, so the top is yMax.
    otm.otmrcFontBox = RECT{scale(face->bbox.xMin), scale(face->bbox.yMax), scale(face->bbox.xMax),
                            scale(face->bbox.yMin)};
    // A caller with a shorter structure gets its leading part.
    const UINT n = std::min<UINT>(size, sizeof otm);
    std::memcpy(metrics, &otm, n);
    return n;
}
