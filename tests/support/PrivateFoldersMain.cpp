// The main of every test program: before any test runs, the settings, data
// and cache folders point into a fresh folder of this process's own, removed
// again at the end, so no test reads or writes the user's own folders,
// whether CTest, a shell or a debugger starts it. The processes the tests
// start (zkt-host) inherit it.
#include <gtest/gtest.h>

#include "RemoveTree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

// A death test's child runs main again and leaves without clean-up: it keeps
// its parent's folder.
bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

class PrivateFolders {
public:
    PrivateFolders() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zkt-test-home-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror(("cannot create a private settings folder from " + pattern).c_str());
            std::exit(1);
        }
        fRoot = pattern;
        // ZKT_HOME names both the settings and the data folder; the XDG
        // folders hold for tests that take it away, and the cache one keeps
        // the OpenGL and font caches out of the user's.
        const std::pair<const char*, const char*> folders[] = {{"ZKT_HOME", "/zkt"},
                                                               {"XDG_CONFIG_HOME", "/config"},
                                                               {"XDG_DATA_HOME", "/data"},
                                                               {"XDG_CACHE_HOME", "/cache"}};
        for (const auto& [name, sub] : folders) {
            const std::string path = fRoot + sub;
            std::filesystem::create_directories(path);
            setenv(name, path.c_str(), 1);
        }
    }
    ~PrivateFolders() {
        RemoveTree(fRoot);
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
    std::string fRoot;
};

} // namespace

int main(int argc, char** argv) {
    // Read before InitGoogleTest takes the test flags out of argv.
    const bool child = IsDeathTestChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (child)
        return RUN_ALL_TESTS();
    PrivateFolders folders;
    return RUN_ALL_TESTS();
}
