/*
 * Answers questions about an ELF file given by its path: whether it was cut short, what a section
 * or the module's resources hold, which libraries, folders and symbols it names, and which machine
 * it is built for. The functions that read a file open it anew through OpenRegular and let File
 * close it, so no open file passes between calls. Headers come mostly through the readers of
 * ElfNote.h, and sizes the file claims are held to its real length before memory is taken for
 * them. ReadModuleResources joins two ways: the section headers first, then the build note where
 * there is no section table to go by.
 */
#include "ElfSection.h"

#include "ElfNote.h"

#include "zktport/FileKinds.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace zktport {

namespace {

struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading, size its size, never waiting on what
// is no regular file.
File OpenRegular(const char* path, uint64_t& size) {
    const int fd = path ? zkt_open_regular_file(path, O_RDONLY | O_CLOEXEC, 0) : -1;
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::FILE* f = fstat(fd, &st) == 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        // Until fdopen succeeds the descriptor belongs to this function. After that the stream
        // owns it, and fclose closes both.
        close(fd);
        return nullptr;
    }
    size = static_cast<uint64_t>(st.st_size);
    return File(f);
}

bool ReadAt(std::FILE* f, uint64_t fileSize, uint64_t offset, void* out, uint64_t size) {
    // Reads by offset on the stream's descriptor, past the stream's buffer, and leaves its
    // position alone. It may therefore stand between fseeko and fread without upsetting them.
    return zktport::ReadAt(fileno(f), fileSize, offset, out, size);
}

// Stands for an end past 64 bits, and in ReadElfNeeds for an entry that is absent, where 0 would
// be a valid offset.
constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

// offset + count * size, or kNoEnd past what 64 bits hold.
uint64_t EndOf(uint64_t offset, uint64_t count, uint64_t size) {
    // The division finds an overflow before the product is made. Offset 64 with 13 entries of 56
    // bytes ends at 792. An overflow gives kNoEnd, which fails a test against the file's size like
    // any other end too far out.
    if (size != 0 && count > kNoEnd / size)
        return kNoEnd;
    const uint64_t bytes = count * size;
    return offset > kNoEnd - bytes ? kNoEnd : offset + bytes;
}

} // namespace

