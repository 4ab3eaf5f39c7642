// Files as an update that ended a while ago leaves them. The module check
// takes a file refused for what it holds, or of another build, for one an
// update is writing where it or its folder was written within moments:
// files a test has just made would always be so.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

// Sets the modification and access times of path (a link's own, not what
// it leads to) an hour into the past; false where they cannot be set.
inline bool TimesAnHourBack(const std::string& path) {
    timespec past[2];
    clock_gettime(CLOCK_REALTIME, &past[0]);
    past[0].tv_sec -= 3600;
    past[1] = past[0];
    return utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW) == 0;
}

// Sets the times of root and of every file and folder below it an hour
// into the past (TimesAnHourBack), and has this process and the commands
// it starts (HostProcess.h) take every write until now for an hour old
// (ZKT_TEST_SETTLED_AT): no call sets a change time back.
inline void SettleFiles(const std::string& root) {
    namespace fs = std::filesystem;
    const auto settle = [](const fs::path& path) {
        if (!TimesAnHourBack(path))
            ADD_FAILURE() << "cannot set the times of " << path;
    };
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
        settle(it->path());
    if (error)
        ADD_FAILURE() << "cannot walk " << root << ": " << error.message();
    settle(root);
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const std::string nanoseconds = std::to_string(now.tv_nsec);
    setenv(
        "ZKT_TEST_SETTLED_AT",
        (std::to_string(now.tv_sec) + "." + std::string(9 - nanoseconds.size(), '0') + nanoseconds)
            .c_str(),
        1);
    // The files' times come from a coarser clock: a write after this one
    // bears a later time.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
