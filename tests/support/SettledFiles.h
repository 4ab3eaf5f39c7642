// Files as an update that ended a while ago leaves them. The module check
// takes a file refused for what it holds, or of another build, for one an
// update is writing where it or its folder was written within moments:
// files a test has just made would always be so.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

// Sets the times of root and of every file and folder below it (a link's
// own, not what it leads to) an hour into the past.
inline void SettleFiles(const std::string& root) {
    namespace fs = std::filesystem;
    timespec past[2];
    clock_gettime(CLOCK_REALTIME, &past[0]);
    past[0].tv_sec -= 3600;
    past[1] = past[0];
    const auto settle = [&past](const fs::path& path) {
        if (utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW) != 0)
            ADD_FAILURE() << "cannot set the times of " << path;
    };
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
        settle(it->path());
    if (error)
        ADD_FAILURE() << "cannot walk " << root << ": " << error.message();
    settle(root);
}
