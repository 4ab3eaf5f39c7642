/*
 * Provides Win32-style file, search, folder and drive calls on top of POSIX. Open files and
 * running searches live in one table behind a mutex, keyed by handles that are plain numbers;
 * reads, writes and seeks fetch the descriptor under that mutex and do their I/O after releasing
 * it. Failures leave a Win32 code through SetLastError, usually translated from errno, so errno
 * must be read before another system call changes it. A search collects its whole listing when it
 * is opened, and later steps only walk through that snapshot.
 */
#include "zktport/Files.h"

#include "FileHandles.h"
#include "SettingsFolder.h"

#include "zktport/FileKinds.h"
#include "zktport/LastError.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Handle values of this layer lie far above those of the synchronisation
// objects and are never reused.
constexpr uintptr_t kFirstHandle = uintptr_t(1) << 40;

// The snapshot of one search. It enters the table with at least one entry, and next is the index
// of the entry FindNextFileA gives out next.
struct Search {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// The lock guards both maps and the counter. Files and searches draw from the same counter, so a
// handle value is in one map at most and closing it through the wrong call finds nothing.
struct Tables {
    std::mutex lock;
    std::map<HANDLE, int> files;
    std::map<HANDLE, std::shared_ptr<Search>> searches;
    uintptr_t next = kFirstHandle;

    // Call with the lock held. The values run 0x10000000000, 0x10000000004 and so on.
    HANDLE NewHandle() {
        HANDLE h = reinterpret_cast<HANDLE>(next);
        next += 4;
        return h;
    }
};

// Never deleted, so handles still work while static destructors run at exit.
Tables& TheTables() {
    static auto* tables = new Tables;
    return *tables;
}

using Guard = std::lock_guard<std::mutex>;

// Gives -1 with ERROR_INVALID_HANDLE for an unknown handle. The lock is dropped on return, so a
// slow read on one file does not hold up calls on others.
int FileDescriptorOf(HANDLE handle) {
    Tables& t = TheTables();
    Guard hold(t.lock);
    auto it = t.files.find(handle);
    if (it == t.files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return it->second;
}

// Codes without a case become ERROR_GEN_FAILURE. ENOENT is taken as a missing file here; callers
// that must tell a missing folder apart use SetMissingError or test errno themselves.
DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_GEN_FAILURE;
    }
}

void SetErrorFromErrno() {
    SetLastError(ErrorFromErrno(errno));
}

// ENOENT means a missing file when the folder exists, else a missing path.
void SetMissingError(const std::string& path) {
    // Tested before the stat below, which may overwrite errno.
    if (errno != ENOENT) {
        SetErrorFromErrno();
        return;
    }
    // A bare "a.txt" or a "/a.txt" has no folder part worth testing, so the file itself is
    // missing. For "x/y/a.txt" the folder "x/y" is looked up: when absent, the error is
    // ERROR_PATH_NOT_FOUND.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return;
    }
    struct stat st;
    const std::string folder = path.substr(0, slash);
    SetLastError(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                       : ERROR_PATH_NOT_FOUND);
}

