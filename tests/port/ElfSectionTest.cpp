// A module file read as data whose section headers claim more bytes than
// the file holds: refused before anything that large is allocated.
#include "zktport/Modules.h"

#include "zktport/LastError.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long PeakResidentKb() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Header, the names, then three section headers: none, the names and a
// "zkt_rsrc" that claims the given size.
std::vector<char> ModuleClaiming(uint64_t namesSize, uint64_t resourceSize) {
    const char names[] = "\0.shstrtab\0zkt_rsrc";
    Elf64_Ehdr eh = {};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof eh;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    eh.e_shoff = sizeof eh + sizeof names;
    Elf64_Shdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = sizeof eh;
    sections[1].sh_size = namesSize;
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_flags = SHF_ALLOC;
    sections[2].sh_offset = sizeof eh;
    sections[2].sh_size = resourceSize;
    std::vector<char> file(reinterpret_cast<const char*>(&eh),
                           reinterpret_cast<const char*>(&eh) + sizeof eh);
    file.insert(file.end(), names, names + sizeof names);
    file.insert(file.end(), reinterpret_cast<const char*>(sections),
                reinterpret_cast<const char*>(sections) + sizeof sections);
    return file;
}

TEST(ElfSection, ClaimedSizesBeyondTheFileAreRefusedBeforeAllocating) {
    const uint64_t claim = uint64_t(200) << 20;
    const std::string path = ::testing::TempDir() + "zkt-claiming-module.so";
    for (const auto& [names, resource] :
         {std::pair<uint64_t, uint64_t>{claim, 16}, std::pair<uint64_t, uint64_t>{20, claim}}) {
        const std::vector<char> bytes = ModuleClaiming(names, resource);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        const long before = PeakResidentKb();
        EXPECT_EQ(nullptr, LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        EXPECT_EQ(DWORD(ERROR_BAD_EXE_FORMAT), GetLastError());
        // 200 MB zero-filled would show in the peak resident size.
        EXPECT_LT(PeakResidentKb() - before, 100L * 1024);
    }
    std::remove(path.c_str());
}

} // namespace
