#include "LibraryFolder.h"

#include "zktport/Registry.h"

#include <filesystem>

namespace zkthost {

namespace {

const char* const kLibraryKey = "Vornak.ZKT\\DefaultLibraryPath";

bool HasLibraryFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kLibraryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    const bool has =
        RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 1;
    RegCloseKey(key);
    return has;
}

} // namespace

void SeedLibraryFolder(const std::string& folder) {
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
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(absolute.c_str()),
                   static_cast<DWORD>(absolute.size() + 1));
    RegCloseKey(key);
}

} // namespace zkthost
