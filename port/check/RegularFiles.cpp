// The kinds of file that are no regular file, and the open that takes only
// a regular file: what the module check needs before anything is loaded.
#include "zktport/FileKinds.h"

#include "LoadedFiles.h"
#include "ModuleCheck.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

int Refuse(mode_t mode) {
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    return -1;
}

// Each kind that is no regular file, as itself and through a link.
struct Kind {
    const char* itself;
    const char* linked;
};

const Kind* KindOf(mode_t mode) {
    static const Kind kFolder{"a folder", "a link to a folder"};
    static const Kind kFifo{"a FIFO", "a link to a FIFO"};
    static const Kind kDevice{"a device", "a link to a device"};
    static const Kind kSocket{"a socket", "a link to a socket"};
    static const Kind kUnknown{"an unknown kind of file", "a link to an unknown kind of file"};
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return &kFolder;
    if (S_ISFIFO(mode))
        return &kFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return &kDevice;
    if (S_ISSOCK(mode))
        return &kSocket;
    return &kUnknown;
}

} // namespace

extern "C" const char* zkt_file_kind(mode_t mode) {
    const Kind* kind = KindOf(mode);
    return kind ? kind->itself : nullptr;
}

extern "C" const char* zkt_path_kind(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return nullptr;
    const Kind* kind = KindOf(st.st_mode);
    if (!kind)
        return nullptr;
    // A link is named as one, or the user looks for a FIFO that is not there.
    struct stat link;
    return lstat(path, &link) == 0 && S_ISLNK(link.st_mode) ? kind->linked : kind->itself;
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

extern "C" FILE* zkt_fopen_regular_file(const char* path, int flags, mode_t mode,
                                        const char* fileMode) {
    const int fd = zkt_open_regular_file(path, flags, mode);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, fileMode);
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

std::string zktport::BrokenLinkKind(const std::string& path, int error) {
    struct stat link;
    if ((error != ENOENT && error != ELOOP) || lstat(path.c_str(), &link) != 0 ||
        !S_ISLNK(link.st_mode))
        return std::string();
    if (error == ELOOP)
        return "a loop of links";
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return std::string("a dangling link") + (n > 0 ? " to " + std::string(target, size_t(n)) : "");
}

std::string zktport::UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    passwd entry, *found = nullptr;
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found ? std::string(found->pw_name) : "user " + std::to_string(uid);
}

std::string zktport::OwnerAndMode(const struct stat& st) {
    return "belongs to " + UserName(st.st_uid) + " and its mode is " + ModeText(st.st_mode);
}

namespace {

// The same of what path names; empty where it cannot be looked at.
std::string Whose(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? zktport::OwnerAndMode(st) : std::string();
}

bool Denied(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace

std::string zktport::NoAccessWords(const std::string& path) {
    const auto user = [] { return "this user (" + UserName(geteuid()) + ")"; };
    // The first folder on the way that this user may not search; from the
    // root where the working folder itself is one (a farm's job started
    // inside an install root made 0700).
    const std::string way =
        path.empty() || path[0] == '/' || faccessat(AT_FDCWD, ".", X_OK, AT_EACCESS) == 0
            ? path
            : WholePath(path);
    for (size_t slash = way.find('/', 1); slash != std::string::npos;
         slash = way.find('/', slash + 1)) {
        const std::string folder = way.substr(0, slash);
        if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && Denied(errno)) {
            const std::string whose = Whose(folder);
            return "cannot be reached by " + user() + ": the folder " +
                   zktport::ShownFolder(folder) +
                   (whose.empty() ? " is closed to it" : " " + whose);
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return std::string();
    // Opened as the loader opens it, without waiting on what is no regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        close(fd);
        return std::string();
    }
    if (!Denied(errno))
        return std::string();
    return "cannot be read by " + user() + ": it " + Whose(path);
}

bool zktport::OnNoexecMount(const std::string& path) {
    struct statvfs mount;
    return statvfs(path.c_str(), &mount) == 0 && (mount.f_flag & ST_NOEXEC);
}
