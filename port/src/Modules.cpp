/*
 * Carries the Windows module calls over to the ELF loader. A loaded module's handle is its mapping
 * base and a data file's is its record's address with the lowest bit set; both key one table of
 * records under gLock. Loads go through OpenChecked, which checks the module, opens the checked
 * files, loads the libraries and then the module, and leaves its words for the calling thread.
 * Much of the rest hands words about files, folders and updates to callers' buffers through
 * CopyWords.
 */
#include "zktport/Modules.h"

#include "ElfSection.h"
#include "LoadedFiles.h"
#include "ModuleCheck.h"
#include "ModuleTable.h"
#include "Utf8.h"

#include "zktport/LastError.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zktport {

namespace {

// Guards the table and the load lists in its records. It must not be held across dlopen or
// dlclose: a module's start-up and teardown call zkt_module_attach and zkt_module_detach, which
// take this lock, and it is not recursive.
std::mutex gLock;

std::map<uintptr_t, std::shared_ptr<ModuleRecord>>& Table() {
    // Never destroyed, so that modules can still detach while static destructors run.
    static auto* table = new std::map<uintptr_t, std::shared_ptr<ModuleRecord>>;
    return *table;
}

uintptr_t Key(HMODULE module) {
    return reinterpret_cast<uintptr_t>(module);
}

bool IsDataHandle(HMODULE module) {
    return Key(module) & 1;
}

// The mapping base of the loaded module containing address, or null.
HMODULE BaseOf(const void* address) {
    Dl_info info;
    // dladdr accepts an address anywhere inside a module, so a handle is a module's exactly when
    // BaseOf gives the same address back. The callers below test it that way.
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

int FirstObject(struct dl_phdr_info* info, size_t, void* out) {
    // The main program is the first object visited, and returning 1 stops the walk there, with or
    // without a loadable segment. The segment's address is the load offset plus p_vaddr: offset 0
    // and p_vaddr 0x400000 give 0x400000.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<const void**>(out) =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 1;
}

// The loader's name of a loaded module and its object; false when it is
// none.
bool LoaderNameOf(HMODULE module, std::string& name, struct link_map*& map) {
    Dl_info info;
    map = nullptr;
    // The base must equal the handle, or an address in the middle of a module would pass for the
    // module.
    if (!dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
        info.dli_fbase != static_cast<void*>(module) || !info.dli_fname || !map)
        return false;
    name = info.dli_fname;
    return true;
}

// The file a loaded module was mapped from, by the path it was checked at;
// empty when unknown.
std::string LoadedPath(HMODULE module) {
    if (module == ExecutableHandle()) {
        char buffer[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned count.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    std::string name;
    struct link_map* map = nullptr;
    if (!LoaderNameOf(module, name, map))
        return std::string();
    std::string path = LoadedFileOf(name.c_str());
    // A relative path is resolved against the current folder, and kept as it is when that fails.
    if (!path.empty() && path[0] != '/') {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            path = resolved;
    }
    return path;
}

} // namespace

HMODULE ExecutableHandle() {
    // Worked out once; the language makes the first call safe against other threads making it too.
    static HMODULE executable = [] {
        const void* first = nullptr;
        dl_iterate_phdr(FirstObject, &first);
        return BaseOf(first);
    }();
    return executable;
}

std::shared_ptr<ModuleRecord> FindModule(HMODULE module) {
    if (!module)
        module = ExecutableHandle();
    std::lock_guard<std::mutex> hold(gLock);
    auto it = Table().find(Key(module));
    // The caller shares ownership, so the record stays readable after FreeLibrary or a detach
    // takes it out of the table.
    return it == Table().end() ? nullptr : it->second;
}

bool IsModuleHandle(HMODULE module) {
    if (!module)
        return true;
    // A data handle is no mapping base, so the table alone can vouch for it. A loaded module needs
    // no record to count.
    if (IsDataHandle(module))
        return FindModule(module) != nullptr;
    return BaseOf(module) == module;
}

} // namespace zktport

using namespace zktport;

extern "C" void zkt_module_attach(HMODULE module, const void* start, const void* stop) {
    if (!module)
        return;
    // The record is filled before the lock is taken and then replaces the old one whole, so a
    // caller still holding the old record does not see its resources change.
    auto record = std::make_shared<ModuleRecord>();
    record->attached = true;
    const auto* begin = static_cast<const uint8_t*>(start);
    const auto* end = static_cast<const uint8_t*>(stop);
    // A null start or an empty range leaves the module known but without resources.
    if (begin && end > begin)
        record->resources.Parse(begin, static_cast<size_t>(end - begin));
    std::lock_guard<std::mutex> hold(gLock);
    auto& slot = Table()[Key(module)];
    // Loader handles already held for this module move to the new record; otherwise FreeLibrary
    // could not close them.
    if (slot)
        record->loads = slot->loads;
    slot = record;
}

extern "C" void zkt_module_detach(HMODULE module) {
    std::lock_guard<std::mutex> hold(gLock);
    auto it = Table().find(Key(module));
    if (it == Table().end())
        return;
    // A record with loads left stays until FreeLibrary drops the last of them. So whichever comes
    // last, the detach or the last free, erases it.
    it->second->attached = false;
    if (it->second->loads.empty())
        Table().erase(it);
}

extern "C" int zkt_module_file_cut(const char* path, uint64_t* held, uint64_t* needed) {
    // Locals take the sizes, so a caller may pass null for either one.
    uint64_t fileHeld = 0, fileNeeded = 0;
    const bool cut = ElfFileCut(path, fileHeld, fileNeeded);
    if (held)
        *held = fileHeld;
    if (needed)
        *needed = fileNeeded;
    return cut ? 1 : 0;
}

namespace {

size_t CopyWords(const std::string& words, char* out, size_t size) {
    // The full length is returned even when the text is cut, so a result of size or more means it
    // did not fit, and result + 1 bytes are enough. With size 5, a text of 7 bytes has room for 4
    // and a terminator, and 7 is returned.
    if (out && size > 0) {
        const size_t n = Utf8Cut(words.data(), words.size(), size - 1);
        std::memcpy(out, words.data(), n);
        out[n] = 0;
    }
    return words.size();
}

// Why this thread's last load failed, and whether the module check said it.
thread_local std::string tLoadWords;
thread_local bool tLoadRefused = false;

// Loads the file, by the open file where that is given; null with
// tLoadWords when the loader cannot.
void* LoadFile(const std::string& file, int checked) {
    std::string name = file;
    // A negative checked means loading by path. Otherwise LoaderDescriptor may give back a
    // descriptor other than checked; that one is closed here on each way out, while checked stays
    // the caller's to close.
    const int fd = checked < 0 ? -1 : LoaderDescriptor(checked, file, name);
    if (checked >= 0 && fd < 0) {
        tLoadWords = "cannot load " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string descriptor = fd >= 0 ? LoaderName(fd) : std::string();
    if (fd >= 0 && !LeadsToOwnFile(descriptor, fd)) {
        tLoadWords = "cannot load " + file + ": " + descriptor +
                     " does not lead to this process's open file (a /proc of another PID "
                     "namespace shows none of this process's files)";
        if (fd != checked)
            close(fd);
        return nullptr;
    }
    if (fd >= 0)
        NoteLoadedFile(name, file);
    // RTLD_NOW makes a missing symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // module's symbols from serving later loads. The file is noted beforehand because start-up
    // code runs inside dlopen.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fd >= 0) {
        struct link_map* map = nullptr;
        // None, or one the loader had under another name, stays as it is.
        if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0)
            SettleLoadedFile(name, map);
        else
            ForgetLoadedFile(name);
    }
    if (!handle) {
        // dlerror may give null, hence the fallback. In the replacement below, the search goes on
        // behind the inserted path, so a path that contains the loader's name is not replaced over
        // and over.
        const char* why = dlerror();
        tLoadWords = why ? why : "cannot load " + file;
        // Said of the file, not of the loader's names for it.
        if (fd >= 0)
            for (const std::string& loaderName : {name, OpenedName(fd, file), descriptor})
                for (size_t at = 0; !loaderName.empty() &&
                                    (at = tLoadWords.find(loaderName, at)) != std::string::npos;
                     at += file.size())
                    tLoadWords.replace(at, loaderName.size(), file);
    }
    if (fd >= 0 && fd != checked)
        close(fd);
    return handle;
}

// Loads the module after the libraries the check read, from those files
// as the check read them; null with tLoadWords when it may not or cannot
// be loaded. Each is opened once checked and held to its stamp of the
// check's, and the loader maps that open file, not the file its name
// leads to by then: an update in place writes a new file under the name.
void* OpenChecked(const char* given) {
    if (!given || !*given) {
        tLoadWords = "no module file is named";
        // Nothing was checked, so this counts as a module not found and not as one refused.
        tLoadRefused = false;
        return nullptr;
    }
    // By its whole path, which the loader gives the object and a debugger
    // reads, and which its libraries' $ORIGIN then gives them.
    const std::string whole = WholePath(given);
    const char* path = whole.c_str();
    std::vector<std::string> load;
    CheckedFiles checked;
    ModuleCheck check;
    check.checked = &checked;
    // The check also fills load with the libraries to be loaded first, and checked with the stamps
    // the files are held to below. Empty words mean that it found no problem.
    tLoadWords = ModuleProblem(path, load, check);
    tLoadRefused = !tLoadWords.empty();
    if (tLoadRefused)
        return nullptr;
    // The module goes last, so load, files and fds share their indices for the libraries, and
    // fds.back() is the module's descriptor.
    std::vector<std::string> files = load;
    files.push_back(path);
    // A module missing is refused in the loader's words, not loaded, where
    // it may come meanwhile.
    struct stat st;
    // Asked only when the check kept no stamp of the module.
    if (!CheckedStamp(checked, path) && stat(path, &st) != 0) {
        // Saved at once, since the calls below may change errno before it is put into words.
        const int error = errno;
        // Taken away by an update (a reinstall's rm -rf): said so.
        if (error == ENOENT && WrittenLately(path)) {
            // The name after the last slash: "/opt/x/mod.so" gives "mod.so". Without a slash, npos
            // + 1 wraps to 0 and the whole text is used.
            tLoadWords = whole.substr(whole.rfind('/') + 1) + " is missing from " +
                         ShownFolder(FolderOfFile(whole)) + kUpdateRunningAdvice;
            tLoadRefused = true;
            return nullptr;
        }
        tLoadWords =
            std::string(path) + ": cannot open shared object file: " + std::strerror(error);
        return nullptr;
    }
    std::vector<int> fds;
    if (!OpenCheckedFiles(files, checked, OpenFor::kLoader, OpenFor::kLoader, fds, tLoadWords)) {
        tLoadRefused = true;
        return nullptr;
    }
    // The libraries' handles stay open until the module is loaded, so the loader has them in place
    // when it resolves what the module needs.
    std::vector<void*> held;
    void* handle = nullptr;
    for (size_t i = 0; i < load.size(); ++i) {
        // Taken for the name the modules need it by only where it gives
        // itself that name.
        const bool byDescriptor = LoadableByDescriptor(fds[i], load[i]);
        // With -1, LoadFile takes the library by its path instead of by the open file.
        void* library = LoadFile(load[i], byDescriptor ? fds[i] : -1);
        if (!library)
            break;
        held.push_back(library);
    }
    if (held.size() == load.size())
        handle = LoadFile(path, fds.back());
    // What the loader refused was written in place since its check (cp over
    // it truncates the open file, then writes it): an update's, not the
    // file as it stands.
    if (const size_t failed = held.size(); !handle) {
        // The loop stops at the first failure, so the number of handles held is the index of the
        // file that failed. With libraries A and B, a failing B leaves 1, which is files[1]; when
        // both load and the module fails, 2 is the module.
        struct stat open;
        const FileStamp* stamp = CheckedStamp(checked, files[failed]);
        // The open descriptor is looked at, not the path, because the question is whether the very
        // file handed to the loader has changed.
        if (stamp && (fstat(fds[failed], &open) != 0 || StampOf(open) != *stamp)) {
            errno = ESTALE;
            tLoadWords = ChangedWords(files[failed]);
            tLoadRefused = true;
        }
    }
    // What the loader has mapped stays mapped after its descriptor is closed.
    for (const int fd : fds)
        close(fd);
    // The module holds what it needs now; without it they go again.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        dlclose(*it);
    return handle;
}

} // namespace

extern "C" size_t zkt_module_file_problem(const char* path, char* out, size_t size) {
    // The list of libraries is dropped here: this call gives the check's words and loads nothing.
    std::vector<std::string> load;
    return CopyWords(ModuleProblem(path, load), out, size);
}

extern "C" size_t zkt_module_build_problem(const char* path, char* out, size_t size) {
    return CopyWords(ModuleBuildProblem(path), out, size);
}

extern "C" size_t zkt_module_library_file(const char* path, const char* name, char* out,
                                          size_t size) {
    // A null name gives empty words, so out becomes an empty string and 0 is returned. The calls
    // below treat their null arguments alike.
    return CopyWords(name ? LibraryFileFor(path, name) : std::string(), out, size);
}

extern "C" size_t zkt_install_folder(const char* folder, char* out, size_t size) {
    return CopyWords(folder ? OneFolder(folder) : std::string(), out, size);
}

extern "C" size_t zkt_shown_folder(const char* folder, char* out, size_t size) {
    return CopyWords(folder ? ShownFolder(folder) : std::string(), out, size);
}

extern "C" size_t zkt_held_path(const char* path, size_t bytes, char* out, size_t size) {
    return CopyWords(path ? HeldPath(path, bytes) : std::string(), out, size);
}

extern "C" size_t zkt_removed_folder_advice(const char* folder, char* out, size_t size) {
    struct stat st;
    // Advice is given only when stat fails on the folder, for whatever reason;
    // zkt_written_folder_advice leaves that test out.
    return CopyWords(folder && *folder && stat(folder, &st) != 0 && FoldersWrittenLately(folder)
                         ? kUpdateRunningAdvice
                         : "",
                     out, size);
}

extern "C" size_t zkt_written_folder_advice(const char* folder, char* out, size_t size) {
    return CopyWords(folder && *folder && FoldersWrittenLately(folder) ? kUpdateRunningAdvice : "",
                     out, size);
}

extern "C" size_t zkt_closed_folder_advice(const char* path, char* out, size_t size) {
    return CopyWords(path && *path && ReachBeingWritten(path) ? kUpdateRunningAdvice : "", out,
                     size);
}

extern "C" size_t zkt_moved_link_advice(const char* folder, char* out, size_t size) {
    return CopyWords(folder && LinkOnTheWayWrittenLately(folder) ? kUpdateRunningAdvice : "", out,
                     size);
}

extern "C" void* zkt_module_open(const char* path) {
    // The result is a loader handle, not an HMODULE, and no load is recorded for it. It is
    // released with dlclose; FreeLibrary does not know it.
    return OpenChecked(path);
}

extern "C" size_t zkt_module_load_problem(char* out, size_t size, int* refused) {
    // The words belong to the calling thread's latest load, so they must be asked for on that
    // thread and before it loads again.
    if (refused)
        *refused = tLoadRefused ? 1 : 0;
    return CopyWords(tLoadWords, out, size);
}

extern "C" int zkt_module_refusal_update(const char* words, size_t* adviceAt) {
    const std::string said = words ? words : "";
    switch (InstallChangeOf(said, adviceAt)) {
    case InstallChange::kRunning:
        return ZKT_UPDATE_RUNNING;
    case InstallChange::kCutShort:
        return ZKT_UPDATE_CUT_SHORT;
    case InstallChange::kNone:
        break;
    }
    return ZKT_NO_UPDATE;
}

extern "C" size_t zkt_missing_file_words(const char* path, const char* missing, char* out,
                                         size_t size) {
    if (!path || !*path)
        return CopyWords(std::string(), out, size);
    return CopyWords(MissingFileWords(path, missing ? missing : ""), out, size);
}

namespace {

zkt_file_look LookOf(const FileStamp& stamp, bool there) {
    zkt_file_look look = {};
    look.device = stamp.device;
    look.inode = stamp.inode;
    look.size = stamp.size;
    // The names shift here: a stamp's changed is the look's modified time, and its statusChanged
    // is the look's changed time. StampOfLook has to undo exactly this, or an untouched file would
    // compare as changed.
    look.modified_sec = stamp.changed.tv_sec;
    look.modified_nsec = stamp.changed.tv_nsec;
    look.changed_sec = stamp.statusChanged.tv_sec;
    look.changed_nsec = stamp.statusChanged.tv_nsec;
    look.there = there ? 1 : 0;
    return look;
}

// The stamp a look holds, to be held to another by FileStamp's own test.
FileStamp StampOfLook(const zkt_file_look& look) {
    FileStamp stamp;
    stamp.device = look.device;
    stamp.inode = look.inode;
    stamp.size = look.size;
    stamp.changed.tv_sec = static_cast<time_t>(look.modified_sec);
    stamp.changed.tv_nsec = static_cast<long>(look.modified_nsec);
    stamp.statusChanged.tv_sec = static_cast<time_t>(look.changed_sec);
    stamp.statusChanged.tv_nsec = static_cast<long>(look.changed_nsec);
    return stamp;
}

} // namespace

extern "C" void zkt_look_at_file(const char* path, zkt_file_look* look) {
    if (!look)
        return;
    FileStamp stamp;
    const bool there = path && *path && StampOf(path, stamp);
    *look = LookOf(stamp, there);
}

extern "C" size_t zkt_changed_file_words(const char* path, const zkt_file_look* look, char* out,
                                         size_t size) {
    FileStamp now;
    const bool there = path && *path && StampOf(path, now);
    // There is nothing to say when the file was missing then and is missing now, or is there both
    // times with equal stamps. A file that has appeared or gone since the look gets words, as does
    // one with another stamp.
    if (!path || !*path || !look ||
        (there == (look->there != 0) && (!there || now == StampOfLook(*look))))
        return CopyWords(std::string(), out, size);
    errno = ESTALE;
    return CopyWords(ChangedWords(path), out, size);
}

extern "C" size_t zkt_missing_twin_words(const char* twin, const char* base, char* out,
                                         size_t size) {
    if (!twin || !*twin)
        return CopyWords(std::string(), out, size);
    return CopyWords(MissingTwinWords(twin, base ? base : ""), out, size);
}

namespace {

// One note for the whole process, unlike the load words kept per thread, so one thread can leave
// it and another take it. A new note replaces one not yet taken.
struct RefusalNote {
    std::mutex lock;
    bool pending = false;
    bool refusesRender = false;
    std::string words;
};

RefusalNote& TheRefusalNote() {
    static auto* note = new RefusalNote;
    return *note;
}

} // namespace

extern "C" void zkt_note_module_refusal(const char* words, int refusesRender) {
    RefusalNote& note = TheRefusalNote();
    std::lock_guard<std::mutex> hold(note.lock);
    note.pending = true;
    note.refusesRender = refusesRender != 0;
    note.words = words ? words : "";
}

extern "C" size_t zkt_take_module_refusal(char* out, size_t size, int* refusesRender) {
    RefusalNote& note = TheRefusalNote();
    std::lock_guard<std::mutex> hold(note.lock);
    // Answered before pending is cleared below, since the answer depends on it.
    if (refusesRender)
        *refusesRender = note.pending && note.refusesRender ? 1 : 0;
    if (!note.pending) {
        CopyWords(std::string(), out, size);
        return 0;
    }
    // The note is used up even when out is null or too small, so a caller cannot ask for the
    // length first and then come back for the words.
    note.pending = false;
    return CopyWords(note.words, out, size);
}

extern "C" HMODULE LoadLibraryA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = OpenChecked(path);
    if (!handle) {
        // A module turned down by the checks is told apart from one the loader could not load.
        SetLastError(tLoadRefused ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    struct link_map* map = nullptr;
    HMODULE module = nullptr;
    // l_ld points at the module's dynamic section, which lies inside its mapping, so BaseOf finds
    // the base from it. l_addr would not do: it is the load offset, which is 0 for a module linked
    // at a fixed address.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        module = BaseOf(map->l_ld);
    if (!module) {
        dlclose(handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gLock);
    // Start-up code run by the load may have attached a record already; it is kept and gains the
    // handle. A repeated load adds another handle, so two loads take two FreeLibrary calls.
    auto& slot = Table()[Key(module)];
    if (!slot)
        slot = std::make_shared<ModuleRecord>();
    slot->loads.push_back(handle);
    return module;
}

extern "C" HMODULE LoadLibraryExA(const char* path, HANDLE file, DWORD flags) {
    if (file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without the data file flag this is a plain load, and the other flags have no effect.
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE))
        return LoadLibraryA(path);
    auto record = std::make_shared<ModuleRecord>();
    record->dataFile = true;
    switch (ReadModuleResources(path, record->owned)) {
    case ElfRead::kCannotOpen:
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    case ElfRead::kNotElf:
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    case ElfRead::kFound:
        // The section's bytes stay in the record beside the resources parsed from them, so both
        // last equally long.
        record->resources.Parse(record->owned.data(), record->owned.size());
        break;
    // A file without a resource section still gets a handle, with no resources behind it.
    case ElfRead::kNoSection:
        break;
    }
    record->path = path;
    // Records are at least pointer-aligned, so the lowest bit is free to
    // mark the handle of a data file.
    HMODULE module = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(record.get()) | 1);
    std::lock_guard<std::mutex> hold(gLock);
    // The table's share keeps the record at its address, which the handle depends on. Opening one
    // file twice gives two records and two handles, to be freed separately.
    Table()[Key(module)] = record;
    return module;
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(gLock);
        // Null does not stand for the executable here, as it does in FindModule; it is refused.
        auto it = module ? Table().find(Key(module)) : Table().end();
        // A module known only through its own attach has no load to give back, so it cannot be
        // freed here.
        if (it == Table().end() || (!it->second->dataFile && it->second->loads.empty())) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (it->second->dataFile) {
            Table().erase(it);
            return TRUE;
        }
        // One call gives back one load. After the last, a module still attached keeps its record,
        // and the detach that runs when dlclose unloads it takes the record out.
        handle = it->second->loads.back();
        it->second->loads.pop_back();
        if (it->second->loads.empty() && !it->second->attached)
            Table().erase(it);
    }
    // Outside the lock: unloading runs the module's start-up teardown,
    // which comes back here.
    dlclose(handle);
    return TRUE;
}