// Compares the furthest byte the headers lay claim to with the file's length. False also comes
// back for a file that does not open or is no 64-bit little-endian ELF file, so it does not by
// itself say that the file is whole.
bool ElfFileCut(const char* path, ElfExtent& extent) {
    extent = ElfExtent();
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    if (!f)
        return false;

    Elf64_Ehdr eh = {};
    const size_t got = std::fread(&eh, 1, sizeof eh, f.get());
    // Only as much of the magic is compared as was read, so a file of its first two bytes still
    // counts as an ELF file cut short. An empty file does not.
    if (got == 0 || std::memcmp(eh.e_ident, ELFMAG, std::min<size_t>(got, SELFMAG)) != 0)
        return false;
    extent.held = fileSize;
    extent.needed = sizeof eh;
    // needed is the 64 bytes of the header here, so a file that ends inside it is reported as cut.
    if (got < sizeof eh)
        return extent.needed > extent.held;
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
        return false;

    uint64_t furthestName = 0;
    // Raises needed to this extent's end if that lies further than any before, and tells whether
    // it did. On a tie the earlier part keeps its place, and a count of 0 claims nothing.
    const auto reach = [&extent](uint64_t offset, uint64_t count, uint64_t size,
                                 ElfExtent::Part part, uint64_t index) {
        const uint64_t end = count != 0 ? EndOf(offset, count, size) : 0;
        if (end <= extent.needed)
            return false;
        extent.needed = end;
        extent.furthest = part;
        extent.index = index;
        return true;
    };
    // The program header table and the segments the loader maps and reads.
    reach(eh.e_phoff, eh.e_phnum, eh.e_phentsize, ElfExtent::kProgramHeaders, 0);
    // The table is walked only where the file holds all of it. Where it does not, the call above
    // has already put needed past the file's end.
    if (eh.e_phentsize == sizeof(Elf64_Phdr) &&
        EndOf(eh.e_phoff, eh.e_phnum, sizeof(Elf64_Phdr)) <= fileSize &&
        fseeko(f.get(), static_cast<off_t>(eh.e_phoff), SEEK_SET) == 0) {
        for (unsigned i = 0; i < eh.e_phnum; ++i) {
            Elf64_Phdr ph;
            if (std::fread(&ph, sizeof ph, 1, f.get()) != 1)
                break;
            // The other fields of a PT_NULL entry have no meaning. p_filesz is used and not
            // p_memsz, since memory that is only zero-filled takes no bytes of the file.
            if (ph.p_type != PT_NULL)
                reach(ph.p_offset, 1, ph.p_filesz, ElfExtent::kSegment, i);
        }
    }
    // The section table and the sections' bytes, which the resource reader
    // reads.
    if (eh.e_shoff != 0) {
        uint64_t count = eh.e_shnum;
        Elf64_Shdr first = {};
        const bool firstRead = ReadAt(f.get(), fileSize, eh.e_shoff, &first, sizeof first);
        // A count of 0 in the header means that section 0 holds the real one.
        if (count == 0 && firstRead)
            count = first.sh_size;
        // Counted as at least one entry: a table offset that is not 0 promises section 0 even
        // where the count could not be read.
        reach(eh.e_shoff, std::max<uint64_t>(count, 1), eh.e_shentsize, ElfExtent::kSectionHeaders,
              0);
        extent.sectionTableHeld =
            EndOf(eh.e_shoff, std::max<uint64_t>(count, 1), eh.e_shentsize) <= fileSize;
        if (eh.e_shentsize == sizeof(Elf64_Shdr) &&
            EndOf(eh.e_shoff, count, sizeof(Elf64_Shdr)) <= fileSize &&
            fseeko(f.get(), static_cast<off_t>(eh.e_shoff), SEEK_SET) == 0) {
            for (uint64_t i = 0; i < count; ++i) {
                Elf64_Shdr sh;
                if (std::fread(&sh, sizeof sh, 1, f.get()) != 1)
                    break;
                // SHT_NOBITS sections such as .bss have a size but no bytes in the file, and
                // counting them would make a whole file look cut. The name is kept only when reach
                // says this section is now the furthest, so it belongs to extent.index.
                if (sh.sh_type != SHT_NULL && sh.sh_type != SHT_NOBITS &&
                    reach(sh.sh_offset, 1, sh.sh_size, ElfExtent::kSection, i))
                    furthestName = sh.sh_name;
            }
        }
        // The name of a section that reaches furthest, for the words of a
        // damaged file.
        Elf64_Shdr names;
        const uint64_t namesIndex = eh.e_shstrndx == SHN_XINDEX ? first.sh_link : eh.e_shstrndx;
        // The name is sought only where a section reaches furthest. Its own bytes may be among the
        // lost ones, and then extent.name stays as it was and the answer does not change.
        if (extent.furthest == ElfExtent::kSection && firstRead && namesIndex < count &&
            eh.e_shentsize == sizeof(Elf64_Shdr) &&
            ReadAt(f.get(), fileSize, EndOf(eh.e_shoff, namesIndex, sizeof names), &names,
                   sizeof names) &&
            furthestName < names.sh_size) {
            // Zero-filled and read to at most 63 bytes, so the name ends in a terminator even
            // where the table does not give one.
            char name[64] = {};
            const uint64_t at = names.sh_offset + furthestName;
            // The least of the room in name, the rest of the name table and the rest of the file.
            // The comparison of at with sh_offset catches a sum that wrapped.
            const uint64_t size =
                std::min<uint64_t>({sizeof name - 1, names.sh_size - furthestName,
                                    at < fileSize && at >= names.sh_offset ? fileSize - at : 0});
            if (ReadAt(f.get(), fileSize, at, name, size))
                extent.name = name;
        }
    }
    // A file that ends exactly at the furthest byte is not cut.
    return extent.needed > extent.held;
}

bool ElfFileCut(const char* path, uint64_t& held, uint64_t& needed) {
    ElfExtent extent;
    const bool cut = ElfFileCut(path, extent);
    held = extent.held;
    needed = extent.needed;
    return cut;
}

