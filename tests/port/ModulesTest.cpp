// Loading modules, their handles, exports, file names and start-up.
#include "zktport/LastError.h"
#include "zktport/Modules.h"

#include "ProbePaths.h"
#include "SettledFiles.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using EntryPoint = int (*)(int, void*, void*, void*, void*, void*);

template <class T> T Ask(HMODULE m, int selector) {
    auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(m, "main"));
    T value{};
    EXPECT_NE(nullptr, entry);
    if (entry) {
        EXPECT_EQ(0, entry(selector, nullptr, &value, nullptr, nullptr, nullptr));
    }
    return value;
}

TEST(Modules, EveryRouteToAModuleGivesOneHandle) {
    HMODULE m = LoadLibraryA(ResourceProbeAb8().c_str());
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(m, GetModuleHandleA("ZKT ResourceProbe.ab8"));
    EXPECT_EQ(m, GetModuleHandleA(ResourceProbeAb8().c_str()));
    void* entry = GetProcAddress(m, "main");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(m, zkt_module_from_address(entry));
    // Its DllMain ran once, was given the same handle and came after the
    // module's static initialisers.
    EXPECT_EQ(m, Ask<HINSTANCE>(m, 1));
    EXPECT_EQ(23115, Ask<long>(m, 0));
    EXPECT_EQ(1, Ask<long>(m, 2));

    // Loading again counts a reference and starts nothing again.
    HMODULE again = LoadLibraryA(ResourceProbeAb8().c_str());
    EXPECT_EQ(m, again);
    EXPECT_EQ(1, Ask<long>(m, 2));
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));
    EXPECT_EQ(nullptr, GetModuleHandleA("ZKT ResourceProbe.ab8"));
}

TEST(Modules, OnlyTheModulesOwnExportsAreFound) {
    HMODULE m = LoadLibraryA(ResourceProbeAex().c_str());
    ASSERT_NE(nullptr, m);
    // DllMain is hidden; zkt_module_attach lives in a library the module
    // depends on.
    EXPECT_EQ(nullptr, GetProcAddress(m, "DllMain"));
    EXPECT_EQ(uint32_t(ERROR_PROC_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, GetProcAddress(m, "zkt_module_attach"));
    EXPECT_EQ(nullptr, GetProcAddress(m, nullptr));
    FreeLibrary(m);
}

TEST(Modules, LoadFailuresSetTheLastError) {
    EXPECT_EQ(nullptr, LoadLibraryA("/nonexistent/module.so"));
    EXPECT_EQ(uint32_t(ERROR_MOD_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, LoadLibraryA(nullptr));
    EXPECT_EQ(nullptr, GetModuleHandleA("no such module"));
    EXPECT_EQ(uint32_t(ERROR_MOD_NOT_FOUND), GetLastError());
    int local = 0;
    EXPECT_EQ(nullptr, GetProcAddress(reinterpret_cast<HMODULE>(&local), "main"));
}

TEST(Modules, FileNamesAreCutAndFlaggedWhenTheBufferIsShort) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    char out[PATH_MAX];
    EXPECT_EQ(DWORD(n), GetModuleFileNameA(nullptr, out, sizeof out));
    EXPECT_STREQ(self, out);
    EXPECT_EQ(GetModuleHandleA(nullptr),
              zkt_module_from_address(reinterpret_cast<void*>(&Ask<long>)));

    SetLastError(0);
    EXPECT_EQ(5u, GetModuleFileNameA(nullptr, out, 5));
    EXPECT_EQ(uint32_t(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(std::string(self, 4), out);
}

} // namespace

// The loader maps each module from the file the check read, held open, and
// takes a descriptor's number again once it is closed: each module still
// goes by its own file, and one loaded again is the same module. In the
// loader's list of objects, which debuggers and symbolizers read (dladdr,
// dl_iterate_phdr), it goes by that file too, never by a descriptor.
TEST(Modules, EachModuleGoesByTheFileItWasCheckedAt) {
    const std::string files[] = {ResourceProbeAb8(), ResourceProbeAex()};
    for (int round = 0; round < 2; ++round) {
        HMODULE loaded[2] = {};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(files[i]);
            loaded[i] = LoadLibraryA(files[i].c_str());
            ASSERT_NE(nullptr, loaded[i]);
            char name[PATH_MAX];
            ASSERT_GT(GetModuleFileNameA(loaded[i], name, sizeof name), 0u);
            char real[PATH_MAX];
            ASSERT_NE(nullptr, realpath(files[i].c_str(), real));
            EXPECT_EQ(std::string(real), name);
            const std::string base = files[i].substr(files[i].rfind('/') + 1);
            EXPECT_EQ(loaded[i], GetModuleHandleA(base.c_str()));
            void* entry = GetProcAddress(loaded[i], "main");
            EXPECT_NE(nullptr, entry);
            Dl_info info = {};
            ASSERT_NE(0, dladdr(entry, &info));
            EXPECT_EQ(files[i], info.dli_fname);
#if defined(__SANITIZE_ADDRESS__)
            // The file a sanitizer's report names for a frame of the module,
            // which its symbolizer reads.
            char frame[4096] = {};
            __sanitizer_symbolize_pc(entry, "%m", frame, sizeof frame);
            EXPECT_EQ(files[i], std::string(frame));
#endif
        }
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                const std::string name = info->dlpi_name ? info->dlpi_name : "";
                EXPECT_EQ(std::string::npos, name.find("/fd/")) << name;
                return 0;
            },
            nullptr);
        EXPECT_NE(loaded[0], loaded[1]);
        HMODULE again = LoadLibraryA(files[0].c_str());
        EXPECT_EQ(loaded[0], again);
        FreeLibrary(again);
        // Freed, the next round's modules take the same numbers again.
        for (HMODULE m : loaded)
            EXPECT_TRUE(FreeLibrary(m));
    }
}

