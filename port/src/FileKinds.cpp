#include "zktport/FileKinds.h"

#include <sys/stat.h>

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
