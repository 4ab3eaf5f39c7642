#include "PluginModule.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>

namespace zkthost {

std::optional<PiplInfo> ReadPluginPipl(const std::string&) {
    // The plug-ins' resource sections are not readable on this host yet.
    return std::nullopt;
}

PluginModule::PluginModule(const std::string& path) : fPath(path), fPipl(ReadPluginPipl(path)) {
    fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!fHandle) {
        const char* why = dlerror();
        fError = why ? why : "cannot load " + path;
        return;
    }
    fEntry = reinterpret_cast<PF_EntryPoint>(dlsym(fHandle, "main"));
    if (!fEntry)
        fError = path + " exports no entry point \"main\"";
}

PluginModule::~PluginModule() {
    if (fHandle)
        dlclose(fHandle);
}

std::vector<std::string> ListPluginFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".aex" || extension == ".ab8")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zkthost
