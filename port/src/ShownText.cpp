#include "zktport/ShownText.h"

#include "Utf8.h"

#include <cstdio>

namespace zktport {

namespace {

// Code points a terminal or a text layout takes as a command.
bool Steers(unsigned long code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || (code >= 0xD800 && code <= 0xDFFF);
}

} // namespace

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
