#include "ModuleCheck.h"

#include "ElfNote.h"
#include "ElfSection.h"
#include "LibrarySearch.h"
#include "TestHolds.h"

#include "zktport/FileKinds.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

// Each file of the build carries its own copy (cmake/ZktBuildIdentity.cmake).
extern "C" __attribute__((visibility("hidden"))) const char zkt_build_identity[];

namespace zktport {

const char* const kAnotherBuildAdvice =
    ": an update may have been cut short: finish it, or install afresh";

namespace {

// What the words of a file of the check's build whose bytes are not its
// build's (its seal fails) say, and end with.
const char* const kDamagedAdvice = ": copy it again, or install afresh";
const char* const kNotItsBuildsBytes =
    "is damaged: its bytes are not those of its build (a copy cut short?)";

// Whether FileProblem's words say the file's bytes are not its build's: it
// is named with its folder whoever checks, as a file of another build is,
// and with what to do.
bool Damaged(const std::string& problem) {
    return problem == kNotItsBuildsBytes;
}

// Whether FileProblem's words say the file holds less than a whole file,
// what one being written holds, or that this user may not read it: install
// and tar x write a file at 0600 and set its mode once it is written.
bool NotWhole(const std::string& problem) {
    return problem == "is empty" || problem.rfind("is cut short", 0) == 0 ||
           problem.rfind("is damaged", 0) == 0 || problem.rfind("is no ", 0) == 0 ||
           problem.rfind("cannot be read by", 0) == 0;
}

const char* const kBeingWritten = "is being written";

// Whether the file, refused as FileProblem's words say, is being written,
// stamp being how the check first found it where stamped. One this user
// may not read is told by the writes of its bytes, not of its mode: a
// settled file an admin closed is said so at once.
bool WrittenAsRefused(const std::string& path, bool stamped, const FileStamp& stamp,
                      const std::string& problem) {
    // Not there as the check first looked, and there now but not whole: it
    // came between the two looks (tar x takes a file's name from it and
    // makes it anew).
    return NotWhole(problem) &&
           (!stamped || BeingWritten(path, stamp,
                                     problem.rfind("cannot be read by", 0) == 0 ? Writes::kOfBytes
                                                                                : Writes::kAny));
}

// Stamps the file as the check first looks at it, for the load; false
// where it cannot be looked at.
bool Stamped(const std::string& path, const ModuleCheck& check, FileStamp& stamp) {
    const bool there = StampOf(path, stamp);
    if (there && check.checked)
        check.checked->emplace_back(path, stamp);
    // Between the first look and what the check reads of the file.
    HoldForTest("ZKT_TEST_HOLD_LOOKED", path);
    return there;
}

// A file's build note, read once a process while the file stays as it was
// (the engines are checked for each plug-in that needs them), and whether
// its seal holds, told once asked.
struct NoteOfFile {
    bool found = false;
    std::string identity;
    std::optional<bool> sealHolds;
};

// The note of the file at path; where it bears sealFor, whether its seal
// holds over the file as its program headers map it now.
NoteOfFile NoteOf(const std::string& path, const std::string& sealFor = std::string()) {
    static std::mutex lock;
    static auto* read = new std::map<std::string, std::pair<FileStamp, NoteOfFile>>;
    FileStamp stamp;
    if (!StampOf(path, stamp))
        return NoteOfFile();
    std::lock_guard<std::mutex> hold(lock);
    const auto was = read->find(path);
    if (was != read->end() && was->second.first == stamp) {
        const NoteOfFile& note = was->second.second;
        if (sealFor.empty() || !note.found || note.identity != sealFor || note.sealHolds)
            return note;
    }
    NoteOfFile note;
    const int fd = zkt_open_regular_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    ElfImage image;
    BuildNote bytes;
    if (fd >= 0 && ReadProgramHeaders(fd, image) && ReadBuildNote(fd, image, bytes)) {
        note.found = true;
        note.identity = bytes.identity;
        std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES> digest;
        if (!sealFor.empty() && bytes.identity == sealFor)
            note.sealHolds = HoldsSeal(bytes) && DigestOf(fd, image, bytes.ranges, digest) &&
                             digest == bytes.digest;
    }
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0)
        (*read)[path] = {StampOf(st), note};
    if (fd >= 0)
        close(fd);
    return note;
}

// Whether the file's bytes are those of its build where it bears build in
// its note. True for a file of another build or of none (BuildProblem
// tells those) and for one that cannot be read (the loader tells that).
bool BytesOfItsBuild(const std::string& path, const std::string& build) {
    const NoteOfFile note = NoteOf(path, build);
    return !note.found || note.identity != build || note.sealHolds.value_or(true);
}

std::string Number(uint64_t n) {
    return std::to_string(n);
}

// What a file of that name is meant to be, for the words of one that is
// no ELF file at all.
std::string KindOfFile(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto endsWith = [&name](const char* end) {
        const size_t n = std::strlen(end);
        return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
    };
    if (endsWith(".aex") || endsWith(".ab8"))
        return "plug-in";
    if (endsWith(".so") || name.find(".so.") != std::string::npos)
        return "library";
    return "program";
}

// The file's first bytes as the words show them: up to its first line's
// end, at most 14, what is not printable as \xNN. Empty when the file
// begins as an ELF file (a file shorter than the magic that begins so is
// cut, not foreign).
std::string ForeignBeginning(const std::string& path) {
    unsigned char head[14];
    size_t got = 0;
    if (const int fd = zkt_open_regular_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0); fd >= 0) {
        if (std::FILE* f = fdopen(fd, "rb")) {
            got = std::fread(head, 1, sizeof head, f);
            std::fclose(f);
        } else {
            close(fd);
        }
    }
    if (got == 0 || std::memcmp(head, "\177ELF", std::min<size_t>(got, 4)) == 0)
        return std::string();
    std::string shown;
    for (size_t i = 0; i < got; ++i) {
        const unsigned char c = head[i];
        if ((c == '\n' || c == '\r') && i > 0)
            break;
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

// Why the module file at path may not be loaded (run, where run says it is
// a program), in words that follow its name; empty when nothing in the
// file itself stops it (a missing file is the loader's to refuse in its
// own words). One that is no ELF file (a download's error page under a
// plug-in's name) is said by its first bytes. What this user may not reach
// or read, and a file on a mount the system runs nothing from, are said so,
// not in the loader's words.
std::string FileProblem(const std::string& path, const std::string& build, bool run = false) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == EACCES)
            return NoAccessWords(path);
        const std::string broken = BrokenLinkKind(path, error);
        return broken.empty() ? broken : "is " + broken;
    }
    if (zkt_file_kind(st.st_mode))
        return NoRegularFile(path);
    if (st.st_size == 0)
        return "is empty";
    if (const std::string denied = run ? std::string() : NoAccessWords(path); !denied.empty())
        return denied;
    if (OnNoexecMount(path))
        return std::string("lies on a file system mounted noexec, from which it cannot be ") +
               (run ? "run" : "loaded");
    if (const std::string foreign = ForeignBeginning(path); !foreign.empty())
        return "is no " + KindOfFile(path) + ": it holds no ELF header (it begins \"" + foreign +
               "\")";
    if (const std::string other = ElfOtherMachine(path.c_str()); !other.empty())
        return "is " + other;
    ElfExtent extent;
    if (!ElfFileCut(path.c_str(), extent))
        return BytesOfItsBuild(path, build) ? std::string() : kNotItsBuildsBytes;
    if (!extent.sectionTableHeld)
        return "is cut short: it holds " + Number(extent.held) + " of the " +
               Number(extent.needed) + " bytes its headers give";
    std::string part;
    switch (extent.furthest) {
    case ElfExtent::kElfHeader:
    case ElfExtent::kProgramHeaders:
        part = "its program header table";
        break;
    case ElfExtent::kSegment:
        part = "its segment " + Number(extent.index);
        break;
    case ElfExtent::kSectionHeaders:
        part = "its section header table";
        break;
    case ElfExtent::kSection:
        part = "its section " + Number(extent.index) +
               (extent.name.empty() ? "" : " (" + extent.name + ")");
        break;
    }
    return "is damaged: " + part + " ends at byte " + Number(extent.needed) + ", past the " +
           Number(extent.held) + " bytes the file holds";
}

