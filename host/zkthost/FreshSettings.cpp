#include "FreshSettings.h"

#include "zktport/Settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace zkthost {

bool SeedFreshSettings() {
    char folder[4096] = {0};
    const size_t length = zkt_settings_folder(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        return true;
    struct stat st;
    if (stat(folder, &st) == 0)
        return true;
    if (!zkt_make_folders(folder))
        return false;
    const std::string path = std::string(folder) + "/VornakFX ZKT.ini";
    FILE* file = std::fopen(path.c_str(), "wx");
    if (!file)
        return false;
    // One "key value" line per option in ascending key order, as the
    // engine writes them.
    const bool written = std::fputs("3 1\n4 268435456\n5 3\n", file) >= 0;
    return std::fclose(file) == 0 && written;
}

} // namespace zkthost
