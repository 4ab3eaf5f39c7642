#include "zktport/SettingsFile.h"

#include "SettingsFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The whole file; false when it cannot be read (a missing file reads empty).
bool ReadAll(const char* path, std::string& out) {
    out.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buffer, size_t(n));
    const bool ok = n == 0;
    close(fd);
    return ok;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The key of a "key value" line, as the engine scans it; false for a line
// that holds no option.
bool LineKey(const std::string& line, long long& key) {
    const char* p = line.c_str();
    char* end = nullptr;
    key = std::strtoll(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    std::strtoll(p, &end, 10);
    return end != p;
}

} // namespace

extern "C" int zkt_settings_lock(const char* lockPath, int exclusive) {
    if (!lockPath)
        return -1;
    const int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    return fd;
}

extern "C" void zkt_settings_unlock(int lock) {
    if (lock >= 0)
        close(lock);
}

extern "C" int zkt_settings_replace(const char* path, const void* data, size_t size) {
    if (!path || (size && !data)) {
        errno = EINVAL;
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    std::string old;
    if (ReadAll(path, old) && old.size() == size && std::memcmp(old.data(), bytes, size) == 0 &&
        access(path, F_OK) == 0)
        return 1;
    static std::atomic<unsigned> counter{0};
    const std::string temp = std::string(path) + ".tmp." + std::to_string(getpid()) + "." +
                             std::to_string(counter.fetch_add(1));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = error;
    }
    return ok ? 1 : 0;
}

extern "C" const char* zkt_fresh_user_options(void) {
    return "3 1\n4 268435456\n5 3\n";
}

extern "C" size_t zkt_utf8_bom_length(const char* text, size_t size) {
    return text && size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

extern "C" int zkt_seed_user_options(void) {
    const std::string folder = zktport::SettingsFolder();
    if (folder.empty())
        return 1;
    if (!zktport::MakeFolders(folder))
        return 0;
    const std::string path = folder + "/" ZKT_USER_OPTIONS_FILE;
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    std::string text;
    if (!ReadAll(path.c_str(), text))
        return 0;
    // Lines end where the engine's reader ends them, zero bytes included.
    const std::string lineEnds("\r\n\0", 3);
    bool held[3] = {false, false, false};
    size_t start = zkt_utf8_bom_length(text.data(), text.size());
    while (start < text.size()) {
        size_t end = text.find_first_of(lineEnds, start);
        if (end == std::string::npos)
            end = text.size();
        long long key = 0;
        if (LineKey(text.substr(start, end - start), key) && key >= 3 && key <= 5)
            held[key - 3] = true;
        start = end + 1;
    }
    std::string fresh = zkt_fresh_user_options();
    std::string added;
    start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = fresh.find('\n', start) + 1;
        if (!held[i])
            added += fresh.substr(start, end - start);
        start = end;
    }
    // What the file holds stays as it is; a last line without its line end
    // gets one before anything is added.
    if (!added.empty() && !text.empty() && lineEnds.find(text.back()) == std::string::npos)
        text += '\n';
    text += added;
    return zkt_settings_replace(path.c_str(), text.data(), text.size());
}
