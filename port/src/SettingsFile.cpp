#include "zktport/SettingsFile.h"

#include "CopyOut.h"
#include "SettingsFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// The last failed write, for the host to tell.
struct Failure {
    std::mutex lock;
    bool pending = false;
    std::string path;
    std::string reason;
};

Failure& TheFailure() {
    static auto* failure = new Failure;
    return *failure;
}

void NoteFailure(const std::string& path, const std::string& reason) {
    Failure& failure = TheFailure();
    std::lock_guard<std::mutex> hold(failure.lock);
    failure.pending = true;
    failure.path = path;
    failure.reason = reason;
}

const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// The bytes of a run of marks of n bytes each at the start of data.
size_t MarkRun(const unsigned char* data, size_t size, const unsigned char* mark, size_t n) {
    size_t at = 0;
    while (size - at >= n && std::memcmp(data + at, mark, n) == 0)
        at += n;
    return at;
}

// UTF-16 without a mark: in most units one half is zero (ASCII text) and
// in no unit the other half alone, so a UTF-8 file with a zero byte as a
// line end is not taken for it.
int UnmarkedUtf16(const unsigned char* data, size_t size) {
    if (size < 2 || size % 2 != 0)
        return ZKT_TEXT_UTF8;
    size_t highZero = 0;
    size_t lowZero = 0;
    for (size_t at = 0; at < size; at += 2) {
        if (data[at] != 0 && data[at + 1] == 0)
            ++highZero;
        else if (data[at] == 0 && data[at + 1] != 0)
            ++lowZero;
    }
    const size_t units = size / 2;
    if (highZero * 2 > units && lowZero == 0)
        return ZKT_TEXT_UTF16LE;
    if (lowZero * 2 > units && highZero == 0)
        return ZKT_TEXT_UTF16BE;
    return ZKT_TEXT_UTF8;
}

void AppendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; U+FFFD for a byte that starts no
// sequence, so that any bytes encode.
unsigned long NextUtf8(const unsigned char* text, size_t size, size_t& at) {
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    size_t more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    if (more == 0 || lead >= 0xF5)
        return 0xFFFD;
    unsigned long c = lead & (0x3F >> more);
    size_t i = 0;
    for (; i < more && at + i < size && (text[at + i] & 0xC0) == 0x80; ++i)
        c = (c << 6) | (text[at + i] & 0x3F);
    at += i;
    return i == more && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : 0xFFFD;
}

bool Decode(const unsigned char* data, size_t size, ZktTextForm& form, std::string& text) {
    form = ZktTextForm{ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    text.clear();
    if (size >= 4 && ((data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0) ||
                      (data[0] == 0 && data[1] == 0 && data[2] == 0xFE && data[3] == 0xFF))) {
        form.unreadable = "it is UTF-32 text";
        return false;
    }
    static const unsigned char le[] = {0xFF, 0xFE};
    static const unsigned char be[] = {0xFE, 0xFF};
    if ((form.marks = MarkRun(data, size, le, 2)) > 0)
        form.encoding = ZKT_TEXT_UTF16LE;
    else if ((form.marks = MarkRun(data, size, be, 2)) > 0)
        form.encoding = ZKT_TEXT_UTF16BE;
    else if ((form.marks = MarkRun(data, size, kUtf8Mark, 3)) == 0)
        form.encoding = UnmarkedUtf16(data, size);
    if (form.encoding == ZKT_TEXT_UTF8) {
        text.assign(reinterpret_cast<const char*>(data) + form.marks, size - form.marks);
    } else {
        if ((size - form.marks) % 2 != 0) {
            form.unreadable = "it is UTF-16 text of an odd number of bytes, its last character "
                              "cut in half";
            return false;
        }
        const bool little = form.encoding == ZKT_TEXT_UTF16LE;
        auto unit = [&](size_t at) {
            return little ? unsigned(data[at] | (data[at + 1] << 8))
                          : unsigned((data[at] << 8) | data[at + 1]);
        };
        for (size_t at = form.marks; at < size; at += 2) {
            unsigned long c = unit(at);
            if (c >= 0xD800 && c < 0xDC00 && at + 3 < size && unit(at + 2) >= 0xDC00 &&
                unit(at + 2) < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
                at += 2;
            } else if (c >= 0xD800 && c < 0xE000) {
                c = 0xFFFD;
            }
            AppendUtf8(text, c);
        }
    }
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos && text[end] == '\r')
        form.lineEnd =
            end + 1 < text.size() && text[end + 1] == '\n' ? ZKT_LINE_END_CRLF : ZKT_LINE_END_CR;
    return true;
}

