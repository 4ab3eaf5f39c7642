#include "LoadedFiles.h"

#include "ElfSection.h"
#include "LoaderAuditNames.h"
#include "LibrarySearch.h"
#include "ModuleCheck.h"
#include "TestHolds.h"

#include "zktport/FileKinds.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace zktport {

const char* const kUpdateRunningAdvice = ": an update may be running: run again once it has ended";

FileStamp StampOf(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    stamp = StampOf(st);
    return true;
}

const FileStamp* CheckedStamp(const CheckedFiles& checked, const std::string& path) {
    const auto at =
        std::find_if(checked.begin(), checked.end(),
                     [&](const CheckedFiles::value_type& c) { return c.first == path; });
    return at == checked.end() ? nullptr : &at->second;
}

namespace {

bool Lately(const struct stat& st, const timespec& now, Writes writes = Writes::kAny) {
    const auto near = [&now](const timespec& t) {
        return std::llabs(static_cast<long long>(now.tv_sec) - t.tv_sec) < kRecentWriteSeconds &&
               !SettledForTest(t);
    };
    return near(st.st_mtim) || (writes == Writes::kAny && near(st.st_ctim));
}

// Whether the folder, or one of the folders below it down to depth more,
// was written lately: an update writes an install's folders one after
// another (the twins' below the plug-ins'), and tar and rsync give each its
// time from the archive back as they leave it.
bool FolderWrittenLately(const std::string& folder, const timespec& now, int depth, Writes writes) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (Lately(st, now, writes))
        return true;
    DIR* dir = depth > 0 ? opendir(folder.c_str()) : nullptr;
    if (!dir)
        return false;
    bool lately = false;
    while (const struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        if ((lately = FolderWrittenLately(folder + "/" + name, now, depth - 1, writes)))
            break;
    }
    closedir(dir);
    return lately;
}

// Whether the folder lies in one the command took its files from, which
// was there as it started.
bool InAFolderTakenFrom(const std::string& folder);

// The folder or, where it is gone, the nearest folder above it that is
// there.
std::string NearestFolderThere(const std::string& folder) {
    std::string there = folder;
    struct stat st;
    while (stat(there.c_str(), &st) != 0 && FolderOfFile(there) != there)
        there = FolderOfFile(there);
    return there;
}

// Whether the folder or, where it is gone, the nearest folder above it
// that is there was written lately: removing a folder writes the one it
// was removed from, and a reinstall removes the install's folders whole.
bool NearestFolderWrittenLately(const std::string& folder, const timespec& now,
                                Writes writes = Writes::kAny) {
    return FolderWrittenLately(NearestFolderThere(folder), now, 2, writes);
}

} // namespace

bool WrittenLately(const std::string& path, Writes writes) {
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // A folder gone is an update's only where the command took files from
    // it: one that never was tells nothing.
    struct stat st;
    const std::string folder = FolderOfFile(path);
    return (stat(path.c_str(), &st) == 0 && Lately(st, now, writes)) ||
           ((stat(folder.c_str(), &st) == 0 || InAFolderTakenFrom(folder)) &&
            NearestFolderWrittenLately(folder, now, writes));
}

bool FoldersWrittenLately(const std::string& folder) {
    timespec now;
    return clock_gettime(CLOCK_REALTIME, &now) == 0 && NearestFolderWrittenLately(folder, now);
}

void WaitAMoment() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWriteMomentMs));
}

bool BeingWritten(const std::string& path, const FileStamp& stamp, Writes writes) {
    FileStamp now;
    if (!StampOf(path, now) || now != stamp || WrittenLately(path, writes))
        return true;
    // A writer between two writes: a copy writes a library in a few
    // milliseconds.
    WaitAMoment();
    return !StampOf(path, now) || now != stamp;
}