// Counts 100-nanosecond ticks from 1601. The Unix time 0 gives 11644473600 * 10000000 =
// 116444736000000000, split into two 32-bit halves.
FILETIME ToFileTime(const struct timespec& t) {
    // Seconds from 1601 to 1970.
    const int64_t kEpochDifference = 11644473600LL;
    int64_t ticks = (static_cast<int64_t>(t.tv_sec) + kEpochDifference) * 10000000LL +
                    static_cast<int64_t>(t.tv_nsec) / 100;
    // Times before 1601 would be negative and wrap to a far future in the unsigned halves.
    if (ticks < 0)
        ticks = 0;
    const uint64_t u = static_cast<uint64_t>(ticks);
    FILETIME f;
    f.dwLowDateTime = static_cast<DWORD>(u & 0xFFFFFFFFu);
    f.dwHighDateTime = static_cast<DWORD>(u >> 32);
    return f;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b"; "/" gives an empty name.
std::string BaseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsDots(const std::string& name) {
    return name == "." || name == "..";
}

// The attribute word of an entry; false when it cannot be read.
bool Attributes(const std::string& path, const std::string& name, DWORD* out,
                WIN32_FIND_DATAA* data) {
    // The link itself is examined first, since stat would follow it and hide that it is one. Type,
    // size and times then come from the target, so a link to a folder has both the directory and
    // the reparse bit.
    struct stat link;
    if (lstat(path.c_str(), &link) != 0)
        return false;
    struct stat st = link;
    const bool symbolic = S_ISLNK(link.st_mode);
    if (symbolic && stat(path.c_str(), &st) != 0)
        st = link; // a dangling link is an entry of its own
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!name.empty() && name[0] == '.' && !IsDots(name))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // Only the owner's bit decides, the same bit CreateFileA tests before writing and
    // SetFileAttributesA changes.
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (symbolic)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is set just when no other bit applies.
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    *out = attributes;
    if (data) {
        // The zeroes also serve as the terminator of cFileName and as the size of a folder,
        // neither of which is written below.
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = attributes;
        data->ftCreationTime = ToFileTime(st.st_ctim);
        data->ftLastAccessTime = ToFileTime(st.st_atim);
        data->ftLastWriteTime = ToFileTime(st.st_mtim);
        // A file of 5 GiB, 0x140000000 bytes, gives a high half of 1 and a low half of 0x40000000.
        if (!S_ISDIR(st.st_mode)) {
            const uint64_t size = static_cast<uint64_t>(st.st_size);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        }
        // A longer name is cut to MAX_PATH - 1 bytes, which leaves the last zero byte in place.
        const size_t n = std::min(name.size(), size_t(MAX_PATH - 1));
        std::memcpy(data->cFileName, name.data(), n);
    }
    return true;
}

