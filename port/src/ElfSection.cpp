#include "ElfSection.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace zktport {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAt(std::FILE* f, uint64_t fileSize, uint64_t offset, void* out, uint64_t size) {
    if (offset > fileSize || size > fileSize - offset)
        return false;
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return size == 0 || std::fread(out, 1, size, f) == size;
}

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

// offset + count * size, or kNoEnd past what 64 bits hold.
uint64_t EndOf(uint64_t offset, uint64_t count, uint64_t size) {
    if (size != 0 && count > kNoEnd / size)
        return kNoEnd;
    const uint64_t bytes = count * size;
    return offset > kNoEnd - bytes ? kNoEnd : offset + bytes;
}

} // namespace

bool ElfFileCut(const char* path, uint64_t& held, uint64_t& needed) {
    held = needed = 0;
    if (!path)
        return false;
    File f(std::fopen(path, "rb"));
    if (!f)
        return false;
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

    Elf64_Ehdr eh = {};
    const size_t got = std::fread(&eh, 1, sizeof eh, f.get());
    if (got == 0 || std::memcmp(eh.e_ident, ELFMAG, std::min<size_t>(got, SELFMAG)) != 0)
        return false;
    held = fileSize;
    if (got < sizeof eh) {
        needed = sizeof eh;
        return needed > held;
    }
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
        return false;

    uint64_t end = sizeof eh;
    const auto reach = [&end](uint64_t offset, uint64_t count, uint64_t size) {
        if (count != 0)
            end = std::max(end, EndOf(offset, count, size));
    };
    // The program header table and the segments the loader maps and reads.
    reach(eh.e_phoff, eh.e_phnum, eh.e_phentsize);
    if (eh.e_phentsize == sizeof(Elf64_Phdr) &&
        EndOf(eh.e_phoff, eh.e_phnum, sizeof(Elf64_Phdr)) <= fileSize &&
        fseeko(f.get(), static_cast<off_t>(eh.e_phoff), SEEK_SET) == 0) {
        for (unsigned i = 0; i < eh.e_phnum; ++i) {
            Elf64_Phdr ph;
            if (std::fread(&ph, sizeof ph, 1, f.get()) != 1)
                break;
            if (ph.p_type != PT_NULL)
                reach(ph.p_offset, 1, ph.p_filesz);
        }
    }
    // The section table and the sections' bytes, which the resource reader
    // reads.
    if (eh.e_shoff != 0) {
        uint64_t count = eh.e_shnum;
        Elf64_Shdr first;
        if (count == 0 && ReadAt(f.get(), fileSize, eh.e_shoff, &first, sizeof first))
            count = first.sh_size;
        reach(eh.e_shoff, std::max<uint64_t>(count, 1), eh.e_shentsize);
        if (eh.e_shentsize == sizeof(Elf64_Shdr) &&
            EndOf(eh.e_shoff, count, sizeof(Elf64_Shdr)) <= fileSize &&
            fseeko(f.get(), static_cast<off_t>(eh.e_shoff), SEEK_SET) == 0) {
            for (uint64_t i = 0; i < count; ++i) {
                Elf64_Shdr sh;
                if (std::fread(&sh, sizeof sh, 1, f.get()) != 1)
                    break;
                if (sh.sh_type != SHT_NULL && sh.sh_type != SHT_NOBITS)
                    reach(sh.sh_offset, 1, sh.sh_size);
            }
        }
    }
    needed = end;
    return needed > held;
}

ElfRead ReadElfSection(const char* path, const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!path)
        return ElfRead::kCannotOpen;
    File f(std::fopen(path, "rb"));
    if (!f)
        return ElfRead::kCannotOpen;
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return ElfRead::kCannotOpen;
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

    Elf64_Ehdr eh;
    if (!ReadAt(f.get(), fileSize, 0, &eh, sizeof eh) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shoff == 0)
        return ElfRead::kNotElf;

    // Very many sections keep their count and the name-table index in
    // section 0.
    Elf64_Shdr first;
    if (!ReadAt(f.get(), fileSize, eh.e_shoff, &first, sizeof first))
        return ElfRead::kNotElf;
    uint64_t count = eh.e_shnum ? eh.e_shnum : first.sh_size;
    uint64_t namesIndex = eh.e_shstrndx == SHN_XINDEX ? first.sh_link : eh.e_shstrndx;
    if (count == 0 || count > fileSize / sizeof(Elf64_Shdr) || namesIndex >= count)
        return ElfRead::kNotElf;
    std::vector<Elf64_Shdr> sections(count);
    if (!ReadAt(f.get(), fileSize, eh.e_shoff, sections.data(), count * sizeof(Elf64_Shdr)))
        return ElfRead::kNotElf;

    // A section's claimed extent is held to the file before anything is
    // allocated for it.
    const auto inFile = [fileSize](const Elf64_Shdr& s) {
        return s.sh_offset <= fileSize && s.sh_size <= fileSize - s.sh_offset;
    };
    const Elf64_Shdr& names = sections[namesIndex];
    if (names.sh_type != SHT_STRTAB || names.sh_size > kMaxSectionBytes || !inFile(names))
        return ElfRead::kNotElf;
    std::vector<char> nameTable(names.sh_size + 1, 0);
    if (!ReadAt(f.get(), fileSize, names.sh_offset, nameTable.data(), names.sh_size))
        return ElfRead::kNotElf;

    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= names.sh_size || std::strcmp(&nameTable[s.sh_name], name) != 0)
            continue;
        // Only the allocated section a module maps counts.
        if (!(s.sh_flags & SHF_ALLOC) || s.sh_type != SHT_PROGBITS)
            continue;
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

} // namespace zktport
