#include "PluginModule.h"

#include "zktport/Modules.h"
#include "zktport/Resources.h"
#include "zktport/TakenWords.h"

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

namespace fs = std::filesystem;

std::optional<std::string> Words(size_t (*problem)(const char*, char*, size_t),
                                 const std::string& path) {
    std::string words = zktport::TakenWords(
        [&](char* out, size_t size) { return problem(path.c_str(), out, size); });
    if (words.empty())
        return std::nullopt;
    return words;
}

fs::path TwinOf(const fs::path& file) {
    return file.parent_path() / "Lib" / "ZKT3BitDepthSupport" / (file.stem().string() + ".ab8");
}

// A folder, or a path in it, as the words name it: as given, where a link
// on its way was resolved.
std::string Shown(const std::string& folder) {
    return Words(zkt_shown_folder, folder).value_or(folder);
}

// Whether the file lies in the program's own folder, which an install
// fills; a folder named by --plugins or ZKT_PLUGIN_DIR may be another
// install's.
bool InProgramFolder(const fs::path& file) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return true;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return fs::equivalent(folder, program.parent_path(), error) || error;
}

// The module check's words for a file of another build, as a folder of
// another install is told: of another build than this zkt-host, not an
// update cut short.
std::optional<std::string> OfAnotherInstall(const std::string& path,
                                            std::optional<std::string> words) {
    if (!words || InProgramFolder(path) || !Words(zkt_module_build_problem, path))
        return words;
    const fs::path file(path);
    // Its ".." steps kept, as the system follows them past a link.
    const std::string folder = file.parent_path().string();
    const std::string shown = folder.empty() ? std::string(".") : Shown(folder);
    // Given through a link an update moved as the command started, the
    // folder led to the program's build a moment before.
    return file.filename().string() + " is of another build than this zkt-host (in " + shown + ")" +
           Words(zkt_moved_link_advice, shown).value_or("");
}

// A 16-bit plug-in's 8-bit twin of another build than the program: the
// plug-in would take it for missing and render with its own code, over an
// install an update left half done.
std::optional<std::string> TwinBuildProblem(const std::string& path) {
    const fs::path file(path);
    if (file.extension() != ".aex")
        return std::nullopt;
    return Words(zkt_module_build_problem, TwinOf(file).string());
}

} // namespace

std::optional<std::string> ModuleProblem(const std::string& path) {
    if (std::optional<std::string> words = Words(zkt_module_file_problem, path))
        return OfAnotherInstall(path, words);
    return TwinBuildProblem(path);
}

std::optional<std::string> BuildProblem(const std::string& path) {
    // Of another build, the plug-in is named before its twin.
    if (std::optional<std::string> build = Words(zkt_module_build_problem, path))
        return OfAnotherInstall(path, build);
    return TwinBuildProblem(path);
}

namespace {

// The bytes of a path a plug-in holds (its descriptors', its library
// folder's: a length-prefixed string).
constexpr size_t kPluginPathBytes = 255;

// The twin's path as the 16-bit plug-in at path looks for it: below the
// library folder the user set, else beside its own file, named by its
// whole path as the loader gives it, in the bytes the plug-in holds of it
// (zkt_held_path, as the plug-in asks).
std::string TwinLookedFor(const fs::path& file, const std::string& libraryFolder) {
    std::string folder = libraryFolder;
    if (folder.empty()) {
        fs::path whole = file;
        if (file.is_relative()) {
            std::error_code error;
            whole = fs::canonical(file, error);
            if (error)
                whole = fs::absolute(file, error);
        }
        folder = whole.parent_path().string();
    }
    const std::string twin = folder + "/Lib/ZKT3BitDepthSupport/" + file.stem().string() + ".ab8";
    return Words([](const char* path, char* out,
                    size_t size) { return zkt_held_path(path, kPluginPathBytes, out, size); },
                 twin)
        .value_or(twin);
}

} // namespace

