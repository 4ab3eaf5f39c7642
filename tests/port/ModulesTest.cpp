// Loading modules, their handles, exports, file names and start-up.
#include "zktport/LastError.h"
#include "zktport/Modules.h"

#include "ProbePaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstring>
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