extern "C" void* GetProcAddress(HMODULE module, const char* name) {
    // A data file has no loaded code to search, so it ends in ERROR_PROC_NOT_FOUND. An address
    // that is not a module's base is an invalid handle.
    if (!name || IsDataHandle(module) || (module && BaseOf(module) != module)) {
        SetLastError(module && !IsDataHandle(module) ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!module)
        module = ExecutableHandle();
    void* handle = nullptr;
    std::string loaderName;
    struct link_map* map = nullptr;
    // RTLD_NOLOAD finds an object that is already loaded and does not load one. Both dlopen calls
    // add a reference, which the dlclose after the lookup gives back.
    if (module == ExecutableHandle())
        handle = dlopen(nullptr, RTLD_LAZY);
    else if (LoaderNameOf(module, loaderName, map))
        handle = dlopen(loaderName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // Two objects may go by one path (a file replaced between two loads):
    // the one found by the name must be the module's, else the module's
    // own object, which the loader's handles are, and which the caller's
    // load holds.
    void* own = nullptr;
    // map stays null for the executable, so its handle is used without this comparison.
    if (map) {
        struct link_map* found = nullptr;
        if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &found) != 0 || found != map) {
            if (handle)
                dlclose(handle);
            handle = nullptr;
            own = map;
        }
    }
    if (!handle && !own) {
        // Clears the loader's pending message, so that a later dlerror does not report this
        // failure as its own.
        dlerror();
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The symbol outlives the dlclose below, since the module was loaded before this call and
    // stays so by its earlier references.
    void* symbol = dlsym(handle ? handle : own, name);
    if (handle)
        dlclose(handle);
    // The loader also searches the module's dependencies; only the module's
    // own exports count.
    if (!symbol || BaseOf(symbol) != module) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return symbol;
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size) {
    std::string path;
    if (IsDataHandle(module)) {
        if (auto record = FindModule(module))
            path = record->path;
    } else {
        path = LoadedPath(module ? module : ExecutableHandle());
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        if (out && size > 0)
            out[0] = 0;
        return 0;
    }
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path of 20 bytes needs size 21 and then returns 20. With size 10 there is room for 9 bytes
    // and the terminator, and the call returns 10 with ERROR_INSUFFICIENT_BUFFER, so a result
    // equal to size means a cut path.
    size_t n = Utf8Cut(path.data(), path.size(), size - 1);
    std::memcpy(out, path.data(), n);
    out[n] = 0;
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

extern "C" HMODULE GetModuleHandleA(const char* name) {
    if (!name)
        return ExecutableHandle();
    // A name with a slash is looked up as a path. No load is recorded, so the result calls for no
    // FreeLibrary.
    HMODULE module = BaseOf(LoadedObject(name, std::strchr(name, '/') != nullptr));
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

extern "C" void zkt_adopt_handed_on_loads(char** argv, const char* auditLibrary) {
    // Comes before the adoption, which follows whenever this returns.
    if (auditLibrary && *auditLibrary)
        RunUnderAudit(argv, auditLibrary);
    AdoptHandedOnLoads();
}

extern "C" HMODULE zkt_module_from_address(const void* address) {
    // An address anywhere in a module will do, such as that of one of its functions; null comes
    // back when no loaded module contains it.
    return BaseOf(address);
}
