#include "PluginModule.h"

#include "zktport/Modules.h"
#include "zktport/Resources.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>

namespace zkthost {

namespace {

// The first resource name of a type, kept past the enumeration.
struct FirstName {
    bool found = false;
    bool isID = false;
    uint16_t id = 0;
    std::string text;
    const char* Get() const { return isID ? MAKEINTRESOURCEA(id) : text.c_str(); }
};

BOOL TakeFirstName(HMODULE, const char*, char* name, LONG_PTR param) {
    FirstName& first = *reinterpret_cast<FirstName*>(param);
    first.found = true;
    first.isID = IS_INTRESOURCE(name);
    if (first.isID)
        first.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    else
        first.text = name;
    return FALSE;
}

} // namespace

std::optional<PiplInfo> ReadPluginPipl(const std::string& path) {
    // Read as a data file: none of the plug-in's code runs.
    HMODULE file = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file)
        return std::nullopt;
    std::optional<PiplInfo> info;
    FirstName name;
    EnumResourceNamesA(file, "PiPL", TakeFirstName, reinterpret_cast<LONG_PTR>(&name));
    if (HRSRC pipl = name.found ? FindResourceA(file, name.Get(), "PiPL") : nullptr) {
        const void* data = LockResource(LoadResource(file, pipl));
        info = ParsePipl(static_cast<const unsigned char*>(data), SizeofResource(file, pipl));
    }
    FreeLibrary(file);
    return info;
}

std::optional<std::string> CutShort(const std::string& path) {
    uint64_t held = 0, needed = 0;
    if (!zkt_module_file_cut(path.c_str(), &held, &needed))
        return std::nullopt;
    return std::filesystem::path(path).filename().string() + " is cut short: it holds " +
           std::to_string(held) + " of the " + std::to_string(needed) + " bytes its headers give";
}

PluginModule::PluginModule(const std::string& path) : fPath(path), fPipl(ReadPluginPipl(path)) {
    if (std::optional<std::string> cut = CutShort(path)) {
        fError = *cut;
        return;
    }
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
