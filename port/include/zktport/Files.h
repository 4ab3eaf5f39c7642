// Files and folders in the manner of the Win32 file calls, over POSIX.
//
// Paths are texts with '/' as the separator; a relative path is taken from
// the process's current directory. Attributes are made from what the file
// system keeps: a folder is FILE_ATTRIBUTE_DIRECTORY, a name starting with
// '.' (other than "." and "..") is hidden, a file or folder without its
// owner's write permission is read-only, a symbolic link also carries
// FILE_ATTRIBUTE_REPARSE_POINT; anything else is FILE_ATTRIBUTE_NORMAL.
//
// Drives: the roots of the drive calls are the folders listed in ZKT_DRIVES
// (separated by ':'), else the home folder; "/" is never one of them, so
// nothing walks the whole file system. The environment is read on every
// call. The Windows folder is the settings folder (Settings.h).
//
// Sharing: an open file is locked with flock, shared when it is opened for
// reading with FILE_SHARE_READ, exclusive when it is opened for writing
// without both share flags, so an open that the other's share mode refuses
// fails with ERROR_SHARING_VIOLATION, also between processes.
//
// Calls answer as the Win32 calls do and set the last error on failure.
// File handles are closed with CloseHandle (Sync.h).
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFFu)
#define INVALID_SET_FILE_POINTER ((DWORD)0xFFFFFFFFu)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFFu)

enum {
    FILE_ATTRIBUTE_READONLY = 0x0001,
    FILE_ATTRIBUTE_HIDDEN = 0x0002,
    FILE_ATTRIBUTE_SYSTEM = 0x0004,
    FILE_ATTRIBUTE_DIRECTORY = 0x0010,
    FILE_ATTRIBUTE_ARCHIVE = 0x0020,
    FILE_ATTRIBUTE_NORMAL = 0x0080,
    FILE_ATTRIBUTE_REPARSE_POINT = 0x0400
};

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
enum { FILE_SHARE_READ = 0x1, FILE_SHARE_WRITE = 0x2 };
enum {
    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5
};
enum { FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000 };
enum { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

enum {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5
};

// 100-nanosecond intervals since 1601-01-01 (UTC).
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the time of the last status change
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14]; // always empty
} WIN32_FIND_DATAA;

// Opens or creates a regular file; anything else (a folder, a FIFO, a
// device: ERROR_ACCESS_DENIED, errno EISDIR or EINVAL) is refused without
// waiting on it. Flags and attributes are accepted and change nothing;
// security and template must be null. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to count bytes; TRUE with fewer bytes at the end of the file.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
// Writes all count bytes or answers FALSE with the bytes written so far.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
// Moves the position; distance is signed, extended by *high when high is
// given (which then receives the position's high word). A position before
// the start fails with ERROR_NEGATIVE_SEEK and leaves the position.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* high);

// A directory search. The pattern's last component may hold the wildcards
// '*' and '?' (matched without regard to ASCII case; "*.*" matches every
// name); without them it names one entry. A listing gives "." and ".."
// first, then the entries in ascending order of their names compared
// without regard to ASCII case. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches (ERROR_PATH_NOT_FOUND when the
// folder is missing); FindNextFileA answers FALSE with ERROR_NO_MORE_FILES
// after the last entry.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

DWORD GetFileAttributesA(const char* path);
// FILE_ATTRIBUTE_READONLY set takes every write permission away, clear
// gives the owner write permission; the other attributes change nothing.
BOOL SetFileAttributesA(const char* path, DWORD attributes);

// Creates one folder (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND).
BOOL CreateDirectoryA(const char* path, void* security);

BOOL SetCurrentDirectoryA(const char* path);
// The current directory without a trailing '/': its length, or the size
// needed (terminator included) when size bytes do not hold it.
DWORD GetCurrentDirectoryA(DWORD size, char* out);

// The full path of name, resolved against the current directory without
// touching the disk: repeated separators fold, "." and ".." components are
// resolved (".." stops at the root), a trailing '/' stays. Answers its
// length, or the size needed (terminator included) when size bytes do not
// hold it; filePart (may be null) receives the last component, null when
// the path ends with '/'.
DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart);

// The drive roots, each ending with '/', each followed by a zero byte, and
// a final zero byte: the length without that final byte, or the size
// needed when size bytes do not hold it.
DWORD GetLogicalDriveStringsA(DWORD size, char* out);
// DRIVE_FIXED for a root that is an existing folder, else
// DRIVE_NO_ROOT_DIR; null stands for the current directory.
UINT GetDriveTypeA(const char* root);

// The Windows folder (the settings folder, created when missing), without
// a trailing '/': its length, or the size needed when size bytes do not
// hold it; 0 when no folder can be named.
UINT GetWindowsDirectoryA(char* out, UINT size);

#ifdef __cplusplus
}
#endif