ElfRead ReadElfSection(const char* path, const char* name, std::vector<uint8_t>& out) {
    // Emptied at the start and again after a failed read, so out holds bytes only with kFound. A
    // found section of size 0 gives kFound with out empty.
    out.clear();
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    if (!f)
        return ElfRead::kCannotOpen;
    std::vector<Elf64_Shdr> sections;
    uint64_t namesIndex = 0;
    if (!ReadSectionHeaders(fileno(f.get()), fileSize, sections, namesIndex))
        return ElfRead::kNotElf;

    // A section's claimed extent is held to the file before anything is
    // allocated for it.
    const auto inFile = [fileSize](const Elf64_Shdr& s) {
        return s.sh_offset <= fileSize && s.sh_size <= fileSize - s.sh_offset;
    };
    const Elf64_Shdr& names = sections[namesIndex];
    if (names.sh_type != SHT_STRTAB || names.sh_size > kMaxSectionBytes || !inFile(names))
        return ElfRead::kNotElf;
    // One zero byte more than the table, so that strcmp stops inside the buffer even where the
    // last name has no terminator.
    std::vector<char> nameTable(names.sh_size + 1, 0);
    if (!ReadAt(f.get(), fileSize, names.sh_offset, nameTable.data(), names.sh_size))
        return ElfRead::kNotElf;

    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= names.sh_size || std::strcmp(&nameTable[s.sh_name], name) != 0)
            continue;
        // Only the allocated section a module maps counts.
        if (!(s.sh_flags & SHF_ALLOC) || s.sh_type != SHT_PROGBITS)
            continue;
        // A matching section that is too large or reaches past the file gives kNotElf and not
        // kNoSection, so a caller can tell damage from absence.
        if (s.sh_size > kMaxSectionBytes || !inFile(s))
            return ElfRead::kNotElf;
        out.resize(s.sh_size);
        if (!ReadAt(f.get(), fileSize, s.sh_offset, out.data(), s.sh_size)) {
            out.clear();
            return ElfRead::kNotElf;
        }
        return ElfRead::kFound;
    }
    return ElfRead::kNoSection;
}

ElfRead ReadModuleResources(const char* path, std::vector<uint8_t>& out) {
    const ElfRead read = ReadElfSection(path, "zkt_rsrc", out);
    // No other way is tried for a file that did not open. Both other results go on, since a
    // missing section table gives kNotElf above.
    if (read == ElfRead::kFound || read == ElfRead::kCannotOpen)
        return read;
    // Where the file holds no section header table (sstrip's work, NUL
    // bytes over it), the build note tells, as the loader maps the file; a
    // table that reads is taken at its word, and one cut short is a file
    // cut short.
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    Elf64_Ehdr eh;
    std::vector<Elf64_Shdr> sections;
    uint64_t namesIndex = 0;
    // The first answer stands in three cases: the header does not read, the section table runs
    // past the file's end, or the table reads and its name section is a string table. out is empty
    // in each of them.
    if (!f || !ReadAt(f.get(), fileSize, 0, &eh, sizeof eh) ||
        (eh.e_shoff != 0 && EndOf(eh.e_shoff, eh.e_shnum, eh.e_shentsize) > fileSize) ||
        (ReadSectionHeaders(fileno(f.get()), fileSize, sections, namesIndex) &&
         sections[namesIndex].sh_type == SHT_STRTAB))
        return read;
    ElfImage image;
    BuildNote note;
    uint64_t at = 0;
    // The note gives the resources by virtual address, so FileOffsetOf must find the segment that
    // maps them. The size is held to kMaxSectionBytes here, before out is sized by it.
    if (!f || !ReadProgramHeaders(fileno(f.get()), image) ||
        !ReadBuildNote(fileno(f.get()), image, note) || note.resources.size == 0 ||
        note.resources.size > kMaxSectionBytes || !FileOffsetOf(image, note.resources, at))
        return read;
    out.resize(note.resources.size);
    if (!ReadAt(f.get(), image.size, at, out.data(), out.size())) {
        out.clear();
        return ElfRead::kNotElf;
    }
    return ElfRead::kFound;
}

