// The kinds of file that are no regular file, in words, for the refusals
// of every reader that must not open one (a FIFO would wait for ever).
#pragma once

#include <stddef.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// What a file of this mode is when it is no regular file: "a folder",
// "a FIFO", "a device", "a socket"; null for a regular file.
const char* zkt_file_kind(mode_t mode);

// The same for what path names, its links followed, without opening it,
// a link named as one ("a link to a FIFO"); null for a regular file and
// for a name that cannot be looked at (a missing file: whoever opens it
// says so). Every refusal that names a kind takes its words from here.
const char* zkt_path_kind(const char* path);

// open(2) of path with flags and mode, only when it names a regular file
// and never waiting on it: what the name is is looked at first (unless
// O_EXCL makes the file), the open is made without blocking and what it
// opened is looked at again, so that a FIFO put in the file's place
// meanwhile is refused as well. The descriptor (blocking as usual), or -1
// with errno: EISDIR for a folder, EINVAL for anything else that is no
// regular file, else open's.
int zkt_open_regular_file(const char* path, int flags, mode_t mode);

// The same open as a stream of fopen's fileMode ("rb", "w"): null, with
// errno as zkt_open_regular_file gives it, when the open or fdopen fails.
FILE* zkt_fopen_regular_file(const char* path, int flags, mode_t mode, const char* fileMode);

// Notes, once a process for each path (both engine builds share this
// layer), that a reader skips path because it is kind (zkt_path_kind), for
// the host to tell as a warning of the user's files: the words name it,
// what it is and what goes on without it ("the translation dictionary PATH
// is not read: it is a FIFO, not a regular file; the texts stay in
// English"). 1 when noted now, 0 when noted before.
int zkt_tell_skipped_file(const char* what, const char* path, const char* kind,
                          const char* without);

// Takes the oldest words zkt_tell_skipped_file noted into out (always
// terminated when size > 0): their length, 0 when none are left.
size_t zkt_take_skipped_file(char* out, size_t size);

#ifdef __cplusplus
}

#include <string>

namespace zktport {

// Why a reader refuses what path names, for the words after its name or
// "it": "is a FIFO, not a regular file" (zkt_path_kind).
inline std::string NoRegularFile(const std::string& path) {
    const char* kind = zkt_path_kind(path.c_str());
    return std::string("is ") + (kind ? kind : "no file") + ", not a regular file";
}

// What a link that leads to no file is, when path is one whose open or
// stat failed with error: "a dangling link to gone/x", "a loop of links";
// empty when path is no such link.
std::string BrokenLinkKind(const std::string& path, int error);

// The name of the user of id uid, or "user UID" where none is known.
std::string UserName(uid_t uid);

// A mode's permission bits as the words give them: "0700".
inline std::string ModeText(mode_t mode) {
    char text[8];
    snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// "belongs to root and its mode is 0700", of the file st describes.
std::string OwnerAndMode(const struct stat& st);

// Why this process's user may not open path, for the words after its name:
// where a folder on its way may not be searched, "cannot be reached by
// this user (nobody): the folder /opt/zkt/Lib belongs to root and its mode
// is 0700"; where the file may not be read, "cannot be read by this user
// (nobody): it belongs to root and its mode is 0600" (a regular file or a
// folder). Empty where this user may open it (root may open any), and
// where path is missing.
std::string NoAccessWords(const std::string& path);

// Whether path lies on a file system mounted noexec, from which the loader
// maps no module and the system runs no program.
bool OnNoexecMount(const std::string& path);

} // namespace zktport
#endif
