// The kinds of file that are no regular file, in words, for the refusals
// of every reader that must not open one (a FIFO would wait for ever).
#pragma once

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// What a file of this mode is when it is no regular file: "a folder",
// "a FIFO", "a device", "a socket"; null for a regular file.
const char* zkt_file_kind(mode_t mode);

// The same for what path names, its links followed, without opening it;
// null for a regular file and for a name that cannot be looked at (a
// missing file: whoever opens it says so).
const char* zkt_path_kind(const char* path);

#ifdef __cplusplus
}
#endif
