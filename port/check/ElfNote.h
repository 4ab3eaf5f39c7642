// The build note every file of a build carries (BuildNoteLayout.h), read
// through the program headers, as the loader sees the file: a file whose
// section header table is gone (sstrip) or NUL bytes still tells its build.
// Its seal is a digest of the bytes the file maps that no packager's tool
// rewrites (code, read-only data, the data segment), written by zkt-seal
// once the file is linked and checked before the file is loaded: a copy cut
// short whose length was set first, a power loss under delayed allocation,
// leave a file of full length whose bytes the loader would run.
#pragma once

#include "BuildNoteLayout.h"

#include <elf.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zktport {

// A 64-bit little-endian ELF file's size and program headers.
struct ElfImage {
    uint64_t size = 0;
    std::vector<Elf64_Phdr> segments;
};

// False for a file that is no such ELF file or whose program header table
// does not lie whole in it.
bool ReadProgramHeaders(int fd, ElfImage& image);

struct SealRange {
    uint64_t address = 0; // virtual
    uint64_t size = 0;
};

struct BuildNote {
    std::string identity;
    uint32_t seal = 0; // ZKT_SEAL_VERSION once sealed
    std::vector<SealRange> ranges;
    std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES> digest = {};
    uint64_t offset = 0;  // of its description in the file
    uint64_t address = 0; // of its description in memory; 0 where no PT_LOAD maps it
};

// The file's build note; false where none of its PT_NOTE segments holds
// one of the right size.
bool ReadBuildNote(int fd, const ElfImage& image, BuildNote& note);

// Whether the note holds a seal of this form: its version, and a count of
// ranges it has room for, none empty.
bool HoldsSeal(const BuildNote& note);

// The ranges a seal covers: every PT_LOAD's bytes in the file but the one
// that begins at offset 0 (the ELF header and the dynamic linking tables,
// which patchelf moves), less the dynamic section (which chrpath and
// patchelf rewrite) and the note itself. False where they take more ranges
// than the note holds.
bool SealedRanges(const ElfImage& image, const BuildNote& note, std::vector<SealRange>& ranges);

// The digest of the ranges' bytes as the file's PT_LOADs map them now, each
// range's address and size before them; false where a range lies not
// wholly in one PT_LOAD's bytes in the file, or past its end, or a read
// fails.
bool DigestOf(int fd, const ElfImage& image, const std::vector<SealRange>& ranges,
              std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES>& digest);

// The note's seal as its description stores it (after the identity).
std::array<uint8_t, ZKT_SEAL_BYTES> SealBytes(const BuildNote& note);

} // namespace zktport
