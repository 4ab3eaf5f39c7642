#include "LoadedFiles.h"

#include "ElfSection.h"
#include "ModuleCheck.h"
#include "TestHolds.h"

#include "zktport/FileKinds.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace zktport {

const char* const kUpdateRunningAdvice = ": an update may be running: run again once it has ended";

namespace {

// A writer between two writes: a copy writes a library in a few
// milliseconds.
const std::chrono::milliseconds kWriterMoment(20);

} // namespace

FileStamp StampOf(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    stamp = StampOf(st);
    return true;
}

bool BeingWritten(const std::string& path, const FileStamp& stamp) {
    FileStamp now;
    if (!StampOf(path, now) || now != stamp)
        return true;
    std::this_thread::sleep_for(kWriterMoment);
    return !StampOf(path, now) || now != stamp;
}

bool ThereWithinAMoment(const std::string& path) {
    // Through links: one that leads nowhere is no file being written.
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return true;
    std::this_thread::sleep_for(kWriterMoment);
    return stat(path.c_str(), &st) == 0;
}

int OpenChecked(const std::string& path, const FileStamp& stamp, OpenFor use) {
    const int fd = use == OpenFor::kRun
                       ? open(path.c_str(), O_PATH | O_CLOEXEC)
                       : zkt_open_regular_file(
                             path.c_str(), O_RDONLY | (use == OpenFor::kLoader ? O_CLOEXEC : 0), 0);
    if (fd < 0)
        return -1;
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
        const auto stamp =
            std::find_if(checked.begin(), checked.end(),
                         [&](const CheckedFiles::value_type& c) { return c.first == files[i]; });
        errno = ESTALE;
        const int fd = stamp == checked.end() ? -1
                                              : OpenChecked(files[i], stamp->second,
                                                            i + 1 == files.size() ? lastUse : use);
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

std::string LoaderName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool LoadableByDescriptor(int fd, const std::string& path) {
    ElfNeeds needs;
    return ReadElfNeeds(LoaderName(fd).c_str(), needs) &&
           needs.soname == path.substr(path.rfind('/') + 1);
}

namespace {

const char kDescriptorNames[] = "/proc/self/fd/";

struct LoadedFile {
    std::string loaderName;
    uintptr_t bias = 0; // 0 until the loader mapped it
    std::string path;
};

std::mutex gLock;

std::vector<LoadedFile>& Files() {
    static auto* files = new std::vector<LoadedFile>;
    return *files;
}

int CollectObject(struct dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name &&
        std::strncmp(info->dlpi_name, kDescriptorNames, sizeof kDescriptorNames - 1) == 0)
        static_cast<std::set<std::pair<std::string, uintptr_t>>*>(out)->emplace(info->dlpi_name,
                                                                                info->dlpi_addr);
    return 0;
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
// goes by it, or the one that does is that file.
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

} // namespace

int LoaderDescriptor(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    // At most one copy for each object loaded under such a name.
    std::vector<int> copies;
    int found = NameLeadsTo(LoaderName(fd), st) ? fd : -1;
    while (found < 0 && copies.size() < 4096) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, copies.empty() ? fd + 1 : copies.back() + 1);
        if (copy < 0)
            break;
        if (NameLeadsTo(LoaderName(copy), st))
            found = copy;
        else
            copies.push_back(copy);
    }
    for (const int copy : copies)
        close(copy);
    return found;
}

void NoteLoadedFile(const std::string& loaderName, const std::string& path) {
    // What is loaded now, asked outside the lock: the loader holds its own
    // while it asks LoadedFileOf.
    std::set<std::pair<std::string, uintptr_t>> loaded;
    dl_iterate_phdr(CollectObject, &loaded);
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<LoadedFile>& files = Files();
    // A descriptor's number is taken again once closed: the notes of
    // objects gone under that name go.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const LoadedFile& f) {
                                   return f.loaderName == loaderName &&
                                          (f.bias == 0 || !loaded.count({loaderName, f.bias}));
                               }),
                files.end());
    files.push_back({loaderName, 0, path});
}

