// PNG files made byte by byte: a file may declare any size and hold any
// data, as a damaged or hostile file does.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngbytes {

using Bytes = std::vector<unsigned char>;

inline void Be32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}

inline void Chunk(Bytes& file, const char* type, const Bytes& data) {
    Be32(file, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    Be32(file, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The compressed form of raw scanlines (each with its filter byte).
inline Bytes Deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// A file with the given header and one IDAT holding rawRows (filter bytes
// included), compressed; colour type 6 is RGBA, 0 grey.
inline Bytes Png(uint32_t width, uint32_t height, int bits, int colourType, int interlace,
                 const Bytes& rawRows) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Be32(header, width);
    Be32(header, height);
    header.push_back(static_cast<unsigned char>(bits));
    header.push_back(static_cast<unsigned char>(colourType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(static_cast<unsigned char>(interlace));
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", Deflated(rawRows));
    Chunk(file, "IEND", {});
    return file;
}

} // namespace pngbytes
