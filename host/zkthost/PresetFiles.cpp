#include "PresetFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace zkthost {

namespace {

// The newest preset version the effects read.
constexpr int16_t kNewestVersion = 3;

// The version, two names of up to 255 bytes each and the flag byte.
constexpr size_t kLongestStart = 2 + 256 + 256 + 1;

} // namespace

bool ParsePresetNames(const unsigned char* bytes, size_t size, PresetNames& names) {
    if (!bytes || size < 2)
        return false;
    const auto version = static_cast<int16_t>(uint16_t(bytes[0]) << 8 | bytes[1]);
    if (version > kNewestVersion)
        return false;
    size_t at = 2;
    std::string* fields[] = {&names.preset, &names.filter};
    for (std::string* field : fields) {
        if (at >= size || size - at - 1 < bytes[at])
            return false;
        const size_t length = bytes[at];
        field->assign(reinterpret_cast<const char*>(bytes + at + 1), length);
        at += 1 + length;
    }
    names.sharesLightRays = false;
    if (version >= 2) {
        if (at >= size)
            return false;
        names.sharesLightRays = bytes[at] != 0;
    }
    return true;
}

std::string PresetFileProblem(const std::string& path) {
    struct stat file = {};
    if (::stat(path.c_str(), &file) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(file.st_mode))
        return "it is a folder, not a preset file";
    if (!S_ISREG(file.st_mode))
        return "it is no regular file (a device, a FIFO or a socket), not a preset file";
    return std::string();
}

bool ReadPresetNames(const std::string& path, PresetNames& names, std::string& problem) {
    problem = PresetFileProblem(path);
    if (!problem.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> start(kLongestStart);
    in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    const size_t size = size_t(in.gcount());
    if (size == 0) {
        problem = "the file is empty";
        return false;
    }
    if (!ParsePresetNames(start.data(), size, names)) {
        problem = "it is not a preset file";
        return false;
    }
    return true;
}

} // namespace zkthost
