// Cutting UTF-8 text without splitting a sequence.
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

} // namespace zktport