bool ReachBeingWritten(const std::string& path) {
    // The folder it may not enter may lie above its own (tar x of a whole
    // install makes P/lib 0700 before it makes P/lib/zkt in it): the
    // nearest this user may look at is the one being filled. By its whole
    // path: the working folder may be the one closed.
    const std::string whole = WholePath(path);
    const std::string folder = NearestFolderThere(FolderOfFile(whole));
    timespec now;
    if (WrittenLately(whole, Writes::kOfBytes) ||
        (clock_gettime(CLOCK_REALTIME, &now) == 0 &&
         FolderWrittenLately(folder, now, 0, Writes::kOfBytes)))
        return true;
    FileStamp before, after;
    const bool there = StampOf(folder, before);
    WaitAMoment();
    return there != StampOf(folder, after) || (there && before != after);
}

bool UpdateMayBeWriting(const std::vector<std::string>& files) {
    std::vector<std::pair<bool, FileStamp>> before;
    for (const std::string& file : files) {
        if (WrittenLately(file))
            return true;
        FileStamp stamp;
        const bool there = StampOf(file, stamp);
        before.emplace_back(there, stamp);
    }
    WaitAMoment();
    for (size_t i = 0; i < files.size(); ++i) {
        FileStamp stamp;
        const bool there = StampOf(files[i], stamp);
        if (there != before[i].first || (there && stamp != before[i].second))
            return true;
    }
    return false;
}

bool ThereWithinAMoment(const std::string& path) {
    // Through links: one that leads nowhere is no file being written.
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return true;
    WaitAMoment();
    return stat(path.c_str(), &st) == 0;
}

