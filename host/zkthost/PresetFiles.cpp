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
constexpr size_t kRecordSize = 20;

int32_t Int32At(const unsigned char* bytes) {
    return static_cast<int32_t>(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                uint32_t(bytes[2]) << 8 | bytes[3]);
}

// Whether the bytes from at hold the blocks (version 3) and the records.
bool WholeFrom(const unsigned char* bytes, size_t size, size_t at, int16_t version) {
    if (version >= 3) {
        for (;;) {
            if (size - at < 8)
                return false;
            const int32_t tag = Int32At(bytes + at);
            const int32_t length = Int32At(bytes + at + 4);
            at += 8;
            if (tag == 0)
                break;
            if (length < 0 || size - at < size_t(length))
                return false;
            at += size_t(length);
        }
    }
    if (size - at < 4)
        return false;
    const int32_t count = Int32At(bytes + at);
    at += 4;
    return count >= 0 && (size - at) / kRecordSize >= size_t(count);
}

// A name as an effect has it: UTF-8 without control characters.
bool Readable(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        const size_t more = c < 0x80         ? 0
                            : (c >> 5) == 6  ? 1
                            : (c >> 4) == 14 ? 2
                            : (c >> 3) == 30 ? 3
                                             : 4;
        if (more == 4 || name.size() - i - 1 < more)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(name[i + k]) >> 6) != 2)
                return false;
        i += 1 + more;
    }
    return true;
}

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
        ++at;
    }
    names.whole = WholeFrom(bytes, size, at, version);
    return true;
}

std::string ForeignPresetProblem(const PresetNames& names, const PresetNames& own) {
    if (names.filter == own.filter || (names.sharesLightRays && own.sharesLightRays))
        return std::string();
    if (!names.whole || !Readable(names.filter))
        return "it is not a preset file";
    return "it is a preset of " + (names.filter.empty() ? "no effect" : names.filter) +
           ", not of " + own.filter;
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
    if (size > kLargestPresetFile || !ParsePresetNames(start.data(), size, names)) {
        problem = "it is not a preset file";
        return false;
    }
    return true;
}

} // namespace zkthost
