#include "LibrarySearch.h"

#include "ElfSection.h"

#include "zktport/FileKinds.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace zktport {

std::string OwnProgramFile() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string file = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    // Its name taken by an update since it was run (the system adds the
    // words to the link): the file's own name.
    const std::string deleted = " (deleted)";
    struct stat st;
    if (file.size() > deleted.size() &&
        file.compare(file.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        lstat(file.c_str(), &st) != 0)
        file.resize(file.size() - deleted.size());
    return file;
}

namespace {

std::string& ChosenProgram() {
    static std::string program;
    return program;
}

std::string ProgramFile() {
    return ChosenProgram().empty() ? OwnProgramFile() : ChosenProgram();
}

std::string ProgramFolder() {
    const std::string program = ProgramFile();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : program.substr(0, slash);
}

// The folders of the program's own run path of the old form (DT_RPATH),
// which the loader searches for the libraries the program loads, not for
// those of a module with a run path of the new form (the plug-ins').
std::vector<std::string> ProgramOldRunPath() {
    ElfNeeds needs;
    if (!ReadElfNeeds(ProgramFile().c_str(), needs) || !needs.oldRunPath)
        return {};
    return needs.runPath;
}

// The loader's own reading of LD_LIBRARY_PATH, taken once: it reads the
// variable when the process starts, and a later change moves nothing.
const std::string& LibraryPathText() {
    static const std::string text = [] {
        const char* value = getauxval(AT_SECURE) ? nullptr : std::getenv("LD_LIBRARY_PATH");
        return std::string(value ? value : "");
    }();
    return text;
}

bool IsFileOfThisMachine(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           !ElfForAnotherMachine(file.c_str());
}

// The loader's default folders: what it searches for a module with no run
// path of its own (the C library), less LD_LIBRARY_PATH's folders and the
// program's old run path, which that search takes in as well.
std::vector<std::string> DefaultFolders() {
    std::vector<std::string> folders;
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!libc)
        return folders;
    Dl_serinfo size;
    if (dlinfo(libc, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<uint64_t> storage((size.dls_size + 7) / 8);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(libc, RTLD_DI_SERINFO, info) == 0) {
            const std::vector<std::string> library = LibraryPathFolders();
            const std::vector<std::string> program = ProgramOldRunPath();
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                const std::string folder = WithoutTrailingSlashes(info->dls_serpath[i].dls_name);
                const auto same = [&](const std::string& other) {
                    return SameFolder(folder, other);
                };
                if (std::find(library.begin(), library.end(), folder) == library.end() &&
                    std::none_of(program.begin(), program.end(), same))
                    folders.push_back(folder);
            }
        }
    }
    dlclose(libc);
    return folders;
}

// The loader's cache in the form glibc writes: "glibc-ld.so.cache1.1", the
// number of entries and the size of the names, then the entries (24 bytes:
// flags, a name's and its file's offsets from the header, ...). True
// when the cache names a file of this machine for name; also when the
// cache cannot be read, so that nothing is refused for a reading of it.
bool CacheHas(const std::string& name) {
    const int fd = zkt_open_regular_file("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC, 0);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size > (64 << 20)) {
        if (fd >= 0)
            close(fd);
        return true;
    }
    std::string cache(static_cast<size_t>(st.st_size), '\0');
    const bool read = pread(fd, cache.data(), cache.size(), 0) == st.st_size;
    close(fd);
    static const char kMagic[] = "glibc-ld.so.cache1.1";
    const size_t at = read ? cache.find(kMagic) : std::string::npos;
    const size_t entries = at + 48;
    if (at == std::string::npos || entries > cache.size())
        return true;
    uint32_t count = 0;
    std::memcpy(&count, cache.data() + at + 20, sizeof count);
    const auto text = [&](uint32_t offset) {
        const size_t from = at + offset;
        if (offset == 0 || from >= cache.size())
            return std::string();
        const size_t end = cache.find('\0', from);
        return end == std::string::npos ? std::string() : cache.substr(from, end - from);
    };
    for (uint64_t i = 0; i < count && entries + 24 * (i + 1) <= cache.size(); ++i) {
        uint32_t key = 0, value = 0;
        std::memcpy(&key, cache.data() + entries + 24 * i + 4, sizeof key);
        std::memcpy(&value, cache.data() + entries + 24 * i + 8, sizeof value);
        if (text(key) == name && IsFileOfThisMachine(text(value)))
            return true;
    }
    return false;
}

} // namespace

void SearchForProgram(const std::string& file) {
    ChosenProgram() = file;
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string NormalFolder(const std::string& folder) {
    return WithoutTrailingSlashes(std::filesystem::path(folder).lexically_normal().string());
}

bool SameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::vector<std::string> LibraryPathFolders() {
    std::vector<std::string> folders;
    const std::string& text = LibraryPathText();
    if (text.empty())
        return folders;
    static const std::string origin = ProgramFolder();
    for (size_t begin = 0;;) {
        const size_t end = std::min(text.find_first_of(":;", begin), text.size());
        std::string folder;
        for (size_t i = begin; i < end;) {
            const size_t token = text.compare(i, 9, "${ORIGIN}") == 0 ? 9
                                 : text.compare(i, 7, "$ORIGIN") == 0 ? 7
                                                                      : 0;
            folder += token ? origin : text.substr(i, 1);
            i += token ? token : 1;
        }
        folders.push_back(folder.empty() ? "." : WithoutTrailingSlashes(folder));
        if (end == text.size())
            break;
        begin = end + 1;
    }
    return folders;
}

bool SystemHasLibrary(const std::string& name) {
    static std::once_flag once;
    static std::vector<std::string> defaults;
    std::call_once(once, [] { defaults = DefaultFolders(); });
    for (const std::string& folder : defaults)
        if (IsFileOfThisMachine(folder + "/" + name))
            return true;
    return CacheHas(name);
}

} // namespace zktport
