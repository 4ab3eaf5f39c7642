// zkt-rc: compiles a plug-in's resource script into the flat resource blob
// (zktport/ResourceFormat.h) and a source file that places the blob in the
// module's allocated section "zkt_rsrc".
//
//   zkt-rc SCRIPT -o BLOB --source SOURCE [--depfile DEPFILE] [--define NAME]...
//
// Script format. Tokens are separated by white space; '#' at the start of a
// token comments out the rest of the line. Strings are in double quotes with
// the escapes \n \r \t \0 \\ \" and \xHH; their bytes (UTF-8) are taken as
// they stand. Numbers are decimal or 0x hexadecimal, may be negative, or are
// four-character literals 'abcd' (first character most significant). IDs are
// 0..65535.
//
//   STR# <id> { "text" ... }
//       string list: a 16-bit little-endian count, then each string with a
//       terminating zero byte.
//   STRINGTABLE { <id> "text" ... }
//       string-table entries: one resource of type 6 per ID holding the text
//       without terminator.
//   BITMAP <id> "file.png"
//       a bitmap (type 2) from a PNG file (path relative to the script).
//   BITMAP <id> <width> <height> { RRGGBB ... }
//       a bitmap from inline pixels, rows top first, 6 hex digits per pixel.
//   INCLUDE "file.rsrc"
//       the resources of another script (path relative to this one), as if
//       they stood here; scripts nest at most 8 deep.
//   RESOURCE <type> <name> { data ... }
//       any resource; type and name are a quoted text or an integer. Data:
//         u8 / be16 / le16 / be32 / le32 followed by one or more numbers
//         "text"            the bytes of the text, no terminator
//         cstr "text"       the bytes of the text and a zero byte
//         pad <n>           zero bytes up to a multiple of n
//
// Bitmaps are stored bottom-up as 32-bit blue, green, red, 0.
//
// Builds of one plug-in that differ in a few bytes share one script:
//   IF <NAME> { ... } [ELSE { ... }]
// keeps the tokens of the first block when --define NAME was given, else
// those of the ELSE block; it may stand anywhere a token may, and nest.
#include "zktport/ResourceFormat.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMaxBitmapSide = 16384;

struct Key {
    bool isInt = true;
    uint16_t id = 0;
    std::string text;

    bool operator<(const Key& o) const {
        // Named before numbered; names by their bytes, numbers ascending.
        if (isInt != o.isInt)
            return !isInt;
        if (isInt)
            return id < o.id;
        return text < o.text;
    }
    bool operator==(const Key& o) const {
        return isInt == o.isInt && (isInt ? id == o.id : text == o.text);
    }
    std::string Describe() const { return isInt ? std::to_string(id) : "\"" + text + "\""; }
};

struct Resource {
    Key type;
    Key name;
    std::vector<uint8_t> data;
    int line = 0;
};