std::optional<std::string> TwinProblem(const std::string& path, const std::optional<PiplInfo>& pipl,
                                       const std::string& libraryFolder) {
    // The 16-bit build, which alone claims deep colour, hands its 8-bit
    // frames to its twin; a host-facing 8-bit build has none.
    const fs::path file(path);
    if (file.extension() != ".aex" || !pipl || !(pipl->globalFlags & PF_OutFlag_DEEP_COLOR_AWARE))
        return std::nullopt;
    const std::string looked = TwinLookedFor(file, libraryFolder);
    const fs::path twin = libraryFolder.empty() ? TwinOf(file) : fs::path(looked);
    const std::string name = twin.filename().string();
    const std::string folder = Shown(twin.parent_path().string());
    const std::string of = ", the 8-bit twin of " + file.filename().string() + ",";
    // Where the user set the folder, the words say so.
    const std::string below =
        libraryFolder.empty()
            ? std::string()
            : ", below the library folder set in the registry (Vornak.ZKT\\DefaultLibraryPath)";
    const std::string after = ": the effect's 8-bit frames are rendered by its 16-bit code";
    std::optional<std::string> words = Words(zkt_module_file_problem, twin.string());
    if (words && Words(zkt_module_build_problem, twin.string())) {
        // Of another build beside it, the effect itself is refused
        // (TwinBuildProblem); in the user's folder, the folder is another
        // build's, no update of this install cut short.
        if (libraryFolder.empty())
            return std::nullopt;
        // A fresh folder's ends as an update that may be running.
        size_t advice = words->size();
        if (zkt_module_refusal_update(words->c_str(), &advice) != ZKT_NO_UPDATE)
            words->erase(advice);
        *words += ": the library folder set in the registry (Vornak.ZKT\\DefaultLibraryPath), " +
                  libraryFolder + ", holds another build";
        words->insert(std::min(name.size(), words->size()), of);
        // The effect refuses its 8-bit renders over it.
        return *words + ": the effect renders no 8-bit frame";
    }
    std::error_code error;
    if (!words && !fs::exists(fs::symlink_status(twin, error))) {
        // Taken away by an update, or coming: the render refuses its 8-bit
        // frames in these words (one out of the plug-in's reach it never
        // finds).
        const std::string base = libraryFolder.empty()
                                     ? (file.has_parent_path() ? file.parent_path().string() : ".")
                                     : libraryFolder;
        const std::string held = twin.string();
        const std::string missing =
            looked.size() > kPluginPathBytes
                ? std::string()
                : zktport::TakenWords([&](char* out, size_t size) {
                      return zkt_missing_twin_words(held.c_str(), base.c_str(), out, size);
                  });
        if (missing.empty())
            return name + of + " is missing from " + folder + below + after;
        words = missing;
    }
    // The plug-in holds no longer path: it takes the twin for missing.
    if (!words && looked.size() > kPluginPathBytes)
        words = name + " is out of its plug-in's reach: its path is " +
                std::to_string(looked.size()) + " bytes long, and a plug-in holds " +
                std::to_string(kPluginPathBytes) + " bytes of the path to its twin";
    if (!words)
        return std::nullopt;
    const size_t at = std::min(name.size(), words->size());
    words->insert(at, of);
    // An update's: the render refuses the 8-bit frames in the same words.
    if (zkt_module_refusal_update(words->c_str(), nullptr) != ZKT_NO_UPDATE)
        return *words;
    // Said of the file itself, the words name its folder, where the check's
    // do not (a damaged file's name it, and what to do).
    if ((words->compare(at + of.size(), 4, " is ") == 0 ||
         words->compare(at + of.size(), 15, " cannot be read") == 0) &&
        words->find(" (in ", at) == std::string::npos)
        *words += " (in " + folder + ")";
    return *words + below + after;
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

std::string InstallFolder(const std::string& folder) {
    return Words(zkt_install_folder, folder).value_or(folder);
}

std::vector<std::string> ListPluginFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(InstallFolder(folder), error)) {
        // What is there but no regular file is listed to be refused in
        // words, not passed over: a link that leads nowhere too.
        if (!entry.exists(error) && !entry.is_symlink(error))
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