struct NameSearch {
    const char* name;
    bool wholePath;
    const void* found;
    std::string path;
};

int MatchObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NameSearch*>(data);
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    // An object loaded from a file held open goes by the file's path.
    const std::string path = LoadedFileOf(info->dlpi_name);
    const size_t slash = path.rfind('/');
    const std::string base =
        search->wholePath || slash == std::string::npos ? path : path.substr(slash + 1);
    if (base != search->name)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            search->found =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            search->path = path;
            return 1;
        }
    }
    return 0;
}

// The version each symbol of the project's own libraries carries
// (cmake/ZktSymbols.map): a module's needs of it name the library they
// are taken from.
const char* const kOwnVersion = "ZKT";

// A file's symbols, read once a process while the file stays as it was
// (the module check of each plug-in reads its engines' again).
std::shared_ptr<const ElfSymbols> SymbolsOf(const std::string& path) {
    FileStamp stamp;
    if (!StampOf(path, stamp))
        return nullptr;
    static std::mutex lock;
    static auto* read =
        new std::map<std::string, std::pair<FileStamp, std::shared_ptr<const ElfSymbols>>>;
    std::lock_guard<std::mutex> hold(lock);
    const auto was = read->find(path);
    if (was != read->end() && was->second.first == stamp)
        return was->second.second;
    auto symbols = std::make_shared<ElfSymbols>();
    if (!ReadElfSymbols(path.c_str(), kOwnVersion, *symbols))
        symbols = nullptr;
    (*read)[path] = {stamp, symbols};
    return symbols;
}