bool ReadElfNeeds(const char* path, ElfNeeds& needs) {
    needs = ElfNeeds();
    std::vector<std::string>& needed = needs.needed;
    std::vector<std::string>& runPath = needs.runPath;
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    ElfImage image;
    if (!f || !ReadProgramHeaders(fileno(f.get()), image))
        return false;
    // Takes the size ReadProgramHeaders saw, so that the checks below use the same length the
    // segment table was checked against.
    fileSize = image.size;
    const std::vector<Elf64_Phdr>& segments = image.segments;
    // Each extent is held to the file before anything is allocated for it.
    const auto inFile = [fileSize](uint64_t offset, uint64_t size) {
        return offset <= fileSize && size <= fileSize - offset;
    };
    const auto dynamic = std::find_if(segments.begin(), segments.end(),
                                      [](const Elf64_Phdr& p) { return p.p_type == PT_DYNAMIC; });
    // A file without a dynamic segment, such as a statically linked program, gives false and not
    // an empty list of needs.
    if (dynamic == segments.end() || !inFile(dynamic->p_offset, dynamic->p_filesz))
        return false;
    // Whole entries only: of 500 bytes, 31 entries of 16 are read and the last 4 bytes are left.
    std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
    if (!ReadAt(f.get(), fileSize, dynamic->p_offset, entries.data(),
                entries.size() * sizeof(Elf64_Dyn)))
        return false;

    uint64_t strtab = 0, strsz = 0, runpath = kNoEnd, rpath = kNoEnd, soname = kNoEnd;
    // Offsets are only gathered in this pass. The string table they point into may be named by a
    // later entry, so the texts are looked up afterwards.
    std::vector<uint64_t> names;
    for (const Elf64_Dyn& d : entries) {
        if (d.d_tag == DT_NULL)
            break;
        if (d.d_tag == DT_NEEDED)
            names.push_back(d.d_un.d_val);
        else if (d.d_tag == DT_STRTAB)
            strtab = d.d_un.d_ptr;
        else if (d.d_tag == DT_STRSZ)
            strsz = d.d_un.d_val;
        else if (d.d_tag == DT_RUNPATH)
            runpath = d.d_un.d_val;
        else if (d.d_tag == DT_RPATH)
            rpath = d.d_un.d_val;
        else if (d.d_tag == DT_SONAME)
            soname = d.d_un.d_val;
    }
    // The string table is given by its address: its bytes lie where the
    // segment that maps that address comes from.
    uint64_t at = kNoEnd;
    // With p_vaddr 0x400000 and p_offset 0, a table at address 0x400430 lies at 0x430 in the file.
    // p_filesz bounds the match because memory past it has no bytes in the file.
    for (const Elf64_Phdr& p : segments)
        if (p.p_type == PT_LOAD && strtab >= p.p_vaddr && strtab - p.p_vaddr < p.p_filesz) {
            at = EndOf(p.p_offset, 1, strtab - p.p_vaddr);
            break;
        }
    if (at == kNoEnd || !inFile(at, strsz))
        return false;
    // The added zero ends the last string. strsz was held to the file just above, so adding 1 does
    // not wrap.
    std::vector<char> strings(strsz + 1, 0);
    if (!ReadAt(f.get(), fileSize, at, strings.data(), strsz))
        return false;
    // An offset outside the table reads as an empty string, and so does kNoEnd for an entry that
    // is absent.
    const auto text = [&](uint64_t offset) {
        return offset < strsz ? std::string(&strings[offset]) : std::string();
    };
    for (uint64_t name : names)
        if (!text(name).empty())
            needed.push_back(text(name));
    if (soname != kNoEnd)
        needs.soname = text(soname);

    // The loader reads DT_RPATH only where there is no DT_RUNPATH; an empty
    // entry is the current folder.
    const std::string path0 = path;
    const size_t slash = path0.rfind('/');
    const std::string origin = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path0.substr(0, slash);
    const std::string folders = text(runpath != kNoEnd ? runpath : rpath);
    needs.oldRunPath = runpath == kNoEnd && rpath != kNoEnd;
    // The condition does not change inside the loop: it skips the loop where there is no run path
    // at all, and the break at the last entry ends it. For "/a/b.so" the run path
    // "$ORIGIN/../lib::/opt" gives "/a/../lib", "." and "/opt".
    for (size_t begin = 0; runpath != kNoEnd || rpath != kNoEnd;) {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string entry = folders.substr(begin, end - begin);
        std::string folder;
        for (size_t i = 0; i < entry.size();) {
            // The lengths are those of the two spellings of the token. Text that is neither is
            // copied one character at a time.
            const size_t token = entry.compare(i, 9, "${ORIGIN}") == 0 ? 9
                                 : entry.compare(i, 7, "$ORIGIN") == 0 ? 7
                                                                       : 0;
            folder += token ? origin : entry.substr(i, 1);
            i += token ? token : 1;
        }
        runPath.push_back(folder.empty() ? "." : folder);
        if (end == folders.size())
            break;
        // end is a colon here, so begin is at most the string's size. A colon at the very end thus
        // gives one more empty entry, which becomes ".".
        begin = end + 1;
    }
    return true;
}

