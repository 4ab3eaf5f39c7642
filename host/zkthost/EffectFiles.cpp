#include "EffectFiles.h"

#include "CommandValues.h"
#include "NearNames.h"
#include "PluginModule.h"

#include "zktport/FileKinds.h"
#include "zktport/Modules.h"
#include "zktport/ShownText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

namespace zkthost {

namespace fs = std::filesystem;

bool UnderWrapper(HostWrapper wrapper, const std::string& file, std::ostream& err) {
    std::string error;
    if (ApplyHostWrapper(wrapper, file, error))
        return true;
    err << "zkt-host: " << error << "\n";
    return false;
}

std::string DisplayName(const std::string& path, const std::optional<PiplInfo>& pipl) {
    if (pipl && !pipl->name.empty())
        return pipl->name;
    return fs::path(path).stem().string();
}

namespace {

// A plug-in file's names as a command may name its effect, lowered: its
// PiPL's, and its file's as list prints it, with or without its extension.
struct NamesOfFile {
    std::string file;
    std::optional<std::string> declared;
    std::string base, stem;
};

std::vector<NamesOfFile> NamesOf(const std::vector<std::string>& files,
                                 const std::vector<std::optional<PiplInfo>>& pipls) {
    std::vector<NamesOfFile> names;
    for (size_t i = 0; i < files.size() && i < pipls.size(); ++i)
        names.push_back(
            {files[i],
             pipls[i] ? std::optional<std::string>(LowerText(pipls[i]->name)) : std::nullopt,
             LowerText(fs::path(files[i]).filename().string()),
             LowerText(fs::path(files[i]).stem().string())});
    return names;
}

// The plug-ins whose name or file matches.
std::vector<std::string> MatchingFiles(const std::string& effect,
                                       const std::vector<NamesOfFile>& names) {
    std::vector<std::string> matching;
    const std::string wanted = LowerText(effect);
    for (const NamesOfFile& n : names)
        if (n.declared == wanted || n.stem == wanted || n.base == wanted ||
            n.stem == "zkt " + wanted)
            matching.push_back(n.file);
    return matching;
}

// The plug-ins of the folder whose name or file matches.
std::vector<std::string> MatchingFiles(const std::string& effect, const std::string& folder) {
    const std::vector<std::string> files = ListPluginFiles(folder);
    std::vector<std::optional<PiplInfo>> pipls;
    for (const std::string& file : files)
        pipls.push_back(ReadPluginPipl(file));
    return MatchingFiles(effect, NamesOf(files, pipls));
}

// The words for a name that several files of the folder declare, effect
// as the words show it.
std::string SeveralFiles(const std::string& effect, const std::string& folder,
                         const std::vector<std::string>& files) {
    std::string words = effect + " names " + std::to_string(files.size()) + " plug-in files in " +
                        zktport::ShownText(folder) + ": ";
    for (size_t i = 0; i < files.size(); ++i)
        words += (i == 0                  ? ""
                  : i + 1 == files.size() ? " and "
                                          : ", ") +
                 zktport::ShownText(fs::path(files[i]).filename().string());
    return words + "; name one by its file";
}

} // namespace

std::vector<std::string> SharedEffectNames(const std::string& folder,
                                           const std::vector<std::string>& files,
                                           const std::vector<std::optional<PiplInfo>>& pipls) {
    std::vector<std::string> said;
    const std::vector<NamesOfFile> names = NamesOf(files, pipls);
    for (size_t i = 0; i < files.size() && i < pipls.size(); ++i) {
        const std::string name = DisplayName(files[i], pipls[i]);
        const std::vector<std::string> matching = MatchingFiles(name, names);
        if (matching.size() < 2)
            continue;
        const std::string words = SeveralFiles(zktport::ShownText(name), folder, matching);
        if (std::find(said.begin(), said.end(), words) == said.end())
            said.push_back(words);
    }
    return said;
}

std::string FindEffect(const std::string& effect, const std::string& folder) {
    // A path names its file, which the module check then looks at, whatever
    // it is (a FIFO is refused in words, never opened); a folder only by a
    // plug-in's name.
    std::error_code error;
    const std::string extension = fs::path(effect).extension().string();
    // Its folder as the command takes it, the file's own link kept.
    const auto inFolder = [&effect] {
        const fs::path path(effect);
        return path.has_parent_path()
                   ? (fs::path(InstallFolder(path.parent_path().string())) / path.filename())
                         .string()
                   : effect;
    };
    if (fs::exists(effect, error) &&
        (!fs::is_directory(effect, error) || extension == ".aex" || extension == ".ab8"))
        return inFolder();
    // A link that leads to no file, by a plug-in's name, is refused as what it is.
    if (fs::is_symlink(effect, error) && (extension == ".aex" || extension == ".ab8"))
        return inFolder();
    // A name two files declare (a backup copy beside the plug-in) picks
    // neither: NoEffect names them.
    const std::vector<std::string> files = MatchingFiles(effect, folder);
    return files.size() == 1 ? files[0] : std::string();
}

namespace {

// Where the folder is the program's own, gone since the program started,
// what its words end with: an update's where a reinstall has just removed
// it (rm -rf before tar x); a folder the user named may never have been.
std::string RemovedFolderAdvice(const std::string& folder) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || folder != program.parent_path().string())
        return std::string();
    char advice[128] = {};
    zkt_removed_folder_advice(folder.c_str(), advice, sizeof advice);
    return advice;
}