void SettleLoadedFile(const std::string& loaderName, uintptr_t bias) {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<LoadedFile>& files = Files();
    const auto pending = std::find_if(files.begin(), files.end(), [&](const LoadedFile& f) {
        return f.loaderName == loaderName && f.bias == 0;
    });
    if (pending == files.end())
        return;
    LoadedFile settled = *pending;
    settled.bias = bias;
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const LoadedFile& f) {
                                   return f.loaderName == loaderName &&
                                          (f.bias == 0 || f.bias == bias);
                               }),
                files.end());
    files.push_back(settled);
}

void ForgetLoadedFile(const std::string& loaderName) {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<LoadedFile>& files = Files();
    files.erase(std::remove_if(
                    files.begin(), files.end(),
                    [&](const LoadedFile& f) { return f.loaderName == loaderName && f.bias == 0; }),
                files.end());
}

std::string LoadedFileOf(const char* loaderName, uintptr_t bias) {
    if (!loaderName)
        return std::string();
    if (std::strncmp(loaderName, kDescriptorNames, sizeof kDescriptorNames - 1) != 0)
        return loaderName;
    std::lock_guard<std::mutex> hold(gLock);
    const std::vector<LoadedFile>& files = Files();
    const auto settled = std::find_if(files.begin(), files.end(), [&](const LoadedFile& f) {
        return f.loaderName == loaderName && f.bias == bias;
    });
    if (settled != files.end())
        return settled->path;
    // Still being loaded: its start-up code asks.
    const auto pending = std::find_if(files.begin(), files.end(), [&](const LoadedFile& f) {
        return f.loaderName == loaderName && f.bias == 0;
    });
    return pending != files.end() ? pending->path : std::string(loaderName);
}

namespace {

const char kHandedOn[] = "ZKT_START_LOADS";
const char kPreload[] = "LD_PRELOAD";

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

bool HandOnLoads(const std::vector<std::pair<int, std::string>>& loads) {
    // The program is given back the preload as the start was given it; one
    // that holds a line's end leaves the libraries to the loader's search.
    const char* was = std::getenv(kPreload);
    if (was && std::strchr(was, '\n'))
        return false;
    std::string told = was ? "=" + std::string(was) : "-";
    std::string preload = was ? was : "";
    if (const std::string first = SanitizerRuntime(); !first.empty())
        preload = first + (preload.empty() ? "" : ":") + preload;
    // One line a library: a path that holds a line's end is left to the
    // loader's search.
    bool any = false;
    for (const auto& [fd, path] : loads) {
        if (path.find('\n') != std::string::npos)
            continue;
        told += "\n" + std::to_string(fd) + " " + path;
        preload += (preload.empty() ? "" : ":") + LoaderName(fd);
        any = true;
    }
    return any && setenv(kHandedOn, told.c_str(), 1) == 0 &&
           setenv(kPreload, preload.c_str(), 1) == 0;
}

void AdoptHandedOnLoads() {
    const char* value = std::getenv(kHandedOn);
    if (!value)
        return;
    const std::string told = value;
    unsetenv(kHandedOn);
    const size_t firstEnd = told.find('\n');
    const std::string was = told.substr(0, firstEnd);
    std::set<std::pair<std::string, uintptr_t>> loaded;
    dl_iterate_phdr(CollectObject, &loaded);
    for (size_t begin = firstEnd; begin != std::string::npos;) {
        const size_t end = told.find('\n', begin + 1);
        const std::string line =
            told.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
        begin = end;
        const size_t space = line.find(' ');
        char* after = nullptr;
        const long fd = std::strtol(line.c_str(), &after, 10);
        if (space == std::string::npos || after != line.c_str() + space || fd < 0 || fd > INT32_MAX)
            continue;
        const std::string name = LoaderName(static_cast<int>(fd));
        // Only a descriptor the loader mapped a library from is the start's.
        const auto object = loaded.lower_bound({name, 0});
        if (object == loaded.end() || object->first != name)
            continue;
        NoteLoadedFile(name, line.substr(space + 1));
        SettleLoadedFile(name, object->second);
        close(static_cast<int>(fd));
    }
    if (was == "-")
        unsetenv(kPreload);
    else if (!was.empty() && was[0] == '=')
        setenv(kPreload, was.c_str() + 1, 1);
}

} // namespace zktport
