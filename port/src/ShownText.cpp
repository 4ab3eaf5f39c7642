#include "zktport/ShownText.h"

#include "Utf8.h"

#include <cstdio>
#include <cstring>

namespace zktport {

namespace {

// Code points a terminal or a text layout takes as a command.
bool Steers(unsigned long code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || (code >= 0xD800 && code <= 0xDFFF);
}

} // namespace

size_t ShownTextInto(const char* text, char* out, size_t size) {
    static const char kHex[] = "0123456789ABCDEF";
    if (size == 0)
        return 0;
    size_t used = 0;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        unsigned long code = 0;
        const size_t n = Utf8Sequence(text + i, length - i, code);
        if (n > 0 && !Steers(code)) {
            if (used + n >= size)
                break;
            std::memcpy(out + used, text + i, n);
            used += n;
            i += n;
            continue;
        }
        const size_t bytes = n > 0 ? n : 1;
        if (used + 4 * bytes >= size)
            break;
        for (size_t end = i + bytes; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out[used++] = '\\';
            out[used++] = 'x';
            out[used++] = kHex[byte >> 4];
            out[used++] = kHex[byte & 15];
        }
    }
    out[used] = '\0';
    return used;
}

std::string ShownText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned long code = 0;
        size_t n = Utf8Sequence(text.data() + i, text.size() - i, code);
        if (n > 0 && !Steers(code)) {
            shown.append(text, i, n);
            i += n;
            continue;
        }
        // The bytes of a sequence that steers, or the one byte that starts none.
        for (size_t end = i + (n > 0 ? n : 1); i < end; ++i) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            shown += hex;
        }
    }
    return shown;
}

} // namespace zktport