int OpenChecked(const std::string& path, const FileStamp& stamp, OpenFor use) {
    const int fd = use == OpenFor::kRun
                       ? open(path.c_str(), O_PATH | O_CLOEXEC)
                       : zkt_open_regular_file(
                             path.c_str(), O_RDONLY | (use == OpenFor::kLoader ? O_CLOEXEC : 0), 0);
    if (fd < 0) {
        // It passed its check: closed to this user since, it was written
        // anew (tar x and install write each file 0600 until it is whole),
        // or a folder on its way was.
        FileStamp now;
        if ((errno == EACCES || errno == EPERM) &&
            (!StampOf(path, now) || now != stamp || WrittenLately(path)))
            errno = ESTALE;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || StampOf(st) != stamp) {
        close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

std::string ChangedWords(const std::string& file) {
    const int error = errno;
    const std::string name = file.substr(file.rfind('/') + 1);
    const std::string in = " (in " + ShownFolder(FolderOfFile(file)) + ")";
    if (error != ESTALE && error != ENOENT)
        return name + " cannot be opened" + in + ": " + std::strerror(error);
    return name + " changed as it was being loaded" + in + kUpdateRunningAdvice;
}

std::string BeingWrittenWords(const std::string& file) {
    return file.substr(file.rfind('/') + 1) + " is being written (in " +
           ShownFolder(FolderOfFile(file)) + ")" + kUpdateRunningAdvice;
}

bool OpenCheckedFiles(const std::vector<std::string>& files, const CheckedFiles& checked,
                      OpenFor use, OpenFor lastUse, std::vector<int>& fds, std::string& words) {
    fds.clear();
    for (const std::string& file : files)
        HoldForTest("ZKT_TEST_HOLD_CHECKED", file);
    for (size_t i = 0; i < files.size(); ++i) {
        const FileStamp* stamp = CheckedStamp(checked, files[i]);
        errno = ESTALE;
        const int fd =
            !stamp ? -1 : OpenChecked(files[i], *stamp, i + 1 == files.size() ? lastUse : use);
        if (fd < 0) {
            words = ChangedWords(files[i]);
            for (const int open : fds)
                close(open);
            fds.clear();
            return false;
        }
        fds.push_back(fd);
    }
    for (const std::string& file : files)
        HoldForTest("ZKT_TEST_HOLD_OPENED", file);
    return true;
}

namespace {

// The folder of this process's descriptors in the PID namespace of /proc,
// read afresh: a child forked from this process is another.
std::string DescriptorFolder() {
    // Once a process and thread: each name of a loaded object is looked at
    // against it, and a forked child, which goes on in the forking thread,
    // has another number.
    thread_local pid_t readBy = 0;
    thread_local std::string folder;
    const pid_t self = getpid();
    if (readBy == self && !folder.empty())
        return folder;
    char number[32] = {};
    const ssize_t n = readlink("/proc/self", number, sizeof number - 1);
    number[n > 0 ? n : 0] = 0;
    char out[audit::kDescriptorFolderBytes];
    audit::DescriptorFolder(number, out);
    readBy = self;
    folder = out;
    return folder;
}

// Whether the name has the form of a descriptor's ("/proc/N/fd/..."), by
// its text alone: it is asked of every object's name, and only the names
// of objects still being loaded are looked up.
bool IsDescriptorName(const char* name) {
    if (!name || std::strncmp(name, "/proc/", 6) != 0)
        return false;
    const char* at = name + 6;
    if (std::strncmp(at, "self", 4) == 0)
        at += 4;
    else
        while (*at >= '0' && *at <= '9')
            ++at;
    return at != name + 6 && std::strncmp(at, "/fd/", 4) == 0;
}

// The loader's names of a descriptor's file, checked at path, and the
// path's that the audit library gives it; false where there are none.
bool NamesFor(int fd, const std::string& path, char* loaderName, char* named) {
    return path.find('\0') == std::string::npos &&
           audit::NamesFor(DescriptorFolder().c_str(), fd, path.c_str(), loaderName, named);
}

// Whether the loader's audit library gives each object its path as the
// loader adds it (the start's libraries came so named).
std::atomic<bool> gAuditNames{false};

// The name the loader is given for fd, checked at path: the one the audit
// library reads, where it runs; else the descriptor's.
std::string NameToLoad(int fd, const std::string& path) {
    char name[audit::kNameBytes];
    if (gAuditNames && path.find('\0') == std::string::npos &&
        audit::LoadName(fd, path.c_str(), name) != 0)
        return name;
    return LoaderName(fd);
}

} // namespace

std::string LoaderName(int fd) {
    return DescriptorFolder() + "/" + std::to_string(fd);
}

std::string OpenedName(int fd, const std::string& path) {
    char loaderName[audit::kNameBytes], named[audit::kNameBytes];
    return NamesFor(fd, path, loaderName, named) ? loaderName : std::string();
}

bool LeadsToOwnFile(const std::string& name, int fd) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && stat(name.c_str(), &named) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool LoadableByDescriptor(int fd, const std::string& path, std::string* unread) {
    ElfNeeds needs;
    errno = 0;
    if (!ReadElfNeeds(LoaderName(fd).c_str(), needs)) {
        if (unread && errno != 0)
            *unread = std::strerror(errno);
        return false;
    }
    return needs.soname == path.substr(path.rfind('/') + 1);
}

namespace {

// The objects being loaded from open files: the loader's name of each and
// the path it was checked at, until it goes by that path.
struct LoadingFile {
    std::string loaderName;
    std::string path;
};

std::mutex gLock;

std::vector<LoadingFile>& Loading() {
    static auto* files = new std::vector<LoadingFile>;
    return *files;
}

// The file mapped at address, by the system's list of this process's
// mappings; false where none is.
bool MappedFileAt(uintptr_t address, dev_t& device, ino_t& inode) {
    std::FILE* maps = zkt_fopen_regular_file("/proc/self/maps", O_RDONLY | O_CLOEXEC, 0, "r");
    if (!maps)
        return false;
    bool found = false;
    char line[4096 + 128];
    while (!found && std::fgets(line, sizeof line, maps)) {
        unsigned long begin = 0, end = 0, offset = 0, node = 0;
        unsigned major = 0, minor = 0;
        char perms[8];
        if (std::sscanf(line, "%lx-%lx %7s %lx %x:%x %lu", &begin, &end, perms, &offset, &major,
                        &minor, &node) == 7 &&
            address >= begin && address < end) {
            device = makedev(major, minor);
            inode = node;
            found = node != 0;
        }
        // The rest of a line longer than the buffer.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, maps)) {
        }
    }
    std::fclose(maps);
    return found;
}

// Whether the loader takes name for the file st tells: no loaded object
// goes by it, or the one that does is that file. The loader keeps each
// name an object was loaded under, also once the object goes by its path.
bool NameLeadsTo(const std::string& name, const struct stat& st) {
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        dlerror();
        return true;
    }
    struct link_map* map = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    const bool same = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld &&
                      MappedFileAt(reinterpret_cast<uintptr_t>(map->l_ld), device, inode) &&
                      device == st.st_dev && inode == st.st_ino;
    dlclose(handle);
    return same;
}

struct Renaming {
    struct link_map* map;
    char* name;
    bool done;
};

// Under the loader's lock, which it holds while it walks its objects for
// dl_iterate_phdr, so that no walk reads the name half changed.
int RenameObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* renaming = static_cast<Renaming*>(data);
    struct link_map* map = renaming->map;
    if (info->dlpi_addr != map->l_addr || info->dlpi_name != map->l_name)
        return 0;
    // The name it had may still be read by a load on another thread, which
    // holds another lock: kept, never freed (the loader frees the new one
    // when it unloads the object).
    static auto* former = new std::vector<const char*>;
    former->push_back(map->l_name);
    map->l_name = renaming->name;
    renaming->done = true;
    return 1;
}

