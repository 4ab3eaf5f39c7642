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

namespace {

std::optional<std::string> Words(size_t (*problem)(const char*, char*, size_t),
                                 const std::string& path) {
    const size_t size = problem(path.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::string words(size, '\0');
    problem(path.c_str(), words.data(), size + 1);
    return words;
}

// A 16-bit plug-in's 8-bit twin of another build than the program: the
// plug-in would take it for missing and render with its own code, over an
// install an update left half done.
std::optional<std::string> TwinBuildProblem(const std::string& path) {
    const std::filesystem::path file(path);
    if (file.extension() != ".aex")
        return std::nullopt;
    const std::filesystem::path twin =
        file.parent_path() / "Lib" / "ZKT3BitDepthSupport" / (file.stem().string() + ".ab8");
    return Words(zkt_module_build_problem, twin.string());
}

} // namespace

std::optional<std::string> ModuleProblem(const std::string& path) {
    if (std::optional<std::string> words = Words(zkt_module_file_problem, path))
        return words;
    return TwinBuildProblem(path);
}

std::optional<std::string> BuildProblem(const std::string& path) {
    // Of another build, the plug-in is named before its twin.
    if (std::optional<std::string> build = Words(zkt_module_build_problem, path))
        return build;
    return TwinBuildProblem(path);
}

PluginModule::PluginModule(const std::string& path) : fPath(path), fPipl(ReadPluginPipl(path)) {
    if (std::optional<std::string> build = BuildProblem(path)) {
        fError = *build;
        return;
    }
    fHandle = zkt_module_open(path.c_str());
    if (!fHandle) {
        const size_t size = zkt_module_load_problem(nullptr, 0, nullptr);
        fError.assign(size, '\0');
        zkt_module_load_problem(fError.data(), size + 1, nullptr);
        if (fError.empty())
            fError = "cannot load " + path;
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
        // What is there but no regular file is listed to be refused in
        // words, not passed over; a link that leads nowhere is no file.
        if (!entry.exists(error))
            continue;
        // Hidden, as ls and the shells keep them: a Mac's side files
        // ("._ZKT Twirl.ab8"), a sync's partial copies.
        if (entry.path().filename().string()[0] == '.')
            continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".aex" || extension == ".ab8")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zkthost
