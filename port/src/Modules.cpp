#include "zktport/Modules.h"

#include "ElfSection.h"
#include "ModuleTable.h"
#include "Utf8.h"

#include "zktport/FileKinds.h"
#include "zktport/LastError.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zktport {

namespace {

std::mutex gLock;

std::map<uintptr_t, std::shared_ptr<ModuleRecord>>& Table() {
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
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

int FirstObject(struct dl_phdr_info* info, size_t, void* out) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<const void**>(out) =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 1;
}

// The file a loaded module was mapped from; empty when unknown.
std::string LoadedPath(HMODULE module) {
    if (module == ExecutableHandle()) {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    Dl_info info;
    if (!dladdr(module, &info) || info.dli_fbase != static_cast<void*>(module) || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    if (!path.empty() && path[0] != '/') {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            path = resolved;
    }
    return path;
}

} // namespace

HMODULE ExecutableHandle() {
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
    return it == Table().end() ? nullptr : it->second;
}

bool IsModuleHandle(HMODULE module) {
    if (!module)
        return true;
    if (IsDataHandle(module))
        return FindModule(module) != nullptr;
    return BaseOf(module) == module;
}

} // namespace zktport

using namespace zktport;

extern "C" void zkt_module_attach(HMODULE module, const void* start, const void* stop) {
    if (!module)
        return;
    auto record = std::make_shared<ModuleRecord>();
    record->attached = true;
    const auto* begin = static_cast<const uint8_t*>(start);
    const auto* end = static_cast<const uint8_t*>(stop);
    if (begin && end > begin)
        record->resources.Parse(begin, static_cast<size_t>(end - begin));
    std::lock_guard<std::mutex> hold(gLock);
    auto& slot = Table()[Key(module)];
    if (slot)
        record->loads = slot->loads;
    slot = record;
}

extern "C" void zkt_module_detach(HMODULE module) {
    std::lock_guard<std::mutex> hold(gLock);
    auto it = Table().find(Key(module));
    if (it == Table().end())
        return;
    it->second->attached = false;
    if (it->second->loads.empty())
        Table().erase(it);
}

extern "C" int zkt_module_file_cut(const char* path, uint64_t* held, uint64_t* needed) {
    uint64_t fileHeld = 0, fileNeeded = 0;
    const bool cut = ElfFileCut(path, fileHeld, fileNeeded);
    if (held)
        *held = fileHeld;
    if (needed)
        *needed = fileNeeded;
    return cut ? 1 : 0;
}

namespace {

// Whether a library of that file name is loaded already: the loader takes
// it then, and reads no file for it.
bool IsLoaded(const std::string& name);

std::string Number(uint64_t n) {
    return std::to_string(n);
}

// Why the module file at path may not be loaded, in words that follow its
// name; empty when nothing in the file itself stops it (a missing file and
// one that is no ELF file are the loader's to refuse in its own words).
std::string FileProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::string();
    if (zkt_file_kind(st.st_mode))
        return zktport::NoRegularFile(path);
    if (st.st_size == 0)
        return "is empty";
    ElfExtent extent;
    if (!ElfFileCut(path.c_str(), extent))
        return std::string();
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

// The first library the module needs that the loader would find by its
// run path and that may not be loaded, checked as the module itself is,
// and the libraries those need in turn: "needs NAME, which ...".
std::string NeedsProblem(const std::string& path, std::set<std::string>& seen) {
    std::vector<std::string> needed, runPath;
    if (!ReadElfNeeds(path.c_str(), needed, runPath))
        return std::string();
    for (const std::string& name : needed) {
        if (name.find('/') != std::string::npos || IsLoaded(name))
            continue;
        for (const std::string& folder : runPath) {
            const std::string file = folder + "/" + name;
            struct stat st;
            if (stat(file.c_str(), &st) != 0)
                continue;
            if (!seen.insert(file).second)
                break;
            std::string problem = FileProblem(file);
            if (problem.empty())
                problem = NeedsProblem(file, seen);
            if (!problem.empty())
                return "needs " + name + ", which " + problem;
            break;
        }
    }
    return std::string();
}

} // namespace

extern "C" size_t zkt_module_file_problem(const char* path, char* out, size_t size) {
    std::string words;
    if (path && *path) {
        std::string problem = FileProblem(path);
        std::set<std::string> seen = {path};
        if (problem.empty())
            problem = NeedsProblem(path, seen);
        if (!problem.empty()) {
            const char* slash = std::strrchr(path, '/');
            words = std::string(slash ? slash + 1 : path) + " " + problem;
        }
    }
    if (out && size > 0) {
        const size_t n = Utf8Cut(words.data(), words.size(), size - 1);
        std::memcpy(out, words.data(), n);
        out[n] = 0;
    }
    return words.size();
}

extern "C" HMODULE LoadLibraryA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (zkt_module_file_problem(path, nullptr, 0)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    struct link_map* map = nullptr;
    HMODULE module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        module = BaseOf(map->l_ld);
    if (!module) {
        dlclose(handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gLock);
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
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE))
        return LoadLibraryA(path);
    auto record = std::make_shared<ModuleRecord>();
    record->dataFile = true;
    switch (ReadElfSection(path, "zkt_rsrc", record->owned)) {
    case ElfRead::kCannotOpen:
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    case ElfRead::kNotElf:
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    case ElfRead::kFound:
        record->resources.Parse(record->owned.data(), record->owned.size());
        break;
    case ElfRead::kNoSection:
        break;
    }
    record->path = path;
    // Records are at least pointer-aligned, so the lowest bit is free to
    // mark the handle of a data file.
    HMODULE module = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(record.get()) | 1);
    std::lock_guard<std::mutex> hold(gLock);
    Table()[Key(module)] = record;
    return module;
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(gLock);
        auto it = module ? Table().find(Key(module)) : Table().end();
        if (it == Table().end() || (!it->second->dataFile && it->second->loads.empty())) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (it->second->dataFile) {
            Table().erase(it);
            return TRUE;
        }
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
    if (!name || IsDataHandle(module) || (module && BaseOf(module) != module)) {
        SetLastError(module && !IsDataHandle(module) ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!module)
        module = ExecutableHandle();
    void* handle = nullptr;
    if (module == ExecutableHandle()) {
        handle = dlopen(nullptr, RTLD_LAZY);
    } else {
        std::string path = LoadedPath(module);
        handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    }
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(handle, name);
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
    size_t n = Utf8Cut(path.data(), path.size(), size - 1);
    std::memcpy(out, path.data(), n);
    out[n] = 0;
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

namespace {

struct NameSearch {
    const char* name;
    bool wholePath;
    const void* found;
};

int MatchObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NameSearch*>(data);
    const char* path = info->dlpi_name;
    if (!path || !*path)
        return 0;
    const char* base = search->wholePath ? path : std::strrchr(path, '/');
    base = base ? (search->wholePath ? base : base + 1) : path;
    if (std::strcmp(base, search->name) != 0)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            search->found =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 0;
}

} // namespace

namespace {

bool IsLoaded(const std::string& name) {
    NameSearch search{name.c_str(), false, nullptr};
    dl_iterate_phdr(MatchObject, &search);
    return search.found != nullptr;
}

} // namespace

extern "C" HMODULE GetModuleHandleA(const char* name) {
    if (!name)
        return ExecutableHandle();
    NameSearch search{name, std::strchr(name, '/') != nullptr, nullptr};
    dl_iterate_phdr(MatchObject, &search);
    HMODULE module = BaseOf(search.found);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

extern "C" HMODULE zkt_module_from_address(const void* address) {
    return BaseOf(address);
}
