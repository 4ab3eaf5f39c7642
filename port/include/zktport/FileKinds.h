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

#ifdef __cplusplus
}
#endif
