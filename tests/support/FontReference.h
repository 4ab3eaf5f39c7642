// Independent facts about font files for the font tests: a file's sfnt
// tables read straight from its table directory, and a glyph's outline as
// FreeType decomposes it in font units, scaled here.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fontref {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) {
    return std::ifstream(path).good();
}

inline uint32_t Be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

inline uint32_t Be32(const uint8_t* p) {
    return Be16(p) << 16 | Be16(p + 2);
}

// The table's bytes as the file stores them; empty when there is none.
inline Bytes SfntTable(const Bytes& file, const char* tag) {
    if (file.size() < 12)
        return {};
    const uint32_t count = Be16(file.data() + 4);
    for (uint32_t i = 0; i < count && 12 + 16 * (i + 1) <= file.size(); ++i) {
        const uint8_t* r = file.data() + 12 + 16 * i;
        if (std::memcmp(r, tag, 4) != 0)
            continue;
        const uint32_t offset = Be32(r + 8), length = Be32(r + 12);
        if (offset > file.size() || file.size() - offset < length)
            return {};
        return Bytes(file.begin() + offset, file.begin() + offset + length);
    }
    return {};
}

// The tag as the GDI call takes it: the first character in the low byte.
inline uint32_t GdiTag(const char* tag) {
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 |
           uint32_t(uint8_t(tag[2])) << 16 | uint32_t(uint8_t(tag[3])) << 24;
}

// The Unicode character of a Macintosh Roman code by the C library's own
// table; 0 when it has none or gives a private-use one.
inline uint32_t MacRomanByIconv(unsigned code) {
    iconv_t cd = iconv_open("UTF-32BE", "MACINTOSH");
    if (cd == iconv_t(-1))
        return 0;
    char in[1] = {char(code)};
    unsigned char out[4] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = 4;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1) || ol != 0)
        return 0;
    const uint32_t u = Be32(out);
    return u >= 0xE000 && u < 0xF900 ? 0 : u;
}

struct Point {
    double x, y;
};

// 1 a line to the point, 2 a quadratic (control, end), 3 a cubic (two
// controls, end).
struct Segment {
    int kind;
    std::vector<Point> points;
};

struct Contour {
    Point start;
    std::vector<Segment> segments;
};

using Outline = std::vector<Contour>;

struct Glyph {
    bool ok = false;
    unsigned index = 0;
    double advance = 0; // pixels
    Outline outline;    // pixels, y up
};

// The unhinted outline of the glyph the font maps the character to, in
// font units scaled to em pixels per em. A last line back to a contour's
// start closes it and is left out.
inline Glyph ReferenceGlyph(const std::string& file, unsigned character, double em) {
    Glyph g;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return g;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        g.index = FT_Get_Char_Index(face, character);
        if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_SCALE) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            struct State {
                double scale;
                Outline* out;
            } state{em / face->units_per_EM, &g.outline};
            FT_Outline_Funcs funcs{};
            funcs.move_to = [](const FT_Vector* to, void* s) {
                auto* st = static_cast<State*>(s);
                st->out->push_back(Contour{{to->x * st->scale, to->y * st->scale}, {}});
                return 0;
            };
            funcs.line_to = [](const FT_Vector* to, void* s) {
                auto* st = static_cast<State*>(s);
                st->out->back().segments.push_back(
                    Segment{1, {{to->x * st->scale, to->y * st->scale}}});
                return 0;
            };
            funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* s) {
                auto* st = static_cast<State*>(s);
                st->out->back().segments.push_back(
                    Segment{2,
                            {{c->x * st->scale, c->y * st->scale},
                             {to->x * st->scale, to->y * st->scale}}});
                return 0;
            };
            funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                                void* s) {
                auto* st = static_cast<State*>(s);
                st->out->back().segments.push_back(
                    Segment{3,
                            {{c1->x * st->scale, c1->y * st->scale},
                             {c2->x * st->scale, c2->y * st->scale},
                             {to->x * st->scale, to->y * st->scale}}});
                return 0;
            };
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &state) == 0) {
                for (Contour& c : g.outline) {
                    if (!c.segments.empty() && c.segments.back().kind == 1 &&
                        c.segments.back().points[0].x == c.start.x &&
                        c.segments.back().points[0].y == c.start.y)
                        c.segments.pop_back();
                }
                g.advance = face->glyph->metrics.horiAdvance * state.scale;
                g.ok = true;
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return g;
}

// Whether two outlines have the same contours and segments, every point
// within tolerance pixels; the first difference in why.
inline bool SameOutline(const Outline& a, const Outline& b, double tolerance, std::string* why) {
    auto near = [&](const Point& p, const Point& q) {
        return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
    };
    auto say = [&](const std::string& s) {
        if (why)
            *why = s;
        return false;
    };
    if (a.size() != b.size())
        return say("contours " + std::to_string(a.size()) + " vs " + std::to_string(b.size()));
    for (size_t c = 0; c < a.size(); ++c) {
        const std::string at = "contour " + std::to_string(c);
        if (!near(a[c].start, b[c].start))
            return say(at + " start");
        if (a[c].segments.size() != b[c].segments.size())
            return say(at + " segments " + std::to_string(a[c].segments.size()) + " vs " +
                       std::to_string(b[c].segments.size()));
        for (size_t s = 0; s < a[c].segments.size(); ++s) {
            const Segment &p = a[c].segments[s], &q = b[c].segments[s];
            if (p.kind != q.kind || p.points.size() != q.points.size())
                return say(at + " segment " + std::to_string(s) + " kind");
            for (size_t i = 0; i < p.points.size(); ++i)
                if (!near(p.points[i], q.points[i]))
                    return say(at + " segment " + std::to_string(s) + " point " +
                               std::to_string(i) + ": " + std::to_string(p.points[i].x) + "," +
                               std::to_string(p.points[i].y) + " vs " +
                               std::to_string(q.points[i].x) + "," + std::to_string(q.points[i].y));
        }
    }
    return true;
}

} // namespace fontref