// What the words of a folder that lacks what it should hold end with: an
// update's where it or a folder below it was written lately (a reinstall's
// tar x has made it and not yet filled it).
std::string WrittenFolderAdvice(const std::string& folder) {
    char advice[128] = {};
    zkt_written_folder_advice(folder.c_str(), advice, sizeof advice);
    return advice;
}

// What the words of a plug-in folder this user may not reach or read end
// with: an update's where it, or the nearest folder on its way, was just
// made 0700 (tar x makes each so until it has filled it); none where an
// admin closed it.
std::string ClosedFolderAdvice(const std::string& folder) {
    char advice[128] = {};
    zkt_closed_folder_advice(folder.c_str(), advice, sizeof advice);
    return advice;
}

// IsPluginFolder, and whether its words end as an update's.
bool PluginFolderSaid(const std::string& folder, std::ostream& err, bool& update) {
    update = false;
    std::error_code error;
    if (folder.empty()) {
        err << "zkt-host: no plug-in folder: the program's own file (/proc/self/exe) cannot be "
               "read; give one by --plugins or ZKT_PLUGIN_DIR\n";
        return false;
    }
    if (fs::is_directory(folder, error))
        return true;
    // There, but not for this user.
    if (const std::string denied = zktport::NoAccessWords(folder); !denied.empty()) {
        const std::string advice = ClosedFolderAdvice(folder);
        update = !advice.empty();
        err << "zkt-host: the plug-in folder " << zktport::ShownText(folder + " " + denied)
            << advice << "\n";
        return false;
    }
    const std::string advice = RemovedFolderAdvice(folder);
    update = !advice.empty();
    err << "zkt-host: no plug-in folder " << zktport::ShownText(folder) << advice << "\n";
    return false;
}

} // namespace

bool IsPluginFolder(const std::string& folder, std::ostream& err) {
    bool update = false;
    return PluginFolderSaid(folder, err, update);
}

namespace {

const char* const kHoldsNoPlugin = ": it holds no .aex or .ab8 file";

} // namespace

std::string NoPluginIn(const std::string& folder) {
    return "no plug-in in " + folder + kHoldsNoPlugin;
}

std::optional<std::vector<std::string>> CheckedPluginFiles(const std::string& folder,
                                                           std::ostream& err) {
    if (!IsPluginFolder(folder, err))
        return std::nullopt;
    // Each of its plug-ins would be refused alike: the folder is named once.
    std::string problem;
    if (const std::string denied = zktport::NoAccessWords(folder); !denied.empty())
        problem = "the plug-in folder " + folder + " " + denied + ClosedFolderAdvice(folder);
    else if (zktport::OnNoexecMount(folder))
        problem = "the plug-in folder " + folder +
                  " lies on a file system mounted noexec, from which no plug-in can be loaded";
    std::vector<std::string> files = ListPluginFiles(folder);
    if (problem.empty() && files.empty())
        problem = NoPluginIn(folder) + WrittenFolderAdvice(folder);
    if (problem.empty())
        return files;
    err << "zkt-host: " << zktport::ShownText(problem) << "\n";
    return std::nullopt;
}

namespace {

std::vector<std::string>& BuildFiles() {
    static std::vector<std::string> files;
    return files;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string WithoutSpaceAround(const std::string& name) {
    size_t begin = 0, end = name.size();
    while (begin < end && IsSpace(name[begin]))
        ++begin;
    while (end > begin && IsSpace(name[end - 1]))
        --end;
    return name.substr(begin, end - begin);
}

// A name of the folder that is name with white space before or after it (a
// rename that kept a trailing space), which a listing shows as the file's
// own; empty where none is.
std::string PaddedName(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string there = entry.path().filename().string();
        if (there != name && WithoutSpaceAround(there) == name)
            return there;
    }
    return std::string();
}

} // namespace

void SetBuildFiles(std::vector<std::string> files) {
    std::sort(files.begin(), files.end());
    BuildFiles() = std::move(files);
}