// Gives the loaded object the path it was checked at as its name in the
// loader's list of objects (<link.h>), which debuggers, tracers and
// symbolizers read and open in their own processes, a core file keeps,
// and dladdr and dl_iterate_phdr answer.
bool NameObject(struct link_map* map, const std::string& path) {
    if (!map || path.empty() || path.find('\0') != std::string::npos)
        return false;
    Renaming renaming{map, strdup(path.c_str()), false};
    if (!renaming.name)
        return false;
    dl_iterate_phdr(RenameObject, &renaming);
    if (!renaming.done)
        std::free(renaming.name);
    return renaming.done;
}

// A debugger that watches the list stops where the loader tells it the
// list changed (the protocol's r_brk) and reads it again.
void TellDebuggers() {
    if (_r_debug.r_brk)
        reinterpret_cast<void (*)()>(_r_debug.r_brk)();
}

} // namespace

int LoaderDescriptor(int fd, const std::string& path, std::string& name) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    // At most one copy for each object loaded under such a name.
    std::vector<int> copies;
    int found = NameLeadsTo(name = NameToLoad(fd, path), st) ? fd : -1;
    while (found < 0 && copies.size() < 4096) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, copies.empty() ? fd + 1 : copies.back() + 1);
        if (copy < 0)
            break;
        if (NameLeadsTo(name = NameToLoad(copy, path), st))
            found = copy;
        else
            copies.push_back(copy);
    }
    for (const int copy : copies)
        close(copy);
    return found;
}

void NoteLoadedFile(const std::string& loaderName, const std::string& path) {
    std::lock_guard<std::mutex> hold(gLock);
    Loading().push_back({loaderName, path});
}

void ForgetLoadedFile(const std::string& loaderName) {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<LoadingFile>& files = Loading();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const LoadingFile& f) { return f.loaderName == loaderName; }),
                files.end());
}

void SettleLoadedFile(const std::string& loaderName, struct link_map* map) {
    std::string path;
    {
        std::lock_guard<std::mutex> hold(gLock);
        for (const LoadingFile& f : Loading())
            if (f.loaderName == loaderName)
                path = f.path;
    }
    // Named before the note goes: its start-up code ran under the note.
    if (map && map->l_name && loaderName == map->l_name && NameObject(map, path))
        TellDebuggers();
    ForgetLoadedFile(loaderName);
}

std::string LoadedFileOf(const char* loaderName) {
    if (!loaderName)
        return std::string();
    if (!IsDescriptorName(loaderName))
        return loaderName;
    // Still being loaded: its start-up code asks.
    std::lock_guard<std::mutex> hold(gLock);
    for (const LoadingFile& f : Loading())
        if (f.loaderName == loaderName)
            return f.path;
    return loaderName;
}

