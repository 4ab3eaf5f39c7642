// Files for zkt-host runs: a small 8-bit input frame whose channels change
// from pixel to pixel, and a file's bytes to compare outputs by.
#pragma once

#include "PngImage.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hostinput {

// The input frame's pixel at index i of its rows.
inline PF_Pixel FramePixel(size_t i) {
    return PF_Pixel{255, uint8_t(i * 3), uint8_t(i * 5), uint8_t(200 - i)};
}

// width x height pixels, row after row, as an 8-bit PNG.
inline bool WritePixels(const std::string& path, int32_t width, int32_t height,
                        std::vector<PF_Pixel>& pixels, std::string& error) {
    PF_LayerDef world = {};
    world.width = width;
    world.height = height;
    world.rowbytes = width * 4;
    world.data = pixels.data();
    return zkthost::PngFrame::Write(path, world, error);
}

inline bool WriteFrame(const std::string& path, int32_t width, int32_t height, std::string& error) {
    std::vector<PF_Pixel> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = FramePixel(i);
    return WritePixels(path, width, height, pixels, error);
}

// A width x height frame of one pixel throughout, as an 8-bit PNG.
inline bool WriteFlatFrame(const std::string& path, int32_t width, int32_t height, PF_Pixel pixel,
                           std::string& error) {
    std::vector<PF_Pixel> pixels(size_t(width) * size_t(height), pixel);
    return WritePixels(path, width, height, pixels, error);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace hostinput