// Version needs are read before the symbols, because a symbol carries only a version index and
// neededFrom is what turns that index into a library. Only needs of the given version are kept,
// while defined symbols are gathered whatever their version.
bool ReadElfSymbols(const char* path, const std::string& version, ElfSymbols& symbols) {
    symbols = ElfSymbols();
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    std::vector<Elf64_Shdr> sections;
    uint64_t namesIndex = 0;
    if (!f || !ReadSectionHeaders(fileno(f.get()), fileSize, sections, namesIndex))
        return false;
    // Each section whole, held to the file and to a sane size first.
    const auto read = [&](const Elf64_Shdr& s, std::vector<char>& out) {
        if (s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset ||
            s.sh_size > kMaxSectionBytes)
            return false;
        out.assign(s.sh_size + 1, 0); // a string table ends in a terminator
        return ReadAt(f.get(), fileSize, s.sh_offset, out.data(), s.sh_size);
    };
    const auto find = [&](uint32_t type) {
        return std::find_if(sections.begin(), sections.end(),
                            [type](const Elf64_Shdr& s) { return s.sh_type == type; });
    };
    const auto dynsym = find(SHT_DYNSYM);
    // sh_link is the index of the string table that goes with the symbols. It comes from the file,
    // so it is checked before it is used as an index.
    if (dynsym == sections.end() || dynsym->sh_link >= sections.size())
        return false;
    std::vector<char> table, strings;
    if (!read(*dynsym, table) || !read(sections[dynsym->sh_link], strings))
        return false;
    // Less the zero byte read adds, which is there to end the last string and is no valid offset.
    const size_t stringsSize = strings.size() - 1;
    const auto text = [&](uint64_t offset) {
        return offset < stringsSize ? std::string(&strings[offset]) : std::string();
    };
    const size_t count = dynsym->sh_size / sizeof(Elf64_Sym);

    // Each version index a needed library's version has, for that version.
    std::map<uint16_t, std::string> neededFrom;
    std::vector<char> part;
    if (const auto verneed = find(SHT_GNU_verneed);
        verneed != sections.end() && read(*verneed, part)) {
        const size_t size = part.size() - 1;
        // Entries form a chain in which each gives the distance to the next, and 0 ends it. Each
        // step is held to the section's size and to the count in sh_info, so a damaged chain still
        // comes to an end.
        for (size_t at = 0, n = 0; at + sizeof(Elf64_Verneed) <= size && n < verneed->sh_info;
             ++n) {
            Elf64_Verneed need;
            std::memcpy(&need, &part[at], sizeof need);
            // vn_aux counts from its own entry, not from the section's start. The test against at
            // catches a sum that wrapped.
            for (size_t aux = at + need.vn_aux, i = 0;
                 i < need.vn_cnt && aux >= at && aux + sizeof(Elf64_Vernaux) <= size; ++i) {
                Elf64_Vernaux v;
                std::memcpy(&v, &part[aux], sizeof v);
                if (text(v.vna_name) == version)
                    neededFrom[v.vna_other & 0x7fff] = text(need.vn_file);
                if (v.vna_next == 0)
                    break;
                aux += v.vna_next;
            }
            if (need.vn_next == 0)
                break;
            at += need.vn_next;
        }
    }
    if (const auto verdef = find(SHT_GNU_verdef); verdef != sections.end() && read(*verdef, part)) {
        const size_t size = part.size() - 1;
        for (size_t at = 0, n = 0; at + sizeof(Elf64_Verdef) <= size && n < verdef->sh_info; ++n) {
            Elf64_Verdef def;
            std::memcpy(&def, &part[at], sizeof def);
            // The base definition names the file itself and is no version. Of the others only the
            // first name is taken, as those after it are the versions it builds on.
            if (!(def.vd_flags & VER_FLG_BASE) && def.vd_cnt > 0 &&
                at + def.vd_aux + sizeof(Elf64_Verdaux) <= size) {
                Elf64_Verdaux name;
                std::memcpy(&name, &part[at + def.vd_aux], sizeof name);
                symbols.versions.insert(text(name.vda_name));
            }
            if (def.vd_next == 0)
                break;
            at += def.vd_next;
        }
    }
    std::vector<char> versions;
    const auto versym = find(SHT_GNU_versym);
    // The table has one 16-bit index for each dynamic symbol. A shorter one is not used at all,
    // since the loop below reads it by symbol number. needed then stays empty while defined is
    // still filled.
    const bool versioned = versym != sections.end() && read(*versym, versions) &&
                           versym->sh_size >= count * sizeof(uint16_t);
    // Symbol 0 is reserved and stands for no symbol.
    for (size_t i = 1; i < count; ++i) {
        Elf64_Sym sym;
        std::memcpy(&sym, &table[i * sizeof sym], sizeof sym);
        const std::string name = text(sym.st_name);
        if (name.empty())
            continue;
        if (sym.st_shndx != SHN_UNDEF) {
            symbols.defined.insert(name);
            continue;
        }
        // What the loader may leave unbound is no need.
        if (ELF64_ST_BIND(sym.st_info) == STB_WEAK || !versioned)
            continue;
        uint16_t index = 0;
        std::memcpy(&index, &versions[i * sizeof index], sizeof index);
        // An index that is not in the map belongs to another version or to none, and the symbol is
        // left out.
        if (const auto from = neededFrom.find(index & 0x7fff); from != neededFrom.end())
            symbols.needed[from->second].push_back(name);
    }
    return true;
}

