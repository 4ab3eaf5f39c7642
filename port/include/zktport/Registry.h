// The settings store, in the manner of the Win32 registry calls: the two
// hives HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT, each a text file in the
// settings folder (Settings.h) under "registry/". Keys hold REG_SZ and
// REG_DWORD values and a default value (a null or empty value name); a
// value of another type that a file holds (hex:, hex(N):) is answered with
// its type and bytes, and a change replaces it where it stands; hex(1):, a
// text in UTF-16 bytes, is the text it holds.
// Key and value names match without regard to ASCII case and keep the case
// they were created with; '\' separates key names.
//
// Every call reads the file afresh and every change rewrites it whole
// (under a lock file, by an atomic rename), so processes sharing a settings
// folder see each other's changes. The files are read in the store's own
// forms and in a registry export's (regedit's, its sections naming the
// hive); a line that is neither is kept as it is and noted
// (zkt_take_registry_unread_lines), and a change of a name such a line
// holds is refused (ERROR_CANTWRITE, noted as a failed write) rather than
// set a second value beside it.
// The files are read in the encodings of the user options (SettingsFile.h)
// and a change keeps the file's encoding, marks, line ends and every byte
// it does not change; a file that cannot be read is never written.
// Calls answer ERROR_SUCCESS or a system error code.
#pragma once

#include "zktport/LastError.h"
#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

typedef DWORD REGSAM;

enum {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F
};

enum {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7
};
enum { REG_OPTION_NON_VOLATILE = 0 };
enum { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };

// Opens an existing key (ERROR_FILE_NOT_FOUND when there is none). Asking
// for write access to a store that cannot be written answers
// ERROR_ACCESS_DENIED. A null or empty sub-key opens key itself again.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* out);

// Opens the key, creating it and its parents when missing; disposition
// (may be null) tells which. className and security must be null.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                     REGSAM access, void* security, HKEY* out, DWORD* disposition);

LONG RegCloseKey(HKEY key);

// The value's type and bytes. A REG_SZ value's size counts its terminating
// zero. With null data only the type and size are answered; a size too
// small for the value answers ERROR_MORE_DATA with the size needed and
// writes no data. ERROR_FILE_NOT_FOUND when there is no such value.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);

// Stores a REG_SZ value (its text ends at the first zero byte within size,
// or after size bytes) or a REG_DWORD value (size 4). Other types answer
// ERROR_INVALID_PARAMETER.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

// The name of sub-key index (sub-keys in ASCII case-blind order): nameSize
// holds the buffer's size and receives the name's length without the
// terminator. ERROR_NO_MORE_ITEMS past the last; ERROR_MORE_DATA when the
// buffer is too small. The last three arguments must be null.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                   char* className, DWORD* classSize, void* lastWriteTime);

// A non-zero hold holds changes from here: they are kept in the process,
// read over the files as they are, and never written (nor the folder or
// lock file made). 0 ends the last hold still open and drops the changes
// made since it began; holds nest. Lets a command that must leave the
// settings as they were run code that remembers things in them.
void zkt_registry_hold_changes(int hold);

// Makes the REG_SZ text the answer for the value name (null: the default
// value) of key (a path below root) while the store holds no such value,
// for the rest of the process; null text withdraws it. The answer is never
// written, and the key opens as one that is there: a host's own defaults,
// which follow each run's folders and leave what the user set the user's.
void zkt_registry_answer_unset(HKEY root, const char* key, const char* name, const char* text);

// 1 when the value name of key (as zkt_registry_answer_unset takes them)
// is answered so now: the store holds no such value, so that what a
// reader gets is the host's default, not the user's; 0 otherwise.
int zkt_registry_value_answered(HKEY root, const char* key, const char* name);

// A file that could not be read (its values are not used) or that a
// change could not be written to (a refused or failed write, a file that
// cannot be read) since the last take: copies its path and the reason
// (each terminated, cut to its buffer), sets *write (may be null) to 1 for
// a write and answers 1; each file once, a write's failure in place of a
// read's, in the order they failed; 0 when none is left.
int zkt_take_registry_failure(char* file, size_t fileSize, char* reason, size_t reasonSize,
                              int* write);

// The words for the lines of a file that are no value, comment, blank or
// section, noted once a process as the file is read ("the settings store's
// FILE, line 3, is not a value it reads: LINE; it is left as it is"):
// takes the oldest into out (terminated, cut to size) and answers their
// length, 0 when none are left.
size_t zkt_take_registry_unread_lines(char* out, size_t size);

#ifdef __cplusplus
}
#endif