std::string Demangled(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    const std::string shown = status == 0 && text ? text : name;
    std::free(text);
    return shown;
}

// Whether the library is one of the project's.
bool IsOwnLibrary(const std::string& path) {
    const std::shared_ptr<const ElfSymbols> symbols = SymbolsOf(path);
    return symbols && symbols->versions.count(kOwnVersion);
}

// Whether the module takes symbols of the project's libraries: built
// against them, it must be of their build. One whose symbols do not read
// (its section headers gone) takes them where it needs one of the
// project's libraries.
bool TakesOwnSymbols(const std::string& path) {
    if (const std::shared_ptr<const ElfSymbols> symbols = SymbolsOf(path))
        return !symbols->needed.empty();
    ElfNeeds needs;
    if (!ReadElfNeeds(path.c_str(), needs))
        return false;
    return std::any_of(needs.needed.begin(), needs.needed.end(), [&](const std::string& name) {
        const std::string library = LibraryFileFor(path.c_str(), name);
        return !library.empty() && IsOwnLibrary(library);
    });
}

// Whether the library the module at path takes for name is one of the
// project's: it says so, or the module takes symbols of the project's
// from it (a library whose own symbols do not read).
bool IsOwnLibraryOf(const std::string& path, const std::string& name, const std::string& library) {
    if (IsOwnLibrary(library))
        return true;
    const std::shared_ptr<const ElfSymbols> module = SymbolsOf(path);
    return module && module->needed.count(name);
}

// The build the check holds files to.
std::string CheckedBuild(const ModuleCheck& check) {
    return check.build.empty() ? OwnBuildIdentity() : check.build;
}

// The file that bears the check's own build: the process's program where
// it is of that build, else the file the check is linked into.
const std::string& OwnBuildFile() {
    static const std::string path = [] {
        const std::string program = OwnProgramFile();
        std::string file = program;
        Dl_info info;
        struct link_map* map = nullptr;
        if (BuildIdentityOf(program) != OwnBuildIdentity() &&
            dladdr1(static_cast<const void*>(zkt_build_identity), &info,
                    reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) &&
            info.dli_fname && *info.dli_fname && map)
            file = LoadedFileOf(info.dli_fname);
        return file;
    }();
    return path;
}

