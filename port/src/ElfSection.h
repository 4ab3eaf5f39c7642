// Reads one section of an ELF file by its section headers, and holds a file
// to the extent its headers give, without loading the file or running any of
// its code.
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

// Whether a file that begins as a 64-bit little-endian ELF file does (a
// file shorter than its ELF header counts when its bytes begin one) holds
// fewer bytes than its headers give: the ELF header, the program and section
// header tables, each segment's and each section's bytes in the file. held
// is the file's size, needed the end of the furthest of those. False for a
// whole file, one that is no such ELF file and one that cannot be read.
bool ElfFileCut(const char* path, uint64_t& held, uint64_t& needed);

} // namespace zktport
