#include "zktport/ShownText.h"

#include "Utf8.h"

#include <cstring>

namespace zktport {

namespace {

// Code points a terminal or a text layout takes as a command.
bool Steers(unsigned long code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || (code >= 0xD800 && code <= 0xDFFF);
}

// Hands put the text as shown, a piece at a time: a sequence that steers
// nothing as it is, else each byte of the sequence (or the one byte that
// starts none) as \xNN. put answers false to stop there.
template <class Put> void Show(const char* text, size_t length, Put put) {
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < length;) {
        unsigned long code = 0;
        const size_t n = Utf8Sequence(text + i, length - i, code);
        if (n > 0 && !Steers(code)) {
            if (!put(text + i, n))
                return;
            i += n;
            continue;
        }
        const size_t bytes = n > 0 ? n : 1;
        char hex[4 * 4];
        for (size_t k = 0; k < bytes; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            hex[4 * k] = '\\';
            hex[4 * k + 1] = 'x';
            hex[4 * k + 2] = kHex[byte >> 4];
            hex[4 * k + 3] = kHex[byte & 15];
        }
        if (!put(hex, 4 * bytes))
            return;
        i += bytes;
    }
}

} // namespace

size_t ShownTextInto(const char* text, char* out, size_t size) {
    if (size == 0)
        return 0;
    size_t used = 0;
    Show(text, std::strlen(text), [&](const char* piece, size_t n) {
        if (used + n >= size)
            return false;
        std::memcpy(out + used, piece, n);
        used += n;
        return true;
    });
    out[used] = '\0';
    return used;
}

std::string ShownText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    Show(text.data(), text.size(), [&](const char* piece, size_t n) {
        shown.append(piece, n);
        return true;
    });
    return shown;
}

} // namespace zktport
