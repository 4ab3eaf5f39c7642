#include "ElfSection.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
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

} // namespace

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
