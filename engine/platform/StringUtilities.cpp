/*
 * Converts between length-prefixed, zero-terminated and standard strings, and formats and parses
 * numbers through them. Zero-terminated text on its way to a length-prefixed string passes
 * StorePString, which keeps at most 255 bytes; formatted numbers take the same path. Cuts to a
 * byte limit go through Utf8CutLength, which backs up to the start of a sequence that would be
 * split. The functions keep no state of their own.
 */
#include "StringUtilities.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

const size_t kMaxPString = 255;

// Length of the sequence a lead byte starts; 0 for a continuation byte or
// a byte that starts no sequence.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

void StorePString(unsigned char* dst, const unsigned char* text, size_t length) {
    const size_t n = Utf8CutLength(text, length, kMaxPString);
    // The characters move before the length byte is written, since dst and text may be the same
    // buffer and dst[0] would then overwrite the first character.
    std::memmove(dst + 1, text, n);
    dst[0] = static_cast<unsigned char>(n);
}

} // namespace

size_t Utf8CutLength(const unsigned char* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    // Back over at most three continuation bytes to the sequence's lead; cut
    // before it only when it is a real lead whose sequence crosses the limit.
    for (size_t back = 0; back <= 3 && back <= limit; ++back) {
        // For the bytes 61 62 E2 82 AC and limit 4, the walk passes AC and 82, meets E2 two back,
        // whose three bytes cross the limit, and cuts at 2.
        const unsigned char c = text[limit - back];
        if ((c & 0xC0) != 0x80) {
            if (back > 0 && SequenceLength(c) > back)
                return limit - back;
            return limit;
        }
    }
    // Four continuation bytes in a row, or nothing else back to the start, belong to no valid
    // sequence, so the cut stays at the limit.
    return limit;
}

void CopyCToPString(unsigned char* dst, const char* src) {
    if (!src) {
        dst[0] = 0;
        return;
    }
    StorePString(dst, reinterpret_cast<const unsigned char*>(src), std::strlen(src));
}

void CopyPToCString(char* dst, const unsigned char* src) {
    const size_t n = src[0];
    std::memmove(dst, src + 1, n);
    dst[n] = 0;
}

unsigned char* PToCStringInPlace(unsigned char* s) {
    // Read first, because the move overwrites the length byte.
    const size_t n = s[0];
    std::memmove(s, s + 1, n);
    s[n] = 0;
    return s;
}

void C2PString(const char* src, unsigned char* dst) {
    CopyCToPString(dst, src);
}

void C2PString(const std::string& src, unsigned char* dst) {
    CopyCToPString(dst, src.c_str());
}

void P2CString(const unsigned char* src, char* dst) {
    CopyPToCString(dst, src);
}

void P2CString(const unsigned char* src, std::string& dst) {
    // Holds the longest case, 255 characters and the terminator.
    char buffer[256];
    CopyPToCString(buffer, src);
    dst = buffer;
}

void PStringCopy(const unsigned char* src, unsigned char* dst) {
    std::memmove(dst, src, static_cast<size_t>(src[0]) + 1);
}

void PStringCopy(const unsigned char* src, unsigned char* dst, SInt32 dstSize) {
    if (dstSize < 1)
        return;
    // A dstSize of 1 leaves room 0 and gives an empty string.
    const size_t room = static_cast<size_t>(dstSize) - 1;
    const size_t n = Utf8CutLength(src + 1, src[0], room);
    std::memmove(dst + 1, src + 1, n);
    dst[0] = static_cast<unsigned char>(n);
}

void PStringConcat(unsigned char* dst, const unsigned char* src) {
    // With 250 characters in dst, room is 5, so the sum stored below cannot pass 255.
    const size_t room = kMaxPString - dst[0];
    const size_t n = Utf8CutLength(src + 1, src[0], room);
    std::memmove(dst + 1 + dst[0], src + 1, n);
    dst[0] = static_cast<unsigned char>(dst[0] + n);
}

bool ComparePStr(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

int CompareCountedStrings(const char* a, const char* b, SInt16 lengthA, SInt16 lengthB) {
    auto copy = [](const char* s, SInt16 length) {
        // One byte more than the run, left zero, ends it for the loop below.
        std::vector<unsigned char> run(length > 0 ? static_cast<size_t>(length) + 1 : 1, 0);
        for (SInt16 i = 0; i < length && s[i] != 0; ++i)
            run[static_cast<size_t>(i)] = static_cast<unsigned char>(s[i]);
        return run;
    };
    const std::vector<unsigned char> x = copy(a, lengthA);
    const std::vector<unsigned char> y = copy(b, lengthB);
    // Needs no bound: the runs either differ somewhere or reach their zero bytes together.
    for (size_t i = 0;; ++i) {
        if (x[i] != y[i] || x[i] == 0)
            return static_cast<int>(x[i]) - static_cast<int>(y[i]);
    }
}

void NumToString(SInt32 value, unsigned char* out) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    CopyCToPString(out, text);
}

void FloatToString(float value, unsigned char* out, UInt16 decimals) {
    char format[16];
    // Two decimals make the format "%.2f".
    std::snprintf(format, sizeof format, "%%.%uf", static_cast<unsigned>(decimals));
    // Sized to the text: large values with many decimals exceed any fixed buffer.
    const int length = std::snprintf(nullptr, 0, format, static_cast<double>(value));
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, 0);
    std::snprintf(text.data(), text.size(), format, static_cast<double>(value));
    CopyCToPString(out, text.data());
}

float StringToFloat(const unsigned char* text) {
    char buffer[256];
    CopyPToCString(buffer, text);
    float value = 0.0f;
    // A leading number is enough: "12abc" gives 12.
    if (std::sscanf(buffer, "%f", &value) != 1)
        return 0.0f;
    return value;
}

void StringPrintf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    // Sized to the text instead of a fixed buffer that long texts overrun.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        out.clear();
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    out.assign(text.data(), static_cast<size_t>(length));
}

void MapStringCase(std::string& s) {
    // The classic locale keeps the result independent of the process's global locale.
    const std::locale& classic = std::locale::classic();
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 128)
            c = std::tolower(c, classic);
}

char* StringReserveBuffer(std::string& s, size_t n) {
    s.resize(n, '\0');
    return &s[0];
}

void StringTrimToCString(std::string& s) {
    s.resize(std::strlen(s.c_str()));
}

ZKT_END_NAMESPACE