// The file that bears the build the check holds files to.
std::string BuildFile(const ModuleCheck& check) {
    return check.buildOf.empty() ? OwnBuildFile() : check.buildOf;
}

// Why the file is of no build the check takes, in words that follow its
// name: another build than the check's, or none where mustBear says it
// must bear one; empty when it fits.
std::string BuildProblem(const std::string& path, const ModuleCheck& check,
                         const std::function<bool()>& mustBear) {
    const std::string build = CheckedBuild(check);
    const std::string bears = BuildIdentityOf(path);
    if (bears == build || (bears.empty() && !mustBear()))
        return std::string();
    const std::string file = BuildFile(check);
    const std::string of = file.substr(file.rfind('/') + 1);
    return bears.empty() ? "bears no build identity, unlike " + of
                         : "is of another build than " + of;
}

// ModuleBuildProblem's words for a file whose bytes the check took.
std::string OwnBuildWords(const char* path, const ModuleCheck& check) {
    // A file missing bears nothing: its caller says it is missing.
    if (struct stat st; stat(path, &st) != 0)
        return std::string();
    std::string build = BuildProblem(
        path, check, [path, &check] { return !check.ownLibrary.empty() || TakesOwnSymbols(path); });
    // Of the build, but another of its libraries copied under the name.
    ElfNeeds needs;
    if (build.empty() && !check.ownLibrary.empty() &&
        (!ReadElfNeeds(path, needs) || needs.soname != check.ownLibrary))
        build = "is another library" +
                (needs.soname.empty() ? std::string() : " (" + needs.soname + ")");
    if (build.empty())
        return build;
    const char* slash = std::strrchr(path, '/');
    // No longer the file the check first looked at: written as it read it.
    const FileStamp* first = check.checked ? CheckedStamp(*check.checked, path) : nullptr;
    FileStamp now;
    const bool changed = first && (!StampOf(path, now) || now != *first);
    return std::string(slash ? slash + 1 : path) + " " + build + " (in " +
           ShownFolder(FolderOfFile(path)) + ")" +
           (changed ? kUpdateRunningAdvice : AnotherBuildAdvice({path, BuildFile(check)}));
}

} // namespace

