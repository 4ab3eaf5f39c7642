/*
 * Answers the Win32 resource calls from a module's parsed table. FindResourceA hands out the
 * address of a table entry as the HRSRC, and LoadResource and SizeofResource take it only when the
 * table of the module they are given owns it. Each call looks the module up anew and holds its
 * record only until it returns, so a handle or data pointer does not keep the module alive.
 */
#include "zktport/Resources.h"

#include "ModuleTable.h"
#include "Utf8.h"

#include "zktport/LastError.h"

#include <cstring>
#include <string>

using namespace zktport;

namespace {

// The record of a module that may hold resources; sets the last error when
// there is none.
std::shared_ptr<ModuleRecord> ResourceModule(HMODULE module) {
    auto record = FindModule(module);
    if (!record)
        SetLastError(IsModuleHandle(module) ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_INVALID_HANDLE);
    return record;
}

// The handle is compared as an address only, and nothing reads through it until Owns has accepted
// it.
const ResourceEntry* EntryOf(const ModuleRecord& record, HRSRC resource) {
    return record.resources.Owns(resource) ? reinterpret_cast<const ResourceEntry*>(resource)
                                           : nullptr;
}

} // namespace

extern "C" HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto record = ResourceModule(module);
    if (!record)
        return nullptr;
    const ResourceKey typeKey = KeyFromArgument(type);
    const ResourceEntry* entry = record->resources.Find(typeKey, KeyFromArgument(name));
    if (!entry) {
        // A second look by type alone tells a missing name from a type the module does not have.
        SetLastError(record->resources.HasType(typeKey) ? ERROR_RESOURCE_NAME_NOT_FOUND
                                                        : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

extern "C" const void* LoadResource(HMODULE module, HRSRC resource) {
    auto record = ResourceModule(module);
    const ResourceEntry* entry = record ? EntryOf(*record, resource) : nullptr;
    if (!entry) {
        // Replaces the error ResourceModule may have set, so a bad module and a bad resource read
        // alike.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return entry->data;
}

// LoadResource already gives the address of the bytes, so there is nothing left to lock, and null
// stays null.
extern "C" const void* LockResource(const void* loaded) {
    return loaded;
}

extern "C" DWORD SizeofResource(HMODULE module, HRSRC resource) {
    auto record = ResourceModule(module);
    const ResourceEntry* entry = record ? EntryOf(*record, resource) : nullptr;
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}

extern "C" BOOL EnumResourceNamesA(HMODULE module, const char* type, ENUMRESNAMEPROCA proc,
                                   LONG_PTR param) {
    if (!type || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto record = ResourceModule(module);
    if (!record)
        return FALSE;
    const auto entries = record->resources.OfType(KeyFromArgument(type));
    if (entries.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // The record stays alive for the walk even if the callback frees the module.
    for (const ResourceEntry* e : entries) {
        // The callback takes a writable name, so it gets a copy: a change does not reach the blob,
        // and the pointer is good only during that call.
        std::string text = e->name.isInt ? std::string() : std::string(e->name.text);
        char* name = e->name.isInt ? const_cast<char*>(MAKEINTRESOURCEA(e->name.id)) : &text[0];
        // A callback that stops the walk early is no failure; the result is still TRUE.
        if (!proc(module, type, name, param))
            break;
    }
    return TRUE;
}

extern "C" int LoadStringA(HINSTANCE module, UINT id, char* out, int size) {
    if (!out || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set before the lookups, so that each failure below leaves an empty string.
    out[0] = 0;
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_STRING);
    const char* text =
        resource ? static_cast<const char*>(LoadResource(module, resource)) : nullptr;
    if (!text)
        return 0;
    const DWORD bytes = SizeofResource(module, resource);
    // The entry's size bounds the search; a text without a zero byte counts in full.
    const void* zero = std::memchr(text, 0, bytes);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : bytes;
    // One byte is kept for the terminator: a size of 8 gives a limit of 7, and a size of 1 a limit
    // of 0.
    const size_t n = Utf8Cut(text, length, static_cast<size_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = 0;
    return static_cast<int>(n);
}
