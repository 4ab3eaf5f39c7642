// Version information of module files, the system folder, the system's
// version and wsprintfA.
//
// A module file's version information is its version resource
// (ResourceFormat.h), read from the file without loading it.
// GetFileVersionInfoA copies it into a block of the caller's that
// VerQueryValueA then answers from:
//   "\"                                   the VS_FIXEDFILEINFO
//   "\VarFileInfo\Translation"            the translations, each a 32-bit
//                                         language | code page << 16
//   "\StringFileInfo\040904b0\FileVersion" a string of that table (table
//                                         and name without regard to case)
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// The bytes the file's block needs; 0 with the last error when the file
// cannot be read, has no version resource (ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND) or a damaged one (ERROR_INVALID_DATA).
// handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle);
// FALSE (ERROR_INSUFFICIENT_BUFFER) when size is below what
// GetFileVersionInfoSizeA answers.
BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data);
// value points into block; length is the bytes of the fixed information or
// the translations, or the characters of a string with its terminator.
// FALSE when the block has no such value.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length);

// The folder "system" in the settings folder (Settings.h). Answers its
// length when size holds it with a terminator, else the size needed; 0 when
// no settings folder can be named.
UINT GetSystemDirectoryA(char* buffer, UINT size);

enum { VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };
typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
} OSVERSIONINFOA;
// An NT system, 5.1 build 2600. dwOSVersionInfoSize must be
// sizeof(OSVERSIONINFOA) (ERROR_INVALID_PARAMETER otherwise).
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Formats into out as the system's wsprintfA does: %c %d %i %u %x %X %s and
// %%, with the flags '-', '0' and '#', a width and a precision; 'l' and 'h'
// name 32- and 16-bit numbers. At most 1024 bytes, terminator included, are
// written (the text is cut there); answers the characters written.
int wsprintfA(char* out, const char* format, ...);

#ifdef __cplusplus
}
#endif
