// The first fields of a preset file (".zkp"), as the effects write them:
// enough to tell whose preset a file is before an effect loads it. The
// effect itself reads the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zkthost {

struct PresetNames {
    std::string preset; // the preset's own name
    std::string filter; // the effect it was saved from
    bool sharesLightRays = false;
    // The bytes go on to hold the whole preset: its blocks and as many
    // records as it counts.
    bool whole = false;
};

// The names from a preset file's bytes (big-endian: a 16-bit version, two
// length-prefixed names, from version 2 a flag byte); false when the bytes
// end first or the version is newer than any effect reads.
bool ParsePresetNames(const unsigned char* bytes, size_t size, PresetNames& names);

// Why the preset named so does not load into the effect whose own preset
// is named own, in words; empty when it does (the same effect, or both
// share light-ray presets). Bytes that are no preset, or a name no effect
// has (control characters, no UTF-8), are told as no preset file: the
// file's bytes are never shown.
std::string ForeignPresetProblem(const PresetNames& names, const PresetNames& own);

// Why path cannot be a preset file to load, in words (no such file, a
// folder, no regular file); empty when it is a regular file. Nothing is
// opened, so a FIFO or a device is never read.
std::string PresetFileProblem(const std::string& path);

// The names of the preset file at path; false with the reason in problem.
bool ReadPresetNames(const std::string& path, PresetNames& names, std::string& problem);

} // namespace zkthost