namespace {

struct ResolvedFolder {
    std::string given; // as GivenForm has it
    std::string real;
    // One the start could not resolve, a folder on its way closed to this
    // user (real: the given one made whole): kept for the words alone.
    bool unreached = false;
};

// A folder as the user gave it, without "." steps, doubled and trailing
// slashes, which lead nowhere else; its ".." steps kept, which lead from
// where a link on the way leads, not from the text before them.
std::string GivenForm(const std::string& folder) {
    std::string form = folder.size() > 0 && folder[0] == '/' ? "/" : "";
    for (size_t begin = 0; begin <= folder.size();) {
        const size_t end = std::min(folder.find('/', begin), folder.size());
        const std::string step = folder.substr(begin, end - begin);
        if (!step.empty() && step != ".")
            form += (form.empty() || form.back() == '/' ? "" : "/") + step;
        begin = end + 1;
    }
    return form.empty() && !folder.empty() ? "." : form;
}

// The folders a link lay on the way to, and those it did not (taken as
// given).
std::vector<ResolvedFolder>& Resolved() {
    static auto* folders = new std::vector<ResolvedFolder>;
    return *folders;
}

// Whether path is folder or lies below it.
bool Within(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

bool InAFolderTakenFrom(const std::string& folder) {
    const std::string normal = NormalFolder(folder);
    std::lock_guard<std::mutex> hold(gLock);
    for (const ResolvedFolder& f : Resolved())
        if (!f.unreached && Within(normal, f.real.empty() ? f.given : f.real))
            return true;
    return false;
}

} // namespace

std::string OneFolder(const std::string& folder, const std::string& as) {
    const std::string given = GivenForm(as.empty() ? folder : as);
    std::lock_guard<std::mutex> hold(gLock);
    for (const ResolvedFolder& f : Resolved())
        if (f.given == given)
            return f.real.empty() || f.unreached ? folder : f.real;
    if (given.empty())
        return folder;
    char real[PATH_MAX];
    if (!realpath(GivenForm(folder).c_str(), real)) {
        // The start's folder behind one this user may not enter (tar x of
        // a whole install makes P/lib 0700 until it has filled it): the
        // words name the folders on its way as it was run too.
        if (errno == EACCES && !as.empty())
            Resolved().push_back({given, NormalFolder(WholePath(folder)), true});
        return folder;
    }
    // No link on the way of a whole path: the folder as given. A relative
    // one is made whole from the real working folder (a PWD may be stale),
    // as the loader and debuggers take names, and told as given.
    const bool asGiven = given == real;
    Resolved().push_back({given, asGiven ? std::string() : std::string(real)});
    return asGiven ? folder : real;
}

std::string WholePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    if (error)
        return path;
    std::filesystem::path kept;
    for (const std::filesystem::path& step : whole)
        if (step != ".")
            kept /= step;
    return kept.string();
}

namespace {

// The resolved folder a path lies in, and the rest of the path below it;
// false where it lies in none a link led to.
bool ResolvedFolderOf(const std::string& path, ResolvedFolder& folder, std::string& rest) {
    std::lock_guard<std::mutex> hold(gLock);
    for (const ResolvedFolder& f : Resolved())
        if (!f.real.empty() && !f.unreached && Within(path, f.real)) {
            folder = f;
            rest = path.substr(f.real == "/" ? 0 : f.real.size());
            return true;
        }
    return false;
}

} // namespace

namespace {

// A folder in, or on the way to, one the start could not resolve, as given:
// no link was followed there, so each step above it is the given one's.
std::string UnreachedGivenFor(const std::string& path) {
    std::lock_guard<std::mutex> hold(gLock);
    for (const ResolvedFolder& f : Resolved())
        if (f.unreached)
            if (std::string given = GivenOnTheWay(path, f.given, f.real); !given.empty())
                return given;
    return std::string();
}

} // namespace

std::string GivenOnTheWay(const std::string& path, const std::string& given,
                          const std::string& real) {
    if (Within(path, real))
        return given + path.substr(real.size());
    // Only a folder on its way has a part of it below.
    if (!Within(real, path))
        return std::string();
    const std::string below = real.substr(path == "/" ? 0 : path.size());
    if (given.size() > below.size() &&
        given.compare(given.size() - below.size(), below.size(), below) == 0)
        return given.substr(0, given.size() - below.size());
    return std::string();
}

std::string GivenFolderFor(const std::string& real) {
    ResolvedFolder folder;
    std::string rest;
    const std::string normal = NormalFolder(real);
    return ResolvedFolderOf(normal, folder, rest) ? folder.given + rest : UnreachedGivenFor(normal);
}

