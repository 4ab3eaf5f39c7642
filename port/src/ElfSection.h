// Reads one section of an ELF file by its section headers, without loading
// the file or running any of its code.
#pragma once

#include <cstdint>
#include <vector>

namespace zktport {

enum class ElfRead {
    kFound,      // out holds the section's bytes
    kNoSection,  // a readable module without that (allocated) section
    kCannotOpen, // no such file, or it cannot be read
    kNotElf      // not a 64-bit little-endian ELF file, or its headers are corrupt
};

// Sections larger than this are refused as corrupt.
constexpr uint64_t kMaxSectionBytes = uint64_t(256) << 20;

ElfRead ReadElfSection(const char* path, const char* name, std::vector<uint8_t>& out);

} // namespace zktport