std::string Encode(const ZktTextForm& form, const std::string& text, bool withMarks) {
    std::string out;
    auto unit = [&](unsigned c) {
        if (form.encoding == ZKT_TEXT_UTF16LE) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        } else {
            out += char(c >> 8);
            out += char(c & 0xFF);
        }
    };
    if (withMarks && form.encoding == ZKT_TEXT_UTF8)
        for (size_t i = 0; i + 3 <= form.marks; i += 3)
            out.append(reinterpret_cast<const char*>(kUtf8Mark), 3);
    else if (withMarks)
        for (size_t i = 0; i + 2 <= form.marks; i += 2)
            unit(0xFEFF);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        const unsigned long c = NextUtf8(bytes, text.size(), at);
        if (c == 0x0A && form.lineEnd != ZKT_LINE_END_LF) {
            if (form.encoding == ZKT_TEXT_UTF8)
                out += '\r';
            else
                unit('\r');
            if (form.lineEnd == ZKT_LINE_END_CR)
                continue;
        }
        if (form.encoding == ZKT_TEXT_UTF8) {
            AppendUtf8(out, c);
        } else if (c >= 0x10000) {
            unit(unsigned(0xD800 + ((c - 0x10000) >> 10)));
            unit(unsigned(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(unsigned(c));
        }
    }
    return out;
}

// The file's bytes and its text; false with errno (EILSEQ: no text, as
// form.unreadable says).
bool ReadText(const char* path, std::string& bytes, std::string& text, ZktTextForm& form) {
    form = ZktTextForm{ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    if (!ReadAll(path, bytes))
        return false;
    if (!Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), form, text)) {
        errno = EILSEQ;
        return false;
    }
    return true;
}

// The words of a failure on path: the reason the bytes are no text, or the
// system's.
std::string Reason(const ZktTextForm& form, int error) {
    return error == EILSEQ && form.unreadable ? std::string(form.unreadable)
                                              : std::string(std::strerror(error));
}

// Makes the settings folder when needed; false with the folder and the
// system's reason in why.
bool MakeSettingsFolder(const std::string& folder, std::string& why) {
    if (zktport::MakeFolders(folder))
        return true;
    why = "the settings folder " + folder + " cannot be made: " + std::strerror(errno);
    return false;
}

int Replace(const char* path, const std::string& bytes) {
    return zkt_settings_replace(path, bytes.data(), bytes.size());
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
    if (fd < 0) {
        const int error = errno;
        NoteFailure(path, std::strerror(error));
        errno = error;
        return 0;
    }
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
        NoteFailure(path, std::strerror(error));
        errno = error;
    }
    return ok ? 1 : 0;
}

extern "C" const char* zkt_fresh_user_options(void) {
    return "3 1\n4 268435456\n5 3\n";
}

extern "C" size_t zkt_decode_settings_text(const void* data, size_t size, ZktTextForm* form,
                                           char* out, size_t outSize) {
    ZktTextForm found;
    std::string text;
    const bool ok = Decode(static_cast<const unsigned char*>(data), data ? size : 0, found, text);
    if (form)
        *form = found;
    if (!ok)
        return ZKT_TEXT_UNREADABLE;
    if (out)
        std::memcpy(out, text.data(), text.size() < outSize ? text.size() : outSize);
    return text.size();
}