std::string HeldPath(const std::string& path, size_t bytes) {
    ResolvedFolder folder;
    std::string rest;
    if (path.size() <= bytes || !ResolvedFolderOf(NormalFolder(path), folder, rest))
        return path;
    // Only while the link still leads where the command took its files
    // from: a moved one leads to another build.
    std::error_code error;
    const std::string given = std::filesystem::absolute(folder.given, error).string();
    if (error || !SameFolder(given, folder.real) || given.size() + rest.size() >= path.size())
        return path;
    return given + rest;
}

bool LinkOnTheWayWrittenLately(const std::string& folder) {
    timespec now;
    // Its ".." steps kept: each leads from where the link before it leads.
    const std::filesystem::path whole = WholePath(GivenForm(folder));
    if (whole.is_relative() || clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // A link made and moved over the old one (ln -s, then mv -T) bears the
    // time of its making, its folder that of the move.
    std::filesystem::path way;
    for (const std::filesystem::path& step : whole) {
        way /= step;
        struct stat st, in;
        if (lstat(way.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            (Lately(st, now) || (stat(way.parent_path().c_str(), &in) == 0 && Lately(in, now))))
            return true;
    }
    return false;
}

namespace {

const char kHandedOn[] = "ZKT_START_LOADS";
const char kHandedFolders[] = "ZKT_START_FOLDERS";
const char kPreload[] = "LD_PRELOAD";
const char kHandedAudit[] = "ZKT_START_AUDIT";
const char kAudit[] = "LD_AUDIT";

// A sanitizer's runtime, which refuses to run unless it is the first
// library loaded: preloaded first where this start runs under one.
std::string SanitizerRuntime() {
    std::string runtime;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") == std::string::npos &&
                name.find("/libtsan.so") == std::string::npos)
                return 0;
            *static_cast<std::string*>(found) = name;
            return 1;
        },
        &runtime);
#endif
    return runtime;
}

} // namespace

namespace {

// What a variable was as the start was given it: "=VALUE", or "-" where
// it was not set; the start hands it on so and the program takes it back.
std::string WasText(const char* variable) {
    const char* was = std::getenv(variable);
    return was ? "=" + std::string(was) : "-";
}

void TakeBack(const char* variable, const std::string& was) {
    if (was == "-")
        unsetenv(variable);
    else if (!was.empty() && was[0] == '=')
        setenv(variable, was.c_str() + 1, 1);
}

// The line of a library handed on ("FD PATH"); false where it is none.
bool ReadHandedLine(const std::string& line, int& fd, std::string& path) {
    const size_t space = line.find(' ');
    char* after = nullptr;
    const long number = std::strtol(line.c_str(), &after, 10);
    if (space == std::string::npos || after != line.c_str() + space || number < 0 ||
        number > INT32_MAX)
        return false;
    fd = static_cast<int>(number);
    path = line.substr(space + 1);
    return true;
}

// The lines after the first of a variable's text.
std::vector<std::string> LinesAfterFirst(const std::string& told) {
    std::vector<std::string> lines;
    for (size_t begin = told.find('\n'); begin != std::string::npos;) {
        const size_t end = told.find('\n', begin + 1);
        lines.push_back(
            told.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1));
        begin = end;
    }
    return lines;
}

// The names of every object in the loader's lists, the audit library's
// namespace's too, read without opening a file: a descriptor the start
// never handed on may be a pipe, whose opening would wait. Only the first
// thing of the program, before any other thread loads.
std::set<std::string> NamesInEveryList() {
    std::set<std::string> names;
    for (auto* list = reinterpret_cast<r_debug_extended*>(&_r_debug); list;
         list = list->base.r_version >= 2 ? list->r_next : nullptr)
        for (struct link_map* map = list->base.r_map; map; map = map->l_next)
            if (map->l_name)
                names.insert(map->l_name);
    return names;
}

} // namespace

