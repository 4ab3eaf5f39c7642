/*
 * Wraps three platform lookups so that callers get plain values and no handle to dispose of.
 * Failure shows as an empty string or false.
 */
#include "ShellPlatform.h"

#include "platform/Handles.h"
#include "platform/ResourceImp.h"

#include "zktport/Modules.h"

#include <climits>
#include <cstring>

ZKT_BEGIN_NAMESPACE

std::string ShellPlatform::IndString(SInt16 listID, SInt16 index) {
    Str255 entry;
    GetIndString(entry, listID, index);
    // The entry is a Pascal string: byte 0 holds the length, so 3,'a','b','c' yields "abc".
    return std::string(reinterpret_cast<const char*>(entry + 1), entry[0]);
}

bool ShellPlatform::ResourceWord(OSType type, SInt16 id, UInt32* value) {
    HandleStruct* copy = GetDetachedResource(type, id);
    if (!copy)
        return false;
    const bool found = copy->data && GetHandleStructSize(copy) >= 4;
    if (found)
        std::memcpy(value, copy->data, 4);
    // The detached copy is owned here, so it is disposed of whether or not the word was found.
    DisposeHandleStruct(copy);
    return found;
}

std::string ShellPlatform::ProcessFileName() {
    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result equal to the buffer size means the path was cut short, so it is dropped.
    if (n == 0 || n >= sizeof path)
        return std::string();
    return std::string(path, n);
}

ZKT_END_NAMESPACE