namespace {

// The machine an ELF file's header names (e_machine); 0 when it names none.
uint16_t MachineOf(const char* path, bool& otherClass) {
    otherClass = false;
    uint64_t fileSize = 0;
    File f = OpenRegular(path, fileSize);
    // 16 bytes of identification, then e_type and e_machine of two bytes each. These lie at the
    // same place in 32-bit and 64-bit files, so one read serves both.
    unsigned char head[EI_NIDENT + 4] = {};
    if (!f || !ReadAt(f.get(), fileSize, 0, head, sizeof head) ||
        std::memcmp(head, ELFMAG, SELFMAG) != 0)
        return 0;
    otherClass = head[EI_CLASS] != ELFCLASS64;
    uint16_t machine = 0;
    // For big-endian data the machine stays 0, which the caller takes as unknown.
    if (head[EI_DATA] == ELFDATA2LSB)
        std::memcpy(&machine, head + EI_NIDENT + 2, sizeof machine);
    return machine;
}

} // namespace

bool ElfForAnotherMachine(const char* path) {
    // Any text from ElfOtherMachine means a mismatch, so a file that does not open, or is no ELF
    // file, gives false.
    return !ElfOtherMachine(path).empty();
}

std::string ElfOtherMachine(const char* path) {
    // The running program's own header tells the machine to compare with. It is read on the first
    // call and kept, and the language makes that one initialization hold across threads.
    static const uint16_t own = [] {
        bool otherClass = false;
        return MachineOf("/proc/self/exe", otherClass);
    }();
    bool otherClass = false;
    const uint16_t machine = MachineOf(path, otherClass);
    // Where either machine is unknown, nothing is claimed. A file of another class is reported
    // whatever its machine, since x32 and x86-64 share one machine number and differ only in
    // class.
    if (!otherClass && (machine == 0 || own == 0 || machine == own))
        return std::string();
    const auto name = [](uint16_t m, bool thirtyTwo) -> std::string {
        switch (m) {
        case EM_X86_64:
            return thirtyTwo ? "x32" : "x86-64";
        case EM_386:
            return "x86 (32-bit)";
        case EM_AARCH64:
            return "AArch64";
        case EM_ARM:
            return "ARM (32-bit)";
        case EM_RISCV:
            return thirtyTwo ? "RISC-V (32-bit)" : "RISC-V";
        case EM_PPC64:
            return "PowerPC 64";
        case EM_S390:
            return "s390x";
        default:
            return "machine " + std::to_string(m);
        }
    };
    // For an AArch64 file in an x86-64 process this reads "built for AArch64, not x86-64". A
    // machine not in the list appears by its number.
    return "built for " + name(machine, otherClass) + ", not " + name(own, false);
}

} // namespace zktport
