// Cutting UTF-8 text without splitting a sequence; reading one.
#pragma once

#include <cstddef>

namespace zktport {

// The largest n <= limit (and <= length) at which text can be cut without
// splitting a multi-byte sequence.
inline size_t Utf8Cut(const char* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    size_t n = limit;
    // Step back over continuation bytes to the start of the sequence that
    // the cut would split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The length of the UTF-8 sequence at the start of text (of size bytes),
// its code point in code; 0 for a byte that starts none (a Latin-1 byte,
// an overlong or cut sequence). A surrogate's three bytes count, as a lone
// surrogate of UTF-16 text is decoded so.
inline size_t Utf8Sequence(const char* text, size_t size, unsigned long& code) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (size == 0)
        return 0;
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    const size_t more = lead >= 0xF0 && lead < 0xF5   ? 3
                        : lead >= 0xE0 && lead < 0xF0 ? 2
                        : lead >= 0xC2 && lead < 0xE0 ? 1
                                                      : 0;
    if (more == 0 || size <= more)
        return 0;
    unsigned long c = lead & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    static const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[more] || c > 0x10FFFF)
        return 0;
    code = c;
    return more + 1;
}

} // namespace zktport