namespace {

// Whether this process runs under valgrind, whose preloads come first.
// glibc's exit-time freeing there, which valgrind asks for, frees memory
// the loader took for any audit namespace before its heap was set up,
// and valgrind tells that as invalid frees of the program's.
bool UnderValgrind() {
    const char* preload = std::getenv(kPreload);
    return preload && std::strstr(preload, "/vgpreload_core-");
}

// What HandOnLoads sets: the variables and their values.
using Variables = std::vector<std::pair<const char*, std::string>>;

// The audit library, open as fd and checked at path, ahead of the user's
// own, which are kept, and told to the program and itself; why not where
// it cannot be.
std::string AuditVariables(int fd, const std::string& path, Variables& variables) {
    const char* was = std::getenv(kAudit);
    char loaderName[audit::kNameBytes], named[audit::kNameBytes];
    if (was && std::strchr(was, '\n'))
        return "LD_AUDIT holds a line's end";
    if (fd < 0 || path.find('\n') != std::string::npos || !NamesFor(fd, path, loaderName, named))
        return "the path of " + path.substr(path.rfind('/') + 1) +
               " is no whole path the loader takes";
    variables.emplace_back(kHandedAudit, WasText(kAudit) + "\n" + std::to_string(fd) + " " + path);
    variables.emplace_back(kAudit,
                           std::string(loaderName) + (was && *was ? ":" + std::string(was) : ""));
    return std::string();
}

} // namespace

void RunUnderAudit(char** argv, const std::string& library) {
    if (!argv || std::getenv(kHandedAudit) || std::getenv(kHandedOn) || UnderValgrind())
        return;
    const std::string own = OwnProgramFile();
    if (own.empty())
        return;
    // The program's libraries are checked and handed on as the start hands
    // them: the loader maps none by its name again. Where one cannot be,
    // the program goes on as it was run.
    const std::string file = FolderOfFile(own) + "/" + library;
    std::vector<std::string> load, auditLoad;
    CheckedFiles checked;
    ModuleCheck check;
    check.checked = &checked;
    check.run = true;
    check.nextProcess = true;
    ModuleCheck auditCheck;
    auditCheck.checked = &checked;
    auditCheck.ownLibrary = library;
    if (!ModuleProblem(own.c_str(), load, check).empty() ||
        !ModuleProblem(file.c_str(), auditLoad, auditCheck).empty() || !auditLoad.empty())
        return;
    std::vector<std::string> files = load;
    files.push_back(file);
    std::vector<int> fds;
    std::string words;
    if (!OpenCheckedFiles(files, checked, OpenFor::kNextProgram, OpenFor::kNextProgram, fds, words))
        return;
    std::vector<std::pair<int, std::string>> loads;
    for (size_t i = 0; i < load.size(); ++i)
        loads.emplace_back(fds[i], load[i]);
    const std::string preload = WasText(kPreload), audits = WasText(kAudit);
    // The same program, the same process: only a failing exec comes back.
    if (HandOnLoads(loads, fds.back(), file).empty())
        execv("/proc/self/exe", argv);
    TakeBack(kPreload, preload);
    TakeBack(kAudit, audits);
    for (const char* variable : {kHandedOn, kHandedAudit, kHandedFolders})
        unsetenv(variable);
    for (const int fd : fds)
        close(fd);
}

