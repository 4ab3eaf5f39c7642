#include "PresetFiles.h"

#include "zktport/FileKinds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace zkthost {

namespace {

// The newest preset version the effects read.
constexpr int16_t kNewestVersion = 3;

// A preset file is a few kilobytes; anything far larger is no preset.
constexpr size_t kLargestPresetFile = 64 << 20;

} // namespace

PresetStart ParsePresetNames(const unsigned char* bytes, size_t size, PresetNames& names) {
    if (!bytes || size < 2)
        return PresetStart::kCut;
    const auto version = static_cast<int16_t>(uint16_t(bytes[0]) << 8 | bytes[1]);
    if (version > kNewestVersion)
        return PresetStart::kNone;
    // No preset was written below version 1: bytes of another file that
    // end early are no preset cut short.
    const PresetStart cut = version >= 1 ? PresetStart::kCut : PresetStart::kNone;
    size_t at = 2;
    std::string* fields[] = {&names.preset, &names.filter};
    for (std::string* field : fields) {
        if (at >= size || size - at - 1 < bytes[at])
            return cut;
        const size_t length = bytes[at];
        field->assign(reinterpret_cast<const char*>(bytes + at + 1), length);
        at += 1 + length;
    }
    names.sharesLightRays = false;
    if (version >= 2) {
        if (at >= size)
            return cut;
        names.sharesLightRays = bytes[at] != 0;
        ++at;
    }
    return PresetStart::kNames;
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
    // A FIFO put in the file's place since is refused too, never waited on.
    std::FILE* in = zkt_fopen_regular_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0, "rb");
    if (!in) {
        problem = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    // Read whole, up to one byte past the largest preset.
    std::vector<unsigned char> start;
    char chunk[64 * 1024];
    size_t n;
    while (start.size() <= kLargestPresetFile && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        start.insert(start.end(), chunk, chunk + n);
    std::fclose(in);
    const size_t size = start.size();
    if (size == 0) {
        problem = "the file is empty";
        return false;
    }
    const PresetStart read = size > kLargestPresetFile
                                 ? PresetStart::kNone
                                 : ParsePresetNames(start.data(), size, names);
    // A file cut short is told in the words of the effect's own load.
    if (read == PresetStart::kCut)
        problem = "the file ends before the preset does";
    else if (read == PresetStart::kNone)
        problem = "it is not a preset file";
    return read == PresetStart::kNames;
}

} // namespace zkthost