extern "C" size_t zkt_encode_settings_text(const ZktTextForm* form, const char* text, size_t size,
                                           int withMarks, void* out, size_t outSize) {
    const ZktTextForm plain = {ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    const std::string bytes = Encode(
        form ? *form : plain, text ? std::string(text, size) : std::string(), withMarks != 0);
    if (out)
        std::memcpy(out, bytes.data(), bytes.size() < outSize ? bytes.size() : outSize);
    return bytes.size();
}

extern "C" char* zkt_read_settings_text(const char* path, size_t* length, ZktTextForm* form) {
    ZktTextForm found;
    std::string bytes;
    std::string text;
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    const bool ok = ReadText(path, bytes, text, found);
    const int error = errno;
    if (form)
        *form = found;
    if (!ok) {
        errno = error;
        return nullptr;
    }
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    if (length)
        *length = text.size();
    return out;
}

extern "C" int zkt_rewrite_settings_text(const char* path, const char* text, size_t size) {
    if (!path || (size && !text)) {
        errno = EINVAL;
        return 0;
    }
    ZktTextForm form;
    std::string bytes;
    std::string old;
    if (!ReadText(path, bytes, old, form)) {
        const int error = errno;
        NoteFailure(path, Reason(form, error));
        errno = error;
        return 0;
    }
    // The lines end as the text ends them: the engine writes "%d %d\n".
    form.lineEnd = ZKT_LINE_END_LF;
    return Replace(path, Encode(form, std::string(text, size), true));
}

extern "C" int zkt_take_settings_failure(char* path, size_t pathSize, char* reason,
                                         size_t reasonSize) {
    Failure& failure = TheFailure();
    std::lock_guard<std::mutex> hold(failure.lock);
    if (!failure.pending)
        return 0;
    failure.pending = false;
    zktport::CopyOut(failure.path, path, pathSize);
    zktport::CopyOut(failure.reason, reason, reasonSize);
    return 1;
}

extern "C" int zkt_user_options_usable(char* remedy, size_t remedySize) {
    zktport::CopyOut(std::string(), remedy, remedySize);
    const std::string folder = zktport::SettingsFolder();
    std::string problem;
    if (folder.empty())
        problem = "no settings folder can be named: neither ZKT_HOME, XDG_CONFIG_HOME nor a home "
                  "folder is set";
    else if (MakeSettingsFolder(folder, problem) && access(folder.c_str(), W_OK) != 0)
        problem = "the settings folder " + folder + " cannot be written: " + std::strerror(errno);
    if (!problem.empty()) {
        zktport::CopyOut("let ZKT_HOME name a folder that can be written (" + problem + ")", remedy,
                         remedySize);
        return 0;
    }
    const std::string path = folder + "/" ZKT_USER_OPTIONS_FILE;
    std::string bytes;
    std::string text;
    ZktTextForm form;
    if (ReadText(path.c_str(), bytes, text, form))
        return 1;
    zktport::CopyOut("save " + path + " as UTF-8 or UTF-16 text (it cannot be read: " +
                         Reason(form, errno) + ")",
                     remedy, remedySize);
    return 0;
}

extern "C" int zkt_seed_user_options(char* why, size_t whySize) {
    zktport::CopyOut(std::string(), why, whySize);
    const std::string folder = zktport::SettingsFolder();
    if (folder.empty())
        return 1;
    std::string unmade;
    if (!MakeSettingsFolder(folder, unmade)) {
        zktport::CopyOut(unmade, why, whySize);
        return 0;
    }
    const std::string path = folder + "/" ZKT_USER_OPTIONS_FILE;
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    std::string bytes;
    std::string text;
    ZktTextForm form;
    if (!ReadText(path.c_str(), bytes, text, form)) {
        zktport::CopyOut(path + " cannot be read: " + Reason(form, errno) + "; it is left as it is",
                         why, whySize);
        return 0;
    }
    // Lines end where the engine's reader ends them, zero bytes included.
    const std::string lineEnds("\r\n\0", 3);
    bool held[3] = {false, false, false};
    size_t start = 0;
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
    if (added.empty())
        return 1;
    // What the file holds stays byte for byte; the lines added follow in
    // its encoding and line end, a last line without its line end getting
    // one first.
    if (!text.empty() && lineEnds.find(text.back()) == std::string::npos)
        added = "\n" + added;
    if (!Replace(path.c_str(), bytes + Encode(form, added, false))) {
        zktport::CopyOut("cannot write " + path + ": " + std::strerror(errno), why, whySize);
        return 0;
    }
    return 1;
}
