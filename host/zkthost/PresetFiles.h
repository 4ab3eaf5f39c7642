// The first fields of a preset file (".zkp"), as the effects write them:
// enough to tell a preset file from other bytes before an effect loads it.
// The effect itself reads the rest, and decides what of another effect's
// preset it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zkthost {

struct PresetNames {
    std::string preset; // the preset's own name
    std::string filter; // the effect it was saved from
    bool sharesLightRays = false;
};

// What the first fields of a preset file's bytes give.
enum class PresetStart {
    kNames, // the names are read
    kCut,   // the bytes end first
    kNone,  // no preset: a version newer than any effect reads, or one
            // below 1 whose bytes end first
};

// The names from a preset file's bytes (big-endian: a 16-bit version, two
// length-prefixed names, from version 2 a flag byte).
PresetStart ParsePresetNames(const unsigned char* bytes, size_t size, PresetNames& names);

// Why path cannot be a preset file to load, in words (no such file, a
// folder, no regular file); empty when it is a regular file. Nothing is
// opened, so a FIFO or a device is never read.
std::string PresetFileProblem(const std::string& path);

// The names of the preset file at path; false with the reason in problem.
bool ReadPresetNames(const std::string& path, PresetNames& names, std::string& problem);

} // namespace zkthost