struct Token {
    enum Kind { kWord, kString, kOpen, kClose, kEnd } kind = kEnd;
    std::string text;
    int line = 0;
};

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Lexer {
public:
    Lexer(std::string text, std::string file) : fText(std::move(text)), fFile(std::move(file)) {}

    Token Next() {
        SkipSpace();
        Token t;
        t.line = fLine;
        if (fPos >= fText.size())
            return t;
        char c = fText[fPos];
        if (c == '{' || c == '}') {
            ++fPos;
            t.kind = c == '{' ? Token::kOpen : Token::kClose;
            t.text = c;
            return t;
        }
        if (c == '"') {
            t.kind = Token::kString;
            t.text = ReadString();
            return t;
        }
        t.kind = Token::kWord;
        if (c == '\'') {
            // A four-character literal may hold spaces ('abc ').
            size_t end = fText.find('\'', fPos + 1);
            if (end == std::string::npos)
                Fail("unterminated character literal");
            t.text = fText.substr(fPos, end + 1 - fPos);
            fPos = end + 1;
            return t;
        }
        while (fPos < fText.size() && !isspace(static_cast<unsigned char>(fText[fPos])) &&
               fText[fPos] != '{' && fText[fPos] != '}' && fText[fPos] != '"')
            t.text += fText[fPos++];
        return t;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw Failure(fFile + ":" + std::to_string(fLine) + ": " + what);
    }

private:
    void SkipSpace() {
        while (fPos < fText.size()) {
            char c = fText[fPos];
            if (c == '\n') {
                ++fLine;
                ++fPos;
            } else if (isspace(static_cast<unsigned char>(c))) {
                ++fPos;
            } else if (c == '#') {
                while (fPos < fText.size() && fText[fPos] != '\n')
                    ++fPos;
            } else {
                break;
            }
        }
    }

    std::string ReadString() {
        std::string out;
        ++fPos;
        while (true) {
            if (fPos >= fText.size() || fText[fPos] == '\n')
                Fail("unterminated string");
            char c = fText[fPos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (fPos >= fText.size())
                Fail("unterminated string");
            char e = fText[fPos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'x': {
                if (fPos + 2 > fText.size() || !isxdigit(static_cast<unsigned char>(fText[fPos])) ||
                    !isxdigit(static_cast<unsigned char>(fText[fPos + 1])))
                    Fail("\\x needs two hex digits");
                out += static_cast<char>(std::stoi(fText.substr(fPos, 2), nullptr, 16));
                fPos += 2;
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    std::string fText;
    std::string fFile;
    size_t fPos = 0;
    int fLine = 1;
};

// The lexer's tokens with the conditional blocks resolved.
class Tokens {
public:
    Tokens(std::string text, std::string file, std::set<std::string> defines)
        : fLexer(std::move(text), std::move(file)), fDefines(std::move(defines)) {}

    Token Next() {
        while (true) {
            Token t = Pull();
            if (t.kind == Token::kWord && t.text == "IF") {
                Token name = Pull();
                if (name.kind != Token::kWord)
                    Fail("IF needs a name");
                Open(fDefines.count(name.text) != 0);
                continue;
            }
            if (t.kind == Token::kWord && t.text == "ELSE")
                Fail("ELSE without IF");
            if (!fBlocks.empty()) {
                if (t.kind == Token::kEnd)
                    Fail("IF block not closed");
                if (t.kind == Token::kOpen) {
                    ++fBlocks.back().depth;
                } else if (t.kind == Token::kClose && fBlocks.back().depth-- == 0) {
                    const Block done = fBlocks.back();
                    fBlocks.pop_back();
                    Close(done);
                    continue;
                }
            }
            return t;
        }
    }

    [[noreturn]] void Fail(const std::string& what) const { fLexer.Fail(what); }

private:
    struct Block {
        bool kept;
        bool isElse;
        int depth;
    };

    Token Pull() {
        if (fHeld) {
            fHeld = false;
            return fHeldToken;
        }
        return fLexer.Next();
    }

    // After IF NAME or ELSE: the block's '{', then its tokens kept or skipped.
    void Open(bool keep, bool isElse = false) {
        if (Pull().kind != Token::kOpen)
            Fail(isElse ? "expected '{' after ELSE" : "expected '{' after IF NAME");
        if (keep) {
            fBlocks.push_back({true, isElse, 0});
            return;
        }
        for (int depth = 0;;) {
            const Token::Kind kind = Pull().kind;
            if (kind == Token::kEnd)
                Fail("IF block not closed");
            if (kind == Token::kOpen)
                ++depth;
            if (kind == Token::kClose && depth-- == 0)
                break;
        }
        Close({false, isElse, 0});
    }

    // An IF block may be followed by its ELSE block.
    void Close(const Block& done) {
        if (done.isElse)
            return;
        Token t = Pull();
        if (t.kind == Token::kWord && t.text == "ELSE") {
            Open(!done.kept, true);
            return;
        }
        fHeld = true;
        fHeldToken = t;
    }

    Lexer fLexer;
    std::set<std::string> fDefines;
    std::vector<Block> fBlocks;
    bool fHeld = false;
    Token fHeldToken;
};

class Compiler {
public:
    Compiler(const std::string& script, const std::set<std::string>& defines = {})
        : fScript(script), fDefines(defines) {
        std::ifstream in(script, std::ios::binary);
        if (!in)
            throw Failure(script + ": cannot open: " + strerror(errno));
        std::stringstream ss;
        ss << in.rdbuf();
        fLexer = std::make_unique<Tokens>(ss.str(), script, defines);
        size_t slash = script.find_last_of('/');
        fDir = slash == std::string::npos ? std::string(".") : script.substr(0, slash);
        fDependencies.push_back(script);
    }

    void Run() {
        while (true) {
            Token t = fLexer->Next();
            if (t.kind == Token::kEnd)
                break;
            if (t.kind != Token::kWord)
                fLexer->Fail("expected a resource kind, found '" + t.text + "'");
            if (t.text == "STR#")
                StringList(t.line);
            else if (t.text == "STRINGTABLE")
                StringTable();
            else if (t.text == "BITMAP")
                Bitmap(t.line);
            else if (t.text == "RESOURCE")
                Generic(t.line);
            else if (t.text == "INCLUDE")
                Include();
            else
                fLexer->Fail("unknown resource kind '" + t.text + "'");
        }
    }

    std::vector<uint8_t> Blob() const {
        std::vector<Resource> sorted = fResources;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Resource& a, const Resource& b) {
            if (!(a.type == b.type))
                return a.type < b.type;
            return a.name < b.name;
        });
        std::vector<uint8_t> blob(ZKT_RSRC_HEADER_SIZE + ZKT_RSRC_ENTRY_SIZE * sorted.size());
        memcpy(blob.data(), ZKT_RSRC_MAGIC, 4);
        Put16(blob, 4, ZKT_RSRC_VERSION);
        Put16(blob, 6, 0);
        Put32(blob, 8, static_cast<uint32_t>(sorted.size()));
        std::map<std::string, uint32_t> texts;
        auto keyValue = [&](const Key& k) -> uint32_t {
            if (k.isInt)
                return ZKT_RSRC_INT_KEY | k.id;
            auto it = texts.find(k.text);
            if (it != texts.end())
                return it->second;
            uint32_t at = static_cast<uint32_t>(blob.size());
            blob.insert(blob.end(), k.text.begin(), k.text.end());
            blob.push_back(0);
            texts[k.text] = at;
            return at;
        };
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        for (const Resource& r : sorted) {
            uint32_t type = keyValue(r.type);
            uint32_t name = keyValue(r.name);
            keys.emplace_back(type, name);
        }
        for (size_t i = 0; i < sorted.size(); ++i) {
            while (blob.size() % 4)
                blob.push_back(0);
            size_t entry = ZKT_RSRC_HEADER_SIZE + ZKT_RSRC_ENTRY_SIZE * i;
            Put32(blob, entry, keys[i].first);
            Put32(blob, entry + 4, keys[i].second);
            Put32(blob, entry + 8, static_cast<uint32_t>(blob.size()));
            Put32(blob, entry + 12, static_cast<uint32_t>(sorted[i].data.size()));
            blob.insert(blob.end(), sorted[i].data.begin(), sorted[i].data.end());
        }
        while (blob.size() % 4)
            blob.push_back(0);
        return blob;
    }

    const std::vector<std::string>& Dependencies() const { return fDependencies; }

private:
    static void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        b[at] = v & 0xFF;
        b[at + 1] = (v >> 8) & 0xFF;
    }
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (v >> (8 * i)) & 0xFF;
    }

    Token Expect(Token::Kind kind, const char* what) {
        Token t = fLexer->Next();
        if (t.kind != kind)
            fLexer->Fail(std::string("expected ") + what);
        return t;
    }

    int64_t Number(const Token& t) {
        if (t.kind != Token::kWord)
            fLexer->Fail("expected a number");
        const std::string& s = t.text;
        if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
            if (s.size() != 6)
                fLexer->Fail("a character literal has four characters: " + s);
            uint32_t v = 0;
            for (int i = 1; i <= 4; ++i)
                v = v << 8 | static_cast<uint8_t>(s[i]);
            return v;
        }
        errno = 0;
        char* end = nullptr;
        long long v = strtoll(s.c_str(), &end, 0);
        if (s.empty() || *end != 0 || errno == ERANGE)
            fLexer->Fail("not a number: '" + s + "'");
        return v;
    }

    uint16_t Id(const Token& t) {
        int64_t v = Number(t);
        if (v < 0 || v > 0xFFFF)
            fLexer->Fail("an ID is 0..65535: " + t.text);
        return static_cast<uint16_t>(v);
    }

    Key KeyOf(const Token& t) {
        Key k;
        if (t.kind == Token::kString) {
            if (t.text.empty() || t.text.find('\0') != std::string::npos)
                fLexer->Fail("a resource name or type text must be non-empty, without zero bytes");
            k.isInt = false;
            k.text = t.text;
        } else {
            k.id = Id(t);
        }
        return k;
    }

    void Add(Key type, Key name, std::vector<uint8_t> data, int line) {
        for (const Resource& r : fResources)
            if (r.type == type && r.name == name)
                fLexer->Fail("resource " + type.Describe() + " " + name.Describe() +
                             " already defined on line " + std::to_string(r.line));
        if (data.size() > 0x7FFFFFFF)
            fLexer->Fail("resource too large");
        fResources.push_back({std::move(type), std::move(name), std::move(data), line});
    }

    static Key TextKey(const char* s) {
        Key k;
        k.isInt = false;
        k.text = s;
        return k;
    }
    static Key IntKey(uint16_t id) {
        Key k;
        k.id = id;
        return k;
    }

    void StringList(int line) {
        Key name = IntKey(Id(fLexer->Next()));
        Expect(Token::kOpen, "'{'");
        std::vector<uint8_t> data(2);
        uint32_t count = 0;
        while (true) {
            Token t = fLexer->Next();
            if (t.kind == Token::kClose)
                break;
            if (t.kind != Token::kString)
                fLexer->Fail("expected a string or '}'");
            if (t.text.find('\0') != std::string::npos)
                fLexer->Fail("a list string cannot hold a zero byte");
            if (++count > 0xFFFF)
                fLexer->Fail("too many strings");
            data.insert(data.end(), t.text.begin(), t.text.end());
            data.push_back(0);
        }
        data[0] = count & 0xFF;
        data[1] = count >> 8;
        Add(TextKey("STR#"), name, std::move(data), line);
    }

    void StringTable() {
        Expect(Token::kOpen, "'{'");
        while (true) {
            Token t = fLexer->Next();
            if (t.kind == Token::kClose)
                break;
            uint16_t id = Id(t);
            Token s = Expect(Token::kString, "a string");
            Add(IntKey(ZKT_RT_STRING), IntKey(id),
                std::vector<uint8_t>(s.text.begin(), s.text.end()), t.line);
        }
    }

    struct Decoded {
        png_uint_32 width = 0, height = 0;
        std::vector<uint8_t> samples; // 16-bit RGBA, big-endian
        std::vector<png_bytep> rows;
        const char* error = "cannot decode PNG";
    };

    // libpng reports errors by long jump here; what was read lives in out,
    // outside this frame.
    static bool DecodePng(png_structp png, png_infop info, FILE* file, Decoded& out) {
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_init_io(png, file);
        png_read_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        if (out.width < 1 || out.height < 1 || out.width > png_uint_32(kMaxBitmapSide) ||
            out.height > png_uint_32(kMaxBitmapSide)) {
            out.error = "PNG size out of range";
            return false;
        }
        // Every colour type and depth becomes 16-bit RGBA.
        png_set_expand(png);
        png_set_expand_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const size_t stride = size_t(out.width) * 8;
        if (png_get_rowbytes(png, info) != stride)
            return false;
        out.samples.resize(stride * out.height);
        out.rows.resize(out.height);
        for (png_uint_32 y = 0; y < out.height; ++y)
            out.rows[y] = out.samples.data() + stride * y;
        png_read_image(png, out.rows.data());
        png_read_end(png, nullptr);
        return true;
    }

    // A PNG as 8-bit blue, green, red, alpha rows, top first. The samples
    // keep their drawn levels: 16-bit ones are scaled to 8 bits with no
    // gamma or colour-space change (libpng's simplified reader takes them
    // as linear light and lifts them with the sRGB curve).
    static bool ReadPng(const std::string& path, int32_t& w, int32_t& h, std::vector<uint8_t>& bgra,
                        std::string& error) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            error = "cannot read PNG";
            return false;
        }
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        Decoded decoded;
        const bool read = info && DecodePng(png, info, file, decoded);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        if (!read) {
            error = decoded.error;
            return false;
        }
        w = int32_t(decoded.width);
        h = int32_t(decoded.height);
        bgra.resize(size_t(w) * size_t(h) * 4);
        static const int kOrder[4] = {2, 1, 0, 3}; // BGRA from RGBA
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
            for (int k = 0; k < 4; ++k) {
                const uint8_t* s = &decoded.samples[i * 8 + size_t(kOrder[k]) * 2];
                const uint32_t v = uint32_t(s[0]) << 8 | s[1];
                bgra[i * 4 + size_t(k)] = uint8_t((v * 255 + 32767) / 65535);
            }
        return true;
    }

    static std::vector<uint8_t> BitmapData(int32_t w, int32_t h, const uint8_t* bgra) {
        std::vector<uint8_t> d(ZKT_BITMAP_HEADER_SIZE + static_cast<size_t>(w) * h * 4);
        Put32(d, 0, ZKT_BITMAP_HEADER_SIZE);
        Put32(d, 4, static_cast<uint32_t>(w));
        Put32(d, 8, static_cast<uint32_t>(h));
        Put16(d, 12, 1);
        Put16(d, 14, 32);
        // Rows go bottom-up; the fourth byte carries no colour.
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* src = bgra + static_cast<size_t>(y) * w * 4;
            uint8_t* dst =
                d.data() + ZKT_BITMAP_HEADER_SIZE + static_cast<size_t>(h - 1 - y) * w * 4;
            for (int32_t x = 0; x < w; ++x) {
                dst[4 * x] = src[4 * x];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x + 2];
                dst[4 * x + 3] = 0;
            }
        }
        return d;
    }

    void Bitmap(int line) {
        Key name = IntKey(Id(fLexer->Next()));
        Token t = fLexer->Next();
        if (t.kind == Token::kString) {
            std::string path = t.text.size() && t.text[0] == '/' ? t.text : fDir + "/" + t.text;
            fDependencies.push_back(path);
            int32_t w = 0, h = 0;
            std::vector<uint8_t> pixels;
            std::string error;
            if (!ReadPng(path, w, h, pixels, error))
                fLexer->Fail(error + ": " + path);
            Add(IntKey(ZKT_RT_BITMAP), name, BitmapData(w, h, pixels.data()), line);
            return;
        }
        int64_t w = Number(t);
        int64_t h = Number(fLexer->Next());
        if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide)
            fLexer->Fail("bitmap size out of range");
        Expect(Token::kOpen, "'{'");
        std::vector<uint8_t> pixels;
        while (true) {
            Token p = fLexer->Next();
            if (p.kind == Token::kClose)
                break;
            if (p.kind != Token::kWord || p.text.size() != 6 ||
                p.text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                fLexer->Fail("a pixel is six hex digits RRGGBB: '" + p.text + "'");
            uint32_t rgb = static_cast<uint32_t>(std::stoul(p.text, nullptr, 16));
            pixels.push_back(rgb & 0xFF);
            pixels.push_back((rgb >> 8) & 0xFF);
            pixels.push_back((rgb >> 16) & 0xFF);
            pixels.push_back(0);
        }
        if (pixels.size() != static_cast<size_t>(w * h * 4))
            fLexer->Fail("bitmap needs " + std::to_string(w * h) + " pixels, has " +
                         std::to_string(pixels.size() / 4));
        Add(IntKey(ZKT_RT_BITMAP), name,
            BitmapData(static_cast<int32_t>(w), static_cast<int32_t>(h), pixels.data()), line);
    }

    void Include() {
        Token t = Expect(Token::kString, "a script path after INCLUDE");
        if (fDepth >= 8)
            fLexer->Fail("INCLUDE nests too deep");
        std::string path = t.text.size() && t.text[0] == '/' ? t.text : fDir + "/" + t.text;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            fLexer->Fail("cannot open " + path + ": " + strerror(errno));
        std::stringstream ss;
        ss << in.rdbuf();
        fDependencies.push_back(path);
        // The included script reads its own relative paths from its folder.
        auto outerLexer = std::move(fLexer);
        const std::string outerDir = fDir;
        fLexer = std::make_unique<Tokens>(ss.str(), path, fDefines);
        size_t slash = path.find_last_of('/');
        fDir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        ++fDepth;
        Run();
        --fDepth;
        fLexer = std::move(outerLexer);
        fDir = outerDir;
    }

    void Generic(int line) {
        Token typeTok = fLexer->Next();
        Key type = KeyOf(typeTok);
        Key name = KeyOf(fLexer->Next());
        Expect(Token::kOpen, "'{'");
        std::vector<uint8_t> data;
        Token t = fLexer->Next();
        while (t.kind != Token::kClose) {
            if (t.kind == Token::kString) {
                data.insert(data.end(), t.text.begin(), t.text.end());
                t = fLexer->Next();
                continue;
            }
            if (t.kind != Token::kWord)
                fLexer->Fail("expected data or '}'");
            const std::string op = t.text;
            if (op == "cstr") {
                Token s = Expect(Token::kString, "a string after cstr");
                data.insert(data.end(), s.text.begin(), s.text.end());
                data.push_back(0);
                t = fLexer->Next();
            } else if (op == "pad") {
                int64_t n = Number(fLexer->Next());
                if (n < 1 || n > 4096)
                    fLexer->Fail("pad is 1..4096");
                while (data.size() % n)
                    data.push_back(0);
                t = fLexer->Next();
            } else if (op == "u8" || op == "be16" || op == "le16" || op == "be32" || op == "le32") {
                int bytes = op == "u8" ? 1 : (op[2] == '1' ? 2 : 4);
                bool big = op[0] == 'b';
                int n = 0;
                t = fLexer->Next();
                while (t.kind == Token::kWord && (isdigit(static_cast<unsigned char>(t.text[0])) ||
                                                  t.text[0] == '-' || t.text[0] == '\'')) {
                    int64_t v = Number(t);
                    int64_t lo = -(int64_t(1) << (8 * bytes - 1));
                    int64_t hi = (int64_t(1) << (8 * bytes)) - 1;
                    if (v < lo || v > hi)
                        fLexer->Fail("value out of range for " + op + ": " + t.text);
                    uint32_t u = static_cast<uint32_t>(v);
                    for (int i = 0; i < bytes; ++i) {
                        int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
                        data.push_back((u >> shift) & 0xFF);
                    }
                    ++n;
                    t = fLexer->Next();
                }
                if (n == 0)
                    fLexer->Fail(op + " needs at least one number");
            } else {
                fLexer->Fail("unknown data directive '" + op + "'");
            }
        }
        Add(type, name, std::move(data), line);
    }

    std::string fScript;
    std::string fDir;
    int fDepth = 0;
    std::set<std::string> fDefines;
    std::unique_ptr<Tokens> fLexer;
    std::vector<Resource> fResources;
    std::vector<std::string> fDependencies;
};

