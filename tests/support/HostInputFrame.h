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

inline bool WriteFrame(const std::string& path, int32_t width, int32_t height, std::string& error) {
    std::vector<PF_Pixel> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PF_Pixel{255, uint8_t(i * 3), uint8_t(i * 5), uint8_t(200 - i)};
    PF_LayerDef world = {};
    world.width = width;
    world.height = height;
    world.rowbytes = width * 4;
    world.data = pixels.data();
    return zkthost::PngFrame::Write(path, world, error);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace hostinput