// Folds ASCII letters only, so "b" comes before "C". Names equal but for case fall through to a
// plain byte comparison, "README" before "readme", so the sorted order does not depend on what
// readdir gave first.
bool CaseBlindLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool HasWildcards(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// The drive roots: ZKT_DRIVES, else the home folder; never "/".
std::vector<std::string> DriveRoots() {
    std::vector<std::string> roots;
    // Brings a root to exactly one trailing slash and keeps the first of duplicates: "/data" and
    // "/data//" both become "/data/". Empty items and "/" are dropped.
    auto add = [&roots](std::string root) {
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (root.empty() || root == "/")
            return;
        root += '/';
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    };
    // Once the variable is set it decides alone, even when it yields no root at all; the home
    // folder is not added to it.
    const char* configured = std::getenv("ZKT_DRIVES");
    if (configured) {
        std::string list = configured;
        size_t start = 0;
        // The end position is still a valid start, so an empty last item is read as well and then
        // dropped by add. For "/a:/b" the starts are 0 and 3, and 6 ends the loop.
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            if (colon == std::string::npos)
                colon = list.size();
            add(list.substr(start, colon - start));
            start = colon + 1;
        }
        return roots;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // HOME is unset or empty, so the password database is asked. Its entry lies in static
        // storage, which add copies at once.
        const struct passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (home)
        add(home);
    return roots;
}

// Returns the length without the terminator on success, or the size needed with it when out is
// null or too small. For "/tmp", size 4 copies nothing and returns 5, while size 5 copies and
// returns 4. Callers can thus tell the cases apart by comparing the result with the text's length.
DWORD CopyOut(const std::string& text, DWORD size, char* out) {
    if (!out || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Doubles the buffer while getcwd calls it too small. Another failure gives an empty string, and
// callers then take the reason from errno.
std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

namespace zktport {

// The entry leaves the table under the lock before the descriptor is closed, so of two threads
// closing one handle only one gets to close() and the other gets false. An unknown handle returns
// false without setting an error.
bool CloseFileHandle(HANDLE handle) {
    int fd = -1;
    {
        Tables& t = TheTables();
        Guard hold(t.lock);
        auto it = t.files.find(handle);
        if (it == t.files.end())
            return false;
        fd = it->second;
        t.files.erase(it);
    }
    close(fd); // also releases the lock
    return true;
}

} // namespace zktport

// Checks the arguments, opens the file, takes the share lock, truncates, and only then enters the
// descriptor in the table. Each failure on the way closes what was opened and returns
// INVALID_HANDLE_VALUE.
extern "C" HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security,
                              DWORD disposition, DWORD, HANDLE templateFile) {
    if (security || templateFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    // Programs started by exec do not inherit the descriptor, which would otherwise keep the file
    // and its lock in use after CloseHandle.
    int flags = O_CLOEXEC;
    // Access with neither bit set still opens the file, for reading.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    bool truncate = false;
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        // No O_TRUNC here: it would empty the file during the open, before the share lock is
        // tried.
        truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // ftruncate needs a descriptor open for writing.
    if (truncate && !writes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A file without its owner's write bit is read-only, as its attributes
    // say: no write opens it, root's neither, as the system refuses one.
    struct stat st;
    if (writes && stat(path, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Only a regular file is opened: a FIFO would wait for its other end
    // and a device never ends.
    const int fd = zkt_open_regular_file(path, flags, 0666);
    if (fd < 0) {
        // Told as denied access; ErrorFromErrno would turn EINVAL into ERROR_INVALID_PARAMETER.
        if (errno == EISDIR || errno == EINVAL)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            SetMissingError(path);
        return INVALID_HANDLE_VALUE;
    }
    // An open that shares both reading and writing takes no lock, so it neither blocks others nor
    // is refused by them.
    const bool sharesAll =
        (shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) == (FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!sharesAll) {
        // Only a reader that lets others read takes the shared lock. Two such readers coexist,
        // while a writer, or a reader sharing nothing, needs the file alone among the lock takers.
        // LOCK_NB makes a conflict fail at once instead of waiting.
        const int lock = !writes && (shareMode & FILE_SHARE_READ) ? LOCK_SH : LOCK_EX;
        if (flock(fd, lock | LOCK_NB) != 0) {
            close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Truncated only once the lock is held, so a refused open changes nothing.
    if (truncate && ftruncate(fd, 0) != 0) {
        // The error is recorded before close, which may change errno.
        SetErrorFromErrno();
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    Tables& t = TheTables();
    Guard hold(t.lock);
    HANDLE h = t.NewHandle();
    t.files[h] = fd;
    return h;
}

// Reads until count bytes are there or the file ends. With 6 bytes left and a count of 10, it
// stores 6 in *read and returns TRUE; TRUE with 0 bytes for a non-zero count means the end of the
// file.
extern "C" BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped) {
    if (read)
        *read = 0;
    const int fd = FileDescriptorOf(file);
    if (fd < 0)
        return FALSE;
    if (overlapped || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            // A signal came before any byte was moved; the same read is tried again.
            if (errno == EINTR)
                continue;
            SetErrorFromErrno();
            // Bytes read before the error are in the buffer already and are counted.
            if (read)
                *read = done;
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

// Continues after short writes until count bytes are out. On failure *written tells how many bytes
// went out before it.
extern "C" BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
                          void* overlapped) {
    if (written)
        *written = 0;
    const int fd = FileDescriptorOf(file);
    if (fd < 0)
        return FALSE;
    if (overlapped || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                SetErrorFromErrno();
            else
                SetLastError(ERROR_DISK_FULL);
            if (written)
                *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

extern "C" DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method) {
    const int fd = FileDescriptorOf(file);
    if (fd < 0)
        return INVALID_SET_FILE_POINTER;
    // Without high, distance is a signed 32-bit move. With it, the two make one 64-bit number: a
    // high of -1 and a distance of -10 join to 0xFFFFFFFFFFFFFFF6, which is -10 again. The
    // unsigned casts keep the low half's sign from spilling into the high half.
    int64_t offset = distance;
    if (high)
        offset = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                      static_cast<uint32_t>(distance));
    int whence = SEEK_SET;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t result = lseek(fd, static_cast<off_t>(offset), whence);
    if (result < 0) {
        // whence is valid by now, so EINVAL speaks of the resulting position.
        SetLastError(errno == EINVAL ? DWORD(ERROR_NEGATIVE_SEEK) : ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    const uint64_t position = static_cast<uint64_t>(result);
    if (high)
        *high = static_cast<LONG>(static_cast<uint32_t>(position >> 32));
    SetLastError(ERROR_SUCCESS); // a position of 0xFFFFFFFF is told from failure so
    return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

extern "C" DWORD GetFileSize(HANDLE file, DWORD* high) {
    const int fd = FileDescriptorOf(file);
    struct stat st;
    if (fd < 0)
        return INVALID_FILE_SIZE;
    if (fstat(fd, &st) != 0) {
        SetErrorFromErrno();
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (high)
        *high = static_cast<DWORD>(size >> 32);
    // A low half of 0xFFFFFFFF is also a possible size; the cleared error tells it from
    // INVALID_FILE_SIZE as a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Without wildcards the path is looked up directly, and its case matters; with them the folder is
// listed and names match without regard to case. Wildcards count only in the last part of the
// path, as the folder goes to opendir as it stands.
extern "C" HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(!data ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string text = pattern;
    const size_t slash = text.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : text.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    std::string wanted = slash == std::string::npos ? text : text.substr(slash + 1);
    auto search = std::make_shared<Search>();
    if (wanted.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!HasWildcards(wanted)) {
        WIN32_FIND_DATAA entry;
        DWORD attributes = 0;
        if (!Attributes(text, wanted, &attributes, &entry)) {
            SetMissingError(text);
            return INVALID_HANDLE_VALUE;
        }
        search->entries.push_back(entry);
    } else {
        // On Windows "*.*" also finds names without a dot, while fnmatch would insist on one.
        if (wanted == "*.*")
            wanted = "*";
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? DWORD(ERROR_PATH_NOT_FOUND)
                                                             : ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        std::vector<std::string> names;
        bool dot = false;
        bool dotDot = false;
        while (const struct dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == ".")
                dot = true;
            else if (name == "..")
                dotDot = true;
            else
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), CaseBlindLess);
        // ".." goes to the front first and "." before it, so the sorted names follow "." and "..".
        if (dotDot)
            names.insert(names.begin(), "..");
        if (dot)
            names.insert(names.begin(), ".");
        for (const std::string& name : names) {
            // Without FNM_PERIOD a leading "*" also matches names that begin with a dot, "." and
            // ".." among them.
            if (fnmatch(wanted.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                continue;
            WIN32_FIND_DATAA entry;
            DWORD attributes = 0;
            // An entry that can no longer be read, such as one deleted since the listing, is left
            // out.
            if (Attributes(prefix + name, name, &attributes, &entry))
                search->entries.push_back(entry);
        }
        if (search->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = search->entries[0];
    // The caller already has entry 0.
    search->next = 1;
    Tables& t = TheTables();
    Guard hold(t.lock);
    HANDLE h = t.NewHandle();
    t.searches[h] = std::move(search);
    return h;
}

extern "C" BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    // The shared pointer keeps the listing alive for this call even if FindClose removes it from
    // the table meanwhile.
    std::shared_ptr<Search> search;
    {
        Tables& t = TheTables();
        Guard hold(t.lock);
        auto it = t.searches.find(handle);
        if (it != t.searches.end())
            search = it->second;
    }
    if (!search || !data) {
        SetLastError(!search ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE handle) {
    Tables& t = TheTables();
    Guard hold(t.lock);
    if (t.searches.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The hidden bit is judged by the last part of the path: "/data/.cfg/" counts as ".cfg".
extern "C" DWORD GetFileAttributesA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (!Attributes(path, BaseName(path), &attributes, nullptr)) {
        SetMissingError(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes;
}

// Only FILE_ATTRIBUTE_READONLY has an effect. Setting it takes the write bits from everyone,
// clearing it gives back the owner's alone: 0664 becomes 0444, and then 0644.
extern "C" BOOL SetFileAttributesA(const char* path, DWORD attributes) {
    struct stat st;
    if (!path || !*path || stat(path, &st) != 0) {
        if (!path || !*path)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetMissingError(path);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // With the mode already right there is no chmod, so the call succeeds even for a user who may
    // not change the file.
    if (mode != (st.st_mode & 07777) && chmod(path, mode) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL CreateDirectoryA(const char* path, void* security) {
    if (security) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(path, 0777) != 0) {
        // ErrorFromErrno would say ERROR_FILE_EXISTS here. ENOENT from mkdir means that a parent
        // folder is missing.
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else if (errno == ENOENT || errno == ENOTDIR)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

// The folder belongs to the whole process, so relative paths in every thread change their meaning.
extern "C" BOOL SetCurrentDirectoryA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (chdir(path) != 0) {
        SetLastError(errno == ENOENT    ? DWORD(ERROR_FILE_NOT_FOUND)
                     : errno == ENOTDIR ? DWORD(ERROR_DIRECTORY)
                                        : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD GetCurrentDirectoryA(DWORD size, char* out) {
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) {
        SetErrorFromErrno();
        return 0;
    }
    return CopyOut(cwd, size, out);
}

// Works on the text alone: nothing need exist, and links are not followed. With the current folder
// "/a/b", the name "../c/./d" becomes "/a/c/d" and filePart points at "d".
extern "C" DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart) {
    if (filePart)
        *filePart = nullptr;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string path = name;
    if (path[0] != '/') {
        const std::string cwd = CurrentDirectory();
        if (cwd.empty()) {
            SetErrorFromErrno();
            return 0;
        }
        path = cwd + "/" + path;
    }
    // Noted now, because splitting into parts loses a final slash.
    const bool trailing = path.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            // At the root there is nothing to remove, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty() || trailing)
        full += "/";
    const DWORD n = CopyOut(full, size, out);
    // CopyOut returns the bare length only when it filled out, so filePart never points into an
    // unwritten buffer. A path ending in a slash has no file part.
    if (n == full.size() && filePart && full.back() != '/')
        *filePart = out + full.find_last_of('/') + 1;
    return n;
}

// Each root ends in a zero and one more closes the list. For "/a/" and "/b/" that is 8 bytes
// returned and a buffer of 9 needed; a smaller or null one gets 9 back.
extern "C" DWORD GetLogicalDriveStringsA(DWORD size, char* out) {
    std::string all;
    for (const std::string& root : DriveRoots()) {
        all += root;
        all += '\0';
    }
    if (!out || size < all.size() + 1)
        return static_cast<DWORD>(all.size() + 1);
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = 0;
    return static_cast<DWORD>(all.size());
}

// Null or empty asks about the current folder. Whatever exists and is a folder counts as fixed.
extern "C" UINT GetDriveTypeA(const char* root) {
    struct stat st;
    const char* path = root && *root ? root : ".";
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? UINT(DRIVE_FIXED)
                                                       : UINT(DRIVE_NO_ROOT_DIR);
}

extern "C" UINT GetWindowsDirectoryA(char* out, UINT size) {
    const std::string folder = zktport::SettingsFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // Done before the size of the buffer is looked at, so a call that only asks for the length
    // runs it too.
    zktport::MakeFolders(folder);
    return CopyOut(folder, size, out);
}
