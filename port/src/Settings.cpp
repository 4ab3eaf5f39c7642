#include "zktport/Settings.h"

#include "SettingsFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zktport {

std::string SettingsFolder() {
    const char* home = std::getenv("ZKT_HOME");
    std::string folder;
    if (home && *home) {
        folder = home;
    } else {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config && *config) {
            folder = std::string(config) + "/zkt";
        } else {
            const char* user = std::getenv("HOME");
            if (!user || !*user) {
                const struct passwd* entry = getpwuid(getuid());
                user = entry ? entry->pw_dir : nullptr;
            }
            if (!user || !*user)
                return std::string();
            folder = std::string(user) + "/.config/zkt";
        }
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool MakeFolders(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace zktport

extern "C" size_t zkt_settings_folder(char* out, size_t size) {
    std::string folder = zktport::SettingsFolder();
    if (out && size > 0) {
        size_t n = folder.size() < size ? folder.size() : size - 1;
        std::memcpy(out, folder.data(), n);
        out[n] = 0;
    }
    return folder.size();
}

extern "C" int zkt_make_folders(const char* path) {
    return path && zktport::MakeFolders(path) ? 1 : 0;
}
