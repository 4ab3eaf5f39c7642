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

// Reads size bytes at offset of a file of fileSize bytes; false where they
// do not lie whole in it or a read fails.
bool ReadAt(int fd, uint64_t fileSize, uint64_t offset, void* out, uint64_t size);

// A 64-bit little-endian ELF file's size and program headers.
struct ElfImage {
    uint64_t size = 0;
    std::vector<Elf64_Phdr> segments;
};

// False for a file that is no such ELF file or whose program header table
// does not lie whole in it.
bool ReadProgramHeaders(int fd, ElfImage& image);

// The section header table of a 64-bit little-endian ELF file of size
// bytes; false when it has none that reads. namesIndex: the section of the
// sections' names.
bool ReadSectionHeaders(int fd, uint64_t size, std::vector<Elf64_Shdr>& sections,
                        uint64_t& namesIndex);

// Bytes the file maps: their virtual address and size.
struct SealRange {
    uint64_t address = 0;
    uint64_t size = 0;
};

// Where the allocated section of that name lies in memory, by the section
// headers; false where they give none.
bool FindAllocatedSection(int fd, const ElfImage& image, const char* name, SealRange& range);

// Where the range's bytes lie in the file by a PT_LOAD that maps it whole;
// false where none does, or they lie past the file's end.
bool FileOffsetOf(const ElfImage& image, const SealRange& range, uint64_t& offset);

struct BuildNote {
    std::string identity;
    uint32_t seal = 0; // ZKT_SEAL_VERSION once sealed
    std::vector<SealRange> ranges;
    std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES> digest = {};
    SealRange resources;  // the "zkt_rsrc" section; size 0 where it has none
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
// than the note holds, or none.
bool SealedRanges(const ElfImage& image, const BuildNote& note, std::vector<SealRange>& ranges);

// The digest of the ranges' bytes as the file's PT_LOADs map them now, each
// range's address and size before them; false where a range lies not
// wholly in one PT_LOAD's bytes in the file (FileOffsetOf), or a read fails.
bool DigestOf(int fd, const ElfImage& image, const std::vector<SealRange>& ranges,
              std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES>& digest);

// The note's seal and resource range as its description stores them, after
// the identity.
std::array<uint8_t, ZKT_SEAL_BYTES> SealBytes(const BuildNote& note);

} // namespace zktport
