// What file tests read back: a descriptor's full path, the registry's file
// classes and the last file dialog the process showed.
#pragma once

#include "files/FileDescriptor.h"

#include "zktport/Dialogs.h"
#include "zktport/Registry.h"

#include <gtest/gtest.h>

#include <string>

inline std::string FullPath(const zkt::FileDescriptor& d) {
    std::string text;
    d.GetFullPathNameA(text);
    return text;
}

// The default value of a key of the file classes, or "(none)".
inline std::string ClassesDefault(const char* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "(none)";
    char value[512] = {};
    DWORD size = sizeof value;
    RegQueryValueExA(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return value;
}

inline ZktFileDialogSeen LastDialog() {
    ZktFileDialogSeen seen{};
    EXPECT_EQ(1, zkt_last_file_dialog(&seen));
    return seen;
}
