// A module file read as data whose section headers claim more bytes than
// the file holds: refused before anything that large is allocated. A module
// file cut short (an interrupted copy), empty or damaged is never loaded:
// the loader would map it past its end; one that is no regular file is
// never opened.
#include "zktport/Modules.h"

#include "zktport/LastError.h"

#include "ProbePaths.h"
#include "ScratchFolder.h"
#include "SettledFiles.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// Cut inside its ELF header, inside its program headers, in its first
// pages, halfway and by its last byte (its section table):
// LoadLibraryA refuses each without mapping it, and each gives what it holds
// and what its headers give (the ELF header's 64 bytes, past it the whole
// file, which ends with its section table). The whole file loads.
TEST(ElfSection, AModuleFileCutShortIsNeverLoaded) {
    std::ifstream in(ResourceProbeAb8(), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 10000u);
    const std::string path = ::testing::TempDir() + "zkt-cut-module.so";
    uint64_t held = 0, needed = 0;
    for (const size_t at :
         {size_t(1), size_t(40), size_t(200), size_t(5000), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(at);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(whole.data(), std::streamsize(at));
        EXPECT_EQ(nullptr, LoadLibraryA(path.c_str()));
        EXPECT_EQ(DWORD(ERROR_BAD_EXE_FORMAT), GetLastError());
        EXPECT_EQ(1, zkt_module_file_cut(path.c_str(), &held, &needed));
        EXPECT_EQ(at, held);
        EXPECT_EQ(at < 64 ? 64u : whole.size(), needed);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(whole.data(), std::streamsize(whole.size()));
    EXPECT_EQ(0, zkt_module_file_cut(path.c_str(), &held, &needed));
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(nullptr, module);
    if (module)
        FreeLibrary(module);
    // No ELF file at all is the loader's to refuse.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n";
    EXPECT_EQ(0, zkt_module_file_cut(path.c_str(), &held, &needed));
    std::remove(path.c_str());
}

// A file that an update writes under the module's name as the check reads
// it is said to be being written, not cut short, with what to do; once
// still and settled, it is cut short.
TEST(ElfSection, AModuleFileBeingWrittenIsSaidSo) {
    std::ifstream in(ResourceProbeAb8(), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string folder = ::testing::TempDir() + "zkt-written";
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/ZKT Written.ab8";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(whole.data(), 5000);
    std::atomic<bool> done{false};
    // A writer a few bytes at a time, as a copy under load.
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (size_t at = 5000; !done && at + 64 < whole.size(); at += 64) {
            out.write(whole.data() + at, 64).flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto problem = [&path] {
        char words[1024] = {};
        zkt_module_file_problem(path.c_str(), words, sizeof words);
        return std::string(words);
    };
    const std::string written = problem();
    done = true;
    writer.join();
    EXPECT_EQ("ZKT Written.ab8 is being written (in " + folder +
                  "): an update may be running: run again once it has ended",
              written);
    EXPECT_EQ(nullptr, LoadLibraryA(path.c_str()));
    SettleFiles(folder);
    EXPECT_NE(std::string::npos, problem().find("ZKT Written.ab8 is cut short")) << problem();
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// The module check's words: a whole file whose section headers claim more
// than it holds is damaged (its section table lies whole in it), one cut
// inside its section table is cut short, an empty file is refused as well,
// one that is no ELF file shows how it begins, and one built for another
// machine says which.
TEST(ElfSection, TheModuleCheckSaysWhatIsWrong) {
    // A folder of its own, settled, as an install that no update writes.
    ScratchFolder scratch;
    const std::string path = scratch / "zkt-checked-module.so";
    const uint64_t claim = uint64_t(200) << 20;
    const std::vector<char> claiming = ModuleClaiming(20, claim);
    // 64 bytes of header, 20 of names, three section headers of 64.
    ASSERT_EQ(276u, claiming.size());
    const struct {
        std::string bytes;
        std::string words;
    } cases[] = {
        {std::string(claiming.begin(), claiming.end()),
         "zkt-checked-module.so is damaged: its section 2 (zkt_rsrc) ends at byte 209715264, "
         "past the 276 bytes the file holds"},
        {std::string(claiming.begin(), claiming.begin() + 200),
         "zkt-checked-module.so is cut short: it holds 200 of the 276 bytes its headers give"},
        {"", "zkt-checked-module.so is empty"},
        // No ELF file at all, as a download's error page: its first bytes.
        {"#!/bin/sh\n",
         "zkt-checked-module.so is no library: it holds no ELF header (it begins \"#!/bin/sh\")"},
        {std::string("\0\5\26\7\0\2\0\0Mac OS X        ", 24),
         "zkt-checked-module.so is no library: it holds no ELF header (it begins "
         "\"\\x00\\x05\\x16\\x07\\x00\\x02\\x00\\x00Mac OS\")"},
        // e_machine, at byte 18: EM_AARCH64 (183); the loader would pass it over.
        {std::string(claiming.begin(), claiming.begin() + 18) + std::string("\xb7\x00", 2) +
             std::string(claiming.begin() + 20, claiming.end()),
         "zkt-checked-module.so is built for AArch64, not x86-64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        SettleFiles(scratch.path());
        char words[512] = {};
        EXPECT_EQ(c.words.size(), zkt_module_file_problem(path.c_str(), words, sizeof words));
        EXPECT_EQ(c.words, words);
        if (!c.words.empty()) {
            EXPECT_EQ(nullptr, LoadLibraryA(path.c_str()));
            EXPECT_EQ(DWORD(ERROR_BAD_EXE_FORMAT), GetLastError());
        }
    }
    // The words cut to the buffer.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
    SettleFiles(scratch.path());
    char cut[6] = {};
    EXPECT_EQ(30u, zkt_module_file_problem(path.c_str(), cut, sizeof cut));
    EXPECT_STREQ("zkt-c", cut);
    std::remove(path.c_str());
}

// A FIFO in a module's place: each reader refuses it without opening it (an
// open would wait for a writer for ever), in a child that an alarm ends if
// one does wait.
TEST(ElfSection, AFifoIsNeverOpened) {
    const std::string path = ::testing::TempDir() + "zkt-fifo-module.so";
    std::remove(path.c_str());
    ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        char words[128] = {};
        const bool refused =
            zkt_module_file_problem(path.c_str(), words, sizeof words) > 0 &&
            std::string(words) == "zkt-fifo-module.so is a FIFO, not a regular file" &&
            !LoadLibraryA(path.c_str()) &&
            !LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE) &&
            zkt_module_file_cut(path.c_str(), nullptr, nullptr) == 0;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
    std::remove(path.c_str());
}

} // namespace
