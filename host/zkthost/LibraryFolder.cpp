/*
 * Reads and seeds one string value in the settings store through registry calls. Both public
 * functions read through the same helper, which turns a failed call or a value of another type
 * into empty text. The reader accepts only a path from the root, so seeding makes its folder
 * absolute before storing it.
 */
#include "LibraryFolder.h"

#include "zktport/Registry.h"

#include <filesystem>
#include <vector>

namespace zkthost {

namespace {

const char* const kLibraryKey = "Vornak.ZKT\\DefaultLibraryPath";

// The store's library folder text; empty where it holds none or a value
// of another type.
std::string LibraryFolderText() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kLibraryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    std::string text;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // The first query gave only type and size. The spare zero byte ends the text even when the
        // stored value has no terminator.
        std::vector<char> buffer(size_t(size) + 1, 0);
        DWORD got = size;
        if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                             &got) == ERROR_SUCCESS)
            text = buffer.data();
    }
    RegCloseKey(key);
    return text;
}

bool HasLibraryFolder() {
    return !LibraryFolderText().empty();
}

} // namespace

std::string LibraryFolderSetting() {
    std::string folder = LibraryFolderText();
    return !folder.empty() && folder[0] == '/' ? folder : std::string();
}

void SeedLibraryFolder(const std::string& folder) {
    // Any text already stored counts as set, even a relative path that LibraryFolderSetting gives
    // as empty.
    if (folder.empty() || HasLibraryFolder())
        return;
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(folder, error).string();
    if (error)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kLibraryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // A REG_SZ size counts the terminating zero: /a/b is stored as five bytes.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(absolute.c_str()),
                   static_cast<DWORD>(absolute.size() + 1));
    RegCloseKey(key);
}

} // namespace zkthost