std::string BuildIdentityOf(const std::string& path) {
    if (const NoteOfFile note = NoteOf(path); note.found)
        return note.identity;
    // A build before the note.
    std::vector<uint8_t> bytes;
    if (ReadElfSection(path.c_str(), "zkt_build", bytes) != ElfRead::kFound)
        return std::string();
    std::string identity(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    return identity;
}

std::string OwnBuildIdentity() {
    return zkt_build_identity;
}

const char* AnotherBuildAdvice(const std::vector<std::string>& files) {
    return UpdateMayBeWriting(files) ? kUpdateRunningAdvice : kAnotherBuildAdvice;
}

std::string MissingWords(const std::function<std::string()>& find,
                         const std::vector<std::string>& lookedAt, const std::string& where,
                         bool install) {
    // An update takes a file's name from it before it writes the new one.
    HoldForTest("ZKT_TEST_HOLD_MISSING", lookedAt.empty() ? std::string() : lookedAt.front());
    WaitAMoment();
    if (const std::string came = find(); !came.empty())
        return std::string(kBeingWritten) + " (in " + ShownFolder(FolderOfFile(came)) + ")" +
               kUpdateRunningAdvice;
    const bool lately = std::any_of(lookedAt.begin(), lookedAt.end(),
                                    [](const std::string& file) { return WrittenLately(file); });
    return "is missing" + where +
           (lately    ? kUpdateRunningAdvice
            : install ? kAnotherBuildAdvice
                      : "");
}

std::string LibraryMisfit(const std::string& path, const std::string& name,
                          const std::string& library) {
    const std::shared_ptr<const ElfSymbols> module = SymbolsOf(path);
    if (!module)
        return std::string();
    const auto needs = module->needed.find(name);
    if (needs == module->needed.end())
        return std::string();
    const std::shared_ptr<const ElfSymbols> given = SymbolsOf(library);
    if (!given)
        return std::string();
    std::vector<std::string> lacking;
    for (const std::string& symbol : needs->second)
        if (!given->defined.count(symbol))
            lacking.push_back(symbol);
    if (!lacking.empty())
        return "is of another build: it lacks " + Demangled(lacking[0]) +
               (lacking.size() > 1 ? " and " + Number(lacking.size() - 1) + " other symbol" +
                                         (lacking.size() > 2 ? "s" : "")
                                   : "");
    if (!given->versions.count(kOwnVersion))
        return std::string("is of another build: its symbols carry no version ") + kOwnVersion;
    return std::string();
}

namespace {

// Where the loader takes a library the module needs: the first file of
// that name it would not pass over, in its order (the module's DT_RPATH,
// LD_LIBRARY_PATH, its DT_RUNPATH); empty when none, the loader then
// looks in the system's own places.
struct Found {
    std::string file;
    bool byLibraryPath = false;
    // Where none is taken, the first file of that name the loader passes
    // over (a link that leads to no file, a file of another machine).
    std::string passedOver;
    bool passedOverByLibraryPath = false;
};

// The folders the loader searches, in its order, each with whether
// LD_LIBRARY_PATH names it.
std::vector<std::pair<std::string, bool>> SearchFolders(const ElfNeeds& needs) {
    std::vector<std::pair<std::string, bool>> folders;
    if (needs.oldRunPath)
        for (const std::string& folder : needs.runPath)
            folders.emplace_back(folder, false);
    for (const std::string& folder : LibraryPathFolders())
        folders.emplace_back(folder, true);
    if (!needs.oldRunPath)
        for (const std::string& folder : needs.runPath)
            folders.emplace_back(folder, false);
    return folders;
}

Found Locate(const std::string& name, const ElfNeeds& needs) {
    Found found;
    for (const auto& [folder, byLibraryPath] : SearchFolders(needs)) {
        const std::string file = folder + "/" + name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && !ElfForAnotherMachine(file.c_str())) {
            found.file = file;
            found.byLibraryPath = byLibraryPath;
            return found;
        }
        if (found.passedOver.empty() && lstat(file.c_str(), &st) == 0) {
            found.passedOver = file;
            found.passedOverByLibraryPath = byLibraryPath;
        }
    }
    return found;
}

// Where a refused file lies, when the words name it.
std::string FolderWords(const std::string& file, bool byLibraryPath, const ModuleCheck& check) {
    const std::string folder = ShownFolder(FolderOfFile(file));
    return byLibraryPath       ? " (in " + folder + ", by LD_LIBRARY_PATH)"
           : check.nameFolders ? " (in " + folder + ")"
                               : "";
}

// The first library the module needs that the loader would take from a
// file that may not be loaded, checked as the module itself is, and the
// libraries those need in turn ("needs NAME, which ..."), or that it would
// find nowhere ("needs NAME, which is missing from FOLDER"). Those it takes
// from files are added to load, each after those it needs. advice: what
// the words end with (what to do about another build or a damaged file).
std::string NeedsProblem(const std::string& path, std::set<std::string>& seen,
                         std::vector<std::string>& load, const ModuleCheck& check,
                         const char*& advice) {
    ElfNeeds needs;
    if (!ReadElfNeeds(path.c_str(), needs))
        return std::string();
    for (const std::string& name : needs.needed) {
        if (name.find('/') != std::string::npos)
            continue;
        // Loaded already, the loader takes that one: it must fit as well.
        const auto before = std::find_if(
            check.loaded.begin(), check.loaded.end(),
            [&name](const std::string& file) { return file.substr(file.rfind('/') + 1) == name; });
        if (std::string loaded = before != check.loaded.end() ? *before : std::string();
            !loaded.empty() || (!check.nextProcess && LoadedObject(name.c_str(), false, &loaded))) {
            if (const std::string misfit = LibraryMisfit(path, name, loaded); !misfit.empty()) {
                advice = AnotherBuildAdvice({loaded, path});
                ModuleCheck named = check;
                named.nameFolders = true;
                return "needs " + name + ", which " + misfit + FolderWords(loaded, false, named);
            }
            continue;
        }
        const Found found = Locate(name, needs);
        if (found.file.empty()) {
            if (SystemHasLibrary(name))
                continue;
            // Said as what it is, not as missing.
            if (!found.passedOver.empty())
                if (const std::string problem = FileProblem(found.passedOver, CheckedBuild(check));
                    !problem.empty())
                    return "needs " + name + ", which " + problem +
                           FolderWords(found.passedOver, found.passedOverByLibraryPath, check);
            std::vector<std::string> folders;
            for (const std::string& folder : needs.runPath)
                folders.push_back(ShownFolder(folder));
            // Beside the module, as an install lays it, where its run path
            // was taken out (as packagers strip it): not missing, out of reach.
            // One the search passes by now came as it looked: an update.
            const std::string beside = FolderOfFile(path) + "/" + name;
            const auto searched = SearchFolders(needs);
            const bool onTheWay =
                std::any_of(searched.begin(), searched.end(), [&path](const auto& folder) {
                    return SameFolder(folder.first, FolderOfFile(path));
                });
            if (struct stat st; !onTheWay && stat(beside.c_str(), &st) == 0 &&
                                S_ISREG(st.st_mode) && !ElfForAnotherMachine(beside.c_str())) {
                const std::string module = path.substr(path.rfind('/') + 1);
                return "needs " + name + ", which lies beside " + module + " in " +
                       ShownFolder(FolderOfFile(path)) + ", but " + module +
                       " finds no run path to that folder: " +
                       (folders.empty() ? "it has no run path"
                                        : "its run path names only " + JoinedWords(folders)) +
                       ", and LD_LIBRARY_PATH " +
                       (LibraryPathFolders().empty() ? "is not set" : "does not name it");
            }
            std::string where = folders.empty() ? "" : " from " + JoinedWords(folders);
            if (!LibraryPathFolders().empty())
                where += folders.empty() ? " from LD_LIBRARY_PATH's folders"
                                         : " and from LD_LIBRARY_PATH's folders";
            std::vector<std::string> lookedAt;
            for (const auto& [folder, byLibraryPath] : searched)
                lookedAt.push_back(folder + "/" + name);
            return "needs " + name + ", which " +
                   MissingWords([&] { return Locate(name, needs).file; }, lookedAt, where,
                                check.install);
        }
        // A file checked before for another module must fit this one too.
        const bool first = seen.insert(found.file).second;
        FileStamp stamp;
        const bool stamped = first && Stamped(found.file, check, stamp);
        std::string problem = first ? FileProblem(found.file, CheckedBuild(check)) : std::string();
        const bool written = WrittenAsRefused(found.file, stamped, stamp, problem);
        if (written)
            problem = kBeingWritten;
        // Of another build, it is named with its folder whoever checks.
        bool build = false;
        if (problem.empty() && first) {
            problem = BuildProblem(found.file, check,
                                   [&] { return IsOwnLibraryOf(path, name, found.file); });
            build = !problem.empty();
        }
        if (problem.empty()) {
            problem = LibraryMisfit(path, name, found.file);
            build = !problem.empty();
        }
        if (!first && problem.empty())
            continue;
        if (problem.empty())
            problem = NeedsProblem(found.file, seen, load, check, advice);
        else
            advice = written            ? kUpdateRunningAdvice
                     : build            ? AnotherBuildAdvice({found.file, path, BuildFile(check)})
                     : Damaged(problem) ? kDamagedAdvice
                                        : "";
        if (!problem.empty()) {
            ModuleCheck named = check;
            named.nameFolders = check.nameFolders || build || written || Damaged(problem);
            return "needs " + name + ", which " + problem +
                   FolderWords(found.file, found.byLibraryPath, named);
        }
        load.push_back(found.file);
    }
    return std::string();
}

} // namespace

