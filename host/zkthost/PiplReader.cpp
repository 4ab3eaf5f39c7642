/*
 * Reads the properties of a PiPL resource from raw bytes into a PiplInfo, and formats a packed
 * version as text. ParsePipl takes a count from the header, then steps from property to property,
 * matching each key and decoding its value with the small readers above it. A property that does
 * not fit ends the walk, and what was read until then is returned.
 */
#include "PiplReader.h"

#include <algorithm>
#include <cstring>

namespace zkthost {

namespace {

// Puts the first character in the highest byte, so 'kind' is 0x6B696E64 and matches the bytes 64
// 6E 69 6B as Little32 reads them.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}

uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A length-prefixed string, used up to its first zero byte (the plug-ins
// write the length byte in more than one way).
std::string PascalText(const unsigned char* data, size_t size) {
    if (size == 0)
        return std::string();
    // A length byte larger than the value is cut: 9 in a 6-byte value gives at most 5 characters.
    size_t n = std::min<size_t>(data[0], size - 1);
    const unsigned char* text = data + 1;
    const void* zero = std::memchr(text, 0, n);
    if (zero)
        n = static_cast<const unsigned char*>(zero) - text;
    return std::string(reinterpret_cast<const char*>(text), n);
}

std::string ZeroText(const unsigned char* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    size_t n = zero ? static_cast<const unsigned char*>(zero) - data : size;
    return std::string(reinterpret_cast<const char*>(data), n);
}

} // namespace

std::optional<PiplInfo> ParsePipl(const unsigned char* data, size_t size) {
    if (!data || size < 10)
        return std::nullopt;
    const int32_t count = static_cast<int32_t>(Little32(data + 6));
    PiplInfo info;
    bool seen[8] = {};
    size_t at = 10;
    for (int32_t i = 0; i < count; ++i) {
        // The checks in this loop keep at from passing size, so the unsigned subtractions cannot
        // wrap.
        if (size - at < 16)
            break;
        const uint32_t key = Little32(data + at + 4);
        const int32_t length = static_cast<int32_t>(Little32(data + at + 12));
        at += 16;
        if (length < 0 || size_t(length) > size - at)
            break;
        const unsigned char* value = data + at;
        const size_t n = size_t(length);
        // The first property of a key counts.
        auto first = [&](int slot) {
            if (seen[slot])
                return false;
            seen[slot] = true;
            return true;
        };
        // The size test comes before first, so a number too short to read leaves its slot open for
        // a later property of that key.
        if (key == FourCC('k', 'i', 'n', 'd') && n >= 4 && first(0))
            info.kind = Little32(value);
        else if (key == FourCC('n', 'a', 'm', 'e') && first(1))
            info.name = PascalText(value, n);
        else if (key == FourCC('c', 'a', 't', 'g') && first(2))
            info.category = PascalText(value, n);
        else if (key == FourCC('e', 'M', 'N', 'A') && first(3))
            info.matchName = PascalText(value, n);
        else if (key == FourCC('w', 'x', '8', '6') && first(4))
            info.entryPoint = ZeroText(value, n);
        else if (key == FourCC('e', 'G', 'L', 'O') && n >= 4 && first(5))
            info.globalFlags = Little32(value);
        else if (key == FourCC('e', 'V', 'E', 'R') && n >= 4 && first(6))
            info.version = Little32(value);
        else if (key == FourCC('e', 'S', 'V', 'R') && n >= 4 && first(7)) {
            const uint32_t v = Little32(value);
            info.specMajor = uint16_t(v & 0xFFFF);
            info.specMinor = uint16_t(v >> 16);
        }
        // Values are padded to four bytes: a length of 5 skips 3 more, 8 skips none.
        const size_t padding = n % 4 ? 4 - n % 4 : 0;
        if (padding > size - at - n)
            break;
        at += n + padding;
    }
    return info;
}

// Takes bits 19 to 21, 15 to 18 and 11 to 14: 0x180800 gives 3.0.1.
std::string VersionText(uint32_t v) {
    return std::to_string((v >> 19) & 7) + "." + std::to_string((v >> 15) & 15) + "." +
           std::to_string((v >> 11) & 15);
}

} // namespace zkthost