// A refusal tells an install being changed or mixed by the advice it ends
// with, wherever else the same words stand in it.
TEST(Modules, ARefusalTellsAnUpdateByTheAdviceItEndsWith) {
    const std::string running = ": an update may be running: run again once it has ended";
    const std::string cut = ": an update may have been cut short: finish it, or install afresh";
    const struct {
        std::string said; // before the advice
        std::string advice;
        int update;
    } cases[] = {
        {"libzkt3engine8.so changed as it was being loaded (in /opt/zkt)", running,
         ZKT_UPDATE_RUNNING},
        {"ZKT Glow.ab8 needs libzkt3engine8.so, which is being written (in /opt/zkt)", running,
         ZKT_UPDATE_RUNNING},
        {"ZKT Glow.ab8 is of another build than zkt-host.bin (in /opt/zkt)", cut,
         ZKT_UPDATE_CUT_SHORT},
        {"ZKT Glow.ab8 needs libzkt3engine8.so, which is of another build: it lacks zkt_x", cut,
         ZKT_UPDATE_CUT_SHORT},
        // What to do of a damaged file tells no update.
        {"ZKT Glow.ab8 is damaged: its bytes are not those of its build (a copy cut short?) (in "
         "/opt/zkt): copy it again, or install afresh",
         "", ZKT_NO_UPDATE},
        {"ZKT Glow.ab8 is cut short: it holds 5 of the 9 bytes its headers give", "",
         ZKT_NO_UPDATE},
        {"an update may be running" + running + " (and then)", "", ZKT_NO_UPDATE},
        {"", "", ZKT_NO_UPDATE},
    };
    for (const auto& c : cases) {
        const std::string words = c.said + c.advice;
        SCOPED_TRACE(words);
        size_t at = 12345;
        EXPECT_EQ(c.update, zkt_module_refusal_update(words.c_str(), &at));
        EXPECT_EQ(c.said.size(), at);
        EXPECT_EQ(c.update, zkt_module_refusal_update(words.c_str(), nullptr));
    }
    EXPECT_EQ(ZKT_NO_UPDATE, zkt_module_refusal_update(nullptr, nullptr));
}