std::string ModuleProblem(const char* path, std::vector<std::string>& load,
                          const ModuleCheck& check) {
    if (!path || !*path)
        return std::string();
    const char* slash = std::strrchr(path, '/');
    const std::string file = slash ? slash + 1 : path;
    FileStamp stamp;
    const bool stamped = Stamped(path, check, stamp);
    // Words that name the folder this user may not search say where already.
    if (const std::string problem = FileProblem(path, CheckedBuild(check), check.run);
        !problem.empty()) {
        if (WrittenAsRefused(path, stamped, stamp, problem))
            return BeingWrittenWords(path);
        // A folder on its way that tar x has made and not yet filled.
        const bool unreached = problem.rfind("cannot be reached", 0) == 0;
        return file + " " + problem +
               ((check.nameFolders || Damaged(problem)) && !unreached
                    ? " (in " + ShownFolder(FolderOfFile(path)) + ")"
                    : "") +
               (Damaged(problem)                       ? kDamagedAdvice
                : unreached && ReachBeingWritten(path) ? kUpdateRunningAdvice
                                                       : "");
    }
    if (const std::string build = OwnBuildWords(path, check); !build.empty())
        return build;
    std::set<std::string> seen = {path};
    const char* advice = "";
    const std::string problem = NeedsProblem(path, seen, load, check, advice);
    if (problem.empty())
        return problem;
    return (check.name.empty() ? file : check.name) + " " + problem + advice;
}

