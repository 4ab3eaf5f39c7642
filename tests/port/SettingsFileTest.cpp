#include "zktport/SettingsFile.h"

#include "RegistryHome.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool Replace(const std::string& path, const std::string& text) {
    return zkt_settings_replace(path.c_str(), text.data(), text.size()) != 0;
}

size_t Entries(const std::string& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Runs body in a child process; answers its exit status.
template <class Body> int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(SettingsFile, ReplaceWritesOnlyWhatChanged) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    ASSERT_TRUE(Replace(path, "5 3\n"));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(path));
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    // The same bytes leave the very file in place.
    ASSERT_TRUE(Replace(path, "5 3\n"));
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(Replace(path, ""));
    EXPECT_EQ("", ScratchFolder::Read(path));
    EXPECT_EQ(1u, Entries(scratch.path()));
}

TEST(SettingsFile, AFailedReplaceKeepsTheOldFile) {
    ScratchFolder scratch;
    const std::string path = scratch / "options.ini";
    ASSERT_TRUE(Replace(path, "5 3\n"));
    // A full disk: the file-size limit stops the write of the temporary.
    EXPECT_EQ(0, InChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit = {8, 8};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  const std::string big(100, '7');
                  return !Replace(path, big) && errno == EFBIG ? 0 : 1;
              }));
    EXPECT_EQ("5 3\n", ScratchFolder::Read(path));
    EXPECT_EQ(1u, Entries(scratch.path())) << "no temporary is left";
    // A folder in the file's place cannot be replaced.
    const std::string folder = scratch.MakeFolder("taken");
    EXPECT_FALSE(Replace(folder, "1\n"));
    EXPECT_TRUE(fs::is_directory(folder));
}

// Processes that read, change and write one file under the lock lose no
// change, and a reader never sees it half written.
TEST(SettingsFile, ConcurrentWritersUnderTheLockLoseNothing) {
    ScratchFolder scratch;
    const std::string path = scratch / "count.ini";
    const std::string lockPath = path + ".lock";
    ASSERT_TRUE(Replace(path, "0\n"));
    const int kWriters = 4, kRounds = 40;
    pid_t reader = fork();
    if (reader == 0) {
        // Until the writers are done: every look at the file finds a whole
        // number and its line end.
        for (int i = 0; i < 4000; ++i) {
            const std::string text = ScratchFolder::Read(path);
            if (text.empty() || text.back() != '\n' || std::atoi(text.c_str()) < 0)
                _exit(1);
            if (std::atoi(text.c_str()) == kWriters * kRounds)
                break;
        }
        _exit(0);
    }
    pid_t writers[kWriters];
    for (pid_t& writer : writers) {
        writer = fork();
        if (writer == 0) {
            for (int round = 0; round < kRounds; ++round) {
                ZktSettingsLock lock(lockPath.c_str(), true);
                const int n = std::atoi(ScratchFolder::Read(path).c_str());
                if (!Replace(path, std::to_string(n + 1) + "\n"))
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw a cut file";
    EXPECT_EQ(std::to_string(kWriters * kRounds) + "\n", ScratchFolder::Read(path));
    EXPECT_EQ(2u, Entries(scratch.path())) << "the file and its lock file only";
}

TEST(SettingsFile, SeedingAddsTheAbsentOpenGLOptions) {
    const std::string fresh = "3 1\n4 268435456\n5 3\n";
    EXPECT_EQ(fresh, zkt_fresh_user_options());
    const std::string nul("\0", 1);
    const struct {
        const char* name;
        std::string file; // "-": no file
        std::string seeded;
    } cases[] = {
        {"no file", "-", fresh},
        {"empty", "", fresh},
        {"another option", "7 1\n", "7 1\n" + fresh},
        {"OpenGL off", "5 0\n", "5 0\n3 1\n4 268435456\n"},
        {"the user's own values", "3 1\n4 0\n5 0\n", "3 1\n4 0\n5 0\n"},
        // Every line that scans is the user's, however it ends.
        {"no final line end", "3 1\n4 268435456\n5 0", "3 1\n4 268435456\n5 0"},
        {"CRLF", "3 1\r\n4 268435456\r\n5 0\r\n", "3 1\r\n4 268435456\r\n5 0\r\n"},
        {"CR", "5 0\r3 1\r4 9\r", "5 0\r3 1\r4 9\r"},
        {"trailing blanks", "5 0  \n3 1\t", "5 0  \n3 1\t\n4 268435456\n"},
        {"torn value", "3 1\n4 2684", "3 1\n4 2684\n5 3\n"},
        {"torn key", "5 0\n4", "5 0\n4\n3 1\n4 268435456\n"},
        {"zero byte", "5 0" + nul + "7 1", "5 0" + nul + "7 1\n3 1\n4 268435456\n"},
        {"after a zero byte", nul + "5 0", nul + "5 0\n3 1\n4 268435456\n"},
    };
    for (const auto& c : cases) {
        RegistryHome home;
        const std::string path = home.path() + "/" ZKT_USER_OPTIONS_FILE;
        if (c.file != "-") {
            ASSERT_TRUE(Replace(path, c.file));
        }
        ASSERT_EQ(1, zkt_seed_user_options());
        EXPECT_EQ(c.seeded, ScratchFolder::Read(path)) << c.name;
    }
    // A settings folder that does not exist yet is made.
    RegistryHome home;
    fs::remove_all(home.path());
    EXPECT_EQ(1, zkt_seed_user_options());
    EXPECT_EQ(fresh, ScratchFolder::Read(home.path() + "/" ZKT_USER_OPTIONS_FILE));
}

} // namespace
