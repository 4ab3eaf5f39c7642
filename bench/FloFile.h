// The ".flo" motion-field files of the public optical-flow data sets: the
// tag 202021.25 as a little-endian float, width and height as little-endian
// 32-bit integers, then (u, v) per pixel, row by row, as little-endian
// floats. The reader refuses anything short, oversized or mis-tagged.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace flofile {

struct Field {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> u, v; // row by row; u to the right, v downward
};

constexpr int32_t kMaxSide = 1 << 15;

inline uint32_t LittleWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline float LittleFloat(const uint8_t* p) {
    const uint32_t w = LittleWord(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// false, and the field left empty, for anything but a whole file.
inline bool Parse(const uint8_t* data, size_t size, Field& out) {
    out = Field();
    if (data == nullptr || size < 12 || LittleFloat(data) != 202021.25f)
        return false;
    const int32_t width = int32_t(LittleWord(data + 4));
    const int32_t height = int32_t(LittleWord(data + 8));
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if ((size - 12) / 8 < pixels)
        return false;
    out.width = width;
    out.height = height;
    out.u.resize(size_t(pixels));
    out.v.resize(size_t(pixels));
    const uint8_t* p = data + 12;
    for (size_t i = 0; i < size_t(pixels); ++i, p += 8) {
        out.u[i] = LittleFloat(p);
        out.v[i] = LittleFloat(p + 4);
    }
    return true;
}

inline bool Read(const std::string& path, Field& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    return Parse(bytes.data(), bytes.size(), out);
}

} // namespace flofile
