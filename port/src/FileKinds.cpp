#include "zktport/FileKinds.h"

#include "CopyOut.h"

#include "zktport/NumberSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <string>

namespace {

// What zkt_tell_skipped_file noted and the host has not taken.
std::mutex gSkippedLock;

std::deque<std::string>& Skipped() {
    static auto* skipped = new std::deque<std::string>;
    return *skipped;
}

int Refuse(mode_t mode) {
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    return -1;
}

} // namespace

extern "C" const char* zkt_file_kind(mode_t mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "an unknown kind of file";
}

extern "C" const char* zkt_path_kind(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return nullptr;
    return zkt_file_kind(st.st_mode);
}

extern "C" int zkt_open_regular_file(const char* path, int flags, mode_t mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    if (!(flags & O_EXCL) && stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return Refuse(st.st_mode);
    const int fd = open(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    const bool looked = fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        close(fd);
        return Refuse(looked ? st.st_mode : 0);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

extern "C" int zkt_tell_skipped_file(const char* what, const char* path, const char* kind,
                                     const char* without) {
    const std::string file = path ? path : "";
    if (!zkt_first_telling(("skipped file " + file).c_str()))
        return 0;
    const std::string words = std::string(what ? what : "the file") + " " + file +
                              " is not read: it is " + (kind ? kind : "no file") +
                              ", not a regular file" + (without ? std::string("; ") + without : "");
    std::lock_guard<std::mutex> hold(gSkippedLock);
    Skipped().push_back(words);
    return 1;
}

extern "C" size_t zkt_take_skipped_file(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(gSkippedLock);
    if (Skipped().empty())
        return 0;
    const std::string words = Skipped().front();
    Skipped().pop_front();
    zktport::CopyOut(words, out, size);
    return words.size();
}
