// What --version says of a plug-in folder that lacks files of the build,
// read from a whole plug-in folder of the build (the build tree's, an
// install's) rather than from the list the program carries.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The lines for each file of whole (its engines, plug-ins and twins; the
// program, libzktport.so and the loader's audit library, which the start
// checks, are no such file)
// that folder lacks, in the order of their paths below the folder; a twin
// whose plug-in folder holds its .aex is told by the twin's own words.
inline std::string MissingBuildFilesWords(const std::string& whole, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(whole))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), whole).string());
    std::sort(files.begin(), files.end());
    std::string words;
    for (const std::string& file : files) {
        const fs::path path(file);
        if (file == "zkt-host.bin" || file == "libzktport.so" || file == "libzktaudit.so" ||
            fs::exists(fs::symlink_status(folder + "/" + file)))
            continue;
        if (path.has_parent_path() &&
            fs::exists(fs::symlink_status(folder + "/" + path.stem().string() + ".aex")))
            continue;
        const std::string where = path.has_parent_path() ? "/" + path.parent_path().string() : "";
        words += "zkt-host: " + path.filename().string() +
                 ", a file of this build, is missing from " + folder + where + "\n";
    }
    return words;
}
