// Reads one section of an ELF file by its section headers, holds a file
// to the extent its headers give, and reads the libraries it needs, without
// loading the file or running any of its code. A name that is no regular
// file is never opened (a FIFO would wait for ever, a device may act).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace zktport {

enum class ElfRead {
    kFound,      // out holds the section's bytes
    kNoSection,  // a readable module without that (allocated) section
    kCannotOpen, // no such file, no regular file, or it cannot be read
    kNotElf      // not a 64-bit little-endian ELF file, or its headers are corrupt
};

// Sections larger than this are refused as corrupt.
constexpr uint64_t kMaxSectionBytes = uint64_t(256) << 20;

ElfRead ReadElfSection(const char* path, const char* name, std::vector<uint8_t>& out);

// A module's resources, its "zkt_rsrc" section: by its section headers, or
// where they give none (a file without them) by the range its build note
// records, as the file maps it.
ElfRead ReadModuleResources(const char* path, std::vector<uint8_t>& out);

// How far a file that begins as a 64-bit little-endian ELF file (a file
// shorter than its ELF header counts when its bytes begin one) reaches by
// its headers: the ELF header, the program and section header tables, each
// segment's and each section's bytes in the file.
struct ElfExtent {
    enum Part { kElfHeader, kProgramHeaders, kSegment, kSectionHeaders, kSection };
    uint64_t held = 0;   // the file's size
    uint64_t needed = 0; // the end of the furthest part
    Part furthest = kElfHeader;
    uint64_t index = 0; // the segment's or section's number
    std::string name;   // the section's name, when its name table reads
    // Its section header table, the last thing a linker writes, lies whole
    // in the file: what reaches past the end is a damaged header, not a cut.
    bool sectionTableHeld = false;
};

// Whether the file holds fewer bytes than its headers give; extent says
// how far they reach. False for a whole file, one that is no such ELF file,
// and one that cannot be read or is no regular file.
bool ElfFileCut(const char* path, ElfExtent& extent);
bool ElfFileCut(const char* path, uint64_t& held, uint64_t& needed);

// The libraries a module names as needed (DT_NEEDED) and the folders its
// run path gives (DT_RUNPATH, else DT_RPATH, which the loader searches
// before LD_LIBRARY_PATH), $ORIGIN taken as the file's own folder, read by
// its program headers as the loader reads them.
struct ElfNeeds {
    std::vector<std::string> needed;
    std::vector<std::string> runPath;
    bool oldRunPath = false; // the folders are DT_RPATH's
    std::string soname;      // the name the library gives itself
};

// False when the file cannot be read or holds no readable dynamic section.
bool ReadElfNeeds(const char* path, ElfNeeds& needs);

// The dynamic symbols of a module: those it needs of version from each
// library that gives that version (.gnu.version_r ties each to its
// library), by the library's file name; the names it defines, of any
// version; and the versions it defines.
struct ElfSymbols {
    std::map<std::string, std::vector<std::string>> needed;
    std::unordered_set<std::string> defined;
    std::set<std::string> versions;
};

// False when the file cannot be read or holds no dynamic symbol table.
bool ReadElfSymbols(const char* path, const std::string& version, ElfSymbols& symbols);

// Whether the file is an ELF file of another class or machine than this
// process's, which the loader passes over in its search.
bool ElfForAnotherMachine(const char* path);

// What such a file is built for, in words: "built for AArch64, not
// x86-64"; empty for a file of this machine and for one that is no ELF
// file.
std::string ElfOtherMachine(const char* path);

} // namespace zktport
