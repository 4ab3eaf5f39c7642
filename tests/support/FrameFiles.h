// Numbered frame files a test lays out, and what it reads back: a file's
// bytes, the lines of what zkt-host printed.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// folder/prefix0012.png for frame 12.
inline std::string Numbered(const std::string& folder, const char* prefix, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.png", prefix, frame);
    return folder + "/" + name;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