std::string AsmQuoted(const std::string& s) {
    // Quoted for the assembler, then for the C++ string literal around it.
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += "\\\\\\";
        out += c;
    }
    return out;
}

std::string DepEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

void WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        throw Failure(path + ": cannot write: " + strerror(errno));
}

int Usage() {
    std::cerr << "usage: zkt-rc SCRIPT -o BLOB --source SOURCE [--depfile DEPFILE] "
                 "[--define NAME]...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string script, blobPath, sourcePath, depPath;
    std::set<std::string> defines;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--define" && i + 1 < argc) {
            defines.insert(argv[++i]);
        } else if ((a == "-o" || a == "--source" || a == "--depfile") && i + 1 < argc) {
            (a == "-o" ? blobPath : a == "--source" ? sourcePath : depPath) = argv[++i];
        } else if (script.empty() && a[0] != '-') {
            script = a;
        } else {
            return Usage();
        }
    }
    if (script.empty() || blobPath.empty() || sourcePath.empty())
        return Usage();
    try {
        Compiler compiler(script, defines);
        compiler.Run();
        std::vector<uint8_t> blob = compiler.Blob();
        WriteFile(blobPath, blob.data(), blob.size());
        std::string source = "// Generated by zkt-rc from " + script +
                             "; do not edit.\n"
                             "__asm__(\".pushsection zkt_rsrc,\\\"a\\\"\\n\"\n"
                             "        \".balign 4\\n\"\n"
                             "        \".incbin \\\"" +
                             AsmQuoted(blobPath) +
                             "\\\"\\n\"\n"
                             "        \".popsection\\n\");\n";
        WriteFile(sourcePath, source.data(), source.size());
        if (!depPath.empty()) {
            std::string dep = DepEscaped(sourcePath) + ":";
            for (const std::string& d : compiler.Dependencies())
                dep += " " + DepEscaped(d);
            dep += "\n";
            WriteFile(depPath, dep.data(), dep.size());
        }
    } catch (const Failure& f) {
        std::cerr << "zkt-rc: " << f.what() << "\n";
        return 1;
    }
    return 0;
}