// A file of the install found missing is being written where it is there
// at the second look; still missing, the caller's words are followed by
// that an update may be running where its folder was just written, else by
// what to do of an update cut short, and without words of its own nothing
// is said.
TEST(Modules, AFileFoundMissingIsLookedAtAgain) {
    const std::string folder = ::testing::TempDir() + "zkt-second-look";
    const std::string path = folder + "/ZKT Gone.aex";
    mkdir(folder.c_str(), 0700);
    std::remove(path.c_str());
    const auto said = [&path](const char* missing) {
        char words[1024] = "unchanged";
        const size_t n = zkt_missing_file_words(path.c_str(), missing, words, sizeof words);
        EXPECT_EQ(std::strlen(words), n);
        return std::string(words);
    };
    EXPECT_EQ("ZKT Gone.aex is missing: an update may be running: run again once it has ended",
              said("ZKT Gone.aex is missing"));
    SettleFiles(folder);
    EXPECT_EQ("ZKT Gone.aex is missing: an update may have been cut short: finish it, or install "
              "afresh",
              said("ZKT Gone.aex is missing"));
    EXPECT_EQ("", said(nullptr));
    EXPECT_EQ("", said(""));
    // There by the time it is looked at again: an update put it back.
    std::FILE* made = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, made);
    std::fclose(made);
    for (const char* missing : {"ZKT Gone.aex is missing", static_cast<const char*>(nullptr)})
        EXPECT_EQ("ZKT Gone.aex is being written (in " + folder +
                      "): an update may be running: run again once it has ended",
                  said(missing));
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// A file is as a look found it until anything of it changes: its bytes,
// in place or written anew under its name, its mode, its removal, or its
// coming where none was; each is an update's.
TEST(Modules, AFileIsAsALookFoundItUntilAnythingOfItChanges) {
    const std::string folder = ::testing::TempDir() + "zkt-one-look-" + std::to_string(getpid());
    const std::string path = folder + "/ZKT Tritone.ab8";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const auto write = [&path](const char* mode, const char* bytes) {
        std::FILE* file = std::fopen(path.c_str(), mode);
        ASSERT_NE(nullptr, file);
        std::fputs(bytes, file);
        std::fclose(file);
    };
    const std::string changed = "ZKT Tritone.ab8 changed as it was being loaded (in " + folder +
                                "): an update may be running: run again once it has ended";
    const struct {
        const char* name;
        bool there;
        std::function<void()> change;
        std::string words;
    } cases[] = {
        {"as it was", true, [] {}, ""},
        {"still missing", false, [] {}, ""},
        {"written on", true, [&] { write("a", "more"); }, changed},
        {"written anew under its name", true,
         [&] {
             std::remove(path.c_str());
             write("w", "bytes");
         },
         changed},
        {"made 0600", true, [&] { chmod(path.c_str(), 0600); }, changed},
        {"removed", true, [&] { std::remove(path.c_str()); }, changed},
        {"come", false, [&] { write("w", "bytes"); }, changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        if (c.there)
            write("w", "bytes");
        zkt_file_look look;
        zkt_look_at_file(path.c_str(), &look);
        EXPECT_EQ(c.there ? 1 : 0, look.there);
        // The times come from a coarser clock than they hold.
        usleep(10000);
        c.change();
        char words[1024] = "unchanged";
        EXPECT_EQ(c.words.size(), zkt_changed_file_words(path.c_str(), &look, words, sizeof words));
        EXPECT_EQ(c.words, words);
    }
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// The note says whether the plug-in refused the render for it; it is
// taken once.
TEST(Modules, TheRefusalNoteTellsWhetherItRefusedTheRender) {
    char words[64];
    int refused = -1;
    zkt_take_module_refusal(nullptr, 0, nullptr);
    EXPECT_EQ(0u, zkt_take_module_refusal(words, sizeof words, &refused));
    EXPECT_EQ(0, refused);
    for (const int refuses : {1, 0}) {
        SCOPED_TRACE(refuses);
        zkt_note_module_refusal("ZKT Glow.ab8 is empty", refuses);
        refused = -1;
        EXPECT_EQ(21u, zkt_take_module_refusal(words, sizeof words, &refused));
        EXPECT_EQ("ZKT Glow.ab8 is empty", std::string(words));
        EXPECT_EQ(refuses, refused);
        EXPECT_EQ(0u, zkt_take_module_refusal(words, sizeof words, &refused));
        EXPECT_EQ(0, refused);
    }
}