namespace {

// Whether the file of the build is missing from its place in folder.
bool IsMissing(const fs::path& file) {
    std::error_code error;
    return !fs::exists(fs::symlink_status(file, error)) && error.value() != EACCES;
}

// The words for a file of the build missing from its place, and the name
// padded with white space there instead, if any.
std::string MissingWords(const fs::path& file, std::string* padded = nullptr) {
    const std::string name = file.filename().string();
    std::string words =
        name + ", a file of this build, is missing from " + file.parent_path().string();
    const std::string there = PaddedName(file.parent_path(), name);
    if (!there.empty())
        words += ": \"" + there + "\" is there, its name padded with white space";
    if (padded)
        *padded = there;
    return words;
}

// The plug-in file of the build (one in the folder itself, not a twin)
// that effect names, by the file's name or its effect's as the file gives
// it, or by its path in folder; empty where it names none.
std::string BuildFileNamed(const std::string& effect, const std::string& folder) {
    std::error_code error;
    const fs::path named(effect);
    if (named.has_parent_path() &&
        fs::weakly_canonical(named.parent_path(), error) != fs::weakly_canonical(folder, error))
        return std::string();
    std::vector<std::string> files;
    for (const std::string& listed : BuildFiles()) {
        const fs::path file(listed);
        if (!file.has_parent_path() && (file.extension() == ".aex" || file.extension() == ".ab8"))
            files.push_back((fs::path(folder) / file).string());
    }
    const std::vector<std::string> matching =
        MatchingFiles(named.has_parent_path() ? named.filename().string() : effect,
                      NamesOf(files, std::vector<std::optional<PiplInfo>>(files.size())));
    return matching.size() == 1 ? matching[0] : std::string();
}

} // namespace

std::vector<std::string> MissingBuildFiles(const std::string& folder) {
    std::vector<std::string> missing;
    std::optional<std::string> advice;
    for (const std::string& listed : BuildFiles()) {
        const fs::path file = fs::path(folder) / listed;
        if (!IsMissing(file))
            continue;
        std::error_code error;
        if (file.extension() == ".ab8" && fs::path(listed).has_parent_path() &&
            fs::exists(
                fs::symlink_status(fs::path(folder) / (file.stem().string() + ".aex"), error)))
            continue;
        // Amid an update each is told as its: looked at once for them all.
        if (!advice)
            advice = WrittenFolderAdvice(folder);
        missing.push_back(MissingWords(file) + *advice);
    }
    return missing;
}

int NoEffect(const std::string& effect, const std::string& folder, std::ostream& err) {
    // Gone amid an update: refused as an update's refusals are.
    if (bool update = false; !PluginFolderSaid(folder, err, update))
        return update ? 1 : 2;
    // Made again 0700 by a reinstall's tar x under a command that started:
    // refused as an update's refusals are.
    if (const std::string denied = zktport::NoAccessWords(folder); !denied.empty()) {
        const std::string advice = ClosedFolderAdvice(folder);
        err << "zkt-host: no effect " << effect << " in "
            << zktport::ShownText(folder + ": the folder " + denied) << advice << "\n";
        return advice.empty() ? 2 : 1;
    }
    if (const std::vector<std::string> files = MatchingFiles(effect, folder); files.size() > 1) {
        err << "zkt-host: " << SeveralFiles(effect, folder, files) << "\n";
        return 2;
    }
    const std::vector<std::string> files = ListPluginFiles(folder);
    if (files.empty()) {
        // Made again by a reinstall and not yet filled: refused as an
        // update's refusals are, not as the user's mistake.
        const std::string advice = WrittenFolderAdvice(folder);
        err << "zkt-host: no effect " << effect << " in " << zktport::ShownText(folder)
            << kHoldsNoPlugin << advice << "\n";
        return advice.empty() ? 2 : 1;
    }
    // A file of the build the name names is no usage error: an update is
    // writing it, took it away or was cut short (one that came back since
    // it was looked for is being written).
    if (const std::string file = BuildFileNamed(effect, folder); !file.empty()) {
        std::string padded;
        std::string words = MissingWords(file, &padded);
        if (padded.empty()) {
            // Either words name the file and its folder once.
            std::vector<char> said(words.size() + 4096);
            zkt_missing_file_words(file.c_str(), words.c_str(), said.data(), said.size());
            words = said.data();
        }
        err << "zkt-host: " << zktport::ShownText(words) << "\n";
        return 1;
    }
    std::vector<std::string> names;
    for (const std::string& file : files) {
        const std::optional<PiplInfo> pipl = ReadPluginPipl(file);
        if (pipl && !pipl->name.empty())
            names.push_back(pipl->name);
        names.push_back(fs::path(file).filename().string());
    }
    std::string nearest = DidYouMean(effect, names);
    // "Glwo" for "ZKT Glow": the suite's prefix left off.
    if (nearest.empty())
        nearest = DidYouMean("ZKT " + effect, names);
    err << "zkt-host: no effect " << effect << " in " << zktport::ShownText(folder) << nearest
        << "\n";
    return 2;
}

void ReportParamsSetupFailure(const std::string& effect, const EffectInstance& instance, PF_Err e,
                              std::ostream& err) {
    const std::string message = instance.ReturnMessage();
    if (instance.Params().Count() <= 1)
        err << "zkt-host: " << effect << " declares no parameters (its parameter set-up answered "
            << e << ")";
    else
        err << "zkt-host: parameter set-up failed with status " << e;
    if (!message.empty())
        err << ": " << message;
    err << "\n";
}

} // namespace zkthost
