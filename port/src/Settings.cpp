#include "zktport/Settings.h"

#include "SettingsFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zktport {

namespace {

std::string UserHome() {
    const char* user = std::getenv("HOME");
    if (!user || !*user) {
        const struct passwd* entry = getpwuid(getuid());
        user = entry ? entry->pw_dir : nullptr;
    }
    return user && *user ? std::string(user) : std::string();
}

// $ZKT_HOME, else $<xdg>/zkt, else ~/<fallback>/zkt, from the working
// folder where relative (left relative when the working folder cannot be
// named); no trailing '/'.
// from names what gave it, value the variable's text.
std::string UserFolder(const char* xdg, const char* fallback, std::string* from = nullptr,
                       std::string* value = nullptr) {
    const char* home = std::getenv("ZKT_HOME");
    std::string folder;
    std::string source;
    if (home && *home) {
        folder = home;
        source = "ZKT_HOME";
        if (value)
            *value = home;
    } else {
        const char* base = std::getenv(xdg);
        if (base && *base) {
            folder = std::string(base) + "/zkt";
            source = xdg;
            if (value)
                *value = base;
        } else {
            const std::string user = UserHome();
            if (user.empty())
                return std::string();
            folder = user + "/" + fallback + "/zkt";
            source = "the home folder " + user;
        }
    }
    if (from)
        *from = source;
    // Taken as an absolute folder, so that every file of the run, and a
    // path the engine keeps, names the same folder from any working folder.
    if (folder[0] != '/') {
        char working[PATH_MAX];
        if (getcwd(working, sizeof working))
            folder = std::string(working) + (working[1] ? "/" : "") + folder;
    }
    // "." steps name no folder of their own.
    for (size_t at; (at = folder.find("/./")) != std::string::npos;)
        folder.erase(at, 2);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() > 2 && folder.compare(folder.size() - 2, 2, "/.") == 0)
        folder.erase(folder.size() - 2);
    return folder;
}

// Why no folder can have the name folder, with what the user can do:
// empty when one can.
std::string Unusable(const std::string& folder, const std::string& from) {
    // Relative only where the working folder it is taken from cannot be
    // named: every name below it fails alike.
    if (!folder.empty() && folder[0] != '/') {
        char working[PATH_MAX];
        const int error = getcwd(working, sizeof working) ? 0 : errno;
        return from + " names the relative folder \"" + folder +
               "\", and the working folder it is taken from " +
               (error == ENOENT ? std::string("is gone (it was removed)")
                                : "cannot be named: " + std::string(std::strerror(error))) +
               "; run the command in a folder that is there, or let it name an absolute folder";
    }
    // The system takes no longer path, nor a longer name in one, and the
    // folder's files need room beside it.
    const size_t longestPath = PATH_MAX - 1;
    const size_t longestName = NAME_MAX;
    if (folder.size() > longestPath)
        return from + " is " + std::to_string(folder.size()) + " bytes long, past the " +
               std::to_string(longestPath) + " of a path; let it name a shorter folder";
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        if (end - start > longestName)
            return from + " holds a name of " + std::to_string(end - start) + " bytes, past the " +
                   std::to_string(longestName) + " of a file's name; let it name a shorter folder";
        start = end + 1;
    }
    return std::string();
}

size_t Answer(const std::string& folder, char* out, size_t size) {
    if (out && size > 0) {
        size_t n = folder.size() < size ? folder.size() : size - 1;
        std::memcpy(out, folder.data(), n);
        out[n] = 0;
    }
    return folder.size();
}

} // namespace

std::string SettingsFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

bool MakeFolders(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            errno = ENOTDIR;
        return S_ISDIR(st.st_mode);
    }
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace zktport

extern "C" size_t zkt_settings_folder(char* out, size_t size) {
    return zktport::Answer(zktport::SettingsFolder(), out, size);
}

extern "C" size_t zkt_data_folder(char* out, size_t size) {
    return zktport::Answer(zktport::DataFolder(), out, size);
}

extern "C" size_t zkt_user_folders_unusable(char* out, size_t size) {
    std::string from;
    std::string why =
        zktport::Unusable(zktport::UserFolder("XDG_CONFIG_HOME", ".config", &from), from);
    if (why.empty())
        why = zktport::Unusable(zktport::UserFolder("XDG_DATA_HOME", ".local/share", &from), from);
    return zktport::Answer(why, out, size);
}

extern "C" size_t zkt_user_folder_tilde(int data, char* out, size_t size) {
    std::string from;
    std::string value;
    const std::string folder =
        data ? zktport::UserFolder("XDG_DATA_HOME", ".local/share", &from, &value)
             : zktport::UserFolder("XDG_CONFIG_HOME", ".config", &from, &value);
    // Only a shell expands "~", and not within quotes: taken as it is, it
    // names a folder "~" below the working folder.
    std::string words;
    if (!value.empty() && value[0] == '~')
        words = from + " \"" + value + "\" begins with \"~\", which no shell expanded (it was " +
                "quoted): it names the folder " + folder +
                ", below the working folder, not one in the home folder; write it unquoted, or " +
                "with $HOME";
    return zktport::Answer(words, out, size);
}

extern "C" int zkt_make_folders(const char* path) {
    return path && zktport::MakeFolders(path) ? 1 : 0;
}