InstallChange InstallChangeOf(const std::string& words, size_t* adviceAt) {
    const auto endsWith = [&words](const char* advice) {
        const size_t n = std::strlen(advice);
        return words.size() >= n && words.compare(words.size() - n, n, advice) == 0 ? n : 0;
    };
    InstallChange change = InstallChange::kNone;
    size_t n = 0;
    if ((n = endsWith(kUpdateRunningAdvice)))
        change = InstallChange::kRunning;
    else if ((n = endsWith(kAnotherBuildAdvice)))
        change = InstallChange::kCutShort;
    if (adviceAt)
        *adviceAt = words.size() - n;
    return change;
}

std::string MissingFileWords(const std::string& path, const std::string& missing) {
    if (ThereWithinAMoment(path))
        return BeingWrittenWords(path);
    if (missing.empty())
        return missing;
    return missing + (WrittenLately(path) ? kUpdateRunningAdvice : kAnotherBuildAdvice);
}

std::string MissingTwinWords(const std::string& twin, const std::string& base) {
    if (ThereWithinAMoment(twin))
        return BeingWrittenWords(twin);
    // There, behind a folder this user may not enter: an update's only where
    // that folder was just made so (tar x makes it 0700 until it has filled
    // it), not where an admin closed it; never missing.
    if (struct stat st; stat(twin.c_str(), &st) != 0 && errno == EACCES)
        return ReachBeingWritten(twin) ? twin.substr(twin.rfind('/') + 1) + " " +
                                             NoAccessWords(twin) + kUpdateRunningAdvice
                                       : std::string();
    if (base.empty() || (!WrittenLately(twin) && !FoldersWrittenLately(base)))
        return std::string();
    return twin.substr(twin.rfind('/') + 1) + " is missing from " +
           ShownFolder(FolderOfFile(twin)) + kUpdateRunningAdvice;
}

std::string ModuleBuildProblem(const char* path, const ModuleCheck& check) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !FileProblem(path, CheckedBuild(check)).empty())
        return std::string();
    return OwnBuildWords(path, check);
}

std::string ShownFolder(const std::string& folder) {
    const std::string normal = NormalFolder(folder);
    const std::string given = GivenFolderFor(normal);
    return given.empty() ? normal : given;
}

std::string LibraryFileFor(const char* path, const std::string& name) {
    std::string loaded;
    if (LoadedObject(name.c_str(), false, &loaded))
        return loaded;
    ElfNeeds needs;
    if (!path || !ReadElfNeeds(path, needs))
        return std::string();
    return Locate(name, needs).file;
}

const void* LoadedObject(const char* name, bool wholePath, std::string* file) {
    NameSearch search{name, wholePath, nullptr, std::string()};
    dl_iterate_phdr(MatchObject, &search);
    if (file)
        *file = search.found ? search.path : "";
    return search.found;
}

std::string FolderOfFile(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

std::string JoinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

} // namespace zktport