std::string HandOnLoads(const std::vector<std::pair<int, std::string>>& loads, int auditFd,
                        const std::string& auditPath) {
    // The program is given back the preload as the start was given it.
    const char* was = std::getenv(kPreload);
    if (was && std::strchr(was, '\n'))
        return "LD_PRELOAD holds a line's end";
    std::string told = WasText(kPreload);
    std::string preload = was ? was : "";
    if (const std::string first = SanitizerRuntime(); !first.empty())
        preload = first + (preload.empty() ? "" : ":") + preload;
    // One line a library; one the loader would not take for the name
    // modules need it by (it names itself otherwise) is never left to its
    // search, which would map whatever file the name leads to by then.
    char loaderName[audit::kNameBytes], named[audit::kNameBytes];
    for (const auto& [fd, path] : loads) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (path.find('\n') != std::string::npos || !NamesFor(fd, path, loaderName, named))
            return "the path of " + name + " is no whole path the loader takes";
        const std::string in = " (in " + ShownFolder(FolderOfFile(path)) + ")";
        if (std::string unread; !LoadableByDescriptor(fd, path, &unread))
            return name + (unread.empty() ? " gives itself another name" + in
                                          : " cannot be opened" + in + ": " + unread);
        told += "\n" + std::to_string(fd) + " " + path;
        preload += (preload.empty() ? "" : ":") + std::string(loaderName);
    }
    // None where the user's LD_LIBRARY_PATH or LD_PRELOAD lends them all.
    Variables variables;
    if (!loads.empty())
        variables = {{kHandedOn, told}, {kPreload, preload}};
    if (auditFd >= 0 && !UnderValgrind())
        if (const std::string why = AuditVariables(auditFd, auditPath, variables); !why.empty())
            return why;
    // The folders it resolved, so that the program takes no other and
    // names them as given: a line each, as given, then real.
    std::string folders;
    {
        std::lock_guard<std::mutex> hold(gLock);
        for (const ResolvedFolder& f : Resolved())
            if (!f.real.empty() && !f.unreached && f.given.find('\n') == std::string::npos &&
                f.real.find('\n') == std::string::npos)
                folders += f.given + "\n" + f.real + "\n";
    }
    if (!folders.empty())
        variables.emplace_back(kHandedFolders, folders);
    for (const auto& [variable, value] : variables)
        if (setenv(variable, value.c_str(), 1) != 0)
            return std::string("cannot set ") + variable + ": " + std::strerror(errno);
    return std::string();
}

void AdoptHandedOnLoads() {
    if (const char* folders = std::getenv(kHandedFolders)) {
        const std::string told = folders;
        unsetenv(kHandedFolders);
        std::lock_guard<std::mutex> hold(gLock);
        for (size_t begin = 0;;) {
            const size_t middle = told.find('\n', begin);
            const size_t end = middle == std::string::npos ? middle : told.find('\n', middle + 1);
            if (end == std::string::npos)
                break;
            const std::string given = told.substr(begin, middle - begin);
            const std::string real = told.substr(middle + 1, end - middle - 1);
            // Only what a resolution gives: a whole path of a folder.
            struct stat st;
            if (!given.empty() && !real.empty() && real[0] == '/' && NormalFolder(real) == real &&
                stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                Resolved().push_back({GivenForm(given), real});
            begin = end + 1;
        }
    }
    const char* value = std::getenv(kHandedOn);
    const char* auditValue = std::getenv(kHandedAudit);
    if (!value && !auditValue)
        return;
    const std::string told = value ? value : "";
    const std::string auditTold = auditValue ? auditValue : "";
    unsetenv(kHandedOn);
    unsetenv(kHandedAudit);
    const std::set<std::string> names = NamesInEveryList();
    char loaderName[audit::kNameBytes], named[audit::kNameBytes];
    // Only a descriptor the loader mapped a library from is the start's:
    // under the name the start gave it, or under its path where the audit
    // library named it so.
    const auto handed = [&](const std::string& line, int& fd, std::string& path) {
        return ReadHandedLine(line, fd, path) && NamesFor(fd, path, loaderName, named) &&
               (names.count(named) || names.count(loaderName));
    };
    int fd = -1;
    std::string path;
    for (const std::string& line : LinesAfterFirst(auditTold))
        if (handed(line, fd, path)) {
            gAuditNames = names.count(named) > 0;
            close(fd);
        }
    bool renamed = false;
    for (const std::string& line : LinesAfterFirst(told)) {
        if (!handed(line, fd, path))
            continue;
        // Without the audit library, named here, once loaded.
        if (!names.count(named)) {
            if (void* handle = dlopen(loaderName, RTLD_LAZY | RTLD_NOLOAD)) {
                struct link_map* map = nullptr;
                if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && NameObject(map, path)) {
                    renamed = true;
                    // The loader made this object before the heap a leak
                    // check reads: its name is held here too, for as long
                    // as the process.
                    static auto* held = new std::vector<const char*>;
                    held->push_back(map->l_name);
                }
                dlclose(handle);
            } else {
                dlerror();
            }
        }
        close(fd);
    }
    if (renamed)
        TellDebuggers();
    TakeBack(kPreload, told.substr(0, told.find('\n')));
    TakeBack(kAudit, auditTold.substr(0, auditTold.find('\n')));
}

} // namespace zktport
