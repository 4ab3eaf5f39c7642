// Text handed out through a caller's buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace zktport {

// Copies text into out, cut to size - 1 bytes and terminated; nothing when
// out is null or size is 0.
inline void CopyOut(const std::string& text, char* out, size_t size) {
    if (!out || size == 0)
        return;
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace zktport
